// What the map draws for a small network: each point in its type's colour, an arrow on
// a one-way link only, the search's square where the search matches; the cached layer
// shifted by a pan as if painted afresh; labels that would overlap left out.

#include "map/map_painter.h"

#include "map/map_layer.h"
#include "support/map_network.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace trovela;
using namespace trovela::test;

class MapPainterTest : public QObject {
    Q_OBJECT
  private slots:
    void theRoutesNextStepLeadsToAddsCross();
    void pointsAreDrawnInTheirTypesColours();
    void oneWayLinksCarryAnArrow();
    void aPannedLayerIsTheLayerOfTheNewView();
    void aZoomedLayerShowsPointsWhereTheyWillBe();
    void theSquareEdgesLieBetweenMatchAndMiss();
    void labelsThatWouldOverlapAreLeftOut();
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
        QCOMPARE(QColor(image.pixel(at)), colourOf(p.category));
    }
    // Types 1, 2 and 0x1004 are entries 0, 3 and 6 of the type list.
    QCOMPARE(data.points[0].category, 0);
    QCOMPARE(data.points[1].category, 3);
    QCOMPARE(data.points[2].category, 6);
    QVERIFY(colourOf(3) != colourOf(6));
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

namespace {

/// A dense network of 2000 points on a jittered grid, with links to the right and up,
/// some one way, so that lines cross any strip a pan uncovers.
std::shared_ptr<const MapData> denseNetwork() {
    std::vector<FixturePoint> points;
    std::uint64_t state = 3;
    for (int i = 0; i < 2000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const float jitter = float((state >> 40) % 100) / 25.0f;
        FixturePoint p{point(float(i / 40) * 10 + jitter, 0, float(i % 40) * 10 - jitter), {}};
        p.record.type = static_cast<std::int16_t>(pointTypeTable[std::size_t(i) % 13].code);
        for (int step : {1, 40, 83}) {
            if (i + step < 2000) {
                p.links.push_back({static_cast<std::int16_t>(i + step), 1, 10});
            }
        }
        points.push_back(p);
    }
    for (int i = 0; i + 40 < 2000; i += 3) {
        points[std::size_t(i + 40)].links.push_back({static_cast<std::int16_t>(i), 1, 10});
    }
    std::sort(points.begin(), points.end(),
              [](const FixturePoint& a, const FixturePoint& b) { return a.record.x < b.record.x; });
    return std::make_shared<const MapData>(buildMapData(buildFile(points)));
}

int differingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return differing;
}

QImage drawn(const NetworkLayer& layer, const MapViewport& view, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    layer.draw(painter, view);
    return image;
}

} // namespace

void MapPainterTest::aPannedLayerIsTheLayerOfTheNewView() {
    const auto data = denseNetwork();
    const QSize size(300, 200);
    const MapViewport start{QPointF(150, 200), 1.7};
    for (const QPointF pixels :
         {QPointF(37, -23), QPointF(-5, 0), QPointF(0, 60), QPointF(-90, 41)}) {
        NetworkLayer layer = NetworkLayer::render(data, start, size, 1);
        MapViewport moved = start;
        moved.centre += QPointF(-pixels.x() / start.scale, pixels.y() / start.scale);
        QVERIFY(layer.panTo(moved));
        QCOMPARE(layer.stripsPainted(), int(pixels.x() != 0) + int(pixels.y() != 0));
        const QImage afresh = drawn(NetworkLayer::render(data, moved, size, 1), moved, size);
        // A line cut at a strip's edge may step one pixel aside; nothing else differs.
        QVERIFY2(differingPixels(drawn(layer, moved, size), afresh) < 60,
                 qPrintable(QString::number(differingPixels(drawn(layer, moved, size), afresh))));
    }
    // A move as large as the canvas, or a zoom, is no pan.
    NetworkLayer layer = NetworkLayer::render(data, start, size, 1);
    MapViewport far = start;
    far.centre += QPointF(400 / start.scale, 0);
    QVERIFY(!layer.panTo(far));
    MapViewport zoomed = start;
    zoomed.scale *= 1.5;
    QVERIFY(!layer.panTo(zoomed));
    QCOMPARE(layer.stripsPainted(), 0);
}

void MapPainterTest::aZoomedLayerShowsPointsWhereTheyWillBe() {
    const MapData data = buildMapData(mapNetwork());
    auto shared = std::make_shared<const MapData>(data);
    const QSize size(400, 300);
    const MapViewport start{QPointF(100, 50), 1.0};
    const NetworkLayer layer = NetworkLayer::render(shared, start, size, 1);
    MapViewport zoomed{QPointF(110, 45), 1.6};
    const QImage image = drawn(layer, zoomed, size);
    for (const auto& p : data.points) {
        const QPoint at = zoomed.toScreen(p.x, p.z, size).toPoint();
        QCOMPARE(QColor(image.pixel(at)), colourOf(p.category));
    }
}

void MapPainterTest::theSquareEdgesLieBetweenMatchAndMiss() {
    // X0 100, Z0 0, range 10: x = 109.4 and 90.6 match, 109.6 and 90.4 do not. At 20
    // pixels a unit the square's left and right edges must stand between them.
    const auto square = rangeSquare({100.0, 0.0, 10.0});
    QVERIFY(square);
    QVERIFY(square->matches(109.4f, 0) && square->matches(90.6f, 0));
    QVERIFY(!square->matches(109.6f, 0) && !square->matches(90.4f, 0));
    const MapData data = buildMapData(buildFile({}));
    MapOverlay overlay;
    overlay.square = square;
    QImage image(800, 600, QImage::Format_RGB32);
    const MapViewport viewport{QPointF(100, 0), 20};
    {
        QPainter painter(&image);
        paintMap(painter, image.size(), data, viewport, overlay);
    }
    const int row = 300 - 4 * 20; // Z = 4, inside
    auto edgeBetween = [&](double inside, double outside) {
        const int a = int(viewport.toScreen(inside, 0, image.size()).x());
        const int b = int(viewport.toScreen(outside, 0, image.size()).x());
        for (int x = std::min(a, b) + 1; x < std::max(a, b); ++x) {
            if (QColor(image.pixel(x, row)).blue() > 150 &&
                QColor(image.pixel(x, row)).red() < 100) {
                return true;
            }
        }
        return false;
    };
    QVERIFY(edgeBetween(109.4, 109.6));
    QVERIFY(edgeBetween(90.6, 90.4));
    QVERIFY(!edgeBetween(105, 109.3));
}

void MapPainterTest::labelsThatWouldOverlapAreLeftOut() {
    const QFont font;
    const QFontMetricsF metrics(font);
    const MapViewport viewport{QPointF(0, 0), 1};
    const QSizeF size(400, 300);
    const std::vector<MapMarker> markers = {{"Bank", 0, 0},
                                            {"Bakery", 2, 1},    // its label would cover Bank's
                                            {"Harbour", 0, -60}, // far enough below
                                            {"Far away", 5000, 0}};
    const auto placed = placeMarkers(markers, viewport, size, metrics);
    QCOMPARE(placed.size(), std::size_t(3)); // the one out of view is not placed
    QVERIFY(placed[0].labelShown);
    QVERIFY(!placed[1].labelShown);
    QVERIFY(placed[2].labelShown);
    // Zoomed in far enough, Bakery's label no longer covers Bank's.
    const auto closer = placeMarkers(markers, MapViewport{QPointF(0, 0), 100}, size, metrics);
    QVERIFY(closer.size() >= 2 && closer[0].labelShown && closer[1].labelShown);
}

void MapPainterTest::theRoutesNextStepLeadsToAddsCross() {
    const MapViewport viewport{QPointF(100, 50), 2};
    const QSizeF size(200, 100);
    MapOverlay overlay;
    overlay.routeFrom = QPointF(90, 50);
    overlay.cursor = QPointF(5, 5);
    // Where the next point goes, whatever the cursor does.
    overlay.probe = QPointF(110, 45);
    QCOMPARE(routeStepEnd(overlay, viewport, size), std::optional(QPointF(120, 60)));
    QVERIFY(routeArea(overlay, viewport, size).contains(QPointF(120, 60)));
    overlay.probe.reset();
    QCOMPARE(routeStepEnd(overlay, viewport, size), std::optional(QPointF(5, 5)));
    overlay.cursor.reset();
    QVERIFY(!routeStepEnd(overlay, viewport, size));
}

QTEST_MAIN(MapPainterTest)
#include "map_painter.moc"
