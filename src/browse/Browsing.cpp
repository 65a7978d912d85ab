/*
 * Keeps keyboard focus off covered controls, turns stored GBK text into box text, and wraps the
 * two optional callbacks of Browsing so that callers need not test whether they are set.
 */
#include "Browsing.h"

#include "Boxes.h"
#include "Text.h"
#include "ToolBar.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>

bool mayClearPanel(Browsing& b)
{
    return !b.mayClearPanel || b.mayClearPanel();
}

void tellHistoryChanged(Browsing& b)
{
    if (b.historyChanged)
        b.historyChanged();
}

namespace {

void setFocusable(QWidget* widget, bool focusable)
{
    // The policy it was built with, kept for when it is uncovered again.
    static const char* const ownPolicy = "vandrelFocusPolicy";
    // Saved on the first call alone: later the widget may already be at NoFocus, and saving that
    // would lose its own policy for good.
    if (!widget->property(ownPolicy).isValid())
        widget->setProperty(ownPolicy, static_cast<int>(widget->focusPolicy()));
    widget->setFocusPolicy(focusable
                               ? static_cast<Qt::FocusPolicy>(widget->property(ownPolicy).toInt())
                               : Qt::NoFocus);
}

} // namespace

void keepFocusOffCovered(const MainControls& c)
{
    // isHidden() tells whether the panel itself was hidden, so the answer holds even before the
    // main window is on screen, when isVisible() would be false for everything in it.
    const bool foodShown = c.recipePanel->isHidden();
    for (int n = 1; n <= 6; ++n)
        setFocusable(c.boxes[n], foodShown);
    // The food panel's own 保存 and 取消 are never to be reached.
    setFocusable(c.foodSave, false);
    setFocusable(c.foodCancel, false);
    const bool searchShown = c.editToolBar->isHidden();
    for (QWidget* control :
         {static_cast<QWidget*>(c.databaseBox), static_cast<QWidget*>(c.queryBox),
          static_cast<QWidget*>(c.searchButton)})
        setFocusable(control, searchShown);
}

QString displayText(std::string_view gbk)
{
    QString shown = text::toQString(gbk);
    // A lone CR or LF passes through unchanged.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void showText(QWidget* box, std::string_view gbk)
{
    setBoxText(box, displayText(gbk));
}
