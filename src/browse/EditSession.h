#pragma once

#include "Browsing.h"

#include <QString>

// What the screen shows of the edit session (ProgramState::editSession):
// while one is open, the recipe panel's six boxes take typing, 保存 and 取消
// can be clicked and the panel's caption says what 保存 will do; otherwise
// every entry box is read-only (its text can still be selected and copied)
// and 保存 and 取消 are greyed out.

// Opens a session in the personal catalogue; `status` follows the panel's
// own caption ("正在添加新条目" ...).
void beginEditSession(Browsing& b, const QString& status);

// Closes the session, if one is open, and gives the controls the look of no
// session. The boxes keep their texts.
void endEditSession(Browsing& b);
