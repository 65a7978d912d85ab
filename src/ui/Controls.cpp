#include "Controls.h"

#include "AccessibleNames.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QShortcut>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace ui {

namespace {

// The usual look draws the title above the frame, so the frame line would run
// through the first controls and they would cover the title: the line runs
// through the title's middle instead, and the title is lifted, as its CJK
// line box has several empty pixels above the ink. A style rather than a style
// sheet: a sheet sends every control inside the box through its rules.
class GroupBoxStyle final : public QProxyStyle
{
public:
    static constexpr int frameTop = 6;
    static constexpr int titleLeft = 8;
    static constexpr int titleTop = -3;
    static constexpr int titlePadding = 2;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QRect frame = option->rect.adjusted(0, frameTop, 0, 0);
        switch (part) {
        case SC_GroupBoxFrame:
            return frame;
        case SC_GroupBoxContents:
            return frame.adjusted(1, 1, -1, -1);
        case SC_GroupBoxLabel: {
            if (box->text.isEmpty())
                return {};
            const int width = box->fontMetrics.horizontalAdvance(box->text) + 2 * titlePadding;
            return QRect(option->rect.topLeft() + QPoint(titleLeft, titleTop),
                         QSize(width, box->fontMetrics.height()));
        }
        default:
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect title = subControlRect(control, option, SC_GroupBoxLabel, widget);
        painter->save();
        QRegion outsideTitle(option->rect);
        outsideTitle -= title;
        painter->setClipRegion(outsideTitle);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option->palette.color(QPalette::Mid), 1));
        painter->setBrush(Qt::NoBrush);
        const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
        painter->drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter->restore();
        if (!title.isEmpty())
            drawItemText(painter, title.adjusted(titlePadding, 0, -titlePadding, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, option->palette,
                         option->state & State_Enabled, box->text, QPalette::WindowText);
    }
};

} // namespace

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
    // Closed as its close box does, with the window's own closing steps.
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), window), &QShortcut::activated,
                     window, &QWidget::close);
}

QGroupBox* group(QWidget* parent, const QString& name, const QRect& geometry,
                 const QString& caption)
{
    // One for every box, kept to the end of the program.
    static auto* const look = new GroupBoxStyle;
    auto* result = place<QGroupBox>(parent, name, geometry);
    result->setStyle(look);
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

QPoint insideArea(const QRect& outer, const QRect& area)
{
    return {std::max(area.left(), std::min(outer.left(), area.left() + area.width() - outer.width())),
            std::max(area.top(), std::min(outer.top(), area.top() + area.height() - outer.height()))};
}

} // namespace ui
