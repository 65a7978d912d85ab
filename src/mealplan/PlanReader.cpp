/*
 * Turns plan entries into what the window shows: a row with a state for each entry, the foods they
 * name with amounts and sources, and the incompatible pairs among those foods. read() gets its
 * catalogues through use(), which keeps an open handle and an index from category and name to
 * record, rebuilt when the handle's generation changes. Foods are gathered by key, and pairs are
 * looked up by the keys of their two foods. compose() lays the result out as GBK text for print
 * and export.
 */
#include "PlanReader.h"

#include "Catalogues.h"
#include "IncompatibilityHints.h"
#include "Text.h"

#include <algorithm>

namespace mealplan {

namespace {

QString catalogueName(const std::string& alias)
{
    for (const catalogues::DatabaseName& database : catalogues::databaseNames()) {
        if (database.alias == alias)
            return QString::fromUtf8(database.name.data(), qsizetype(database.name.size()));
    }
    // An alias outside the known databases, as a plan file may hold, is shown as it stands.
    return QString::fromStdString(alias);
}

// An entry's words in the totals and warnings: its name, or for a record
// that stands only for its category, the category.
QString label(const Contents::Row& row)
{
    return row.name.isEmpty() ? row.category : row.name;
}

struct Source
{
    QString amount;
    QString entry;
};

struct Food
{
    QString name; // as first written
    std::vector<Source> sources;

    // Names an entry once even when its ingredients list the food twice.
    QStringList entries() const
    {
        QStringList names;
        for (const Source& source : sources) {
            if (!names.contains(source.entry))
                names << source.entry;
        }
        return names;
    }
};

} // namespace

QString stateNote(Contents::State state)
{
    switch (state) {
    case Contents::State::Gone:
        return QStringLiteral("（已不在目录中）");
    case Contents::State::Unreadable:
        return QStringLiteral("（数据库无法打开）");
    case Contents::State::Found:
        break;
    }
    return {};
}

std::string compose(const Contents& contents)
{
    QStringList lines{QStringLiteral("今日菜单"), QString(42, QChar(0xFF1D)),
                      QStringLiteral("已选条目：")};
    int number = 0;
    // The number is filled in first and the other four texts in one pass, so a %1 within a name is
    // kept as written.
    for (const Contents::Row& row : contents.rows)
        lines << QStringLiteral("%1. %2 / %3 / %4%5")
                     .arg(++number)
                     .arg(row.catalogue, row.category, row.name, stateNote(row.state));
    const QString none = QStringLiteral("（无）");
    if (contents.rows.empty())
        lines << none;
    lines << QString() << QStringLiteral("原料合计：")
          << (contents.totals.isEmpty() ? QStringList{none} : contents.totals);
    lines << QString() << QStringLiteral("相克提示：")
          << (contents.warnings.isEmpty() ? QStringList{none} : contents.warnings);
    return text::fromQString(lines.join(QStringLiteral("\r\n")));
}

PlanReader::PlanReader(HandleRegistry& handles) : m_handles(handles) {}

// Returns nullptr when the file can't be opened or is damaged. read() keeps the pointer while it
// calls this for other aliases, so growing m_catalogues must not move its elements.
PlanReader::Catalogue* PlanReader::use(const std::string& alias)
{
    Catalogue& catalogue = m_catalogues[alias];
    if (!catalogue.handle) {
        catalogue.handle = std::make_unique<CatalogueHandle>(&m_handles);
        catalogue.handle->setReopened([this](bool) {
            if (m_reopened)
                m_reopened();
        });
    }
    CatalogueHandle& handle = *catalogue.handle;
    if (!handle.isOpen() || handle.hasChanged()) {
        // A file that can't be opened any more is not read as it was.
        if (!handle.open(alias)) {
            handle.close();
            return nullptr;
        }
    }
    // The index holds good for one generation of the handle. Of records with the same category and
    // name, emplace keeps the first one scanned.
    if (catalogue.generation != handle.generation()) {
        catalogue.records.clear();
        handle.scanFields(catalogues::nameField, [&](int record, const std::string_view* values) {
            catalogue.records.emplace(std::pair(std::string(values[0]), std::string(values[1])),
                                      record);
            return true;
        });
        catalogue.generation = handle.generation();
    }
    // Asked after the scan, so that damage the scan may bring to light counts too.
    return handle.isDamaged() ? nullptr : &catalogue;
}

int PlanReader::recordOf(const Entry& entry)
{
    const Catalogue* catalogue = use(entry.alias);
    return catalogue ? recordIn(*catalogue, entry) : 0;
}

int PlanReader::recordIn(const Catalogue& catalogue, const Entry& entry)
{
    const auto found = catalogue.records.find({entry.category, entry.name});
    return found == catalogue.records.end() ? 0 : found->second;
}

Contents PlanReader::read(const std::vector<Entry>& entries)
{
    Contents contents;
    std::vector<Food> foods;
    std::map<std::string, std::size_t> byKey; // into foods
    const auto named = [&](const std::string& key, const std::string& name, const Source& source) {
        // foods.size() is the place a new food will take: with two foods known, a new key maps to
        // 2 and push_back fills it. For a known key, at leads to the food already there. Indexes
        // stay good when foods grows, where pointers would not.
        const auto [at, added] = byKey.emplace(key, foods.size());
        if (added)
            foods.push_back({QString::fromStdString(name), {}});
        foods[at->second].sources.push_back(source);
    };

    std::map<std::string, Catalogue*> used;
    for (const Entry& entry : entries) {
        Contents::Row row{catalogueName(entry.alias), text::toQString(entry.category),
                          text::toQString(entry.name), Contents::State::Found};
        // Each file is looked at once a reading.
        const auto [looked, first] = used.emplace(entry.alias, nullptr);
        // A nullptr stays in the map too, so a file that failed is not tried again for each of its
        // entries.
        if (first)
            looked->second = use(entry.alias);
        Catalogue* catalogue = looked->second;
        const int record = catalogue ? recordIn(*catalogue, entry) : 0;
        row.state = !catalogue    ? Contents::State::Unreadable
                    : record == 0 ? Contents::State::Gone
                                  : Contents::State::Found;
        contents.rows.push_back(row);
        if (row.state != Contents::State::Found)
            continue;
        const catalogues::Catalogue* kind = catalogues::byAlias(entry.alias);
        if (kind && kind->layout == catalogues::Layout::Food) {
            // In a catalogue of foods the entry is itself the food, with no amount; its name is
            // trimmed for the totals, and one whose key is empty is left out.
            const std::string key = incompatibility::foodKey(entry.name);
            if (!key.empty())
                named(key, text::gbkToUtf8(text::trimmed(entry.name)), {{}, label(row)});
            continue;
        }
        CatalogueHandle& handle = *catalogue->handle;
        handle.goTo(record);
        for (const incompatibility::Item& item :
             incompatibility::ingredientItems(handle.readField(catalogues::ingredientsField)))
            named(item.key, item.name, {QString::fromStdString(item.amount), label(row)});
    }

    // Amounts are texts and are not added up: 5g from A and 3g from B become 5g（A）；3g（B） after the
    // food's name.
    for (const Food& food : foods) {
        QStringList parts;
        for (const Source& source : food.sources)
            parts << source.amount + QStringLiteral("（") + source.entry + QStringLiteral("）");
        contents.totals << food.name + QStringLiteral("：") + parts.join(QStringLiteral("；"));
    }

    for (const incompatibility::Pair& pair : m_hints.pairs()) {
        const std::string first = incompatibility::foodKey(pair.food1);
        const std::string second = incompatibility::foodKey(pair.food2);
        const auto one = byKey.find(first);
        const auto other = byKey.find(second);
        // A pair counts when both of its foods are in the plan. One whose two names give the same
        // key is passed over, since a single food would match both sides.
        if (first.empty() || first == second || one == byKey.end() || other == byKey.end())
            continue;
        contents.warnings << HintLines::line(pair) +
                                 QStringLiteral("（%1：%2；%3：%4）")
                                     .arg(
                                         text::toQString(pair.food1),
                                         foods[one->second].entries().join(QStringLiteral("、")),
                                         text::toQString(pair.food2),
                                         foods[other->second].entries().join(QStringLiteral("、")));
    }
    return contents;
}

} // namespace mealplan
