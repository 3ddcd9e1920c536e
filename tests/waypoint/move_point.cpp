// Moving a point on in-memory images: every byte of the result, against a worked example,
// a table of cases and an independent model on random files; the record that takes it
// back and makes it again; the refusals; the route being built across a move; and the
// properties that a move to the same place, or away and back, keeps every distance.

#include "waypoint/move_point.h"

#include "support/checked_files.h"
#include "tools/generators/checkbin_generator.h"
#include "waypoint/checker.h"
#include "waypoint/insertion.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <random>

using namespace trovela;
using namespace trovela::test;

namespace {

/// A point at x, y, z with N.P. number np (to tell the records apart), type 1.
FixturePoint at(float x, std::int16_t np, std::vector<LinkRecord> links, float y = 0, float z = 0) {
    PointRecord record = point(x, y, z);
    record.np = np;
    record.linkCount2 = static_cast<std::uint8_t>(links.size());
    return {record, std::move(links)};
}

/// A link of type 1, distance 10 unless given.
LinkRecord to(std::int16_t target, float distance = 10) {
    return {target, 1, distance};
}

Bytes slot(const LinkRecord& link) {
    const auto bytes = encodeLink(link);
    return {bytes.begin(), bytes.end()};
}

std::int32_t countOf(const Bytes& file) {
    return loadInt32(file.data() + layout::pointCountOffset);
}

MoveResult moving(const Bytes& file, std::int32_t k, double x, double y, double z,
                  bool keepDistances = false) {
    return movePoint(file, countOf(file), {k, x, y, z, keepDistances});
}

/// The move's image as expected, and its record both ways.
void checkMove(const Bytes& file, const MoveResult& result, const Bytes& expected) {
    QVERIFY(result.ok());
    QVERIFY2(result->image == expected, imageDifference(result->image, expected));
    Bytes back = result->image;
    QVERIFY(result->delta.revert(back));
    QVERIFY2(back == file, imageDifference(back, file));
    Bytes again = file;
    QVERIFY(result->delta.apply(again));
    QVERIFY2(again == expected, imageDifference(again, expected));
}

/// The move worked out on the points as a list: the record taken out and put back in
/// before the first other point of greater X, each target followed to where its point
/// went, the distances of the moved point's links worked from the coordinates now held.
/// Whatever follows the last owned link is renumbered in place.
Bytes modelMove(const Bytes& file, std::int32_t k, float x, float y, float z, bool keep) {
    auto points = decodeFile(file);
    const auto count = static_cast<std::int32_t>(points.size());
    std::int64_t links = 0;
    for (const auto& p : points) {
        links += static_cast<std::int64_t>(p.links.size());
    }
    Bytes tail(file.begin() + wellFormedSize(count, links), file.end());

    std::vector<std::int32_t> oldIndex(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        oldIndex[static_cast<std::size_t>(i)] = i;
    }
    FixturePoint moved = points[static_cast<std::size_t>(k)];
    moved.record.x = x;
    moved.record.y = y;
    moved.record.z = z;
    points.erase(points.begin() + k);
    oldIndex.erase(oldIndex.begin() + k);
    const auto place = std::find_if(points.begin(), points.end(),
                                    [x](const FixturePoint& p) { return x < p.record.x; }) -
                       points.begin();
    points.insert(points.begin() + place, moved);
    oldIndex.insert(oldIndex.begin() + place, k);

    std::vector<std::int32_t> newIndex(static_cast<std::size_t>(count));
    for (std::int32_t q = 0; q < count; ++q) {
        newIndex[static_cast<std::size_t>(oldIndex[static_cast<std::size_t>(q)])] = q;
    }
    const auto follow = [&](std::int16_t t) {
        return t >= 0 && t < count
                   ? static_cast<std::int16_t>(newIndex[static_cast<std::size_t>(t)])
                   : t;
    };
    for (std::int32_t q = 0; q < count; ++q) {
        auto& p = points[static_cast<std::size_t>(q)];
        for (auto& link : p.links) {
            const std::int16_t old = link.target;
            link.target = follow(old);
            if (keep || old < 0 || old >= count ||
                (oldIndex[static_cast<std::size_t>(q)] != k && old != k)) {
                continue;
            }
            const PointRecord& a = p.record;
            const PointRecord& b = points[static_cast<std::size_t>(link.target)].record;
            const double dx = static_cast<double>(a.x) - b.x;
            const double dy = static_cast<double>(a.y) - b.y;
            const double dz = static_cast<double>(a.z) - b.z;
            link.distance = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
        }
    }
    for (std::size_t at = 0; at + layout::linkRecordSize <= tail.size();
         at += layout::linkRecordSize) {
        storeInt16(tail.data() + at, follow(loadInt16(tail.data() + at)));
    }
    return concat({buildFile(points), tail});
}

/// A random image: up to 12 points with X drawn from a few values (ties among them) or
/// strictly ascending, links with targets in and out of the file, and sometimes whole and
/// partial slots after the last link.
Bytes randomFile(std::mt19937& random, bool ascending) {
    const int count = 1 + static_cast<int>(random() % 12);
    std::vector<FixturePoint> points;
    for (int i = 0; i < count; ++i) {
        const float x = ascending ? static_cast<float>(i * 10 + random() % 10)
                                  : static_cast<float>(random() % 5);
        std::vector<LinkRecord> links;
        for (int l = static_cast<int>(random() % 5); l > 0; --l) {
            links.push_back(
                {static_cast<std::int16_t>(static_cast<int>(random() % (count + 4)) - 2),
                 static_cast<std::int16_t>(random() % 3), static_cast<float>(random() % 1000) / 8});
        }
        points.push_back(at(x, static_cast<std::int16_t>(i), links,
                            static_cast<float>(random() % 7), static_cast<float>(random() % 7)));
    }
    Bytes file = buildFile(points);
    if (random() % 3 == 0) {
        for (int s = static_cast<int>(random() % 3); s > 0; --s) {
            const auto extra =
                slot(to(static_cast<std::int16_t>(static_cast<int>(random() % (count + 4)) - 2)));
            file.insert(file.end(), extra.begin(), extra.end());
        }
        file.resize(file.size() + random() % 8, 0x5A);
    }
    return file;
}

} // namespace

Q_DECLARE_METATYPE(trovela::EditRefusal)

class MovePointTest : public QObject {
    Q_OBJECT
  private slots:
    void workedExampleMovesPoint1PastPoint3();
    void moves_data();
    void moves();
    void refusals_data();
    void refusals();
    void movesMatchTheModelOnRandomFiles();
    void toItsOwnPlaceOrAwayAndBackKeepsTheFile();
    void leavesNoDistanceMismatch();
    void theRecordOfAMoveIsSmall();
    void routeGoesOnAfterAMove_data();
    void routeGoesOnAfterAMove();
};

void MovePointTest::workedExampleMovesPoint1PastPoint3() {
    // Five points at X 0, 10, 20, 30 and 40, each joined both ways to its neighbours,
    // and points 0 and 2 both ways too. Point 1 goes to X 35, between points 3 and 4:
    // among the four others it comes before X 40, so it takes index 3, and points 2 and
    // 3 become 1 and 2. Its two links go after those of its new neighbours before it.
    // The links from it and into it get the distances of X 35: 35 to point 0, 15 to
    // point 2 (the new 1); every other link keeps its distance.
    const Bytes file = buildFile({at(0, 1, {to(1), to(2, 20)}), at(10, 2, {to(0), to(2)}),
                                  at(20, 3, {to(1), to(3), to(0, 20)}), at(30, 4, {to(2), to(4)}),
                                  at(40, 5, {to(3)})});
    QCOMPARE(file.size(), std::size_t(238));
    const auto result = moving(file, 1, 35, 0, 0);
    // clang-format off
    const Bytes expected{
        0xDF, 0xCE, 0xAB, 0x01,  0x05, 0x00, 0x00, 0x00,  // signature; pointCount 5
        // point 0 at 8: x 0, y 0, z 0, type 1, N.P. 1, nen fields 0, linkCount 2, linkCount2 2
        0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x01, 0x00,  0x01, 0x00,
        0x00, 0x00,  0x00, 0x00,  0x00,  0x00,  0x00, 0x00,  0x00, 0x00,  0x00, 0x00,  0x02,  0x02,
        // point 1 at 38, the former point 2: x 20, N.P. 3, linkCount 3
        0x00, 0x00, 0xA0, 0x41,  0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x01, 0x00,  0x03, 0x00,
        0x00, 0x00,  0x00, 0x00,  0x00,  0x00,  0x00, 0x00,  0x00, 0x00,  0x00, 0x00,  0x03,  0x03,
        // point 2 at 68, the former point 3: x 30, N.P. 4, linkCount 2
        0x00, 0x00, 0xF0, 0x41,  0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x01, 0x00,  0x04, 0x00,
        0x00, 0x00,  0x00, 0x00,  0x00,  0x00,  0x00, 0x00,  0x00, 0x00,  0x00, 0x00,  0x02,  0x02,
        // point 3 at 98, the moved point: x 35 (was 10), N.P. 2, linkCount 2
        0x00, 0x00, 0x0C, 0x42,  0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x01, 0x00,  0x02, 0x00,
        0x00, 0x00,  0x00, 0x00,  0x00,  0x00,  0x00, 0x00,  0x00, 0x00,  0x00, 0x00,  0x02,  0x02,
        // point 4 at 128: x 40, N.P. 5, linkCount 1
        0x00, 0x00, 0x20, 0x42,  0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x01, 0x00,  0x05, 0x00,
        0x00, 0x00,  0x00, 0x00,  0x00,  0x00,  0x00, 0x00,  0x00, 0x00,  0x00, 0x00,  0x01,  0x01,
        // the link block at 158: target, link type 1, distance
        0x03, 0x00,  0x01, 0x00,  0x00, 0x00, 0x0C, 0x42,  // 158: point 0 -> 3 (was 0 -> 1), 35
        0x01, 0x00,  0x01, 0x00,  0x00, 0x00, 0xA0, 0x41,  // 166: point 0 -> 1 (was 0 -> 2), 20
        0x03, 0x00,  0x01, 0x00,  0x00, 0x00, 0x70, 0x41,  // 174: point 1 -> 3 (was 2 -> 1), 15
        0x02, 0x00,  0x01, 0x00,  0x00, 0x00, 0x20, 0x41,  // 182: point 1 -> 2 (was 2 -> 3), 10
        0x00, 0x00,  0x01, 0x00,  0x00, 0x00, 0xA0, 0x41,  // 190: point 1 -> 0 (was 2 -> 0), 20
        0x01, 0x00,  0x01, 0x00,  0x00, 0x00, 0x20, 0x41,  // 198: point 2 -> 1 (was 3 -> 2), 10
        0x04, 0x00,  0x01, 0x00,  0x00, 0x00, 0x20, 0x41,  // 206: point 2 -> 4 (was 3 -> 4), 10
        0x00, 0x00,  0x01, 0x00,  0x00, 0x00, 0x0C, 0x42,  // 214: point 3 -> 0 (was 1 -> 0), 35
        0x01, 0x00,  0x01, 0x00,  0x00, 0x00, 0x70, 0x41,  // 222: point 3 -> 1 (was 1 -> 2), 15
        0x02, 0x00,  0x01, 0x00,  0x00, 0x00, 0x20, 0x41,  // 230: point 4 -> 2 (was 4 -> 3), 10
    };
    // clang-format on
    checkMove(file, result, expected);
    QCOMPARE(result->from, 1);
    QCOMPARE(result->to, 3);
    QCOMPARE(result->indexAfter(0), 0);
    QCOMPARE(result->indexAfter(2), 1);
    QCOMPARE(result->indexAfter(3), 2);
    QCOMPARE(result->indexAfter(4), 4);
}

void MovePointTest::moves_data() {
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<int>("point");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("z");
    QTest::addColumn<bool>("keepDistances");
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<Bytes>("expected");

    const Bytes three = buildFile(
        {at(0, 0, {to(1), to(2, 20)}), at(10, 1, {to(0), to(2)}), at(20, 2, {to(0, 20), to(1)})});
    QTest::newRow("to the front") << three << 2 << -5.f << 0.f << 0.f << false << 0
                                  << buildFile({at(-5, 2, {to(1, 5), to(2, 15)}),
                                                at(0, 0, {to(2), to(0, 5)}),
                                                at(10, 1, {to(1), to(0, 15)})});
    QTest::newRow("to the end") << three << 0 << 50.f << 0.f << 0.f << false << 2
                                << buildFile({at(10, 1, {to(2, 40), to(1)}),
                                              at(20, 2, {to(2, 30), to(0)}),
                                              at(50, 0, {to(0, 40), to(1, 30)})});
    // Y and Z change; X keeps the point between its neighbours: only distances change,
    // those of its links and of the links into it.
    QTest::newRow("a new Y and Z in the same place")
        << three << 1 << 10.f << 3.f << 4.f << false << 1
        << buildFile({at(0, 0, {to(1, std::sqrt(125.f)), to(2, 20)}),
                      at(10, 1, {to(0, std::sqrt(125.f)), to(2, std::sqrt(125.f))}, 3, 4),
                      at(20, 2, {to(0, 20), to(1, std::sqrt(125.f))})});
    // The scan passes every other point of equal X: to X 10 among 10, 10 and 20 the
    // point comes after both tens.
    const Bytes ties = buildFile({at(0, 0, {}), at(10, 1, {}), at(10, 2, {}), at(20, 3, {})});
    QTest::newRow("equal X, after the ties")
        << ties << 0 << 10.f << 0.f << 0.f << false << 2
        << buildFile({at(10, 1, {}), at(10, 2, {}), at(10, 0, {}), at(20, 3, {})});
    QTest::newRow("equal X of the last point: it stays")
        << ties << 3 << 10.f << 0.f << 0.f << false << 3
        << buildFile({at(0, 0, {}), at(10, 1, {}), at(10, 2, {}), at(10, 3, {})});
    // Points 0, 1, 3 and 4 lead into point 2, point 4 twice; each gets the new distance.
    QTest::newRow("links into it from many points")
        << buildFile({at(0, 0, {to(2), to(1)}), at(1, 1, {to(2), to(0), to(3)}), at(2, 2, {to(0)}),
                      at(3, 3, {to(2), to(4)}), at(4, 4, {to(2), to(2)})})
        << 2 << 10.f << 0.f << 0.f << false << 4
        << buildFile({at(0, 0, {to(4, 10), to(1)}), at(1, 1, {to(4, 9), to(0), to(2)}),
                      at(3, 3, {to(4, 7), to(3)}), at(4, 4, {to(4, 6), to(4, 6)}),
                      at(10, 2, {to(0, 10)})});
    // A link to itself follows it and measures 0.
    QTest::newRow("a self link") << buildFile({at(0, 0, {to(0, 3), to(1)}), at(10, 1, {to(0)})})
                                 << 0 << 20.f << 0.f << 0.f << false << 1
                                 << buildFile(
                                        {at(10, 1, {to(1, 10)}), at(20, 0, {to(1, 0), to(0, 10)})});
    // Targets that are no point of the file stay, and so do their distances.
    QTest::newRow("negative and out-of-range targets")
        << buildFile({at(0, 0, {to(-1, 7), to(1), to(3, 7)}), at(10, 1, {to(0), to(32767, 7)}),
                      at(20, 2, {to(-300, 7)})})
        << 0 << 15.f << 0.f << 0.f << false << 1
        << buildFile({at(10, 1, {to(1, 5), to(32767, 7)}),
                      at(15, 0, {to(-1, 7), to(0, 5), to(3, 7)}), at(20, 2, {to(-300, 7)})});
    // Whole slots after the last owned link are renumbered in place with their distances;
    // the partial slot at the end stays as it is.
    const Bytes tail =
        concat({slot(to(1, 7)), slot(to(0, 7)), slot(to(2, 7)), Bytes{1, 0, 1, 0, 0xAA}});
    QTest::newRow("whole and partial slots after the last link")
        << concat({buildFile({at(0, 0, {to(1)}), at(10, 1, {to(0)}), at(20, 2, {})}), tail}) << 0
        << 30.f << 0.f << 0.f << false << 2
        << concat({buildFile({at(10, 1, {to(2, 20)}), at(20, 2, {}), at(30, 0, {to(0, 20)})}),
                   slot(to(0, 7)), slot(to(2, 7)), slot(to(1, 7)), Bytes{1, 0, 1, 0, 0xAA}});
    std::vector<LinkRecord> full(255, to(2, 5));
    std::vector<LinkRecord> moved(255, to(1, 15));
    QTest::newRow("a point with 255 links")
        << buildFile({at(0, 0, full), at(10, 1, {to(2, 10)}), at(20, 2, {to(0, 20)})}) << 0 << 35.f
        << 0.f << 0.f << false << 2
        << buildFile({at(10, 1, {to(1, 10)}), at(20, 2, {to(2, 15)}), at(35, 0, moved)});
    QTest::newRow("keep distances")
        << three << 0 << 50.f << 0.f << 0.f << true << 2
        << buildFile({at(10, 1, {to(2), to(1)}), at(20, 2, {to(2, 20), to(0)}),
                      at(50, 0, {to(0), to(1, 20)})});
}

void MovePointTest::moves() {
    QFETCH(Bytes, file);
    QFETCH(int, point);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, z);
    QFETCH(bool, keepDistances);
    QFETCH(int, newIndex);
    QFETCH(Bytes, expected);
    const auto result = moving(file, point, x, y, z, keepDistances);
    checkMove(file, result, expected);
    QCOMPARE(result->to, newIndex);
    QVERIFY2(result->image == modelMove(file, point, x, y, z, keepDistances), "the model differs");
}

void MovePointTest::refusals_data() {
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<int>("point");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<EditRefusal>("why");
    const Bytes three = buildFile({at(0, 0, {to(1)}), at(10, 1, {to(0)}), at(20, 2, {})});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double most = std::numeric_limits<float>::max();
    QTest::newRow("point -1") << three << -1 << 0.0 << 0.0 << EditRefusal::NoSuchPoint;
    QTest::newRow("past the last point") << three << 3 << 0.0 << 0.0 << EditRefusal::NoSuchPoint;
    QTest::newRow("X not a number") << three << 1 << nan << 0.0 << EditRefusal::NotFloat32;
    QTest::newRow("Y infinite") << three << 1 << 0.0 << -inf << EditRefusal::NotFloat32;
    QTest::newRow("X past float32") << three << 1 << 1e39 << 0.0 << EditRefusal::NotFloat32;
    QTest::newRow("a distance past float32")
        << buildFile({at(static_cast<float>(-most), 0, {to(1)}), at(0, 1, {})}) << 1 << most << 0.0
        << EditRefusal::DistanceNotFloat32;
    // The link of point 2 into the point moved is measured too.
    QTest::newRow("a distance into it past float32")
        << buildFile({at(0, 0, {}), at(1, 1, {}), at(static_cast<float>(most), 2, {to(0)})}) << 0
        << -most << 0.0 << EditRefusal::DistanceNotFloat32;
    Bytes cut = three;
    cut.resize(cut.size() - 1);
    QTest::newRow("a file shorter than its counts")
        << cut << 0 << 5.0 << 0.0 << EditRefusal::Malformed;
    QTest::newRow("a file without points")
        << buildFile({}) << 0 << 5.0 << 0.0 << EditRefusal::PointCount;
}

void MovePointTest::refusals() {
    QFETCH(Bytes, file);
    QFETCH(int, point);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(EditRefusal, why);
    const auto result = moving(file, point, x, y, 0);
    QVERIFY(!result.ok());
    QCOMPARE(result.error().why, why);
}

void MovePointTest::movesMatchTheModelOnRandomFiles() {
    std::mt19937 random(32);
    for (int run = 0; run < 3000; ++run) {
        const Bytes file = randomFile(random, run % 2 == 0);
        const std::int32_t count = countOf(file);
        const auto k = static_cast<std::int32_t>(random() % static_cast<unsigned>(count));
        const auto x = static_cast<float>(static_cast<int>(random() % 140) - 10);
        const auto y = static_cast<float>(random() % 9);
        const bool keep = random() % 4 == 0;
        const auto result = moving(file, k, x, y, 1, keep);
        QVERIFY(result.ok());
        const Bytes expected = modelMove(file, k, x, y, 1, keep);
        QVERIFY2(result->image == expected, qPrintable(QStringLiteral("run %1: ").arg(run) +
                                                       imageDifference(result->image, expected)));
        Bytes back = result->image;
        QVERIFY(result->delta.revert(back));
        QVERIFY(back == file);
    }
}

void MovePointTest::toItsOwnPlaceOrAwayAndBackKeepsTheFile() {
    std::mt19937 random(33);
    for (int run = 0; run < 2000; ++run) {
        const Bytes file = randomFile(random, true);
        const std::int32_t count = countOf(file);
        const auto k = static_cast<std::int32_t>(random() % static_cast<unsigned>(count));
        const PointRecord p = decodeFile(file)[static_cast<std::size_t>(k)].record;
        const auto same = moving(file, k, p.x, p.y, p.z, true);
        QVERIFY(same.ok());
        QCOMPARE(same->to, k);
        QVERIFY2(same->image == file, imageDifference(same->image, file));

        const auto away = moving(file, k, static_cast<int>(random() % 140) - 10.5, 2, 3, true);
        QVERIFY(away.ok());
        const auto back = moving(away->image, away->to, p.x, p.y, p.z, true);
        QVERIFY(back.ok());
        QCOMPARE(back->to, k);
        QVERIFY2(back->image == file, imageDifference(back->image, file));
    }
}

void MovePointTest::leavesNoDistanceMismatch() {
    std::mt19937 random(34);
    for (int run = 0; run < 40; ++run) {
        GeneratorOptions options;
        options.seed = random();
        options.points = 20 + static_cast<std::int32_t>(random() % 200);
        const Bytes file = generateCheckBin(options);
        const auto k = static_cast<std::int32_t>(random() % static_cast<unsigned>(options.points));
        const double x = static_cast<int>(random() % 5000) - 2500;
        const double z = static_cast<int>(random() % 5000) - 2500;
        const auto result = moving(file, k, x, 7.5, z);
        QVERIFY(result.ok());
        for (const Finding& f : checkWaypointImage(parseWaypointImage(result->image))) {
            QVERIFY2(f.kind != FindingKind::DistanceMismatch, f.message.c_str());
        }
    }
}

void MovePointTest::theRecordOfAMoveIsSmall() {
    // Front to end every record and link changes place and most targets go down by
    // one: the record keeps the point's record and links, and a byte or so a target.
    GeneratorOptions options;
    options.points = 5000;
    const Bytes file = generateCheckBin(options);
    const auto result = moving(file, 0, 1e6, 0, 0);
    QVERIFY(result.ok());
    QCOMPARE(result->to, options.points - 1);
    const std::size_t links = (file.size() - pointOffset(options.points)) / 8;
    QVERIFY2(result->delta.memoryBytes() < 2 * links + 4096,
             qPrintable(QString::number(result->delta.memoryBytes())));
    Bytes back = result->image;
    QVERIFY(result->delta.revert(back));
    QVERIFY(back == file);
}

namespace {

/// A route step of Bars points on image, as the window's Add makes it.
Insertion step(Bytes image, RoutePosition position, float x, const InsertionState& state) {
    InsertionState before = state;
    before.options.selected = position;
    const InsertionInput input{countOf(image), PointKind::Bars, position, x, 0, 0, x, 0, 0};
    auto added = insertPoint(std::move(image), input, before);
    if (!added) {
        qFatal("the route step was refused");
    }
    return std::move(*added);
}

} // namespace

void MovePointTest::routeGoesOnAfterAMove_data() {
    QTest::addColumn<int>(
        "pointToMove"); ///< of the file before the route; -1: the route's previous point
    QTest::addColumn<float>("x");
    QTest::addColumn<bool>("middle"); ///< a Middle step before the move
    QTest::newRow("the previous point, forwards") << -1 << 45.f << false;
    QTest::newRow("the previous point, to the front") << -1 << -5.f << false;
    QTest::newRow("the previous Middle point, backwards") << -1 << 1.f << true;
    QTest::newRow("point 0, the open slot's target, past the route") << 0 << 50.f << false;
    QTest::newRow("a point after the route to before it") << 3 << -1.f << true;
    QTest::newRow("a point in place") << 1 << 10.f << false;
}

void MovePointTest::routeGoesOnAfterAMove() {
    // A route Start (and Middle), a move, then its End: the same bytes as the move made
    // before the route, with the route's points where the move left them.
    QFETCH(int, pointToMove);
    QFETCH(float, x);
    QFETCH(bool, middle);
    // N.P. numbers 1 to 4 tell the file's points from the route's, which have 0.
    const Bytes file = buildFile({at(0, 1, {to(1)}), at(10, 2, {to(0), to(2)}),
                                  at(20, 3, {to(1), to(3)}), at(30, 4, {to(2)})});
    const InsertionState ready{RouteState{}, RouteOptions::ready(), {}};
    const float startX = 15, middleX = 25, endX = 5;

    Insertion s = step(file, RoutePosition::Start, startX, ready);
    if (middle) {
        s = step(std::move(s.image), RoutePosition::Middle, middleX, s.state);
    }
    std::int32_t moved = s.state.route.prevIndex;
    if (pointToMove >= 0) {
        const auto points = decodeFile(s.image);
        moved = static_cast<std::int32_t>(
            std::find_if(points.begin(), points.end(),
                         [&](const FixturePoint& p) { return p.record.np == pointToMove + 1; }) -
            points.begin());
    }
    auto move = movePoint(s.image, countOf(s.image), {moved, x, 0, 0}, s.state.route);
    QVERIFY(move.ok());
    QVERIFY(move->route.has_value());
    // The open slot moved with its point and kept its link type and distance.
    const auto openSlot = [](const Bytes& image, const RouteState& route) {
        return decodeLink(std::span<const std::uint8_t, layout::linkRecordSize>(
            image.data() + route.prevFirstLinkOffset, layout::linkRecordSize));
    };
    const LinkRecord open = openSlot(s.image, s.state.route);
    QCOMPARE(open.linkType, std::int16_t(255));
    QCOMPARE(openSlot(move->image, *move->route).linkType, std::int16_t(255));
    QCOMPARE(openSlot(move->image, *move->route).distance, open.distance);
    InsertionState state = s.state;
    state.route = *move->route;
    const Insertion end = step(std::move(move->image), RoutePosition::End, endX, state);

    // The same route on the file with the move made first; a route point moved is
    // added at its new X instead.
    Bytes reference = file;
    if (pointToMove >= 0) {
        auto first = movePoint(file, countOf(file), {pointToMove, x, 0, 0});
        QVERIFY(first.ok());
        reference = std::move(first->image);
    }
    const bool movesStart = pointToMove < 0 && !middle;
    const bool movesMiddle = pointToMove < 0 && middle;
    Insertion r = step(reference, RoutePosition::Start, movesStart ? x : startX, ready);
    if (middle) {
        r = step(std::move(r.image), RoutePosition::Middle, movesMiddle ? x : middleX, r.state);
    }
    QCOMPARE(*move->route, r.state.route);
    const Insertion expected = step(std::move(r.image), RoutePosition::End, endX, r.state);
    QVERIFY2(end.image == expected.image, imageDifference(end.image, expected.image));
}

QTEST_GUILESS_MAIN(MovePointTest)
#include "move_point.moc"
