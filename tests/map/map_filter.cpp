#include "map/map_filter.h"

#include "support/fixtures.h"

#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

PointRecord typed(float x, std::int16_t type, float y = 0) {
    PointRecord p = point(x, y, 0);
    p.type = type;
    return p;
}

/// 0 (pedestrian) <-> 1 (traffic), 1 -> 2 (rail) one way, 3 (pedestrian) links only to
/// itself and to no point, 4 (N.P.) has no links, 5 (pedestrian) has none either, 6 is
/// the previous point of a route with only its open slot.
Bytes markedNetwork() {
    return buildFile({{typed(0, 1, 5), {{1, 1, 10}}},
                      {typed(10, 2, -3), {{0, 2, 10}, {2, 2, 10}}},
                      {typed(20, 4, 12.5f), {}},
                      {typed(30, 1, 7), {{3, 1, 0}, {40, 1, 1}}},
                      {typed(40, 16, 100), {}},
                      {typed(50, 1, 1), {}},
                      {addedRecord(1, 60, 1, 2), {{0, 255, 0}}}});
}

} // namespace

class MapFilterTest : public QObject {
    Q_OBJECT
  private slots:
    void categoriesAreTheFilesOwn();
    void marksCountTheLinksDrawn();
    void heightScaleSpansThePointsShown_data();
    void heightScaleSpansThePointsShown();
    void hiddenTypesTakeTheirLinks();
};

void MapFilterTest::categoriesAreTheFilesOwn() {
    const MapData map = buildMapData(markedNetwork());
    // Pedestrian, AI traffic, rails (4) and the N.P. type, in the type list's order.
    QCOMPARE(categoriesIn(map), (std::vector<int>{typeCategory(1), typeCategory(2),
                                                  typeCategory(4), typeCategory(16)}));
    QCOMPARE(categoriesIn(buildMapData(buildFile({}))), std::vector<int>{});
    auto odd = typed(0, 0x0101);
    QCOMPARE(categoriesIn(buildMapData(buildFile({{odd, {}}}))),
             std::vector<int>{otherTypesCategory});
}

void MapFilterTest::marksCountTheLinksDrawn() {
    using enum PointMark;
    const Bytes bytes = markedNetwork();
    // 1 -> 2 reaches 2; 3's links lead to itself and nowhere; 4 is N.P.; 6's only slot
    // counts as a link while no route is open (it reaches 0, which is reached anyway).
    QCOMPARE(pointMarks(buildMapData(bytes)),
             (std::vector<PointMark>{None, None, None, Unlinked, None, Unlinked, Unreached}));
    // While the route is open its slot is no link.
    QCOMPARE(pointMarks(buildMapData(bytes, CheckOptions{LinkSlot{6, 0}})),
             (std::vector<PointMark>{None, None, None, Unlinked, None, Unlinked, Unlinked}));
    // A one-way link reaches its target only.
    const MapData oneWay = buildMapData(buildFile({{typed(0, 1), {{1, 1, 1}}}, {typed(1, 1), {}}}));
    QCOMPARE(pointMarks(oneWay), (std::vector<PointMark>{Unreached, None}));
    // The style holds the marks only when they are asked for.
    QVERIFY(makeNetworkStyle(oneWay, {})->marks.empty());
    MapShowOptions marks;
    marks.marks = true;
    QCOMPARE(makeNetworkStyle(oneWay, marks)->markOf(0), Unreached);
    QCOMPARE(makeNetworkStyle(oneWay, marks)->markOf(7), None);
}

void MapFilterTest::heightScaleSpansThePointsShown_data() {
    QTest::addColumn<std::uint32_t>("hidden");
    QTest::addColumn<bool>("any");
    QTest::addColumn<float>("low");
    QTest::addColumn<float>("high");
    const auto bit = [](std::int16_t type) { return 1u << typeCategory(type); };
    QTest::newRow("every type") << 0u << true << -3.0f << 100.0f;
    QTest::newRow("N.P. hidden") << bit(16) << true << -3.0f << 12.5f;
    QTest::newRow("traffic and N.P. hidden") << (bit(2) | bit(16)) << true << 1.0f << 12.5f;
    QTest::newRow("only N.P.") << (bit(1) | bit(2) | bit(4)) << true << 100.0f << 100.0f;
    QTest::newRow("nothing shown") << (bit(1) | bit(2) | bit(4) | bit(16)) << false << 0.0f
                                   << 0.0f;
}

void MapFilterTest::heightScaleSpansThePointsShown() {
    QFETCH(std::uint32_t, hidden);
    QFETCH(bool, any);
    QFETCH(float, low);
    QFETCH(float, high);
    // A Y that is no number is left out of the scale.
    auto nan = typed(70, 1, std::numeric_limits<float>::quiet_NaN());
    const MapData map = buildMapData(buildFile({{typed(0, 1, 5), {}},
                                                {typed(10, 2, -3), {}},
                                                {typed(20, 4, 12.5f), {}},
                                                {typed(30, 1, 7), {}},
                                                {typed(40, 16, 100), {}},
                                                {typed(50, 1, 1), {}},
                                                {nan, {}}}));
    MapShowOptions options;
    options.hiddenCategories = hidden;
    options.colourByHeight = true;
    const auto scale = heightScale(map, options);
    QCOMPARE(scale.has_value(), any);
    if (any) {
        QCOMPARE(*scale, (HeightScale{low, high}));
        QCOMPARE(makeNetworkStyle(map, options)->heights, scale);
        QCOMPARE(scale->position(low), 0.0);
        QCOMPARE(scale->position(high), low == high ? 0.0 : 1.0);
    }
    QCOMPARE((HeightScale{-3, 12.5f}).position(4.75f), 0.5);
    QCOMPARE((HeightScale{-3, 12.5f}).position(-50), 0.0);
    // By type, no scale is worked out.
    options.colourByHeight = false;
    QVERIFY(!makeNetworkStyle(map, options)->heights);
}

void MapFilterTest::hiddenTypesTakeTheirLinks() {
    const MapData map = buildMapData(markedNetwork());
    auto ends = [&](const std::vector<std::int32_t>& segments) {
        std::vector<std::pair<int, int>> found;
        for (const std::int32_t s : segments) {
            found.emplace_back(map.segments[std::size_t(s)].from, map.segments[std::size_t(s)].to);
        }
        return found;
    };
    const SegmentIndex index(map);
    const auto segmentsOf = [&](const MapData& data, std::int32_t point,
                                const MapShowOptions& options) {
        return index.segmentsOf(data, point, options);
    };
    MapShowOptions options;
    QCOMPARE(ends(segmentsOf(map, 1, options)), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
    QCOMPARE(ends(segmentsOf(map, 0, options)), (std::vector<std::pair<int, int>>{{0, 1}, {6, 0}}));
    options.setHidden(typeCategory(4), true);
    QVERIFY(options.hides(typeCategory(4)));
    QVERIFY(!options.shows(map.points[2]));
    QVERIFY(options.shows(map.points[1]));
    // The link into the hidden rail point goes with it; the hidden point has none.
    QCOMPARE(ends(segmentsOf(map, 1, options)), (std::vector<std::pair<int, int>>{{0, 1}}));
    QVERIFY(segmentsOf(map, 2, options).empty());
    QVERIFY(segmentsOf(map, -1, options).empty());
    QVERIFY(segmentsOf(map, 99, options).empty());
    options.setHidden(typeCategory(4), false);
    QCOMPARE(options, MapShowOptions{});
}

QTEST_GUILESS_MAIN(MapFilterTest)
#include "map_filter.moc"
