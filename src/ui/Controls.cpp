#include "Controls.h"

#include "AccessibleNames.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ui {

QLabel* label(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption)
{
    auto* result = place<QLabel>(parent, name, geometry);
    result->setText(caption);
    return result;
}

QPushButton* button(QWidget* parent, const QString& name, const QRect& geometry,
                    const QString& caption)
{
    auto* result = place<QPushButton>(parent, name, geometry);
    result->setText(caption);
    return result;
}

void placeWindow(QWidget* window, const QRect& outer)
{
    // Two 3-pixel borders across; across the height also the 19-pixel caption.
    constexpr int frameWidth = 6;
    constexpr int frameHeight = 25;
    window->move(outer.topLeft());
    window->setFixedSize(outer.width() - frameWidth, outer.height() - frameHeight);
}

void setUpSecondaryWindow(QWidget* window, const QString& name, const QString& caption,
                          const QRect& outer)
{
    window->setObjectName(name);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setWindowTitle(caption);
    placeWindow(window, outer);
    nameControlsWhenShown(window);
}

QString groupBoxLook()
{
    // The usual look draws the title above the frame, so the frame line would
    // run through the first controls and they would cover the title: draw the
    // line through the title's middle, and lift the title, whose CJK line box
    // has several empty pixels above the ink.
    return QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 7px; top: -3px; padding: 0 2px; }");
}

QGroupBox* group(QWidget* parent, const QString& name, const QRect& geometry,
                 const QString& caption)
{
    auto* result = place<QGroupBox>(parent, name, geometry);
    result->setStyleSheet(groupBoxLook());
    result->setTitle(caption);
    return result;
}

QPlainTextEdit* memoBox(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* result = place<QPlainTextEdit>(parent, name, geometry);
    result->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    result->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    result->setTabChangesFocus(true);
    return result;
}

} // namespace ui
