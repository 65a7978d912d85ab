#include "PictureButton.h"

#include <QApplication>
#include <QPainter>
#include <QResizeEvent>

namespace ui {

namespace {

constexpr QColor kFace(0xF0, 0xF4, 0xFA);
constexpr QColor kPressedFace(0xC9, 0xD6, 0xEA);
constexpr QColor kBorder(0x8D, 0xA2, 0xC4);
constexpr QColor kDisabledBorder(0xB8, 0xB8, 0xB8);
constexpr QColor kHotFrame(0xF0, 0x8A, 0x00);
constexpr QColor kWords(0x1A, 0x4F, 0xA0);
constexpr QColor kDisabledWords(0x9A, 0x9A, 0x9A);

// The pictures are only 15 px high: a larger font would not fit.
constexpr int kWordsPixelSize = 12;

} // namespace

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {}

void PictureButton::setPicture(Look look, const QPixmap& picture)
{
    m_drawsWords = false;
    m_pictures[look] = picture;
    updateGeometry();
    update();
}

QPixmap PictureButton::picture(Look look) const
{
    // Words are drawn when a look is first wanted: most buttons are never
    // pressed, and a start-up needs only the normal looks.
    if (m_drawsWords && m_pictures[look].isNull())
        m_pictures[look] = wordsPicture(m_words, size(), look);
    return m_pictures[look];
}

PictureButton::Look PictureButton::currentLook() const
{
    if (!isEnabled())
        return Disabled;
    if (isDown())
        return Pressed;
    return m_hot ? Hot : Normal;
}

QPixmap PictureButton::wordsPicture(const QString& words, QSize size, Look look)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(look == Pressed ? kPressedFace : kFace);

    QPainter painter(&picture);
    QFont font = QApplication::font();
    font.setPixelSize(kWordsPixelSize);
    painter.setFont(font);
    painter.setPen(look == Disabled ? kDisabledWords : kWords);
    // The font's line box (about 17 px for a CJK font) is taller than the picture,
    // so centre the ink of an ideograph instead; one reference glyph for all
    // buttons keeps the words of a row of them on one level.
    const QFontMetricsF metrics(font);
    QRectF ink = metrics.tightBoundingRect(QStringLiteral("中"));
    if (ink.isEmpty())
        ink = QRectF(0, -metrics.ascent(), 0, metrics.height());
    const qreal baseline = (size.height() - ink.height()) / 2.0 - ink.top();
    const qreal left = (size.width() - metrics.horizontalAdvance(words)) / 2.0;
    painter.drawText(QPointF(left, baseline), words);

    // The frame goes on last, so that long words never break it.
    const QColor frameColour = look == Hot        ? kHotFrame
                               : look == Disabled ? kDisabledBorder
                                                  : kBorder;
    painter.setPen(frameColour);
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    return picture;
}

void PictureButton::setWords(const QString& words)
{
    m_words = words;
    m_drawsWords = true;
    // The words are painted, not a caption: screen readers get them this way.
    setAccessibleName(words);
    for (QPixmap& picture : m_pictures)
        picture = QPixmap();
    update();
}

QSize PictureButton::sizeHint() const
{
    return picture(Normal).deviceIndependentSize().toSize();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    const QPixmap wanted = picture(currentLook());
    QPainter painter(this);
    painter.drawPixmap(0, 0, wanted.isNull() ? picture(Normal) : wanted);
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    m_hot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event)
{
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PictureButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    if (m_drawsWords && event->size() != event->oldSize())
        setWords(m_words);
}

} // namespace ui
