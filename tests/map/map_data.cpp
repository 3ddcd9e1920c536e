#include "map/map_data.h"
#include "support/fixtures.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace trovela;
using namespace trovela::test;

class MapDataTest : public QObject {
    Q_OBJECT
private slots:
    void classesComeFromTheTypesLowByte_data();
    void classesComeFromTheTypesLowByte();
    void linksBecomeSegments();
    void gridFindsWhatIsInAView();
    void malformedFilesGiveWhatCanBeRead();
};

void MapDataTest::classesComeFromTheTypesLowByte_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expected");
    QTest::newRow("pedestrian") << 0x0001 << int(PointClass::Pedestrian);
    QTest::newRow("metro stop keeps its low byte") << 0x0201 << int(PointClass::Pedestrian);
    QTest::newRow("AI traffic, negative") << -32766 << int(PointClass::AiTraffic);
    QTest::newRow("rail 0x1004") << 0x1004 << int(PointClass::Rail);
    QTest::newRow("tram stop") << 0x0008 << int(PointClass::TramStop);
    QTest::newRow("special") << 0x8010 << int(PointClass::Special);
    QTest::newRow("two bits set") << 0x0003 << int(PointClass::Other);
    QTest::newRow("zero") << 0 << int(PointClass::Other);
}

void MapDataTest::classesComeFromTheTypesLowByte() {
    QFETCH(int, type);
    QFETCH(int, expected);
    QCOMPARE(int(classifyType(static_cast<std::int16_t>(type))), expected);
}

void MapDataTest::linksBecomeSegments() {
    // 0 <-> 1 both ways, 1 -> 2 one way, 2 -> 9 leads nowhere, 0 -> 1 twice.
    auto bytes = buildFile({{point(0, 0, 0), {{1, 1, 10}, {1, 1, 10}}},
                            {point(10, 0, 0), {{0, 1, 10}, {2, 1, 10}}},
                            {point(20, 0, 5), {{9, 1, 1}}}});
    MapData map = buildMapData(bytes);
    QCOMPARE(map.points.size(), std::size_t(3));
    QCOMPARE(map.segments.size(), std::size_t(2));
    auto find = [&](int from, int to) {
        return std::find_if(map.segments.begin(), map.segments.end(), [&](const MapSegment& s) {
            return s.from == from && s.to == to;
        });
    };
    QVERIFY(find(0, 1) != map.segments.end());
    QVERIFY(!find(0, 1)->oneWay);
    QVERIFY(find(1, 2) != map.segments.end());
    QVERIFY(find(1, 2)->oneWay);
    QCOMPARE(map.danglingLinks.size(), std::size_t(1));
    QCOMPARE(map.danglingLinks[0], (std::pair<std::int32_t, std::int32_t>(2, 0)));
    QCOMPARE(map.bounds.maxX, 20.0f);
    QCOMPARE(map.bounds.maxZ, 5.0f);
}

void MapDataTest::gridFindsWhatIsInAView() {
    std::vector<FixturePoint> points;
    for (int i = 0; i < 400; ++i) {
        FixturePoint p{point(float(i % 20) * 10, 0, float(i / 20) * 10), {}};
        if (i + 1 < 400) {
            p.links.push_back({static_cast<std::int16_t>(i + 1), 1, 10});
        }
        points.push_back(p);
    }
    // One link across the whole map must still be found everywhere.
    points[0].links.push_back({399, 1, 270});
    MapData map = buildMapData(buildFile(points));
    std::vector<std::int32_t> visiblePoints, visibleSegments;
    map.grid.query({45, 45, 75, 75}, visiblePoints, visibleSegments);
    for (int i = 0; i < 400; ++i) {
        const auto& p = map.points[std::size_t(i)];
        const bool inside = p.x >= 45 && p.x <= 75 && p.z >= 45 && p.z <= 75;
        if (inside) {
            QVERIFY2(std::count(visiblePoints.begin(), visiblePoints.end(), i) == 1,
                     qPrintable(QString::number(i)));
        }
    }
    QVERIFY(visiblePoints.size() < 200);
    const auto across = std::find_if(map.segments.begin(), map.segments.end(),
                                     [](const MapSegment& s) { return s.to == 399 && s.from == 0; });
    QVERIFY(across != map.segments.end());
    const auto acrossIndex = std::int32_t(across - map.segments.begin());
    QCOMPARE(std::count(visibleSegments.begin(), visibleSegments.end(), acrossIndex), 1);
}

void MapDataTest::malformedFilesGiveWhatCanBeRead() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto bytes = buildFile({{point(nan, 0, 0), {{1, 1, 1}}}, {point(3e38f, 0, -3e38f), {{0, 1, 1}}}});
    MapData whole = buildMapData(bytes);
    QVERIFY(!whole.points[0].finite);
    QVERIFY(whole.points[1].finite);
    std::vector<std::int32_t> p, s;
    whole.grid.query({-1e30f, -1e30f, 1e30f, 1e30f}, p, s);

    bytes.resize(bytes.size() - 5);     // the last link is cut short
    storeInt32(bytes.data() + 4, 1000); // and the header claims far more points
    MapData cut = buildMapData(bytes);
    QCOMPARE(cut.points.size(), std::size_t(2));
    QVERIFY(buildMapData(Bytes{1, 2, 3}).points.empty());
}

QTEST_GUILESS_MAIN(MapDataTest)
#include "map_data.moc"
