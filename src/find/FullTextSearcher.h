#pragma once

#include "FileStamp.h"
#include "FullTextSearch.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class FullTextIndex;

// Runs the full-text search on a thread of its own, so that typing never
// waits for it. It holds the folded texts of each catalogue it has searched,
// builds them on first use (saying how far it has got), and builds one again
// whenever its file has changed since: an edit, a restore or a clearing is
// seen by the next search. Only the newest request counts: one that comes
// while a search runs stops it, and the older result is never delivered.
class FullTextSearcher final : public QObject
{
    Q_OBJECT

public:
    // At most this many entries are delivered; the total counts them all.
    static constexpr int shownLimit = 1000;

    // One entry found, in the catalogue `aliases[source]` of the request.
    struct Row
    {
        int source = 0;
        fulltext::Entry entry;
    };
    struct Found
    {
        int request = 0; // as search() numbered it
        int total = 0;
        std::vector<Row> rows;         // catalogue order, then record order
        std::vector<FileStamp> stamps; // of each catalogue's file as searched
        std::vector<std::shared_ptr<const FullTextIndex>>
            indexes;                   // as searched; null when unreadable
        std::vector<QString> problems; // per catalogue: why it could not be read, or empty
    };

    FullTextSearcher();
    // Stops what runs, and waits for it.
    ~FullTextSearcher() override;
    FullTextSearcher(const FullTextSearcher&) = delete;
    FullTextSearcher& operator=(const FullTextSearcher&) = delete;

    // Searches the catalogue files `aliases` (alias.edb in the working
    // directory), in that order, for `gbkQuery`; an empty query only makes
    // their texts ready. Returns the request's number, which found() carries.
    int search(const std::string& gbkQuery, const std::vector<std::string>& aliases);

signals:
    // While texts are being made ready: which catalogue, and how far.
    void preparing(const QString& alias, int done, int total);
    // A search has ended; emitted on the searcher's thread.
    void found(const FullTextSearcher::Found& found);

private:
    struct Request
    {
        int number = 0;
        std::string query;
        std::vector<std::string> aliases;
    };
    void run();
    // The catalogue's texts as they are now, built when missing or out of
    // date; null when the file can't be read or the searcher ends. A build
    // goes on to its end when a newer request comes: the next search needs it
    // as much.
    std::shared_ptr<const FullTextIndex> current(const std::string& alias, QString& problem);
    void handle(const Request& request);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_pending; // the newest request not yet taken
    int m_requests = 0;
    bool m_quit = false;
    std::atomic<bool> m_stop{false};   // the running request is superseded, or the searcher ends
    std::atomic<bool> m_ending{false}; // the searcher ends: a build gives up only then

    std::map<std::string, std::shared_ptr<const FullTextIndex>> m_indexes; // the thread's own
    std::thread m_thread;
};

Q_DECLARE_METATYPE(FullTextSearcher::Found)
