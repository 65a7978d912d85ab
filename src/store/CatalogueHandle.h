#pragma once

#include "Damage.h"
#include "FieldDef.h"
#include "FileStamp.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Database;
class HandleRegistry;

// One open catalogue. Database X is the file "X.edb" in the working
// directory: one SQLite file with the field definitions and the records. The
// windows and the data tool read and write catalogues through handles; only
// the file tower (backup, restore) and the indexes built on threads of their
// own (CatalogueReader) reach the files otherwise.
//
// A handle is one open database with its own position, owned by whoever opened
// it; what two owners do with their handles never moves the other's. The
// position is on a record (1 .. recordCount()), before the first (0) or after
// the last (recordCount() + 1).
//
// A handle made with a HandleRegistry is closed and opened again by it around
// the commands that replace files.
//
// With no database open: navigation changes nothing, recordCount() is 0,
// readField() gives empty text and every write returns false. A database found
// damaged while in use (see Damage.h) reads as empty from there on and refuses
// every write, so that nothing half-read is ever written back.
//
// Outside a WriteScope every write commits by itself. Inside one, the writes of
// the scope commit together at commit() or not at all.
class CatalogueHandle
{
public:
    using Predicate = std::function<bool()>;
    using DamageHandler = store::DamageHandler;

    explicit CatalogueHandle(HandleRegistry* registry = nullptr);
    ~CatalogueHandle();
    CatalogueHandle(const CatalogueHandle&) = delete;
    CatalogueHandle& operator=(const CatalogueHandle&) = delete;

    // Creates "name.edb" with the given fields and no records. Never overwrites
    // an existing file. Does not open it.
    bool create(const std::string& name, const std::vector<FieldDef>& fields);
    // The file of the database `alias`, in the working directory.
    static std::string fileOf(const std::string& alias) { return alias + ".edb"; }
    // Whether the file of `alias` is still the one `read` describes, so that
    // what was read from it holds; false for an invalid stamp. The one place
    // that decides freshness, for handles and for what is read apart from
    // them (an index built on a thread of its own, a catalogue kept unshown).
    static bool isUnchanged(const std::string& alias, const FileStamp& read);

    // Opens "name.edb" under the alias `name`, positioned on record 1, in place
    // of what the handle had open. A missing, damaged or foreign file is
    // refused: false, and the handle keeps what it had.
    // A file of one of the program's databases whose field table differs from
    // its layout is damaged (see fileformat::checkFields).
    bool open(const std::string& name);
    // open() in two halves, so that the slow one can run on another thread:
    // read() touches no store and gives up early once `*stop` is set; take()
    // then does with what it read what open() does.
    struct Opening
    {
        std::string name;
        std::shared_ptr<Database> db;
        store::Problem problem;
        // The file's stamp just before it was read: a change made while it
        // was read shows as a change afterwards.
        FileStamp stamp = {};
    };
    // `folder`, when given, is where "name.edb" is read instead of the working
    // directory, which another thread may be about to change.
    static Opening read(const std::string& name, const std::atomic<bool>* stop = nullptr,
                        const std::string& folder = {});
    // What was read, before take() and on the thread that read it: the
    // number of records, and scanFields() over them, which reports no damage
    // (the handle that takes the file does, when it walks the records itself).
    static int countRead(const Opening& opening);
    static bool scanRead(const Opening& opening, int fields,
                         const std::function<bool(int, const std::string_view*)>& visit);
    static std::shared_ptr<const std::string> sharedTextsRead(const Opening& opening);
    bool take(Opening opening);
    // The reverse of take(): closes the handle but hands over what was read,
    // position included, so that take() can show it again without a read.
    // Its `db` is null when nothing is open.
    Opening release();
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // Alias of the open database, empty when none.
    std::string alias() const;

    // The file as this handle read it: taken at open and after each of its
    // own writes. Invalid when nothing is open.
    const FileStamp& stamp() const { return m_stamp; }
    // Whether the file changed since (another handle's write, a replaced
    // file); true when nothing is open.
    bool hasChanged() const;

    // Told by the registry after it opened the handle again (true) or could
    // not (false), so that the owner can show what it reads now.
    void setReopened(std::function<void(bool)> reopened) { m_reopened = std::move(reopened); }

    std::vector<FieldDef> fields() const;
    int recordCount() const;
    int recordNumber() const;
    void first();
    void last();
    void goTo(int n); // clamped to 0 .. recordCount() + 1
    void skip(int n = 1);
    bool isBeforeFirst() const;
    bool isAfterLast() const;

    // Field n (from 1) of the current record; empty outside the records and for
    // a field number the database does not have. The view stays valid until
    // the next move, write or close: copy what must outlive that.
    std::string_view readField(int n);
    // Fields 1 .. `fields` of every record of the open database in order,
    // read straight through: `visit` gets the record number and the values
    // (valid until it returns) and returns false to stop. Damage found on the
    // way is reported as readField's is; false then. The position stays.
    bool scanFields(int fields, const std::function<bool(int, const std::string_view*)>& visit);
    // The bytes that the short texts given by scanFields lie in, all but the
    // first (a category, kept once for each run): the names. For whoever
    // would keep them without a copy: they stay as they are while held,
    // whatever is written. Null when nothing is open.
    std::shared_ptr<const std::string> sharedTexts() const;

    // Tries the current record, then each following one, and stays on the first
    // for which the predicate holds. When none does, the position is left where
    // the search started, so a second find examines the same records.
    bool find(const Predicate& predicate);

    // Writes refuse (return false, write nothing) when a text is longer than its
    // field's maximum, when more values than fields are given, or, for modify,
    // when the position is not on a record.
    bool append(const std::vector<std::string>& values);
    bool appendBlank();
    bool modify(const std::vector<std::string>& values); // fields 1 .. values.size()
    // Makes room for a record at number f (1 .. recordCount() + 1): records f
    // .. N move one place towards the end, and record f, new, starts as a copy
    // of the old record f's texts (empty when f is recordCount() + 1). Stays
    // on record f. Writes one record, however many move.
    bool openGap(int f);

    // Marks the current record deleted; a marked record stays readable until pack().
    bool remove();
    // Marks each record from the current one on for which the predicate holds.
    bool remove(const Predicate& predicate);
    bool isDeleted() const;
    // Drops the marked records; the rest are numbered 1 .. N in their order.
    bool pack();
    bool zap();

    // A number that changes whenever the open database's records may have
    // changed, and differs between databases: what was read from a database
    // is still good while this stays the same. 0 when none is open.
    std::uint64_t generation() const;

    // Why the last write, or the last commit of a WriteScope, on the open
    // database failed; empty when none has.
    std::string lastError() const;

    // Why the last create() or open() that failed did so: missing, damaged,
    // foreign, in use by another program, or the file system's own cause.
    const std::string& fileError() const { return m_fileError; }
    // The cause of the last open() that failed, apart from its wording.
    const store::Problem& fileProblem() const { return m_fileProblem; }

    // Whether the open database turned out damaged while in use, and how.
    bool isDamaged() const;
    std::string damage() const;
    store::Problem damageProblem() const;

    static void setDamageHandler(DamageHandler handler);

    // For tests: the n-th write from now (create, append, modify, remove, pack,
    // zap, or the commit of an outermost WriteScope) fails as a full disk would;
    // 0 turns the fault off.
    static void failWriteAfter(int n);

    // Groups the writes of one user action on the open database. commit()
    // makes them permanent together; a scope left without commit() undoes them.
    // Scopes nest: only the outermost commit writes.
    class WriteScope
    {
    public:
        explicit WriteScope(CatalogueHandle& store);
        ~WriteScope();
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;
        bool commit();

    private:
        void end();

        CatalogueHandle& m_handle;
        std::weak_ptr<Database> m_db;
        bool m_done = false;
    };

private:
    friend class HandleRegistry;

    // After a write of its own: outside a WriteScope it is committed, or
    // rolled back, and the file is as the handle last read it.
    bool wrote(bool ok);
    void takeStamp();

    HandleRegistry* m_registry;
    std::shared_ptr<Database> m_db;
    std::string m_fileError;
    store::Problem m_fileProblem;
    FileStamp m_stamp;
    int m_scopes = 0; // WriteScopes open on this handle
    std::function<void(bool)> m_reopened;
};
