#pragma once

#include "CatalogueHandle.h"
#include "HintLines.h"
#include "MealPlan.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HandleRegistry;

namespace mealplan {

// What the list comes to, read from the catalogues as they are now.
struct Contents
{
    enum class State
    {
        Found,
        Gone,       // its category and name are no longer in its catalogue
        Unreadable, // its catalogue can't be opened
    };
    struct Row
    {
        QString catalogue; // the catalogue's name
        QString category;
        QString name;
        State state = State::Found;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows; // one for each entry of the list, in its order
    // For each food the entries found name, in the order first named: the
    // food, then each amount with the entry it comes from.
    QStringList totals;
    // For each pair of the incompatibility table both of whose foods the
    // entries name, within one entry or across several: the hint, and
    // which entries name each food.
    QStringList warnings;
    bool operator==(const Contents&) const = default;
};

// What a row of the list says after its name when the entry is not found.
QString stateNote(Contents::State state);

// The list as one printable text, GBK, CR LF between lines: a heading, the
// entries, the totals and the warnings.
std::string compose(const Contents& contents);

// Reads the entries of a list through handles of its own, one for each
// catalogue, which join `handles` so that a restore or a clearing can close
// them. A catalogue whose file changed is read again.
//
// The foods an entry names are the items of its ingredients (field 3), split
// and with their amounts as the incompatibility hints split them; a food of
// the foods catalogue names itself.
class PlanReader final
{
public:
    explicit PlanReader(HandleRegistry& handles);

    // Called when a restore or a clearing has opened a handle again, so that
    // what was read from the files before can be read again.
    void setReopened(std::function<void()> reopened) { m_reopened = std::move(reopened); }

    Contents read(const std::vector<Entry>& entries);
    // The record `entry` stands in now; 0 when it is gone or its catalogue
    // can't be opened.
    int recordOf(const Entry& entry);

private:
    struct Catalogue
    {
        std::unique_ptr<CatalogueHandle> handle;
        std::uint64_t generation = 0; // of what `records` was read from
        // The first record of each category and name.
        std::map<std::pair<std::string, std::string>, int> records;
    };
    // `alias` open as its file stands now, with its records indexed; null
    // when it can't be opened.
    Catalogue* use(const std::string& alias);
    static int recordIn(const Catalogue& catalogue, const Entry& entry);

    HandleRegistry& m_handles;
    std::map<std::string, Catalogue> m_catalogues;
    HintLines m_hints;
    std::function<void()> m_reopened;
};

} // namespace mealplan
