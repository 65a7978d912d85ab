/*
 * Renders picture buttons and inspects the resulting pixels. One group of tests gives a button
 * four plain coloured pictures and sends it events, so the colour at its centre tells which look
 * was drawn. Another calls wordsPicture() directly and measures the words it draws: their colour,
 * their bounds and their distance from the frame. The last tests join the two, checking that a
 * button redraws its words when resized and marks keyboard focus on top of its picture. Many
 * checks compare exact colours, so the constants here must agree with what the button paints.
 */
#include "PictureButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

using ui::PictureButton;

namespace {

const QColor kFace(0xF0, 0xF4, 0xFA);
const QColor kPressedFace(0xC9, 0xD6, 0xEA);
const QColor kOrange(0xF0, 0x8A, 0x00);
const QColor kWords(0x1A, 0x4F, 0xA0);

// The 40 × 20 size is relied on elsewhere: it is the size hint looks() expects, and (20, 10) is
// its centre.
QPixmap solid(const QColor& colour)
{
    QPixmap pixmap(40, 20);
    pixmap.fill(colour);
    return pixmap;
}

// The part inside the border that holds visible words; the faintest edge of
// antialiasing, which no one can tell from the face, does not count.
QRect inkOf(const QImage& image, const QColor& face)
{
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel; each further
    // one stretches the bounds. For kFace, whose lightness is 245, a pixel counts when it is below
    // 229. A picture without words returns a null rectangle.
    QRect ink;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixelColor(x, y).lightness() < face.lightness() - 16)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The interior pixel that stands out most from the face.
QColor darkestInk(const QImage& image)
{
    QColor darkest = Qt::white;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixelColor(x, y).lightness() < darkest.lightness())
                darkest = image.pixelColor(x, y);
    return darkest;
}

} // namespace

class TestPictureButton final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void looks_data();
    void looks();
    void wordsPictureLooks_data();
    void wordsPictureLooks();
    void wordsFitWithoutClipping();
    void captionsClearOfTheFrame_data();
    void captionsClearOfTheFrame();
    void setWordsFollowsSize();
    void focusShowsAFrame();
};

void TestPictureButton::initTestCase()
{
    // Set before any button exists, so that they all inherit it. A size in pixels, unlike one in
    // points, does not vary with the screen's resolution.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

void TestPictureButton::looks_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<bool>("leave");
    QTest::addColumn<bool>("press");
    QTest::addColumn<int>("look");

    QTest::newRow("normal") << true << false << false << false << int(PictureButton::Normal);
    QTest::newRow("hot") << true << true << false << false << int(PictureButton::Hot);
    QTest::newRow("hot then left") << true << true << true << false << int(PictureButton::Normal);
    QTest::newRow("pressed") << true << false << false << true << int(PictureButton::Pressed);
    // Pressed takes precedence over hot, and the rows below show disabled taking precedence over
    // both.
    QTest::newRow("pressed while hot")
        << true << true << false << true << int(PictureButton::Pressed);
    QTest::newRow("disabled") << false << false << false << false << int(PictureButton::Disabled);
    QTest::newRow("disabled while hot")
        << false << true << false << false << int(PictureButton::Disabled);
    QTest::newRow("disabled and pressed")
        << false << false << false << true << int(PictureButton::Disabled);
}

void TestPictureButton::looks()
{
    QFETCH(bool, enabled);
    QFETCH(bool, enter);
    QFETCH(bool, leave);
    QFETCH(bool, press);
    QFETCH(int, look);

    // Indexed by the value of Look, so the expected look also picks the expected colour. Four
    // different colours mean that a wrong picture cannot go unnoticed.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::gray};
    PictureButton button;
    for (int i = 0; i < 4; ++i)
        button.setPicture(PictureButton::Look(i), solid(colours[i]));
    QCOMPARE(button.sizeHint(), QSize(40, 20));
    button.resize(button.sizeHint());
    button.setEnabled(enabled);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // The window may open under the pointer; start with the pointer elsewhere.
    QEvent away(QEvent::Leave);
    QApplication::sendEvent(&button, &away);

    if (enter) {
        // The events are made by hand and sent straight to the button, so the result does not
        // depend on where the real pointer is.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(&button, &event);
    }
    if (leave) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&button, &event);
    }
    if (press)
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));

    QCOMPARE(int(button.currentLook()), look);
    QCOMPARE(button.grab().toImage().pixelColor(20, 10), colours[look]);

    if (press) {
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(button.currentLook() != PictureButton::Pressed);
    }
}

void TestPictureButton::wordsPictureLooks_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QColor>("face");
    QTest::addColumn<bool>("orangeFrame");
    QTest::addColumn<bool>("greyWords");

    QTest::newRow("normal") << int(PictureButton::Normal) << kFace << false << false;
    QTest::newRow("hot") << int(PictureButton::Hot) << kFace << true << false;
    QTest::newRow("pressed") << int(PictureButton::Pressed) << kPressedFace << false << false;
    QTest::newRow("disabled") << int(PictureButton::Disabled) << kFace << false << true;
}

void TestPictureButton::wordsPictureLooks()
{
    QFETCH(int, look);
    QFETCH(QColor, face);
    QFETCH(bool, orangeFrame);
    QFETCH(bool, greyWords);

    const QImage image =
        PictureButton::wordsPicture(QStringLiteral("食疗"), {168, 15}, PictureButton::Look(look))
            .toImage();
    QCOMPARE(image.size(), QSize(168, 15));
    // This point lies inside the border but left of the centred words, so it shows bare face.
    QCOMPARE(image.pixelColor(3, 7), face);
    // These are the middles of the left, right, top and bottom edges; in a 168 × 15 picture the
    // last column is 167 and the last row 14.
    for (const QPoint edge : {QPoint(0, 7), QPoint(167, 7), QPoint(84, 0), QPoint(84, 14)}) {
        QVERIFY(image.pixelColor(edge) != face);
        // Comparing with the flag checks both directions: the hot look must have an orange frame,
        // and the other looks must not.
        QCOMPARE(image.pixelColor(edge) == kOrange, orangeFrame);
    }

    const QColor ink = darkestInk(image);
    QVERIFY(ink.lightness() < face.lightness() - 60);
    if (greyWords) {
        // Grey has nearly equal red and blue, whereas in kWords blue exceeds red by 160 - 26 =
        // 134, well over the 60 asked for below.
        QVERIFY(qAbs(ink.red() - ink.blue()) < 12);
    } else {
        QVERIFY(ink.blue() - ink.red() > 60);
    }
}

void TestPictureButton::wordsFitWithoutClipping()
{
    const QString words = QStringLiteral("食疗参考");
    const QImage small =
        PictureButton::wordsPicture(words, {168, 15}, PictureButton::Normal).toImage();
    // The same words in the same font with room all around.
    QImage tall(168, 60, QImage::Format_ARGB32);
    tall.fill(kFace);
    QPainter painter(&tall);
    // The font is the one chosen for the 15 pixel picture, not for this taller image; otherwise
    // the two sizes could not be compared.
    painter.setFont(PictureButton::wordsFont(words, {168, 15}));
    painter.setPen(kWords);
    painter.drawText(QPointF(20, 40), words);
    // Painting has to be finished before the image is read.
    painter.end();
    const QRect smallInk = inkOf(small, kFace);
    const QRect tallInk = inkOf(tall, kFace);

    // Without this, two pictures with no words at all would have equal sizes and pass.
    QVERIFY(!tallInk.isEmpty());
    // Drawn with room to spare, the words are as high and as wide as in a
    // 15 px picture: nothing was cut off or hidden under the border.
    QCOMPARE(smallInk.height(), tallInk.height());
    QCOMPARE(smallInk.width(), tallInk.width());
    // Compares the gaps on either side: ink from column 50 to 117 leaves 50 pixels on the left and
    // 168 - 1 - 117 = 50 on the right. A difference of up to 2 is accepted because glyphs carry
    // uneven space around them.
    QVERIFY(qAbs(smallInk.left() - (small.width() - 1 - smallInk.right())) <= 2);
    QVERIFY(qAbs(smallInk.top() - (small.height() - 1 - smallInk.bottom())) <= 2);
}

void TestPictureButton::captionsClearOfTheFrame_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("look");
    // The main window's navigation buttons, 168 × 15.
    for (const char* words : {"家庭食疗数据库", "家庭食疗食物", "家庭食疗药膳", "我的家庭食疗"}) {
        QTest::addRow("%s", words) << QString::fromUtf8(words) << int(PictureButton::Normal);
        QTest::addRow("%s, pressed", words)
            << QString::fromUtf8(words) << int(PictureButton::Pressed);
    }
}

void TestPictureButton::captionsClearOfTheFrame()
{
    QFETCH(QString, words);
    QFETCH(int, look);
    const QImage image =
        PictureButton::wordsPicture(words, {168, 15}, PictureButton::Look(look)).toImage();
    const QColor face = look == PictureButton::Pressed ? kPressedFace : kFace;
    // Ink is what stands out from the face by a sixth of the words' contrast.
    const int faintest = (face.lightness() - kWords.lightness()) / 6;
    // The limit depends on the face: it comes to 25 on the normal face and 20 on the darker
    // pressed one, where the words have less contrast.
    QRect ink;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (face.lightness() - image.pixelColor(x, y).lightness() > faintest)
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    // A row and a column of face between the words and the frame on every side.
    const QRect clear = image.rect().adjusted(2, 2, -2, -2);
    QVERIFY2(clear.contains(ink), qPrintable(QStringLiteral("ink %1,%2 %3×%4 in %5×%6")
                                                 .arg(ink.x())
                                                 .arg(ink.y())
                                                 .arg(ink.width())
                                                 .arg(ink.height())
                                                 .arg(image.width())
                                                 .arg(image.height())));
    // Still words one can read, and the same size on every button of the row.
    QVERIFY2(ink.height() >= 9, qPrintable(QString::number(ink.height())));
    // The reference caption has four characters and the longest one here seven, so the font must
    // not shrink as a caption grows.
    QCOMPARE(PictureButton::wordsFont(words, {168, 15}).pixelSize(),
             PictureButton::wordsFont(QStringLiteral("家庭食疗"), {168, 15}).pixelSize());
}

void TestPictureButton::setWordsFollowsSize()
{
    PictureButton button;
    button.resize(168, 15);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    button.setWords(QStringLiteral("功效"));
    // Steps through the looks by number, which needs Normal to Disabled to be consecutive values.
    for (int look = PictureButton::Normal; look <= PictureButton::Disabled; ++look) {
        const QImage expected = PictureButton::wordsPicture(QStringLiteral("功效"), {168, 15},
                                                            PictureButton::Look(look))
                                    .toImage();
        QCOMPARE(button.picture(PictureButton::Look(look)).toImage(), expected);
    }

    // Only the size changes here. The button must redraw its pictures from the words it was given
    // earlier, and its size hint must follow.
    button.resize(120, 20);
    QCOMPARE(button.picture(PictureButton::Hot).toImage(),
             PictureButton::wordsPicture(QStringLiteral("功效"), {120, 20}, PictureButton::Hot)
                 .toImage());
    QCOMPARE(button.sizeHint(), QSize(120, 20));
}

void TestPictureButton::focusShowsAFrame()
{
    QWidget window;
    auto* button = new PictureButton(&window);
    for (int i = 0; i < 4; ++i)
        button->setPicture(PictureButton::Look(i), solid(Qt::red));
    button->setGeometry(0, 0, 40, 20);
    // A second widget that can take the focus lets the button be seen without it, both before and
    // after.
    auto* other = new QLineEdit(&window);
    other->setGeometry(0, 30, 40, 20);
    window.show();
    // A widget has the focus only while its window is active, so being exposed, which is enough
    // for the other tests, is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus(Qt::OtherFocusReason);
    QVERIFY(!button->hasFocus());
    const QImage unfocused = button->grab().toImage();

    button->setFocus(Qt::TabFocusReason);
    QVERIFY(button->hasFocus());
    const QImage focused = button->grab().toImage();
    // A frame just inside the border, in the highlight colour; the border and
    // the middle are the picture's.
    const QColor highlight = button->palette().color(QPalette::Highlight);
    QCOMPARE(focused.pixelColor(1, 1), highlight);
    QCOMPARE(focused.pixelColor(1, 17), highlight);
    QCOMPARE(focused.pixelColor(37, 1), highlight);
    QCOMPARE(focused.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(focused.pixelColor(20, 10), QColor(Qt::red));

    other->setFocus(Qt::OtherFocusReason);
    // The whole image is compared, so no trace of the frame may remain once the focus has moved
    // on.
    QCOMPARE(button->grab().toImage(), unfocused);
}

QTEST_MAIN(TestPictureButton)
#include "TestPictureButton.moc"
