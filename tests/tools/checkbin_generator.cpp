/*
 * Builds waypoint files in memory from many option sets and decodes the bytes again to check them,
 * touching no file itself. The table-driven check walks one image front to back, first the header,
 * then the point records, then the link blocks, and each stage proves the sizes and counts that
 * the next relies on. Further tests cover repeatability by seed, the spread of point types with
 * their np numbers, and options that no file could satisfy.
 */
#include "tools/generators/checkbin_generator.h"

#include "support/checked_files.h"

#include "waypoint/checker.h"
#include "waypoint/waypoint_file.h"

#include <QTest>
#include <cmath>
#include <set>
#include <stdexcept>

using namespace trovela;

Q_DECLARE_METATYPE(trovela::GeneratorOptions)

namespace {

// A totalLinks of -1 leaves the total to points times linksPerPoint, so 300 points at 4.0 expect
// 1200 links; a total given, as in the 34000 row, is expected exactly.
GeneratorOptions options(std::int32_t points, double linksPerPoint, std::int64_t totalLinks = -1,
                         std::uint64_t seed = 1) {
    GeneratorOptions o;
    o.points = points;
    o.linksPerPoint = linksPerPoint;
    o.totalLinks = totalLinks;
    o.seed = seed;
    return o;
}

} // namespace

class CheckBinGeneratorTest : public QObject {
    Q_OBJECT

  private slots:
    void wellFormed_data() {
        QTest::addColumn<GeneratorOptions>("options");
        QTest::addColumn<qint64>("expectedLinks");
        QTest::newRow("sample size") << options(300, 4.0) << qint64(1200);
        // 32767 is the highest 16-bit signed number, and 32767 * 4 gives the 131068 links.
        QTest::newRow("largest browsable") << options(32767, 4.0, -1, 7) << qint64(131068);
        QTest::newRow("exact total") << options(7000, 0, 34000, 3) << qint64(34000);
        // Two-way pairs add up to an even number, so with 81 links at least one has no way back.
        QTest::newRow("odd total") << options(40, 0, 81) << qint64(81);
        QTest::newRow("no links") << options(20, 0.0) << qint64(0);
        QTest::newRow("one point") << options(1, 0.0) << qint64(0);
        QTest::newRow("two points joined") << options(2, 1.0) << qint64(2);
        QTest::newRow("empty") << options(0, 4.0) << qint64(0);
        // Heavy points take their links out of the same total: 200 * 5 stays 1000.
        GeneratorOptions heavy = options(200, 5.0);
        heavy.heavyPoints = 3;
        heavy.heavyLinks = 30;
        QTest::newRow("heavy points") << heavy << qint64(1000);
    }

    void wellFormed() {
        QFETCH(GeneratorOptions, options);
        QFETCH(qint64, expectedLinks);
        const auto bytes = generateCheckBin(options);
        const std::int32_t n = options.points;

        QVERIFY(bytes.size() >= 8);
        QCOMPARE(static_cast<std::uint32_t>(loadInt32(bytes.data())), layout::signature);
        QCOMPARE(loadInt32(bytes.data() + 4), n);
        // Must hold before the loop below, because a span built on a raw pointer does not check
        // that its 30 bytes exist.
        QVERIFY(bytes.size() >= static_cast<std::size_t>(linkBlockOffset(n)));

        std::vector<PointRecord> points;
        std::int64_t links = 0;
        for (std::int32_t k = 0; k < n; ++k) {
            points.push_back(
                decodePoint(std::span<const std::uint8_t, 30>(bytes.data() + pointOffset(k), 30)));
            links += points.back().linkCount;
        }
        QCOMPARE(links, expectedLinks);
        // For 300 points and 1200 links this is 8 + 9000 + 9600 = 18608 bytes. It also keeps the
        // link loop inside the buffer.
        QCOMPARE(static_cast<std::int64_t>(bytes.size()), 8 + 30 * std::int64_t{n} + 8 * links);

        std::set<std::pair<int, int>> directed;
        int overSixteen = 0;
        // Runs on from point to point without a reset, as the link blocks follow each other in
        // point order with no gap.
        std::int64_t at = linkBlockOffset(n);
        for (std::int32_t k = 0; k < n; ++k) {
            const PointRecord& p = points[k];
            QCOMPARE(p.linkCount2, p.linkCount);
            if (k > 0) {
                QVERIFY2(points[k - 1].x <= p.x, "points must lie in ascending X");
            }
            QVERIFY(std::fabs(p.x) <= 2500 && std::fabs(p.z) <= 2500 && std::fabs(p.y) <= 12);
            overSixteen += p.linkCount > 16 ? 1 : 0;
            for (int row = 0; row < p.linkCount; ++row, at += 8) {
                LinkRecord l = decodeLink(std::span<const std::uint8_t, 8>(bytes.data() + at, 8));
                QVERIFY2(l.target >= 0 && l.target < n && l.target != k, "target out of range");
                QVERIFY2(directed.insert({k, l.target}).second, "duplicate link");
                const PointRecord& q = points[l.target];
                double dx = double(p.x) - q.x, dy = double(p.y) - q.y, dz = double(p.z) - q.z;
                QCOMPARE(l.distance, static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)));
                QVERIFY(l.linkType == 1 || l.linkType == 2 || l.linkType == 4);
            }
        }
        QCOMPARE(overSixteen, options.heavyPoints);

        // Both directions of a pair count, so 40 pairs among 81 links give 80, against a bound of
        // 81 * 9 / 10 = 72.
        std::int64_t twoWay = 0;
        for (const auto& [from, to] : directed) {
            twoWay += directed.count({to, from});
        }
        QVERIFY2(twoWay >= links * 9 / 10, "links should mostly come in pairs");
        QCOMPARE(test::recordFindings(bytes), QString());
    }

    void sameSeedSameBytes() {
        QCOMPARE(generateCheckBin(options(500, 4.0, -1, 42)),
                 generateCheckBin(options(500, 4.0, -1, 42)));
        QVERIFY(generateCheckBin(options(500, 4.0, -1, 42)) !=
                generateCheckBin(options(500, 4.0, -1, 43)));
    }

    void typesAndNpNumbers() {
        const auto bytes = generateCheckBin(options(300, 4.0));
        std::set<std::int16_t> types;
        std::set<std::int16_t> nps;
        int npPoints = 0;
        for (std::int32_t k = 0; k < 300; ++k) {
            PointRecord p =
                decodePoint(std::span<const std::uint8_t, 30>(bytes.data() + pointOffset(k), 30));
            types.insert(p.type);
            if (p.type == 16) {
                ++npPoints;
                QVERIFY(p.np != 0);
                nps.insert(p.np);
            } else {
                QCOMPARE(p.np, std::int16_t(0));
            }
        }
        QCOMPARE(types, (std::set<std::int16_t>{1, 2, 4, 8, 16, 0x1004}));
        // The set drops repeats, so the sizes agree only if no two type 16 points share an np
        // number.
        QCOMPARE(static_cast<int>(nps.size()), npPoints);
    }

    void impossibleOptionsThrow_data() {
        QTest::addColumn<GeneratorOptions>("options");
        QTest::newRow("too many points") << options(32768, 1.0);
        QTest::newRow("negative points") << options(-1, 1.0);
        // A lone point has nothing to link to but itself.
        QTest::newRow("links on one point") << options(1, 1.0);
        QTest::newRow("over the per-point limit") << options(100, 17.0);
        // Three points allow 3 * 2 = 6 directed links, one fewer than asked.
        QTest::newRow("more than a full graph") << options(3, 0, 7);
    }

    void impossibleOptionsThrow() {
        QFETCH(GeneratorOptions, options);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, generateCheckBin(options));
    }
};

QTEST_GUILESS_MAIN(CheckBinGeneratorTest)
#include "checkbin_generator.moc"
