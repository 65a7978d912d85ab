/*
 * Checks that the built-in icons exist at the sizes asked for and are really drawn, by counting
 * pixels that are not fully transparent.
 */
#include "Pictures.h"

#include <QImage>
#include <QTest>

namespace {

// True when the picture has at least a few painted pixels.
bool isDrawn(const QImage& image)
{
    // More than an eighth of the area must be painted: over 32 pixels at 16 × 16 and over 128 at
    // 32 × 32.
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    return painted > image.width() * image.height() / 8;
}

} // namespace

class TestPictures final : public QObject
{
    Q_OBJECT

private slots:
    void treePicturesAreFourDistinctDrawings();
    void programIconHasBothSizes();
};

void TestPictures::treePicturesAreFourDistinctDrawings()
{
    const QVector<QIcon> pictures = ui::Pictures::treePictures();
    QCOMPARE(pictures.size(), 4);
    QList<QImage> images;
    for (const QIcon& picture : pictures) {
        // An icon can scale a picture down from another size, so this first makes sure that a 16 ×
        // 16 one is present.
        QVERIFY(picture.availableSizes().contains(QSize(16, 16)));
        const QImage image = picture.pixmap(16, 16).toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        QVERIFY(isDrawn(image));
        // Each image is compared with those before it, which covers every pair.
        QVERIFY(!images.contains(image));
        images << image;
    }
}

void TestPictures::programIconHasBothSizes()
{
    const QIcon icon = ui::Pictures::programIcon();
    for (int size : {16, 32}) {
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        QVERIFY(isDrawn(icon.pixmap(size, size).toImage()));
    }
}

QTEST_MAIN(TestPictures)
#include "TestPictures.moc"
