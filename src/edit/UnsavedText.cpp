/*
 * Lets the caller check for text typed into the recipe boxes and get the user's decision on it
 * before the panel is cleared.
 */
#include "UnsavedText.h"

#include "Boxes.h"
#include "Catalogues.h"
#include "Dialogs.h"
#include "SaveEntry.h"

namespace editing {

namespace {

constexpr int recipeBoxes[] = {7, 8, 9, 10, 11, 12};

} // namespace

bool hasUnsavedText(const Browsing& b)
{
    // Typed text counts only while an edit session is open on the personal catalogue; with another
    // catalogue open, no question is asked.
    if (!b.state.editSession || b.state.openCatalogue != catalogues::personal().alias)
        return false;
    for (int n : recipeBoxes) {
        if (isBoxTypedInto(b.controls.boxes[n]))
            return true;
    }
    return false;
}

bool settleUnsavedText(Browsing& b)
{
    if (!hasUnsavedText(b))
        return true;
    switch (ui::Dialogs::message(b.window, QStringLiteral("当前条目已修改，是否保存？"),
                                 ui::Dialogs::YesNoCancel, QStringLiteral("注意！"))) {
    case ui::Dialogs::Yes:
        return saveEdit(b);
    case ui::Dialogs::No:
        for (int n : recipeBoxes)
            setBoxText(b.controls.boxes[n], QString());
        return true;
    // Every other answer leaves the boxes untouched and tells the caller not to go on.
    default:
        return false;
    }
}

} // namespace editing
