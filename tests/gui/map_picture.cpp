// The picture under the map: its levels, where it is drawn for a placement, its decoding
// in the background and what it refuses, and the map window's controls of it: opening,
// placing by pairs with the map's tool, the document kept beside the check.bin, and what
// the status line says when something is wrong.

#include "map/map_window.h"
#include "map/place_picture_dialog.h"
#include "support/fixtures.h"
#include "support/map_network.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <numbers>
#include <sys/stat.h>

using namespace trovela;
using namespace trovela::test;

// Tests the picture from the bottom up: first its levels, the choice among them and the drawing,
// on images built in memory; then decoding and PictureLoader, on files in temporary folders; last
// a whole MapWindow, driven by simulated clicks and typed cells. Most tests use one picture of
// eight coloured blocks, so a wrong turn or shift shows as a wrong colour at a known pixel. The
// declarations here let the loader's signal arguments travel in a QVariant, which QSignalSpy needs
// to record them.
Q_DECLARE_METATYPE(std::shared_ptr<const trovela::MapPicture>)
Q_DECLARE_METATYPE(trovela::PictureFailure)

namespace {

/// A picture of 4 by 2 blocks of 100 pixels, each its own colour.
QColor blockColour(int column, int row) {
    // Indexed by row first, though the function takes the column first. There is no range check:
    // row must be 0 or 1 and column 0 to 3.
    static const QRgb colours[2][4] = {{0xd62728, 0x2ca02c, 0x1f77b4, 0xff7f0e},
                                       {0x9467bd, 0x8c564b, 0x17becf, 0xbcbd22}};
    return QColor(colours[row][column]);
}

QImage blocks(int side = 100) {
    // A new QImage holds undefined pixels; the eight rectangles below cover all of them, so no
    // fill is needed.
    QImage image(4 * side, 2 * side, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            painter.fillRect(column * side, row * side, side, side, blockColour(column, row));
        }
    }
    return image;
}

// Builds a placement from a scale and a turn. Its first two numbers are the scale times the cosine
// and sine, so turned(2, 30, 0, 0) gives about {1.73, 1, 0, 0}: neither number alone is the scale.
PicturePlacement turned(double scale, double degrees, double tx, double tz) {
    const double turn = degrees * std::numbers::pi / 180;
    return {scale * std::cos(turn), scale * std::sin(turn), tx, tz};
}

// Compares channel by channel, which leaves room for the rounding of blending and scaling and,
// with a wider tolerance, for JPEG's loss. Alpha is not compared.
bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString describe(QColor c) {
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// The CRC-32 that PNG puts after each chunk, worked bit by bit. PNG readers check it, so the
// headers made below need a true one to get as far as their sizes.
std::uint32_t crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        // The cast comes first because char may be signed: a byte such as 0x9C, which occurs in
        // 40000, would otherwise widen with ones in the upper 24 bits and spoil the sum.
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k) {
            // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
            // polynomial goes in only for a set bit, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
    }
    return ~crc;
}

// PNG stores its integers with the highest byte first: 40000 becomes 00 00 9C 40. The length of 4
// is passed on because the bytes may be zero, where a QByteArray made without a length would end.
QByteArray bigEndian(std::uint32_t v) {
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

/// A PNG file whose header says width by height, with no pixels after it.
QByteArray pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The lengths 8 and 5 are given so that zero bytes in the literals count. The five bytes after
    // the sizes say 8 bits a channel, RGB, and the standard compression, filter and no
    // interlacing.
    const QByteArray ihdr = QByteArray("IHDR") + bigEndian(width) + bigEndian(height) +
                            QByteArray("\x08\x02\x00\x00\x00", 5);
    // The length counts only the data, 4 + 4 + 5 = 13 bytes, while the CRC also covers the four
    // letters of the chunk's type.
    png += bigEndian(13) + ihdr + bigEndian(crc32(ihdr));
    // An empty IDAT: where a reader stops looking for the header's chunks.
    png += bigEndian(0) + QByteArray("IDAT") + bigEndian(crc32("IDAT"));
    return png;
}

/// Where pixel (u, v) of a placed picture shows on a canvas.
QPoint onScreen(const MapViewport& view, const PicturePlacement& p, double u, double v,
                const QSizeF& size) {
    // Goes from picture to world to screen, then rounds to a whole pixel, so the result can be
    // half a pixel off along each axis.
    return view.toScreen(p.toWorldX(u, v), p.toWorldZ(u, v), size).toPoint();
}

/// A map window showing the test network from a check.bin in folder.
struct PictureFixture {
    // The order of the members matters: checkBin is written through folder, so folder must come
    // first, and the window, declared last, is destroyed before both.
    TempFolder folder;
    std::filesystem::path checkBin = folder.write("check.bin", mapNetwork());
    MapWindow map;

    PictureFixture() {
        // Sized and shown before the load, since the tests aim their clicks at positions worked
        // out from the canvas's size.
        map.resize(900, 640);
        map.show();
        map.loadFile(checkBin);
    }
    std::filesystem::path savePicture(const char* name, const QImage& image) {
        const auto path = folder.path(name);
        image.save(QString::fromStdString(path.string()));
        return path;
    }
    QString status() const { return map.findChild<QLabel*>("mapStatus")->text(); }
    /// Opens a picture with "Background picture…" and waits for it to be decoded.
    bool openPicture(const std::filesystem::path& path) {
        // The chooser answers in place of the user. It holds its own copy of the path, as it may
        // be called after this function has returned.
        map.picture()->setChooser([path](QWidget*, char) { return path; });
        QTest::mouseClick(map.findChild<QPushButton*>("mapPictureOpen"), Qt::LeftButton);
        // Waiting runs the event loop, through which the loader delivers its result. True means
        // only that loading has ended, not that the picture was decoded, so a test that depends on
        // it should look at the background too.
        return QTest::qWaitFor([&] { return !map.picture()->isLoading(); }, 10000);
    }
};

} // namespace

// Qt Test runs each private slot as a test, and one with a twin named with _data once for each row
// the twin adds. The two names must match apart from that ending, or the rows are not found.
class MapPictureTest : public QObject {
    Q_OBJECT
  private slots:
    void levelsHalveThePicture();
    void aViewDrawsFromTheLevelNearestItsScale_data();
    void aViewDrawsFromTheLevelNearestItsScale();
    void thePictureIsDrawnWhereItIsPlaced_data();
    void thePictureIsDrawnWhereItIsPlaced();
    void opacityAndHide();
    void decodingRefusesWhatIsNoPicture_data();
    void decodingRefusesWhatIsNoPicture();
    void pngAndJpegDecode_data();
    void pngAndJpegDecode();
    void aPictureBeyondQtsDefaultLimitDecodes();
    void loadingRunsInTheBackgroundAndALaterLoadWins();
    void anOpenedPictureSpansTheNetworkUnderIt();
    void placingByPairsOnTheMapKeepsThemBesideTheFile();
    void typedPairsShowTheirResidualOrWhyTheyPlaceNothing();
    void whatIsWrongIsSaidOnceAndTheMapWorks_data();
    void whatIsWrongIsSaidOnceAndTheMapWorks();
};

void MapPictureTest::levelsHalveThePicture() {
    // Odd sizes round up, and every level pixel is the mean of the four it covers.
    QImage image(1001, 601, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // These four pixels are what level 1's pixel (0, 0) covers. Their means are red 100 / 4 = 25,
    // green 200 / 4 = 50 and blue 40 / 4 = 10, as checked below.
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(100, 0, 0, 255));
    image.setPixel(0, 1, qRgba(0, 200, 0, 255));
    image.setPixel(1, 1, qRgba(0, 0, 40, 255));
    const MapPicture picture(image);
    QCOMPARE(picture.levelCount(), 3);
    QCOMPARE(picture.level(0).size(), QSize(1001, 601));
    QCOMPARE(picture.level(1).size(), QSize(501, 301));
    QCOMPARE(picture.level(2).size(), QSize(251, 151));
    QCOMPARE(picture.level(0).format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(QColor(picture.level(1).pixel(0, 0)), QColor(25, 50, 10));
    // The last pixel of level 1 has only source pixel (1000, 600) under it, both sizes being odd.
    // It must stay white, not darken by counting pixels beyond the edge.
    QCOMPARE(QColor(picture.level(1).pixel(500, 300)), QColor(Qt::white));
    // Four bytes a pixel over all levels: 601601 + 150801 + 37901 = 790303 pixels, or 3161212
    // bytes.
    QCOMPARE(picture.bytes(), std::int64_t(1001 * 601 + 501 * 301 + 251 * 151) * 4);
    QCOMPARE(MapPicture(QImage()).levelCount(), 0);
}

// The rows want the coarsest level that still need not be enlarged. At 0.3 a pixel of level 1
// covers 0.6 device pixels and one of level 2 would cover 1.2, so level 1 is right; at 0.2 level 2
// covers 0.8.
void MapPictureTest::aViewDrawsFromTheLevelNearestItsScale_data() {
    QTest::addColumn<double>("deviceRatio"); ///< device pixels of a picture pixel on screen
    QTest::addColumn<int>("level");
    QTest::newRow("zoomed in") << 4.0 << 0;
    QTest::newRow("one to one") << 1.0 << 0;
    QTest::newRow("just under one") << 0.99 << 0;
    QTest::newRow("a half") << 0.5 << 1;
    QTest::newRow("a third") << 0.3 << 1;
    QTest::newRow("a fifth") << 0.2 << 2;
    QTest::newRow("past the smallest") << 0.001 << 3;
}

void MapPictureTest::aViewDrawsFromTheLevelNearestItsScale() {
    QFETCH(double, deviceRatio);
    QFETCH(int, level);
    // Only the size matters here, so the pixels are left undefined. Four levels make 3 the last
    // index, at which the row for 0.001 must stop.
    const MapPicture picture(QImage(2048, 1024, QImage::Format_RGB32));
    QCOMPARE(picture.levelCount(), 4); // 2048, 1024, 512, 256
    // The same share through the placement's scale, the view's and the screen's.
    MapViewport view;
    // The placement's scale of 2 and the screen's ratio of 2 multiply to 4, so dividing by 4
    // leaves deviceRatio as the whole. The turn of 30 degrees catches a scale read from the cosine
    // part alone.
    view.scale = deviceRatio / 4;
    QCOMPARE(levelFor(picture, turned(2, 30, 0, 0), view, 2), level);
}

void MapPictureTest::thePictureIsDrawnWhereItIsPlaced_data() {
    QTest::addColumn<double>("scale");   ///< world units a picture pixel
    QTest::addColumn<double>("degrees"); ///< its turn
    QTest::addColumn<double>("zoom");    ///< screen pixels a world unit
    QTest::newRow("unturned") << 2.0 << 0.0 << 0.5;
    QTest::newRow("turned a quarter") << 1.0 << 90.0 << 1.0;
    // The level follows from scale times zoom: 1 * 0.4 = 0.4 draws from level 1, and in the next
    // row 4 * 0.05 = 0.2 from level 2.
    QTest::newRow("turned 30 degrees, from level 1") << 1.0 << 30.0 << 0.4;
    QTest::newRow("turned back 150 degrees, from level 2") << 4.0 << -150.0 << 0.05;
    QTest::newRow("zoomed in") << 0.25 << 10.0 << 12.0;
}

void MapPictureTest::thePictureIsDrawnWhereItIsPlaced() {
    QFETCH(double, scale);
    QFETCH(double, degrees);
    QFETCH(double, zoom);
    // A picture big enough to have levels: blocks of 300 pixels.
    const auto picture = std::make_shared<const MapPicture>(blocks(300));
    // An offset away from the origin, with fractions, so that a translation left out or rounded
    // would show.
    const PicturePlacement placed = turned(scale, degrees, -1234.5, 678.25);
    MapViewport view;
    view.scale = zoom;
    // The view centred on pixel (450, 150), the middle of block (1, 0).
    view.centre = QPointF(placed.toWorldX(450, 150), placed.toWorldZ(450, 150));
    const QSize size(400, 300);
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(mapBackground());
    {
        // The inner block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        paintBackground(painter, QSizeF(size), view, {picture, placed, 1, true},
                        QRectF(QPointF(0, 0), QSizeF(size)));
    }
    int checked = 0;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The middle of a block is as far as can be from its edges, where smoothing mixes
            // neighbouring colours.
            const QPoint at = onScreen(view, placed, 300 * column + 150, 300 * row + 150, size);
            if (!canvas.rect().contains(at)) {
                continue;
            }
            ++checked;
            const QColor drawn = canvas.pixelColor(at);
            QVERIFY2(near(drawn, blockColour(column, row)),
                     qPrintable(QString("block %1,%2 at %3,%4 is %5")
                                    .arg(column)
                                    .arg(row)
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(describe(drawn))));
        }
    }
    // Centring the view on block (1, 0) guarantees one check. Zoomed in, a picture pixel takes
    // 0.25 * 12 = 3 screen pixels and a block 900, so no other block's middle falls on the 400 by
    // 300 canvas.
    QVERIFY(checked >= 1);
    // Just past a corner of the picture, the ground.
    const QPoint outside = onScreen(view, placed, -40 / (scale * zoom), -40 / (scale * zoom), size);
    // Dividing by scale * zoom makes the distance 40 screen pixels along both sides of the picture
    // in every row: 200 picture pixels where the product is 0.2. Zoomed in, the corner itself is
    // off the canvas and nothing is compared.
    if (canvas.rect().contains(outside)) {
        QCOMPARE(canvas.pixelColor(outside), mapBackground());
    }
}

void MapPictureTest::opacityAndHide() {
    const auto picture = std::make_shared<const MapPicture>(blocks());
    // Puts the picture's corner at world (-200, 100), the top left of a 400 by 200 canvas centred
    // on the origin, so picture pixels and canvas pixels coincide.
    const PicturePlacement placed = turned(1, 0, -200, 100);
    MapViewport view; // the world's origin in the middle, a pixel a unit
    const QSizeF size(400, 200);
    auto drawnAtMiddle = [&](double opacity, bool shown) {
        QImage canvas(size.toSize(), QImage::Format_RGB32);
        canvas.fill(mapBackground());
        QPainter painter(&canvas);
        paintBackground(painter, size, view, {picture, placed, opacity, shown},
                        QRectF(QPointF(0, 0), size));
        // The painter must let go of the canvas before its pixel is read and the canvas goes out
        // of scope.
        painter.end();
        return canvas.pixelColor(50, 50); // pixel (50, 50), block (0, 0)
    };
    const QColor ground = mapBackground(), block = blockColour(0, 0);
    QVERIFY(near(drawnAtMiddle(1, true), block));
    // Half opacity gives the mean of ground and block. The integer divisions round down, which the
    // tolerance of near() absorbs.
    const QColor half((ground.red() + block.red()) / 2, (ground.green() + block.green()) / 2,
                      (ground.blue() + block.blue()) / 2);
    QVERIFY2(near(drawnAtMiddle(0.5, true), half), qPrintable(describe(drawnAtMiddle(0.5, true))));
    // Compared exactly: at opacity 0, or hidden, the ground must be left untouched.
    QCOMPARE(drawnAtMiddle(0, true), ground);
    QCOMPARE(drawnAtMiddle(1, false), ground);
}

void MapPictureTest::decodingRefusesWhatIsNoPicture_data() {
    QTest::addColumn<QString>("kind");
    // The failure is carried as an int, which QCOMPARE can print when a row fails.
    QTest::addColumn<int>("failure");
    QTest::newRow("missing") << "missing" << int(PictureFailure::Missing);
    QTest::newRow("a folder") << "folder" << int(PictureFailure::NotRegularFile);
    QTest::newRow("a pipe, not waited on") << "fifo" << int(PictureFailure::NotRegularFile);
    QTest::newRow("text") << "text" << int(PictureFailure::Unreadable);
    QTest::newRow("a header of 40000 by 40000") << "huge" << int(PictureFailure::TooLarge);
    QTest::newRow("a header and no pixels") << "cut" << int(PictureFailure::Unreadable);
}

void MapPictureTest::decodingRefusesWhatIsNoPicture() {
    QFETCH(QString, kind);
    QFETCH(int, failure);
    TempFolder folder;
    // The name ends in .png for every kind, so a refusal has to come from what is at the path. For
    // "missing" no branch below creates anything.
    const auto path = folder.path("picture.png");
    if (kind == "folder") {
        std::filesystem::create_directory(path);
    } else if (kind == "fifo") {
        // Opening a pipe to read waits until someone opens it to write, and no one does here.
        // Decoding must look at the kind of file before opening it, or this row hangs.
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
    } else if (kind == "text") {
        writeBytes(path, bytesOf("not a picture\n"));
    } else if (kind == "huge" || kind == "cut") {
        // 40000 by 40000 at four bytes a pixel would be 6.4 GB. As the file ends after its header,
        // the size has to be refused from the header alone; 64 by 64 gets past that and fails for
        // want of pixels.
        const QByteArray png = kind == "huge" ? pngHeaderOnly(40000, 40000) : pngHeaderOnly(64, 64);
        writeBytes(path, Bytes(png.begin(), png.end()));
    }
    const auto decoded = MapPicture::decode(path);
    QVERIFY(!decoded);
    QCOMPARE(int(decoded.error()), failure);
}

void MapPictureTest::pngAndJpegDecode_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << QByteArray("PNG") << "city.png";
    QTest::newRow("JPEG") << QByteArray("JPEG") << "city.jpg";
    // Told by its bytes, not its name.
    QTest::newRow("JPEG named .png") << QByteArray("JPEG") << "city.png";
}

void MapPictureTest::pngAndJpegDecode() {
    QFETCH(QByteArray, format);
    QFETCH(QString, name);
    TempFolder folder;
    const auto path = folder.path(name.toUtf8().constData());
    // The format is passed explicitly, so it overrides the name's suffix and the third row really
    // writes a JPEG into a .png file.
    QVERIFY(blocks(100).save(QString::fromStdString(path.string()), format.constData(), 95));
    const auto decoded = MapPicture::decode(path);
    QVERIFY(decoded);
    QCOMPARE((*decoded)->size(), QSize(400, 200));
    // Pixel (250, 150) is the middle of block (2, 1), away from the edges where JPEG smears
    // colours; the wider tolerance of 6 is for its loss.
    QVERIFY(near((*decoded)->level(0).pixelColor(250, 150), blockColour(2, 1), 6));
}

void MapPictureTest::aPictureBeyondQtsDefaultLimitDecodes() {
    // 6000 by 6000 is 144 MB decoded, past the 128 MB Qt's readers take by default.
    TempFolder folder;
    QImage image(6000, 6000, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    // The very last pixel differs from the rest, so finding it shows that the picture was decoded
    // to its end.
    image.setPixelColor(5999, 5999, QColor(200, 100, 50));
    const auto path = folder.path("large.png");
    QVERIFY(image.save(QString::fromStdString(path.string()), "PNG", 0));
    // Frees the 144 MB before decoding, so that the two copies are not held at once.
    image = QImage();
    const auto decoded = MapPicture::decode(path);
    QVERIFY(decoded);
    QCOMPARE((*decoded)->size(), QSize(6000, 6000));
    QCOMPARE((*decoded)->level(0).pixelColor(5999, 5999), QColor(200, 100, 50));
}

void MapPictureTest::loadingRunsInTheBackgroundAndALaterLoadWins() {
    TempFolder folder;
    const auto first = folder.path("first.png"), second = folder.path("second.png");
    // The first picture has 64 times the pixels of the second, so it is likely to finish later if
    // both are decoded, and its size tells which one was delivered.
    QVERIFY(blocks(400).save(QString::fromStdString(first.string())));
    QVERIFY(blocks(50).save(QString::fromStdString(second.string())));
    PictureLoader loader;
    QSignalSpy progressed(&loader, &PictureLoader::progressed);
    QSignalSpy loaded(&loader, &PictureLoader::loaded);
    QSignalSpy failed(&loader, &PictureLoader::failed);
    loader.load(first);
    QVERIFY(loader.isBusy()); // nothing delivered until the event loop runs
    QVERIFY(loaded.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!loader.isBusy(), 10000);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0][0].value<std::shared_ptr<const MapPicture>>()->size(), QSize(1600, 800));
    QVERIFY(!progressed.isEmpty());
    // Starting from -1 lets the first report be 0. Each must exceed the one before, so a repeated
    // percentage fails as well as a falling one.
    int last = -1;
    for (const auto& signal : progressed) {
        QVERIFY(signal[0].toInt() > last);
        last = signal[0].toInt();
    }
    QCOMPARE(last, 100);

    // Cleared so that the count below covers only the next two loads.
    loaded.clear();
    loader.load(first);
    loader.load(second);
    QTRY_VERIFY_WITH_TIMEOUT(!loader.isBusy(), 10000);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0][0].value<std::shared_ptr<const MapPicture>>()->size(), QSize(200, 100));
    // A load that another replaces ends silently: it is reported neither as loaded nor as failed.
    QVERIFY(failed.isEmpty());
}

void MapPictureTest::anOpenedPictureSpansTheNetworkUnderIt() {
    PictureFixture f;
    const Bytes before = readBytes(f.checkBin);
    QVERIFY(f.openPicture(f.savePicture("city.png", blocks(100))));
    const MapBackground& shown = f.map.canvas()->background();
    QVERIFY(shown.picture);
    // Its width across the network's X range (0 to 200), its middle at the middle in Z.
    QCOMPARE(shown.placement.toWorldX(0, 0), 0.0);
    // 200 units over 400 pixels make half a unit a pixel, so the 200 rows span 100 units of Z,
    // which run from 100 at the top to 0 at the bottom.
    QCOMPARE(shown.placement.toWorldX(400, 0), 200.0);
    QCOMPARE(shown.placement.toWorldZ(0, 100), 50.0);
    QVERIFY(f.status().isEmpty());

    // Drawn under the network: a point's dot over it, the picture where there is none.
    const QImage drawn = f.map.canvas()->grab().toImage();
    const MapCanvas& canvas = *f.map.canvas();
    const auto& p1 = f.map.data().points[1];
    const QPoint dot = canvas.viewport().toScreen(p1.x, p1.z, canvas.size()).toPoint();
    QCOMPARE(drawn.pixelColor(dot), colourOf(f.map.data().points[1].category));
    // Pixel (350, 150), the middle of block (3, 1), lies at world (175, 25). The link from point 1
    // to point 2 passes at Z 75 there, so no line covers it.
    const QPoint block = onScreen(canvas.viewport(), shown.placement, 350, 150, canvas.size());
    QVERIFY2(near(drawn.pixelColor(block), blockColour(3, 1)),
             qPrintable(describe(drawn.pixelColor(block))));

    // Nothing is kept until it is placed, and the check.bin is never written.
    QVERIFY(!std::filesystem::exists(mapDocumentPath(f.checkBin)));
    QCOMPARE(readBytes(f.checkBin), before);
}

void MapPictureTest::placingByPairsOnTheMapKeepsThemBesideTheFile() {
    PictureFixture f;
    const Bytes before = readBytes(f.checkBin);
    QVERIFY(f.openPicture(f.savePicture("city.png", blocks(100))));
    PlacePictureDialog* dialog = f.map.picture()->openPlacing();
    QVERIFY(dialog);
    MapCanvas* canvas = f.map.canvas();
    QTest::mouseClick(dialog->findChild<QPushButton*>("picturePick"), Qt::LeftButton);

    // Pixel (50, 150) belongs on point 0 and pixel (350, 50) on point 2; each is clicked
    // on the picture as it lies now, then its point.
    const std::pair<QPointF, int> wanted[] = {{{50, 150}, 0}, {{350, 50}, 2}};
    for (const auto& [pixel, point] : wanted) {
        // Read anew for each pair, as the placement may have changed since the last click.
        const PicturePlacement now = canvas->background().placement;
        const QPoint onPicture =
            onScreen(canvas->viewport(), now, pixel.x(), pixel.y(), canvas->size());
        QTest::mouseClick(canvas, Qt::LeftButton, {}, onPicture);
        const auto& p = f.map.data().points[static_cast<std::size_t>(point)];
        QTest::mouseClick(canvas, Qt::LeftButton, {},
                          canvas->viewport().toScreen(p.x, p.z, canvas->size()).toPoint());
    }
    const auto pairs = dialog->pairs();
    QCOMPARE(pairs.size(), std::size_t(2));
    // A click lands on a whole screen pixel: the pixel picked is within one screen
    // pixel's worth of picture pixels of the one aimed at.
    const double slack = 1 / (canvas->background().placement.scale() * canvas->viewport().scale);
    QVERIFY(std::abs(pairs[0].u - 50) <= slack && std::abs(pairs[0].v - 150) <= slack);
    // The world side is exact although a click is only good to a whole screen pixel: a click on a
    // network point takes that point's own position.
    QCOMPARE(pairs[0].x, 0.0);
    QCOMPARE(pairs[0].z, 0.0);
    QCOMPARE(pairs[1].x, 200.0);
    QCOMPARE(pairs[1].z, 100.0);

    // The slider counts in percent while the background holds a fraction, so 40 here is 0.4 on the
    // canvas.
    f.map.findChild<QSlider*>("mapPictureOpacity")->setValue(40);
    QTest::mouseClick(dialog->findChild<QPushButton*>("pictureApply"), Qt::LeftButton);
    QVERIFY(dynamic_cast<BrowseTool*>(&canvas->tool()));
    // Checked as well because the cast above would also succeed for a placing tool that derives
    // from BrowseTool.
    QVERIFY(!dynamic_cast<PlacePictureTool*>(&canvas->tool()));
    const PicturePlacement placed = canvas->background().placement;
    QCOMPARE(placed, fitPlacement(pairs)->placement);
    QVERIFY(f.status().contains("check.bin.trovela-map"));

    // Kept beside the file: the picture relative to it, the pairs, the opacity.
    auto kept = readMapDocument(f.checkBin);
    // Two layers to pass before the document may be used: the reading itself, and whether it found
    // a document.
    QVERIFY(kept && kept->has_value());
    QCOMPARE((*kept)->picture, std::filesystem::path("city.png"));
    QVERIFY((*kept)->pairs == pairs);
    QCOMPARE((*kept)->opacity, 40);
    QCOMPARE(readBytes(f.checkBin), before);

    // A map opened afresh on the file shows the picture placed so, with its opacity.
    MapWindow again;
    again.loadFile(f.checkBin);
    // The picture is decoded in the background, so it arrives only after loadFile has returned and
    // the event loop has run.
    QTRY_VERIFY_WITH_TIMEOUT(again.canvas()->background().picture != nullptr, 10000);
    QCOMPARE(again.canvas()->background().placement, placed);
    QCOMPARE(again.canvas()->background().opacity, 0.4);
    QCOMPARE(again.findChild<QSlider*>("mapPictureOpacity")->value(), 40);

    // Hiding it is not kept; an opacity changed on a placed picture is.
    QTest::mouseClick(again.findChild<QCheckBox*>("mapPictureHide"), Qt::LeftButton, {},
                      QPoint(8, 8));
    QVERIFY(!again.canvas()->background().shown);
    again.findChild<QSlider*>("mapPictureOpacity")->setValue(75);
    // Read back with no wait in between, so the new opacity must be written while the slider's
    // change is being handled, without pressing Apply again.
    QCOMPARE((*readMapDocument(f.checkBin))->opacity, 75);
    QCOMPARE(readBytes(f.checkBin), before);
}

void MapPictureTest::typedPairsShowTheirResidualOrWhyTheyPlaceNothing() {
    PictureFixture f;
    // Set before the dialog opens, so that its list of named positions has an entry to offer.
    f.map.setMarkers({{"Tower", 55.5f, -8.0f}});
    QVERIFY(f.openPicture(f.savePicture("city.png", blocks(100))));
    PlacePictureDialog* dialog = f.map.picture()->openPlacing();
    auto* table = dialog->findChild<QTableWidget*>("picturePairs");
    auto* residual = dialog->findChild<QLabel*>("pictureResidual");
    auto* apply = dialog->findChild<QPushButton*>("pictureApply");
    // Adds a row and fills it in the order u, v, X, Z. The button must leave an item in each of
    // the four cells, since item() returns null for a cell without one.
    auto type = [&](const QStringList& cells) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("pictureAddPair"), Qt::LeftButton);
        for (int column = 0; column < 4; ++column) {
            table->item(table->rowCount() - 1, column)->setText(cells[column]);
        }
    };
    QCOMPARE(residual->text(), QStringLiteral("At least two pairs are needed"));
    // Both pairs name pixel (0, 0), so there is no distance in the picture from which to work out
    // a scale or a turn.
    type({"0", "0", "10", "10"});
    type({"0", "0", "20", "20"});
    QCOMPARE(residual->text(), QStringLiteral("Every pair names the same point of the picture"));
    QVERIFY(!apply->isEnabled());
    table->item(1, 0)->setText("100");
    // With the pixels apart, two pairs give four equations for the placement's four numbers, so
    // they are met exactly and there is no residual to show.
    QCOMPARE(residual->text(), QStringLiteral("Two pairs: an exact match"));
    QVERIFY(apply->isEnabled());
    // A third pair 3 units off where the first two put it: the least-squares fit shares
    // the miss, whose root mean square and largest the dialog shows.
    type({"0", "100", "13", "-100"});
    const auto fit = dialog->fit();
    // Three pairs give six equations for the same four numbers, so in general a miss is left over.
    QVERIFY(fit);
    QVERIFY(fit->rmsResidual > 0.5);
    QCOMPARE(residual->text(), QStringLiteral("Residual: %1 (largest %2)")
                                   .arg(QLocale().toString(fit->rmsResidual, 'f', 2),
                                        QLocale().toString(fit->maxResidual, 'f', 2)));
    // A named position of the location file gives the place of the row chosen.
    auto* named = dialog->findChild<QComboBox*>("pictureNamedPosition");
    // One entry for the marker, after a first entry that names no position; the list returns to
    // that one, index 0, once a choice is made.
    QCOMPARE(named->count(), 2);
    // The row has to be current before the choice, because that is the row that receives the
    // position.
    table->setCurrentCell(2, 0);
    // Emitted by hand because QComboBox sends activated only for a user's choice, not when the
    // index is set from code.
    emit named->activated(1);
    // Only X and Z are replaced; the pixel (0, 100) typed before stays. 55.5 and -8 are exact as
    // floats, so they compare equal as doubles.
    QCOMPARE(dialog->pairs()[2], (PlacementPair{0, 100, 55.5, -8}));
    QCOMPARE(named->currentIndex(), 0);
}

void MapPictureTest::whatIsWrongIsSaidOnceAndTheMapWorks_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("a missing picture") << "missing"
                                       << "The background picture is missing: ";
    QTest::newRow("a picture that is a folder") << "folder"
                                                << "The background picture is no regular file: ";
    QTest::newRow("a picture that is no picture") << "text"
                                                  << "The background picture cannot be read: ";
    // In the text {,} the comma, where the JSON goes wrong, is at offset 1 counted from 0.
    QTest::newRow("a malformed document") << "malformed"
                                          << "The map's settings are malformed (byte 1): ";
    QTest::newRow("a document that is a folder") << "document folder"
                                                 << "The map's settings are no regular file: ";
}

void MapPictureTest::whatIsWrongIsSaidOnceAndTheMapWorks() {
    QFETCH(QString, kind);
    QFETCH(QString, said);
    TempFolder folder;
    const auto checkBin = folder.write("check.bin", mapNetwork());
    const Bytes before = readBytes(checkBin);
    const auto document = mapDocumentPath(checkBin);
    MapDocument placed;
    // Relative to the folder of the check.bin, which is why the message is expected to name
    // pictures/city.png inside that folder.
    placed.picture = "pictures/city.png";
    placed.pairs = {{0, 0, 0, 0}, {100, 0, 200, 0}};
    if (kind == "malformed") {
        // Written as raw bytes, since writeMapDocument would produce a well-formed document.
        writeBytes(document, bytesOf("{,}"));
    } else if (kind == "document folder") {
        std::filesystem::create_directory(document);
    } else {
        // For the other kinds the document is good and only the picture is at fault. For "missing"
        // its folder exists but the file does not.
        QVERIFY(writeMapDocument(checkBin, placed));
        std::filesystem::create_directory(folder.path("pictures"));
        if (kind == "folder") {
            std::filesystem::create_directory(folder.path("pictures/city.png"));
        } else if (kind == "text") {
            writeBytes(folder.path("pictures/city.png"), bytesOf("no picture"));
        }
    }
    MapWindow map;
    // Connected before the load, so that the first statement is counted too.
    QSignalSpy said_(map.picture(), &PicturePanel::statusChanged);
    map.loadFile(checkBin);
    QTRY_VERIFY_WITH_TIMEOUT(!map.picture()->isLoading(), 10000);
    auto* status = map.findChild<QLabel*>("mapStatus");
    QVERIFY2(status->text().startsWith(said), qPrintable(status->text()));
    const QString path = kind.startsWith("document") || kind == "malformed"
                             ? QString::fromStdString(document.string())
                             : QString::fromStdString((folder.path("pictures/city.png")).string());
    QCOMPARE(status->text(), said + path);
    // The fault stays with the picture: none is shown, yet the network's three points are loaded.
    QVERIFY(!map.canvas()->background().picture);
    QCOMPARE(map.data().points.size(), std::size_t(3));

    // Read again after an edit of the same file: nothing more is said.
    const int statements = int(said_.size());
    map.loadFile(checkBin);
    QTRY_VERIFY(map.isUpToDate());
    // The count is compared as well as the text, because the same message said twice would leave
    // the text unchanged.
    QCOMPARE(int(said_.size()), statements);
    QCOMPARE(status->text(), said + path);
    QCOMPARE(readBytes(checkBin), before);
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the test class is declared in a .cpp file.
QTEST_MAIN(MapPictureTest)
#include "map_picture.moc"
