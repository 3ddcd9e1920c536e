#include "waypoint/checker.h"

#include "support/checked_files.h"
#include "tools/generators/checkbin_generator.h"

#include <QTest>
#include <limits>
#include <random>
#include <set>

using namespace trovela;
using namespace trovela::test;

namespace {

// Keeps the checker's order, so the comparison in findings() covers the order of the findings as
// well as their text.
QStringList findingLines(const Bytes& bytes) {
    QStringList lines;
    for (const auto& f : checkWaypointImage(parseWaypointImage(bytes))) {
        lines << QString::fromStdString(formatFinding(f));
    }
    return lines;
}

/// A random network of n points of mixed types (road types and others, N.P. points
/// among them) with placeholders, links to themselves, repeated targets and targets
/// outside the file. A varied one also has points at random places, N.P. numbers held
/// twice, points of many links and distances of every kind.
std::vector<FixturePoint> randomNetwork(std::mt19937& random, int n, bool varied) {
    const std::int16_t types[] = {1, 2, 4, 3, 16};
    std::vector<FixturePoint> points;
    for (int k = 0; k < n; ++k) {
        FixturePoint p{point(float(k)), {}};
        if (varied) {
            p.record = point(float(random() % 40), float(random() % 3), float(k));
        }
        p.record.type = types[random() % 5];
        if (varied) {
            p.record.np = static_cast<std::int16_t>(random() % 4 == 0 ? random() % 3 : 0);
        }
        const int links = varied && random() % 10 == 0 ? 25 + int(random() % 10)
                                                       : int(random() % (varied ? 6 : 7));
        for (int row = 0; row < links; ++row) {
            const auto target = static_cast<std::int16_t>(int(random() % (n + 2)) - 1);
            const std::int16_t linkType = random() % 8 == 0 ? 255 : 1;
            p.links.push_back({target, linkType, varied ? float(random() % 30) : 1.0f});
        }
        points.push_back(std::move(p));
    }
    return points;
}

} // namespace

class CheckerTest : public QObject {
    Q_OBJECT

  private slots:
    void findings_data() {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<QStringList>("expected");
        for (const auto& file : checkedFiles()) {
            QTest::newRow(file.name.c_str()) << file.bytes << file.findings;
        }
    }

    void findings() {
        QFETCH(Bytes, bytes);
        QFETCH(QStringList, expected);
        QCOMPARE(findingLines(bytes), expected);
        QCOMPARE(checkWaypointBytes(bytes), checkWaypointImage(parseWaypointImage(bytes)));
    }

    void messagesAreTheirTemplatesFilledIn() {
        // Other languages translate the template and fill in the same arguments.
        for (const auto& file : checkedFiles()) {
            for (const auto& f : checkWaypointImage(parseWaypointImage(file.bytes))) {
                QCOMPARE(fillTemplate(findingTemplate(f.kind), f.arguments), f.message);
            }
        }
        // Arguments go in by number, not by position. A number with no argument and a lone percent
        // sign stay as they are.
        QCOMPARE(fillTemplate("%2 and %1, %3 %", {"a", "b"}), std::string("b and a, %3 %"));
    }

    void bulkBoxIsThePercentilesWidened() {
        // 1000 points on a 100 x 10 grid: the 0.5th and 99.5th percentiles are 0 and 99
        // in X, 0 and 9 in Z, each widened by a tenth of the larger span, 99.
        // A point with a coordinate that is no number counts for nothing.
        const auto at = [](float x, float z) { return ImagePoint{point(x, 0, z), 0}; };
        std::vector<ImagePoint> points;
        for (int i = 0; i < 1000; ++i) {
            points.push_back(at(float(i % 100), float(i / 100)));
        }
        points.push_back(at(-1e6f, 5.0f));
        points.push_back(at(50.0f, 1e30f));
        points.push_back(at(std::numeric_limits<float>::quiet_NaN(), 5.0f));
        const auto box = bulkBox(points);
        QVERIFY(box);
        QCOMPARE(box->minX, -9.9f);
        QCOMPARE(box->maxX, 108.9f);
        QCOMPARE(box->minZ, -9.9f);
        QCOMPARE(box->maxZ, 18.9f);
        QVERIFY(!box->contains(-1e6f, 5.0f));
        QVERIFY(!bulkBox({}));
        // One position for all: the box still has some width.
        const auto single = bulkBox({at(3.0f, 4.0f)});
        QCOMPARE(single->maxX - single->minX, 2.0f);
    }

    void levelsDecideErrors() {
        auto sound = checkWaypointImage(parseWaypointImage(checkedFile(soundPair())));
        QVERIFY(!hasErrors(sound));
        auto warned =
            checkWaypointImage(parseWaypointImage(checkedFile({{npPoint(1), {}}, {npPoint(0), {}}})));
        QCOMPARE(warned.size(), std::size_t(1));
        QCOMPARE(warned[0].kind, FindingKind::XBelowPrevious);
        QCOMPARE(warned[0].point, 1);
        QVERIFY(!warned[0].linkRow);
        QVERIFY(!hasErrors(warned));
        auto wrong = checkWaypointImage(
            parseWaypointImage(checkedFile({{npPoint(0), {}}, {point(0), {{0, 1, 0}, {9, 1, 0}}}})));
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
            // The bytes read in place say the same, and read nothing outside them.
            QCOMPARE(checkWaypointBytes(cut), findings);
        }
        std::uint64_t state = 5;
        for (int round = 0; round < 3000; ++round) {
            Bytes bytes = sound;
            overwriteRandomBytes(bytes, state, 4);
            const WaypointImage image = parseWaypointImage(bytes);
            QVERIFY(image.points.size() * 30 + image.links.size() * 8 <= bytes.size());
            QCOMPARE(checkWaypointBytes(bytes), checkWaypointImage(image));
        }
    }

    void hostileCountsStayWithinTheFile() {
        // A header that claims two billion points and a record that claims 255 links:
        // only what lies in the file is read.
        Bytes bytes =
            withPointCount(checkedFile({{point(0), {}}}), std::numeric_limits<std::int32_t>::max());
        // The link count of the first record, which starts right after the 8-byte header. The file
        // has 8 + 30 = 38 bytes, while 255 links would need another 2040.
        bytes[8 + layout::pointLinkCount] = 255;
        const WaypointImage image = parseWaypointImage(bytes);
        QCOMPARE(image.points.size(), std::size_t(1));
        QVERIFY(image.links.empty());
        QVERIFY(!image.pointsComplete);
        // Point 0 was read, but its links are not in the file, so it is the first point that comes
        // up short.
        QCOMPARE(image.firstShortPoint, 0);
        QVERIFY(!image.sizeMatches());
    }

    void bytesAndImageAgreeOnRandomNetworks() {
        // Mixed types, placeholders, links to themselves and outside the file, targets
        // held twice, points of many links, an open slot now and then: reading the bytes
        // in place finds what the decoded image does, finding for finding.
        std::mt19937 random(11);
        for (int round = 0; round < 60; ++round) {
            const int n = 2 + int(random() % 50);
            const std::vector<FixturePoint> points = randomNetwork(random, n, true);
            const Bytes bytes = checkedFile(points);
            CheckOptions options;
            if (round % 2 == 1) {
                const int k = int(random() % std::uint32_t(n));
                options.openSlot = LinkSlot{k, int(random() % 3)};
            }
            QCOMPARE(checkWaypointBytes(bytes, options),
                     checkWaypointImage(parseWaypointImage(bytes), options));
        }
    }

    void missingLinksBackMatchAModel() {
        // Random networks of mixed types (road types and others, N.P. points among them)
        // with placeholders, links to themselves, repeated targets and targets outside
        // the file: the links told as having no link back are exactly those the model
        // finds, a real first link between two road points with no real link back.
        std::mt19937 random(7);
        for (int round = 0; round < 40; ++round) {
            const int n = 2 + int(random() % 60);
            const std::vector<FixturePoint> points = randomNetwork(random, n, false);
            const auto road = [&](int k) {
                return isRoadType(points[std::size_t(k)].record.type);
            };
            const auto real = [](const LinkRecord& l) { return l.linkType != 255; };
            std::set<std::pair<int, int>> expected;
            for (int k = 0; k < n; ++k) {
                const auto& links = points[std::size_t(k)].links;
                for (std::size_t row = 0; row < links.size(); ++row) {
                    const int t = links[row].target;
                    if (!real(links[row]) || t < 0 || t >= n || t == k || !road(k) || !road(t)) {
                        continue;
                    }
                    const bool later = std::any_of(links.begin(), links.begin() + long(row),
                                                   [&](const LinkRecord& l) {
                                                       return real(l) && l.target == t;
                                                   });
                    const auto& back = points[std::size_t(t)].links;
                    const bool hasBack =
                        std::any_of(back.begin(), back.end(), [&](const LinkRecord& l) {
                            return real(l) && l.target == k;
                        });
                    if (!later && !hasBack) {
                        expected.insert({k, int(row)});
                    }
                }
            }
            std::set<std::pair<int, int>> found;
            for (const auto& f : checkWaypointImage(parseWaypointImage(checkedFile(points)))) {
                if (f.kind == FindingKind::MissingBackLink) {
                    found.insert({f.point, *f.linkRow});
                }
            }
            QCOMPARE(found, expected);
        }
    }
};

QTEST_GUILESS_MAIN(CheckerTest)
#include "checker.moc"
