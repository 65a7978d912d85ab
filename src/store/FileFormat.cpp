/*
 * Reads and checks a file's field table, and builds the SQL for the records table and its index.
 * readFields turns the rows into field definitions, which checkFields compares with the layout for
 * the alias. The SQL helpers name the columns f1, f2 and so on through one function, so that table
 * and index agree.
 */
#include "FileFormat.h"

#include "Catalogues.h"
#include "Sqlite.h"
#include "Text.h"

namespace fileformat {

bool readFields(sqlite3* handle, std::vector<FieldDef>& fields)
{
    fields.clear();
    sqlite::Statement rows(handle, "SELECT num, name, kind, max_length FROM fields ORDER BY num");
    if (!rows.isValid())
        return false;
    int step = SQLITE_OK;
    while ((step = rows.step()) == SQLITE_ROW) {
        const int kind = static_cast<int>(rows.columnInt(2));
        // Numbers must run from 1 without a gap: with 1, 2, 4 the third row is refused, as two
        // fields are held and 3 is expected. The fields read until then stay in `fields`.
        if (rows.columnInt(0) != static_cast<long long>(fields.size()) + 1 ||
            (kind != static_cast<int>(FieldKind::Text) &&
             kind != static_cast<int>(FieldKind::Memo)))
            return false;
        fields.push_back({std::string(rows.columnBytes(1)), static_cast<FieldKind>(kind),
                          static_cast<int>(rows.columnInt(3))});
    }
    // A read that broke off and a table without rows are refused as well.
    return step == SQLITE_DONE && !fields.empty();
}

namespace {

store::Problem differs(store::Fault fault, int field, long long found = 0, long long expected = 0)
{
    store::Problem problem;
    problem.fault = fault;
    problem.field = field;
    problem.found = found;
    problem.expected = expected;
    return problem;
}

} // namespace

store::Problem checkFields(std::string_view alias, const std::vector<FieldDef>& fields)
{
    using store::Fault;
    // When the layout is empty, only the field names are checked.
    const std::vector<FieldDef> layout = catalogues::layoutOf(alias);
    if (!layout.empty() && fields.size() != layout.size())
        return differs(Fault::FieldCount, 0, static_cast<long long>(fields.size()),
                       static_cast<long long>(layout.size()));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        if (!text::isValidGbk(fields[i].name))
            return differs(Fault::FieldName, n);
        if (layout.empty())
            continue;
        if (fields[i].kind != layout[i].kind)
            return differs(Fault::FieldKind, n, static_cast<long long>(fields[i].kind),
                           static_cast<long long>(layout[i].kind));
        // A memo has no length limit, so its stored length is not compared.
        if (fields[i].kind == FieldKind::Text && fields[i].maxLength != layout[i].maxLength)
            return differs(Fault::FieldLength, n, fields[i].maxLength, layout[i].maxLength);
    }
    return {};
}

std::string fieldColumn(int n)
{
    return "f" + std::to_string(n);
}

std::string fieldColumns(int count)
{
    std::string columns;
    for (int n = 1; n <= count; ++n)
        columns += ", " + fieldColumn(n);
    return columns;
}

std::string shortTextColumns(const std::vector<FieldDef>& fields)
{
    std::string columns;
    // Each name brings its own leading comma, to follow a first column: Text, Memo, Text gives ",
    // f1, f3".
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].kind == FieldKind::Text)
            columns += ", " + fieldColumn(static_cast<int>(i) + 1);
    }
    return columns;
}

std::string recordsSchema(const std::string& table, int fieldCount)
{
    return "CREATE TABLE " + table +
           "(pos INTEGER PRIMARY KEY, deleted INTEGER NOT NULL DEFAULT 0" +
           fieldColumns(fieldCount) + ")";
}

std::string shownIndex(const std::vector<FieldDef>& fields)
{
    // With the key and the short texts in the index, SQLite can read them in order without
    // touching the table's rows.
    return "CREATE INDEX records_shown ON records(pos" + shortTextColumns(fields) + ")";
}

} // namespace fileformat
