// The map: what it draws for a small network, and how it stays in step with the main
// window (the point on show, clicks, writes, the number-input dialog, closing).

#include "map/map_window.h"

#include "browser/vvod.h"
#include "support/window_fixtures.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>

using namespace trovela;
using namespace trovela::test;

namespace {

/// 0 (pedestrian) <-> 1 (AI traffic), 1 -> 2 (rail) one way, 2 -> 7 leads nowhere.
Bytes network() {
    auto p0 = point(0, 0, 0);
    auto p1 = point(100, 0, 0);
    p1.type = 2;
    auto p2 = point(200, 0, 100);
    p2.type = 0x1004;
    return buildFile({{p0, {{1, 1, 100}}}, {p1, {{0, 1, 100}, {2, 2, 141}}}, {p2, {{7, 4, 1}}}});
}

MapWindow* openMap(WindowFixture& f) {
    f.get<QAction>("mapItem")->trigger();
    auto* map = f.window.findChild<MapWindow*>("mapWindow");
    if (map) {
        map->resize(640, 480);
        map->show();
        map->canvas()->fitAll();
    }
    return map;
}

} // namespace

class MapWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void pointsAreDrawnInTheirTypesColours();
    void oneWayLinksCarryAnArrow();
    void mapFollowsTheBrowserAndMovesIt();
    void mapReadsTheFileAgainAfterAWrite();
    void mapTakesNoInputWhileTheDialogIsOpenAndClosesWithTheWindow();
    void faultsAreListedAndLeadToTheirPoint();
};

void MapWindowTest::pointsAreDrawnInTheirTypesColours() {
    const MapData data = buildMapData(network());
    QImage image(400, 300, QImage::Format_RGB32);
    MapViewport viewport{QPointF(100, 50), 1.5};
    {
        QPainter painter(&image);
        paintMap(painter, image.size(), data, viewport, {});
    }
    for (int k = 0; k < 3; ++k) {
        const auto& p = data.points[std::size_t(k)];
        const QPoint at = viewport.toScreen(p.x, p.z, image.size()).toPoint();
        QCOMPARE(QColor(image.pixel(at)), colourOf(p.pointClass));
    }
    QCOMPARE(data.points[0].pointClass, PointClass::Pedestrian);
    QCOMPARE(data.points[1].pointClass, PointClass::AiTraffic);
    QCOMPARE(data.points[2].pointClass, PointClass::Rail);
}

void MapWindowTest::oneWayLinksCarryAnArrow() {
    // Whether the one-way link 1 -> 2 shows a barb of its arrow head beside the line.
    auto barbShows = [](const Bytes& file) {
        const MapData data = buildMapData(file);
        QImage image(400, 300, QImage::Format_RGB32);
        const MapViewport viewport{QPointF(100, 50), 1.5};
        QPainter painter(&image);
        paintMap(painter, image.size(), data, viewport, {});
        painter.end();
        const QPointF a = viewport.toScreen(100, 0, image.size());
        const QPointF b = viewport.toScreen(200, 100, image.size());
        const QPointF d = b - a;
        const QPointF u = d / std::hypot(d.x(), d.y());
        const QPointF n(-u.y(), u.x());
        const QPoint barb = (a + d * 0.6 - u * 4 + n * 3).toPoint();
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c(image.pixel(barb + QPoint(dx, dy)));
                if (c.red() > 200 && c.green() > 90 && c.green() < 150 && c.blue() < 60) {
                    return true;
                }
            }
        }
        return false;
    };
    QVERIFY(barbShows(network()));
    // With the link back, the pair is two-way and drawn as a plain grey line.
    auto p1 = point(100, 0, 0);
    p1.type = 2;
    auto p2 = point(200, 0, 100);
    p2.type = 0x1004;
    QVERIFY(!barbShows(buildFile(
        {{point(0), {{1, 1, 100}}}, {p1, {{0, 1, 100}, {2, 2, 141}}}, {p2, {{1, 4, 141}}}})));
}

void MapWindowTest::mapFollowsTheBrowserAndMovesIt() {
    WindowFixture f;
    f.open(f.files.write("check.bin", network()));
    auto* map = openMap(f);
    QVERIFY(map);
    QCOMPARE(map->overlay().currentPoint, 0);
    f.window.moveBrowserTo(3);
    QCOMPARE(map->overlay().currentPoint, 2);

    // Clicking point 1 on the map puts it on show.
    const auto& p = map->data().points[1];
    const QPoint at = map->canvas()->viewport().toScreen(p.x, p.z, map->canvas()->size()).toPoint();
    QTest::mouseClick(map->canvas(), Qt::LeftButton, {}, at);
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QStringLiteral("1"));
    QCOMPARE(map->overlay().currentPoint, 1);

    // The probe follows the boxes of Add and the proximity search.
    f.get<QLineEdit>("Text10")->setText("12,5");
    f.get<QLineEdit>("Text12")->setText("-4");
    QVERIFY(map->overlay().probe);
    QCOMPARE(map->overlay().probe->x(), 12.5);
    QCOMPARE(map->overlay().probeRange, 10.0);
}

void MapWindowTest::mapReadsTheFileAgainAfterAWrite() {
    WindowFixture f;
    f.open(f.files.write("check.bin", network()));
    auto* map = openMap(f);
    QCOMPARE(map->data().points.size(), std::size_t(3));
    f.typeCoordinates("50", "0", "0");
    f.get<QRadioButton>("Option7")->click(); // an N.P. point: no route message
    QTest::mouseClick(f.get<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(map->data().points.size(), std::size_t(4));
    QCOMPARE(map->overlay().currentPoint, 1);
}

void MapWindowTest::mapTakesNoInputWhileTheDialogIsOpenAndClosesWithTheWindow() {
    WindowFixture f;
    f.open(f.files.write("check.bin", network()));
    f.window.show();
    auto* map = openMap(f);
    QVERIFY(map->isEnabled());
    QTest::mouseClick(f.get<QPushButton>("Command11(0)"), Qt::LeftButton);
    QVERIFY(f.window.numberInput());
    QVERIFY(!map->isEnabled());
    QTest::keyClick(f.window.numberInput(), Qt::Key_Escape);
    QVERIFY(map->isEnabled());

    QPointer<MapWindow> watched(map);
    f.window.close();
    QVERIFY(!watched || !watched->isVisible());
}

void MapWindowTest::faultsAreListedAndLeadToTheirPoint() {
    WindowFixture f;
    f.open(f.files.write("check.bin", network()));
    auto* map = openMap(f);
    auto* list = map->findChild<QListWidget*>("mapFindings");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("point 2, link 0: link to a missing point"));
    QCOMPARE(map->overlay().faultyPoints, std::vector<std::int32_t>{2});
    emit list->itemClicked(list->item(0));
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QStringLiteral("2"));
    // The list speaks the language chosen in the main window.
    QTest::mouseClick(f.get<QRadioButton>("Option10"), Qt::LeftButton, {}, QPoint(8, 6));
    QCOMPARE(list->item(0)->text(), QStringLiteral("point 2, lien 0: lien vers un point absent"));
}

QTEST_MAIN(MapWindowTest)
#include "map_window.moc"
