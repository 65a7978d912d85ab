#include "Pictures.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <utility>

namespace ui::Pictures {

namespace {

constexpr QColor kCover(0xB0, 0x45, 0x2C);
constexpr QColor kSpine(0x7E, 0x2C, 0x1B);
constexpr QColor kPage(0xFF, 0xFD, 0xF4);
constexpr QColor kPageLine(0x9C, 0xA8, 0xB8);
constexpr QColor kLeaf(0x4E, 0x9A, 0x3A);
constexpr QColor kBrightLeaf(0x3C, 0xB8, 0x2E);
constexpr QColor kLeafEdge(0x2A, 0x63, 0x1F);
constexpr QColor kHighlight(0xFF, 0xD8, 0x4A);
constexpr QColor kBowl(0x3F, 0x6F, 0xB4);
constexpr QColor kBowlRim(0x27, 0x4B, 0x80);

using Drawing = void (*)(QPainter&);

// Draws on a grid of `units` x `units` scaled to `pixels`, so one drawing
// serves every size of an icon.
QPixmap render(Drawing draw, int units, int pixels)
{
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(qreal(pixels) / units, qreal(pixels) / units);
    draw(painter);
    return pixmap;
}

// An icon of one picture at each size, drawn when the icon is first painted
// or asked for a pixmap, not when it is made: most are made at start-up and
// shown later, some never. Once drawn it behaves as an icon of pixmaps.
class DrawnIconEngine final : public QIconEngine
{
public:
    DrawnIconEngine(Drawing draw, int units, QList<int> sizes)
        : m_draw(draw), m_units(units), m_sizes(std::move(sizes))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return drawn().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().availableSizes(mode, state);
    }
    bool isNull() override { return m_sizes.isEmpty(); }
    QIconEngine* clone() const override { return new DrawnIconEngine(m_draw, m_units, m_sizes); }

private:
    const QIcon& drawn()
    {
        if (m_drawn.isNull()) {
            for (int pixels : m_sizes)
                m_drawn.addPixmap(render(m_draw, m_units, pixels));
        }
        return m_drawn;
    }

    Drawing m_draw;
    int m_units;
    QList<int> m_sizes;
    QIcon m_drawn;
};

QIcon icon(Drawing draw, int units, std::initializer_list<int> sizes)
{
    return QIcon(new DrawnIconEngine(draw, units, sizes));
}

// Selected pictures sit on a soft yellow glow, so they stand out even where
// the style's own selection colour is faint.
void drawHighlight(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(kHighlight.red(), kHighlight.green(), kHighlight.blue(), 150));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
}

void drawLeafShape(QPainter& p, const QColor& fill)
{
    QPainterPath leaf;
    leaf.moveTo(3, 13);
    leaf.cubicTo(2, 7, 7, 2, 14, 2);
    leaf.cubicTo(14, 9, 9, 14, 3, 13);
    p.setPen(QPen(kLeafEdge, 1));
    p.setBrush(fill);
    p.drawPath(leaf);
    // The midrib, running on past the blade as a short stalk.
    p.drawLine(QPointF(1.5, 14.5), QPointF(11, 5));
}

void drawOpenBook(QPainter& p)
{
    drawHighlight(p);
    p.setPen(QPen(kSpine, 1));
    p.setBrush(kCover);
    QPolygonF cover{{1, 4.5}, {8, 6}, {15, 4.5}, {15, 13.5}, {8, 15}, {1, 13.5}};
    p.drawPolygon(cover);
    p.setPen(QPen(kPageLine, 0.8));
    p.setBrush(kPage);
    p.drawPolygon(QPolygonF{{2, 3}, {8, 4.5}, {8, 13.5}, {2, 12}});
    p.drawPolygon(QPolygonF{{14, 3}, {8, 4.5}, {8, 13.5}, {14, 12}});
    for (qreal y : {6.5, 8.5, 10.5}) {
        p.drawLine(QPointF(3.5, y - 1), QPointF(6.8, y - 0.2));
        p.drawLine(QPointF(9.2, y - 0.2), QPointF(12.5, y - 1));
    }
}

void drawClosedBook(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kPage);
    p.drawRect(QRectF(5, 3, 9, 11.5));
    p.setPen(QPen(kSpine, 1));
    p.setBrush(kCover);
    p.drawRoundedRect(QRectF(3.5, 1.5, 9.5, 12), 1, 1);
    p.setBrush(kSpine);
    p.drawRect(QRectF(3.5, 1.5, 2, 12));
    p.setPen(QPen(kPage, 1));
    p.drawLine(QPointF(7.5, 4.5), QPointF(11, 4.5));
    p.drawLine(QPointF(7.5, 6.5), QPointF(11, 6.5));
}

void drawLeaf(QPainter& p)
{
    drawLeafShape(p, kLeaf);
}

void drawSelectedLeaf(QPainter& p)
{
    drawHighlight(p);
    drawLeafShape(p, kBrightLeaf);
}

// A green leaf over a blue bowl, on a 32 unit grid.
void drawProgramIcon(QPainter& p)
{
    QPainterPath leaf;
    leaf.moveTo(9, 17);
    leaf.cubicTo(8, 8, 16, 2, 27, 2);
    leaf.cubicTo(27, 12, 19, 18, 9, 17);
    p.setPen(QPen(kLeafEdge, 1.5));
    p.setBrush(kBrightLeaf);
    p.drawPath(leaf);
    p.drawLine(QPointF(10, 16), QPointF(22, 7));

    QPainterPath bowl;
    bowl.moveTo(2, 16);
    bowl.lineTo(30, 16);
    bowl.cubicTo(30, 24, 24, 28, 16, 28);
    bowl.cubicTo(8, 28, 2, 24, 2, 16);
    p.setPen(QPen(kBowlRim, 1.5));
    p.setBrush(kBowl);
    p.drawPath(bowl);
    p.drawRect(QRectF(11, 28, 10, 2.5));
}

} // namespace

QVector<QIcon> treePictures()
{
    return {icon(drawOpenBook, 16, {16, 32}), icon(drawClosedBook, 16, {16, 32}),
            icon(drawLeaf, 16, {16, 32}), icon(drawSelectedLeaf, 16, {16, 32})};
}

QIcon programIcon()
{
    return icon(drawProgramIcon, 32, {16, 32, 48, 64});
}

QPixmap programIconAt(int pixels)
{
    return render(drawProgramIcon, 32, pixels);
}

} // namespace ui::Pictures
