/*
 * Opens and closes the edit session, keeping the state flag, the panel caption, the boxes and the
 * save and cancel buttons in step. Both ways end in showSession(), which reads the two box flags,
 * so these must be settled before it runs.
 */
#include "EditSession.h"

#include "AccessibleNames.h"
#include "Boxes.h"
#include "Catalogues.h"

#include <QGroupBox>
#include <QPushButton>

#include <utility>

namespace {

QString plainCaption(const Browsing& b)
{
    const catalogues::Catalogue* shown = catalogues::byAlias(b.state.openCatalogue);
    return shown ? QString::fromUtf8(shown->panelCaption.data(),
                                     static_cast<qsizetype>(shown->panelCaption.size()))
                 : QString();
}

void showSession(Browsing& b, bool open)
{
    const MainControls& c = b.controls;
    // Boxes 1 to 6 stay read-only either way; an open session frees 7 to 12.
    for (int n = 1; n <= 12; ++n)
        setBoxReadOnly(c.boxes[n], !open || n < 7);
    c.boxes[7]->setEnabled(!open || !b.state.nameBoxDisabled);
    c.boxes[8]->setEnabled(!open || !b.state.categoryBoxDisabled);
    for (QPushButton* button : {c.recipeSave, c.recipeCancel, c.foodSave, c.foodCancel})
        button->setEnabled(open);
}

} // namespace

void beginEditSession(Browsing& b, const QString& status)
{
    if (b.state.openCatalogue != catalogues::personal().alias)
        return;
    b.state.editSession = true;
    ui::retitle(b.controls.recipePanel, plainCaption(b) + status);
    showSession(b, true);
}

void endEditSession(Browsing& b)
{
    const bool wasOpen = std::exchange(b.state.editSession, false);
    b.state.nameBoxDisabled = false;
    b.state.categoryBoxDisabled = false;
    // plainCaption() goes by openCatalogue, so during a switch this still names the old catalogue;
    // finishSwitch() changes it later.
    if (wasOpen && !plainCaption(b).isEmpty())
        ui::retitle(b.controls.recipePanel, plainCaption(b));
    showSession(b, false);
}
