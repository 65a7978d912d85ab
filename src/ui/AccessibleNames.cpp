/*
 * Walks the widgets under a root and gives those without an accessible name one drawn from
 * captions, tooltips and titles. A name already set is kept, so the order of the passes in
 * nameControls() decides which source wins. An event filter on a window repeats the walk whenever
 * it is shown, while retitle() overwrites the name outright.
 */
#include "AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ui {

namespace {

// Turns a caption into plain words by dropping mnemonic marks and closing colons, half or full
// width: "&Name:" gives "Name".
QString spoken(QString caption)
{
    caption = caption.trimmed();
    caption.remove(QLatin1Char('&'));
    while (caption.endsWith(QChar(0xFF1A)) || caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

void nameIfUnnamed(QWidget* widget, const QString& name)
{
    // `widget` is null for a label without a buddy. A name with nothing left to speak is not set,
    // so a later pass can still supply one.
    if (widget && widget->accessibleName().isEmpty() && !spoken(name).isEmpty())
        widget->setAccessibleName(spoken(name));
}

class NameOnShow final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            nameControls(static_cast<QWidget*>(watched));
        // False lets the event go on to the window itself.
        return false;
    }
};

QString buttonName(const QAbstractButton* button)
{
    // Tested as spoken, so a caption of only marks or colons counts as none; nameIfUnnamed()
    // cleans the raw text returned.
    if (!spoken(button->text()).isEmpty())
        return button->text();
    if (!spoken(button->toolTip()).isEmpty())
        return button->toolTip();
    // Qt's own button for the items a bar has no room for.
    if (button->objectName().endsWith(QLatin1String("_ext_button")))
        return QStringLiteral("更多");
    // Captionless buttons of the layout do nothing, and say so.
    return QStringLiteral("空白按钮");
}

// A box without a label is named by the group it stands in, else its window.
QString boxName(const QWidget* box)
{
    for (const QWidget* up = box->parentWidget(); up; up = up->parentWidget()) {
        if (const auto* group = qobject_cast<const QGroupBox*>(up))
            return group->title();
        if (up->isWindow())
            return up->windowTitle();
    }
    return {};
}

} // namespace

void nameControls(QWidget* root)
{
    // Labels go first: a box named by its label is then left alone by the group or window title
    // below.
    for (QLabel* label : root->findChildren<QLabel*>())
        nameIfUnnamed(label->buddy(), label->text());
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        nameIfUnnamed(button, buttonName(button));
    for (QWidget* box : root->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(box) || qobject_cast<QPlainTextEdit*>(box) ||
            qobject_cast<QTextEdit*>(box))
            nameIfUnnamed(box, boxName(box));
    }
    for (QGroupBox* group : root->findChildren<QGroupBox*>())
        nameIfUnnamed(group, group->title());
    for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>())
        nameIfUnnamed(view, QStringLiteral("目录"));
}

void retitle(QGroupBox* group, const QString& title)
{
    group->setTitle(title);
    group->setAccessibleName(spoken(title));
}

void nameControlsWhenShown(QWidget* window)
{
    // The window is the filter's parent, so the filter is deleted along with it.
    window->installEventFilter(new NameOnShow(window));
}

} // namespace ui
