#include "ToolBar.h"

#include <QAction>
#include <QEvent>

namespace ui {

ToolBar::ToolBar(QWidget* parent) : QToolBar(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

int ToolBar::addButton(const QString& caption, const QString& tooltip)
{
    const int index = m_slots.size();
    QAction* action = addAction(caption);
    if (!tooltip.isEmpty()) {
        action->setToolTip(tooltip);
    } else {
        // Qt would show the caption instead; a button without a tooltip shows none.
        action->setProperty("noToolTip", true);
        widgetForAction(action)->installEventFilter(this);
    }
    // The check mark belongs to the program: a click toggles a checkable action,
    // so put the mark back before anyone hears of the click.
    connect(action, &QAction::triggered, this, [this, action, index] {
        if (action->isCheckable())
            action->setChecked(true);
        emit clicked(index);
    });
    m_slots.append(action);
    return index;
}

int ToolBar::addSeparatorSlot()
{
    m_slots.append(addSeparator());
    return m_slots.size() - 1;
}

int ToolBar::slotCount() const
{
    return m_slots.size();
}

QString ToolBar::caption(int index) const
{
    const QAction* action = buttonAt(index);
    return action ? action->text() : QString();
}

QString ToolBar::tooltip(int index) const
{
    const QAction* action = buttonAt(index);
    return action && !action->property("noToolTip").toBool() ? action->toolTip() : QString();
}

bool ToolBar::eventFilter(QObject* watched, QEvent* event)
{
    return event->type() == QEvent::ToolTip || QToolBar::eventFilter(watched, event);
}


bool ToolBar::isSeparator(int index) const
{
    return index >= 0 && index < m_slots.size() && m_slots[index]->isSeparator();
}

void ToolBar::setButtonDisabled(int index, bool disabled)
{
    if (QAction* action = buttonAt(index))
        action->setEnabled(!disabled);
}

bool ToolBar::isButtonDisabled(int index) const
{
    const QAction* action = buttonAt(index);
    return action && !action->isEnabled();
}

void ToolBar::setButtonChecked(int index, bool checked)
{
    QAction* action = buttonAt(index);
    if (!action)
        return;
    // Checkable only while checked, so that a click never checks a button by itself.
    if (checked)
        action->setCheckable(true);
    action->setChecked(checked);
    if (!checked)
        action->setCheckable(false);
}

bool ToolBar::isButtonChecked(int index) const
{
    const QAction* action = buttonAt(index);
    return action && action->isChecked();
}

QWidget* ToolBar::slotWidget(int index) const
{
    QAction* action = buttonAt(index);
    return action ? widgetForAction(action) : nullptr;
}

QAction* ToolBar::buttonAt(int index) const
{
    if (index < 0 || index >= m_slots.size() || m_slots[index]->isSeparator())
        return nullptr;
    return m_slots[index];
}

} // namespace ui
