#pragma once

#include "Browsing.h"

class HandleRegistry;

// The personal catalogue to and from CSV files, read and written as the data
// tool reads and writes them (vandrel-db import and export), through a handle
// of its own that joins `handles`.
namespace editing {

// 导入到我的家庭食疗…: asks for a CSV file (UTF-8 or GBK, a header row) and
// checks every record of it first; a bad one refuses the whole file, naming
// its line and the cause. Then asks whether the records replace the
// catalogue's (default: no, they go after its records, and an entry whose
// category and name it has already is passed over and counted). Written in
// one transaction; a file of many records shows its progress, and 取消 leaves
// the catalogue as it was. Tells the counts at the end, and the main window
// shows the result when it shows the personal catalogue.
void importIntoPersonal(Browsing& b, HandleRegistry& handles);

// 导出我的家庭食疗…: asks for a file and writes the personal catalogue into it
// as UTF-8 CSV with a header row, under a name of its own first, then renamed
// into place.
void exportPersonal(Browsing& b, HandleRegistry& handles);

// How many records a file must have before the import shows its progress.
inline constexpr int importProgressFrom = 1000;

} // namespace editing
