#include "map/map_data.h"

#include "lang/ui_texts.h"
#include "location/proximity.h"
#include "support/checked_files.h"
#include "tools/generators/checkbin_generator.h"
#include "waypoint/checker.h"
#include "waypoint/numbers.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

using namespace trovela;
using namespace trovela::test;

Q_DECLARE_METATYPE(std::vector<trovela::MapSegment>)

class MapDataTest : public QObject {
    Q_OBJECT
  private slots:
    void categoriesAreTheTypeListsEntries_data();
    void categoriesAreTheTypeListsEntries();
    void linksBecomeSegments();
    void theOpenSlotOfARouteIsNoLink_data();
    void theOpenSlotOfARouteIsNoLink();
    void gridFindsWhatIsInAView();
    void malformedFilesGiveWhatCanBeRead();
    void fitAllLeavesOutPointsFarFromTheBulk();
    void findingsReadAsTheCheckerPrintsThem();
    void corruptFilesGiveWhatTheCheckerReads();
    void rangeSquareHoldsWhatTheSearchMatches_data();
    void rangeSquareHoldsWhatTheSearchMatches();
};

void MapDataTest::categoriesAreTheTypeListsEntries_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("french");
    // Each code of the type list is its own category, named by the list's text and the
    // code as the type box shows it; the two mission entries share a text.
    const char* const english[] = {"Pedestrian point (1)",
                                   "Points on metro stops (513)",
                                   "Lamppost? (-32767)",
                                   "Poin of right way (2)",
                                   "Trees, posts? (-32766)",
                                   "Ways of metro, trams, airplanes (4)",
                                   "0410 (4100)",
                                   "0418 (6148)",
                                   "0480 (-32764)",
                                   "Tram stop (8)",
                                   "0810 (4104)",
                                   "Mission point... (16)",
                                   "Mission point... (-32752)"};
    for (std::size_t k = 0; k < pointTypeTable.size(); ++k) {
        const auto& entry = pointTypeTable[k];
        QTest::newRow(english[k]) << int(entry.shown) << int(k) << QString(english[k])
                                  << QString::fromUtf8(typeSearchText(k, 'f')) + " (" +
                                         QString::number(entry.shown) + ")";
    }
    QTest::newRow("low byte of a listed code") << 0x0101 << otherTypesCategory << "Other types"
                                               << "Autres types";
    QTest::newRow("two bits set") << 0x0003 << otherTypesCategory << "Other types"
                                  << "Autres types";
    QTest::newRow("zero") << 0 << otherTypesCategory << "Other types"
                          << "Autres types";
}

void MapDataTest::categoriesAreTheTypeListsEntries() {
    QFETCH(int, type);
    QFETCH(int, category);
    QFETCH(QString, english);
    QFETCH(QString, french);
    QCOMPARE(typeCategory(static_cast<std::int16_t>(type)), category);
    QCOMPARE(QString::fromStdString(typeCategoryLabel(category, 'e')), english);
    QCOMPARE(QString::fromStdString(typeCategoryLabel(category, 'f')), french);
    // The map keeps each point's category.
    auto p = point(0);
    p.type = static_cast<std::int16_t>(type);
    QCOMPARE(int(buildMapData(buildFile({{p, {}}})).points[0].category), category);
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

void MapDataTest::theOpenSlotOfARouteIsNoLink_data() {
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<std::vector<MapSegment>>("withoutRoute");
    QTest::addColumn<std::vector<MapSegment>>("whileOpen");
    QTest::addColumn<int>("danglingRow");
    // Point 2 is the route's previous point: its first slot is the placeholder (target
    // 0, link type 255) that the route's next step fills.
    const LinkRecord slot{0, 255, 0};
    auto start = addedRecord(1, 50, 1);
    QTest::newRow("a Start point's only slot")
        << buildFile({{point(0), {{1, 1, 10}}}, {point(10), {{0, 1, 10}}}, {start, {slot}}})
        << std::vector<MapSegment>{{0, 1, false}, {2, 0, true}}
        << std::vector<MapSegment>{{0, 1, false}} << -1;
    QTest::newRow("a Middle point's slot before its link back")
        << buildFile({{point(0), {{1, 1, 10}}}, {point(10), {{0, 1, 10}, {2, 1, 40}}},
                      {addedRecord(1, 50, 2), {slot, {1, 1, 40}}}})
        << std::vector<MapSegment>{{0, 1, false}, {1, 2, false}, {2, 0, true}}
        << std::vector<MapSegment>{{0, 1, false}, {1, 2, false}} << -1;
    // Point 0 links to 2: with the slot read as a link the pair would be two-way.
    QTest::newRow("point 0 links to the route's point")
        << buildFile({{point(0), {{2, 1, 50}}}, {point(10), {}}, {start, {slot}}})
        << std::vector<MapSegment>{{0, 2, false}} << std::vector<MapSegment>{{0, 2, true}} << -1;
    // A row after the slot keeps its number.
    QTest::newRow("a link to no point after the slot")
        << buildFile({{point(0), {}}, {point(10), {}}, {addedRecord(1, 50, 2), {slot, {9, 1, 1}}}})
        << std::vector<MapSegment>{{2, 0, true}} << std::vector<MapSegment>{} << 1;
}

void MapDataTest::theOpenSlotOfARouteIsNoLink() {
    QFETCH(Bytes, bytes);
    QFETCH(std::vector<MapSegment>, withoutRoute);
    QFETCH(std::vector<MapSegment>, whileOpen);
    QFETCH(int, danglingRow);
    auto segments = [](const MapData& map) {
        std::vector<std::tuple<int, int, bool>> found;
        for (const MapSegment& s : map.segments) {
            found.emplace_back(s.from, s.to, s.oneWay);
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    auto expected = [](const std::vector<MapSegment>& list) {
        std::vector<std::tuple<int, int, bool>> found;
        for (const MapSegment& s : list) {
            found.emplace_back(s.from, s.to, s.oneWay);
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    // Once the route is over, the slot is a link like any other (and a fault).
    const MapData closed = buildMapData(bytes);
    QCOMPARE(segments(closed), expected(withoutRoute));
    const auto namesTheSlot = [](const MapData& map) {
        return std::any_of(map.findings.begin(), map.findings.end(), [](const Finding& f) {
            return f.point == 2 && f.linkRow == std::optional<int>(0);
        });
    };
    QVERIFY(namesTheSlot(closed));

    const MapData open = buildMapData(bytes, CheckOptions{LinkSlot{2, 0}});
    QCOMPARE(segments(open), expected(whileOpen));
    QVERIFY(!namesTheSlot(open));
    if (danglingRow < 0) {
        QVERIFY(open.danglingLinks.empty());
    } else {
        QCOMPARE(open.danglingLinks,
                 (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, danglingRow}}));
    }
    // The grid finds what is drawn.
    std::vector<std::int32_t> points, found;
    open.grid.query({-100, -100, 100, 100}, open.segments, points, found);
    QCOMPARE(found.size(), open.segments.size());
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

void MapDataTest::fitAllLeavesOutPointsFarFromTheBulk() {
    // A street of 300 points and one slip of the keyboard, at x = 3e38: the bounds are
    // the street's, and the grid still finds the slip where it lies.
    std::vector<FixturePoint> points;
    for (int i = 0; i < 300; ++i) {
        points.push_back({point(float(i), 0, float(i % 7)), {}});
    }
    points.push_back({point(3e38f, 0, 2), {{0, 1, 1}}});
    points.push_back({point(std::numeric_limits<float>::infinity(), 0, 2), {}});
    const MapData map = buildMapData(buildFile(points));
    QCOMPARE(map.bounds.minX, 0.0f);
    QCOMPARE(map.bounds.maxX, 299.0f);
    QCOMPARE(map.bounds.maxZ, 6.0f);
    std::vector<std::int32_t> found, segments;
    map.grid.query({2.9e38f, 0, 3.1e38f, 5}, map.segments, found, segments);
    QVERIFY(std::count(found.begin(), found.end(), 300) == 1);
    QCOMPARE(segments.size(), std::size_t(1));
}

void MapDataTest::findingsReadAsTheCheckerPrintsThem() {
    // In English each finding is the line trovela-cli check prints.
    for (const auto& file : checkedFiles()) {
        const MapData map = buildMapData(file.bytes);
        QStringList lines;
        for (const auto& f : map.findings) {
            lines << QString::fromStdString(describeFinding(f, 'e'));
        }
        QCOMPARE(lines, file.findings);
    }
    // The other languages translate the words and the message, and keep the values.
    const MapData map = buildMapData(checkedFile({{npPoint(0), {{2, 1, 0}}}, {npPoint(-1), {}}}));
    QCOMPARE(map.findings.size(), std::size_t(2));
    QCOMPARE(describeFinding(map.findings[0], 'f'),
             std::string("erreur point 0 lien 0: la cible 2 est hors de 0..1"));
    QCOMPARE(describeFinding(map.findings[1], 'r'),
             std::string("предупреждение точка 1: x -1 меньше x 0 предыдущей точки"));
    QCOMPARE(map.faultyPoints, (std::vector<std::int32_t>{0, 1}));
    Bytes shortHeader{1, 2, 3};
    QCOMPARE(describeFinding(buildMapData(shortHeader).findings.at(0), 'f'),
             std::string("erreur fichier: le fichier fait 3 octets, moins que son en-tête de "
                         "8 octets"));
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
        QCOMPARE(map.findings, checkWaypointImage(image));
        QCOMPARE(map.points.size(),
                 std::min<std::size_t>(image.points.size(), layout::maxBrowsablePoints));
        std::set<std::tuple<int, int, bool>> drawn;
        for (const MapSegment& s : map.segments) {
            QVERIFY2(drawn.insert({s.from, s.to, s.oneWay}).second, "a segment drawn twice");
        }
        QCOMPARE(drawn, expectedSegments(image));
    }
}

void MapDataTest::rangeSquareHoldsWhatTheSearchMatches_data() {
    QTest::addColumn<double>("x0");
    QTest::addColumn<double>("z0");
    QTest::addColumn<double>("range");
    QTest::newRow("range 10 about 100, 0") << 100.0 << 0.0 << 10.0;
    QTest::newRow("odd centre, range 1") << 101.0 << -3.0 << 1.0;
    QTest::newRow("typed half, rounded to even") << 100.5 << 2.5 << 3.0;
    QTest::newRow("typed range 2.5 is 2") << -40.0 << 7.0 << 2.5;
}

void MapDataTest::rangeSquareHoldsWhatTheSearchMatches() {
    QFETCH(double, x0);
    QFETCH(double, z0);
    QFETCH(double, range);
    const auto square = rangeSquare({x0, z0, range});
    QVERIFY(square);
    // Points on a fine grid across each edge of the square, halves included.
    const MapRect area = square->area();
    std::vector<FixturePoint> points;
    for (float x = std::floor(area.minX) - 1; x <= area.maxX + 1; x += 0.25f) {
        for (float z : {float(square->z0), area.minZ - 0.25f, area.minZ, area.minZ + 0.25f,
                        area.maxZ - 0.25f, area.maxZ, area.maxZ + 0.25f}) {
            points.push_back({point(x, 0, z), {}});
        }
    }
    TempFolder folder;
    const auto path = folder.write("check.bin", buildFile(points));
    const auto count = static_cast<std::int32_t>(points.size());
    PointRecord buffer;
    const auto file = WaypointFile::open(path, Access::Read);
    QVERIFY(file.ok());
    for (std::int32_t k = 0; k < count; ++k) {
        const auto outcome = scanNearby(*file, k, k + 1, buffer, roundedCoordinate(x0),
                                        roundedCoordinate(z0), roundHalfEven(range));
        const auto& p = points[std::size_t(k)].record;
        QVERIFY2(square->matches(p.x, p.z) == outcome.found.has_value(),
                 qPrintable(QString("x %1 z %2").arg(p.x).arg(p.z)));
        // Off its edges, the area holds exactly the points that match.
        const bool onEdge =
            p.x == area.minX || p.x == area.maxX || p.z == area.minZ || p.z == area.maxZ;
        const bool inside =
            p.x >= area.minX && p.x <= area.maxX && p.z >= area.minZ && p.z <= area.maxZ;
        if (!onEdge) {
            QCOMPARE(inside, outcome.found.has_value());
        }
    }
    // The range as the search takes it, whole numbers from 1 to 255.
    QVERIFY(!rangeSquare({x0, z0, 0.0}));
    QVERIFY(!rangeSquare({x0, z0, 0.4}));
    QVERIFY(!rangeSquare({x0, z0, 256.0}));
    QVERIFY(!rangeSquare({x0, std::nullopt, 10.0}));
    QVERIFY(!rangeSquare({x0, z0, std::nullopt}));
}

QTEST_GUILESS_MAIN(MapDataTest)
#include "map_data.moc"
