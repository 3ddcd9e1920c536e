#include "waypoint/checker.h"

#include "support/fixtures.h"
#include "tools/generators/checkbin_generator.h"

#include <QTest>
#include <limits>

using namespace trovela;
using namespace trovela::test;

namespace {

/// buildFile takes linkCount from the links but keeps linkCount2 as given; here both
/// follow the links, as in the game's files, unless a case sets linkCount2 itself.
Bytes file(std::vector<FixturePoint> points) {
    for (auto& p : points) {
        if (p.record.linkCount2 == 0) {
            p.record.linkCount2 = static_cast<std::uint8_t>(p.links.size());
        }
    }
    return buildFile(points);
}

/// Two points 5 apart, joined both ways: a file the checker finds nothing in.
std::vector<FixturePoint> pair() {
    return {{point(0, 0, 0), {{1, 1, 5.0f}}}, {point(3, 4, 0), {{0, 1, 5.0f}}}};
}

Bytes withCount(Bytes bytes, std::int32_t count) {
    storeInt32(bytes.data() + layout::pointCountOffset, count);
    return bytes;
}

QStringList findingLines(const Bytes& bytes) {
    QStringList lines;
    for (const auto& f : checkWaypointImage(parseWaypointImage(bytes))) {
        lines << QString::fromStdString(formatFinding(f));
    }
    return lines;
}

} // namespace

class CheckerTest : public QObject {
    Q_OBJECT

  private slots:
    void findings_data() {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<QStringList>("expected");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();

        QTest::newRow("sound file") << file(pair()) << QStringList{};
        QTest::newRow("no points") << file({}) << QStringList{};

        // errors
        QTest::newRow("short header") << Bytes{0xDF, 0xCE, 0xAB, 0x01, 2}
                                      << QStringList{"error file: the file is 5 bytes long, "
                                                     "shorter than its 8-byte header"};
        QTest::newRow("negative point count")
            << withCount(file({}), -1)
            << QStringList{"error file: pointCount -1 is outside 0..32767"};
        QTest::newRow("point count above 32767")
            << withCount(file(pair()), 32768)
            << QStringList{"error file: pointCount 32768 is outside 0..32767",
                           "error file: the records of 32768 points end at offset 983048, past "
                           "the end of the file (84 bytes)"};
        QTest::newRow("point table past the end")
            << withCount(file(pair()), 3)
            << QStringList{"error file: the records of 3 points end at offset 98, past the end "
                           "of the file (84 bytes)"};
        Bytes longer = file(pair());
        longer.insert(longer.end(), {1, 2, 3});
        QTest::newRow("bytes after the last link")
            << longer
            << QStringList{"error file: the file is 87 bytes long, but 8 + 30 * 2 + 8 * 2 = 84"};
        Bytes cut = file({{point(0), {{1, 1, 0}}}, {point(0), {{0, 1, 0}, {0, 1, 0}}}});
        cut.resize(cut.size() - 4);
        QTest::newRow("links past the end")
            << cut
            << QStringList{"error point 1: its 2 links end at offset 92, past the end of the "
                           "file (88 bytes)"};
        QTest::newRow("target above the last point")
            << file({{point(0), {{2, 1, 0}}}, {point(0), {}}})
            << QStringList{"error point 0 link 0: target 2 is outside 0..1"};
        QTest::newRow("negative target")
            << file({{point(0), {}}, {point(0), {{0, 1, 0}, {-1, 1, 0}}}})
            << QStringList{"error point 1 link 1: target -1 is outside 0..1"};

        // warnings
        QTest::newRow("x below the previous point")
            << file({{point(3, 4, 0), {{1, 1, 5}}}, {point(0), {{0, 1, 5}}}})
            << QStringList{"warning point 1: x 0 is below the previous point's x 3"};
        QTest::newRow("equal x is fine") << file({{point(2), {}}, {point(2), {}}}) << QStringList{};
        auto differing = pair();
        differing[1].record.linkCount2 = 4;
        QTest::newRow("linkCount2 differs")
            << file(differing)
            << QStringList{"warning point 1: linkCount 1 differs from linkCount2 4"};
        QTest::newRow("coordinate not finite")
            << file({{point(0, nan, -inf), {}}})
            << QStringList{"warning point 0: y is NaN", "warning point 0: z is -Infinity"};
        QTest::newRow("distance not finite")
            << file({{point(0), {{1, 1, inf}}}, {point(1), {{0, 1, nan}}}})
            << QStringList{"warning point 0 link 0: distance is Infinity",
                           "warning point 1 link 0: distance is NaN"};
        QTest::newRow("distance off by more than 1% and 0.01")
            << file({{point(0), {{1, 1, 5.06f}}}, {point(3, 4, 0), {{0, 1, 5}}}})
            << QStringList{"warning point 0 link 0: distance 5.06 differs from the straight-line "
                           "distance 5 to point 1"};
        // The straight line between the ends of float32's range is about 6.8e38, a
        // finite double beyond float32: it is printed as the double it is.
        const float most = std::numeric_limits<float>::max();
        QTest::newRow("straight-line distance beyond float32")
            << file({{point(-most), {{1, 1, 1}}}, {point(most), {}}})
            << QStringList{"warning point 0 link 0: distance 1 differs from the straight-line "
                           "distance 6.805646932770577e+38 to point 1"};
        QTest::newRow("within 0.01 though over 1%")
            << file({{point(0), {{1, 1, 0.509f}}}, {point(0.5f), {{0, 1, 0.5f}}}}) << QStringList{};
        QTest::newRow("within 1% though over 0.01")
            << file({{point(0), {{1, 1, 100.9f}}}, {point(100), {{0, 1, 99.1f}}}}) << QStringList{};
        auto np = [](float x, std::int16_t number) {
            PointRecord p = point(x);
            p.np = number;
            return FixturePoint{p, {}};
        };
        QTest::newRow("N.P. number held twice")
            << file({np(0, 7), np(1, 0), np(2, 0), np(3, 7), np(4, 7)})
            << QStringList{"warning point 3: N.P. number 7 is also held by point 0",
                           "warning point 4: N.P. number 7 is also held by point 0"};
    }

    void findings() {
        QFETCH(Bytes, bytes);
        QFETCH(QStringList, expected);
        QCOMPARE(findingLines(bytes), expected);
    }

    void placedFaultsLeaveTheOtherRulesOut() {
        // A wrong distance, a shared N.P. number, differing link counts and extra bytes
        // are no fault at a place; a target outside, a NaN and a step back in X are.
        auto p0 = point(10, 0, 0);
        p0.np = 4;
        auto p1 = point(std::numeric_limits<float>::quiet_NaN(), 0, 0);
        p1.np = 4;
        auto p2 = point(5, 0, 0);
        p2.linkCount2 = 9;
        Bytes bytes = file({{p0, {{2, 1, 99.0f}}}, {p1, {{7, 1, 1.0f}}}, {p2, {{0, 1, 5.0f}}}});
        bytes.push_back(0);
        std::vector<std::pair<FindingKind, std::int32_t>> placed;
        for (const auto& f :
             checkWaypointImage(parseWaypointImage(bytes), CheckScope::PlacedFaults)) {
            placed.emplace_back(f.kind, f.point);
        }
        QCOMPARE(placed,
                 (std::vector<std::pair<FindingKind, std::int32_t>>{
                     {FindingKind::CoordinateNotFinite, 1}, {FindingKind::TargetOutOfRange, 1}}));
        QVERIFY(checkWaypointImage(parseWaypointImage(bytes)).size() > placed.size());
    }

    void levelsDecideErrors() {
        auto sound = checkWaypointImage(parseWaypointImage(file(pair())));
        QVERIFY(!hasErrors(sound));
        auto warned =
            checkWaypointImage(parseWaypointImage(file({{point(1), {}}, {point(0), {}}})));
        QCOMPARE(warned.size(), std::size_t(1));
        QCOMPARE(warned[0].kind, FindingKind::XBelowPrevious);
        QCOMPARE(warned[0].point, 1);
        QVERIFY(!warned[0].linkRow);
        QVERIFY(!hasErrors(warned));
        auto wrong = checkWaypointImage(
            parseWaypointImage(file({{point(0), {}}, {point(0), {{0, 1, 0}, {9, 1, 0}}}})));
        QCOMPARE(wrong.size(), std::size_t(1));
        QCOMPARE(wrong[0].kind, FindingKind::TargetOutOfRange);
        QCOMPARE(wrong[0].point, 1);
        QCOMPARE(wrong[0].linkRow, std::optional<int>(1));
        QVERIFY(hasErrors(wrong));
    }

    void everyCutAndCorruptionIsReadSafely() {
        // Run under the sanitizers, this finds any read outside the image.
        GeneratorOptions options;
        options.points = 12;
        const Bytes sound = generateCheckBin(options);
        for (std::size_t size = 0; size <= sound.size(); ++size) {
            const Bytes cut(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(size));
            const auto findings = checkWaypointImage(parseWaypointImage(cut));
            QCOMPARE(hasErrors(findings), size != sound.size());
        }
        std::uint64_t state = 5;
        for (int round = 0; round < 3000; ++round) {
            Bytes bytes = sound;
            overwriteRandomBytes(bytes, state, 4);
            const WaypointImage image = parseWaypointImage(bytes);
            QVERIFY(image.points.size() * 30 + image.links.size() * 8 <= bytes.size());
            (void)checkWaypointImage(image);
        }
    }

    void hostileCountsStayWithinTheFile() {
        // A header that claims two billion points and a record that claims 255 links:
        // only what lies in the file is read.
        Bytes bytes = withCount(file({{point(0), {}}}), std::numeric_limits<std::int32_t>::max());
        bytes[8 + layout::pointLinkCount] = 255;
        const WaypointImage image = parseWaypointImage(bytes);
        QCOMPARE(image.points.size(), std::size_t(1));
        QVERIFY(image.links.empty());
        QVERIFY(!image.pointsComplete);
        QCOMPARE(image.firstShortPoint, 0);
        QVERIFY(!image.sizeMatches());
    }
};

QTEST_GUILESS_MAIN(CheckerTest)
#include "checker.moc"
