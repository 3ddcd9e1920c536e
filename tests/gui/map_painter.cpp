// What the map draws for a small network: each point in its type's colour, an arrow on
// a one-way link only.

#include "map/map_painter.h"

#include "support/map_network.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

using namespace trovela;
using namespace trovela::test;

class MapPainterTest : public QObject {
    Q_OBJECT
  private slots:
    void pointsAreDrawnInTheirTypesColours();
    void oneWayLinksCarryAnArrow();
};

void MapPainterTest::pointsAreDrawnInTheirTypesColours() {
    const MapData data = buildMapData(mapNetwork());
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

void MapPainterTest::oneWayLinksCarryAnArrow() {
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
    QVERIFY(barbShows(mapNetwork()));
    // With the link back, the pair is two-way and drawn as a plain grey line.
    auto p1 = point(100, 0, 0);
    p1.type = 2;
    auto p2 = point(200, 0, 100);
    p2.type = 0x1004;
    QVERIFY(!barbShows(buildFile(
        {{point(0), {{1, 1, 100}}}, {p1, {{0, 1, 100}, {2, 2, 141}}}, {p2, {{1, 4, 141}}}})));
}

QTEST_MAIN(MapPainterTest)
#include "map_painter.moc"
