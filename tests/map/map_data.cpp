#include "map/map_data.h"

#include "support/fixtures.h"
#include "tools/generators/checkbin_generator.h"
#include "waypoint/checker.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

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
    void faultsThatHaveAPlaceAreFound();
    void corruptFilesGiveWhatTheCheckerReads();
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
        return std::find_if(map.segments.begin(), map.segments.end(),
                            [&](const MapSegment& s) { return s.from == from && s.to == to; });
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
        // Along the rows, up the columns, and every fifth point a diagonal over two
        // rows and columns, so that segments cross cell borders in every direction.
        for (int step : {1, 20, 42}) {
            if (i + step < 400 && (step != 42 || i % 5 == 0)) {
                p.links.push_back({static_cast<std::int16_t>(i + step), 1, 10});
            }
        }
        points.push_back(p);
    }
    // One link across the whole map must still be found everywhere.
    points[0].links.push_back({399, 1, 270});
    MapData map = buildMapData(buildFile(points));
    std::vector<std::int32_t> visiblePoints, visibleSegments;
    map.grid.query({45, 45, 75, 75}, map.segments, visiblePoints, visibleSegments);
    for (int i = 0; i < 400; ++i) {
        const auto& p = map.points[std::size_t(i)];
        const bool inside = p.x >= 45 && p.x <= 75 && p.z >= 45 && p.z <= 75;
        if (inside) {
            QVERIFY2(std::count(visiblePoints.begin(), visiblePoints.end(), i) == 1,
                     qPrintable(QString::number(i)));
        }
    }
    QVERIFY(visiblePoints.size() < 200);
    // Every segment whose box meets the view comes back once, including the ones
    // that start outside it, below or to the left.
    for (std::size_t s = 0; s < map.segments.size(); ++s) {
        const auto& a = map.points[std::size_t(map.segments[s].from)];
        const auto& b = map.points[std::size_t(map.segments[s].to)];
        const bool meets = std::max(a.x, b.x) >= 45 && std::min(a.x, b.x) <= 75 &&
                           std::max(a.z, b.z) >= 45 && std::min(a.z, b.z) <= 75;
        const auto found = std::count(visibleSegments.begin(), visibleSegments.end(), s);
        QVERIFY2(meets ? found == 1 : found <= 1, qPrintable(QString::number(s)));
    }
    QVERIFY(visibleSegments.size() < map.segments.size() / 2);
    const auto across =
        std::find_if(map.segments.begin(), map.segments.end(),
                     [](const MapSegment& s) { return s.to == 399 && s.from == 0; });
    QVERIFY(across != map.segments.end());
    const auto acrossIndex = std::int32_t(across - map.segments.begin());
    QCOMPARE(std::count(visibleSegments.begin(), visibleSegments.end(), acrossIndex), 1);
}

void MapDataTest::malformedFilesGiveWhatCanBeRead() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto bytes =
        buildFile({{point(nan, 0, 0), {{1, 1, 1}}}, {point(3e38f, 0, -3e38f), {{0, 1, 1}}}});
    MapData whole = buildMapData(bytes);
    QVERIFY(!whole.points[0].finite);
    QVERIFY(whole.points[1].finite);
    std::vector<std::int32_t> p, s;
    whole.grid.query({-1e30f, -1e30f, 1e30f, 1e30f}, whole.segments, p, s);

    bytes.resize(bytes.size() - 5);     // the last link is cut short
    storeInt32(bytes.data() + 4, 1000); // and the header claims far more points
    MapData cut = buildMapData(bytes);
    QCOMPARE(cut.points.size(), std::size_t(2));
    QVERIFY(buildMapData(Bytes{1, 2, 3}).points.empty());
}

void MapDataTest::faultsThatHaveAPlaceAreFound() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Point 1 lies below point 0 in X, point 2 has no X, point 0's second link leads nowhere.
    MapData map = buildMapData(buildFile(
        {{point(50), {{1, 1, 40}, {9, 1, 1}}}, {point(10), {{0, 1, 40}}}, {point(nan), {}}}));
    std::vector<std::string> english, french;
    for (const auto& f : map.findings) {
        english.push_back(describe(f, 'e'));
        french.push_back(describe(f, 'f'));
    }
    QCOMPARE(english, (std::vector<std::string>{"point 0, link 1: link to a missing point",
                                                "point 1: X below the previous point's",
                                                "point 2: coordinates are not numbers"}));
    QCOMPARE(french[0], std::string("point 0, lien 1: lien vers un point absent"));
    QCOMPARE(map.findings[0].point, 0);
    QCOMPARE(map.findings[0].linkRow, std::optional<int>(1));
}

namespace {

/// The segments by their plain definition, from the checker's reading of the file: a
/// link is drawn unless it leads nowhere, to its own point or again to the same point,
/// or it is the higher point's half of a two-way pair.
std::set<std::tuple<int, int, bool>> expectedSegments(const WaypointImage& image) {
    const auto count = static_cast<std::int32_t>(
        std::min<std::size_t>(image.points.size(), layout::maxBrowsablePoints));
    auto leadsTo = [&](std::int32_t from, std::int32_t to) {
        const auto links = image.linksOf(image.points[std::size_t(from)]);
        return std::any_of(links.begin(), links.end(),
                           [&](const LinkRecord& l) { return l.target == to; });
    };
    std::set<std::tuple<int, int, bool>> expected;
    for (std::int32_t from = 0; from < count; ++from) {
        for (const LinkRecord& link : image.linksOf(image.points[std::size_t(from)])) {
            const std::int32_t to = link.target;
            if (to < 0 || to >= count || to == from) {
                continue;
            }
            const bool back = leadsTo(to, from);
            if (!back || from < to) {
                expected.insert({from, to, !back});
            }
        }
    }
    return expected;
}

} // namespace

void MapDataTest::corruptFilesGiveWhatTheCheckerReads() {
    // Heavy points have 24 links, so look-ups run over more than one block of targets;
    // flipped bytes make links that lead nowhere, twice to one point, or back.
    GeneratorOptions options;
    options.points = 60;
    options.heavyPoints = 3;
    options.oneWayShare = 0.3;
    options.halfExtent = 30;
    const Bytes sound = generateCheckBin(options);
    std::uint64_t state = 11;
    for (int round = 0; round < 400; ++round) {
        Bytes bytes = sound;
        if (round % 4 == 3) {
            bytes.resize(bytes.size() - (state >> 40) % bytes.size());
        }
        overwriteRandomBytes(bytes, state, round % 9, 64);
        const WaypointImage image = parseWaypointImage(bytes);
        const MapData map = buildMapData(bytes);
        QCOMPARE(map.findings, mapFindings(checkWaypointImage(image, CheckScope::PlacedFaults)));
        QCOMPARE(map.points.size(),
                 std::min<std::size_t>(image.points.size(), layout::maxBrowsablePoints));
        std::set<std::tuple<int, int, bool>> drawn;
        for (const MapSegment& s : map.segments) {
            QVERIFY2(drawn.insert({s.from, s.to, s.oneWay}).second, "a segment drawn twice");
        }
        QCOMPARE(drawn, expectedSegments(image));
    }
}

QTEST_GUILESS_MAIN(MapDataTest)
#include "map_data.moc"
