// The pictures built into the program: present in the program at every size the icon
// comes in, not just named.

#include "widgets/artwork.h"

#include <QImage>
#include <QTest>

using namespace trovela;

class Artwork : public QObject {
    Q_OBJECT
  private slots:
    void iconComesInEveryRenderedSize();
    void saveCursorIsThePenOverTheDisk();
};

void Artwork::iconComesInEveryRenderedSize() {
    const QIcon icon = trovelaIcon();
    const QList<QSize> sizes{{16, 16}, {22, 22}, {24, 24},   {32, 32},
                             {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    QCOMPARE(icon.availableSizes(), sizes);
    for (const QSize& size : sizes) {
        // A rendering that failed to load gives a null image of the asked size.
        const QImage image = icon.pixmap(size).toImage();
        QCOMPARE(image.size(), size);
        // The tile is dark and opaque in the middle of its left edge.
        const QRgb tile = image.pixel(size.width() / 8, size.height() / 2);
        QCOMPARE(qAlpha(tile), 255);
        QVERIFY2(qGray(tile) < 80, qPrintable(QString::number(size.width())));
    }
}

void Artwork::saveCursorIsThePenOverTheDisk() {
    const QCursor cursor = saveCursor();
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(1, 1));
    const QImage image = cursor.pixmap().toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    // The pen's black tip at the hot spot, the disk's blue body in the lower right and
    // nothing in the lower left.
    QCOMPARE(qAlpha(image.pixel(1, 1)), 255);
    QVERIFY(qGray(image.pixel(1, 1)) < 40);
    QCOMPARE(image.pixelColor(15, 28), QColor(40, 80, 160));
    QCOMPARE(qAlpha(image.pixel(4, 28)), 0);
}

QTEST_MAIN(Artwork)
#include "artwork.moc"
