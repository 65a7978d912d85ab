#include "PictureButton.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>

#include <utility>

namespace ui {

namespace {

constexpr QColor kFace(0xF0, 0xF4, 0xFA);
constexpr QColor kPressedFace(0xC9, 0xD6, 0xEA);
constexpr QColor kBorder(0x8D, 0xA2, 0xC4);
constexpr QColor kDisabledBorder(0xB8, 0xB8, 0xB8);
constexpr QColor kHotFrame(0xF0, 0x8A, 0x00);
constexpr QColor kWords(0x1A, 0x4F, 0xA0);
constexpr QColor kDisabledWords(0x9A, 0x9A, 0x9A);

// The program's own size where it fits; the pictures are only 15 px high.
constexpr int kWordsPixelSize = 12;
constexpr int kSmallestPixelSize = 8;
// Between the frame and the words, a row and a column of face on every side.
constexpr int kFrameAndGap = 2;
// Measured with the words: common ideographs that reach furthest up and
// down, so that every caption of a row of buttons gets one size and one level.
const QString kReference = QStringLiteral("国据中");

// Ink is what stands out from the face by more than a sixth of the words'
// contrast: fainter antialiasing can hardly be told from the face.
constexpr int kFaintest = 6;

// The looks the words are measured in: hot has the normal face and words,
// and the disabled words are paler than these.
struct Colours
{
    QColor face;
    QColor words;
};
const Colours kLooks[] = {{kFace, kWords}, {kPressedFace, kWords}};

// The first and last pixel rows that `text` covers when drawn in `font` on
// baseline `baseline` of a picture `height` high, in any look, found by
// drawing it: antialiasing reaches further than a glyph's outline, and
// further on some faces than on others. {0, -1} for none.
std::pair<int, int> inkRows(const QString& text, const QFont& font, int baseline, int width,
                            int height)
{
    int first = -1;
    int last = -1;
    for (const Colours& look : kLooks) {
        QImage scratch(width, height, QImage::Format_RGB32);
        scratch.fill(look.face);
        QPainter painter(&scratch);
        painter.setFont(font);
        painter.setPen(look.words);
        painter.drawText(QPointF(0, baseline), text);
        painter.end();
        const int face = look.face.lightness();
        const int faintest = (face - look.words.lightness()) / kFaintest;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const int r = qRed(row[x]);
                const int g = qGreen(row[x]);
                const int b = qBlue(row[x]);
                const int lightness = (qMax(r, qMax(g, b)) + qMin(r, qMin(g, b))) / 2;
                if (face - lightness > faintest) {
                    first = first < 0 ? y : qMin(first, y);
                    last = qMax(last, y);
                    break;
                }
            }
        }
    }
    return {first < 0 ? 0 : first, last};
}

struct WordsPlace
{
    QFont font;
    int baseline = 0;
};

// The largest size up to the program's whose ink stays clear of the frame,
// and the baseline that centres that ink between the frame's rows.
WordsPlace placeWords(const QString& words, QSize size)
{
    QFont font = QApplication::font();
    const QString measured = words + kReference;
    const int room = size.height() - 2 * kFrameAndGap;
    for (int pixels = kWordsPixelSize;; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        // Drawn with room to spare above and below, so no row is cut off.
        const int scratchHeight = 3 * metrics.height();
        const int scratchBaseline = metrics.height() + metrics.ascent();
        const auto [top, bottom] = inkRows(measured, font, scratchBaseline,
                                           metrics.horizontalAdvance(measured), scratchHeight);
        const int inkHeight = bottom - top + 1;
        if (inkHeight <= room || pixels == kSmallestPixelSize)
            return {font, scratchBaseline - top + kFrameAndGap + qMax(0, room - inkHeight) / 2};
    }
}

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
    // The font's line box (about 17 px for a CJK font) is taller than the
    // picture, so the words' ink is placed instead.
    const WordsPlace place = placeWords(words, size);
    painter.setFont(place.font);
    painter.setPen(look == Disabled ? kDisabledWords : kWords);
    const qreal left = (size.width() - QFontMetricsF(place.font).horizontalAdvance(words)) / 2.0;
    painter.drawText(QPointF(left, place.baseline), words);

    // The frame goes on last, so that long words never break it.
    const QColor frameColour = look == Hot        ? kHotFrame
                               : look == Disabled ? kDisabledBorder
                                                  : kBorder;
    painter.setPen(frameColour);
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    return picture;
}

QFont PictureButton::wordsFont(const QString& words, QSize size)
{
    return placeWords(words, size).font;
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
    // The pictures know nothing of the focus: a frame just inside the border
    // shows it, over whichever look is shown.
    if (hasFocus()) {
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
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
