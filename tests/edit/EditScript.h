#pragma once

#include "MainWindowHarness.h"

#include <QString>

// A user's steps in the personal catalogue, written as one line so that test
// tables stay readable. Steps are separated by ';' and run in order:
//   select N          click tree item N (display order)
//   switch K          click navigation button K (1 main, 4 personal)
//   click 前插        click the edit-toolbar button with that caption
//   type N TEXT       type TEXT into 编辑框N ("\n" presses Enter)
//   save, cancel      click 保存 (按钮4) or 取消 (按钮5)
//   yes, no           the answer the next message box gets
//   input TEXT        the next input box gets TEXT and OK
//   input-cancel      the next input box is cancelled
// Spaces inside TEXT are kept.
namespace editscript {

// Starts the harness over `data` (mainEntries) and `wdsj` holding `entries`,
// and switches to the personal catalogue. False when that fails.
bool startPersonal(harness::MainWindowHarness& h, const harness::Entries& entries);

// The main catalogue under startPersonal: tree rows 0 主类, 1 主一 .. 4 主四.
extern const harness::Entries mainEntries;

// Runs `script`; false, with a warning naming the step, when a step cannot be
// done.
bool run(harness::MainWindowHarness& h, const QString& script);

} // namespace editscript
