#pragma once

#include "Browsing.h"

// 查询: finds the first record, from record 1 on, whose category (in the foods
// catalogue: whose name) matches the query box, and shows it in the panel
// with its tree item selected.
void searchCatalogue(Browsing& b);

// 下一条 and 上一条: one record forward or back from wherever the store
// stands, shown with its tree item selected.
void stepForward(Browsing& b);
void stepBack(Browsing& b);
