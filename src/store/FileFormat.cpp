#include "FileFormat.h"

#include "Sqlite.h"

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
        if (rows.columnInt(0) != static_cast<long long>(fields.size()) + 1 ||
            (kind != static_cast<int>(FieldKind::Text) &&
             kind != static_cast<int>(FieldKind::Memo)))
            return false;
        fields.push_back({std::string(rows.columnBytes(1)), static_cast<FieldKind>(kind),
                          static_cast<int>(rows.columnInt(3))});
    }
    return step == SQLITE_DONE && !fields.empty();
}

} // namespace fileformat
