// Deleting points and links and adding links on in-memory images: every byte of the
// result, the record that takes it back and makes it again, the checker's verdict kept
// clean, and the refusals; and deleting the point an N.P. Add just made gives back the
// file from before the Add.

#include "waypoint/structural_edits.h"

#include "support/checked_files.h"
#include "tools/generators/checkbin_generator.h"
#include "waypoint/checker.h"
#include "waypoint/insertion.h"

#include <QTest>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>

using namespace trovela;
using namespace trovela::test;

namespace {

/// A point at x, y, z with N.P. number np (to tell the records apart), type 1, and
/// linkCount2 equal to its number of links unless given.
FixturePoint at(float x, std::int16_t np, std::vector<LinkRecord> links, int linkCount2 = -1,
                float y = 0, float z = 0) {
    PointRecord record = point(x, y, z);
    record.np = np;
    record.linkCount2 =
        static_cast<std::uint8_t>(linkCount2 < 0 ? static_cast<int>(links.size()) : linkCount2);
    return {record, std::move(links)};
}

/// A link of type 1 whose distance is 10.
LinkRecord to(std::int16_t target, float distance = 10) {
    return {target, 1, distance};
}

Bytes slot(const LinkRecord& link) {
    const auto bytes = encodeLink(link);
    return {bytes.begin(), bytes.end()};
}

/// The faults of the records: deleting a link leaves its link back one-way, which is
/// the network's shape, not a fault of the file.
QStringList findingsOf(const Bytes& bytes) {
    return recordFindings(bytes).split('\n', Qt::SkipEmptyParts);
}

/// The edit's image as expected, its record both ways, and the checker clean on the
/// result whenever it was on the file.
void checkEdit(const Bytes& file, const StructuralResult& result, const Bytes& expected) {
    QVERIFY(result.ok());
    QVERIFY2(result->image == expected, imageDifference(result->image, expected));
    QCOMPARE(result->pointCount, loadInt32(expected.data() + layout::pointCountOffset));
    Bytes back = result->image;
    QVERIFY(result->delta.revert(back));
    QVERIFY2(back == file, imageDifference(back, file));
    Bytes again = file;
    QVERIFY(result->delta.apply(again));
    QVERIFY2(again == expected, imageDifference(again, expected));
    if (findingsOf(file).isEmpty()) {
        QCOMPARE(findingsOf(result->image), QStringList());
    }
}

/// Five points on a line 10 apart, each joined both ways to its neighbours, and point 0
/// also to point 2.
Bytes fivePointsJoinedBothWays() {
    return buildFile({at(0, 1, {to(1), to(2, 20)}), at(10, 2, {to(0), to(2)}),
                      at(20, 3, {to(1), to(3), to(0, 20)}), at(30, 4, {to(2), to(4)}),
                      at(40, 5, {to(3)})});
}

using Edit = std::function<StructuralResult(Bytes)>;

Edit deleting(std::int32_t j) {
    return [j](Bytes file) {
        const auto count = loadInt32(file.data() + layout::pointCountOffset);
        return deletePoint(std::move(file), count, j);
    };
}

Edit linking(std::int32_t from, std::int32_t target, bool bothWays = false) {
    return [=](Bytes file) {
        const auto count = loadInt32(file.data() + layout::pointCountOffset);
        return addLink(std::move(file), count, from, target, bothWays);
    };
}

Edit unlinking(std::int32_t from, std::int32_t target, bool bothWays = false,
               OpenSlot openSlot = std::nullopt) {
    return [=](Bytes file) {
        const auto count = loadInt32(file.data() + layout::pointCountOffset);
        return deleteLinksBetween(std::move(file), count, from, target, bothWays, openSlot);
    };
}

/// The first slot of a route's previous point while it waits for the next step.
const LinkRecord placeholder{0, 255, 10};

Edit deletingRow(std::int32_t point, std::int32_t row) {
    return [=](Bytes file) {
        const auto count = loadInt32(file.data() + layout::pointCountOffset);
        return deleteLinkRow(std::move(file), count, point, row);
    };
}

/// Point 0 with count links, all to point 1, then points 1 and 2 without links.
Bytes manyLinksFrom0(int count) {
    std::vector<LinkRecord> links(static_cast<std::size_t>(count), to(1));
    return buildFile({at(0, 0, links), at(10, 1, {}), at(20, 2, {})});
}

} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(trovela::EditRefusal)

class StructuralEditsTest : public QObject {
    Q_OBJECT
  private slots:
    void workedExampleDeletesPoint2();
    void edits_data();
    void edits();
    void refusals_data();
    void refusals();
    void linksIntoAPointAreThoseItsDeletionTakes();
    void deletingWhatAnNpAddInsertedGivesTheFileBack();
};

void StructuralEditsTest::workedExampleDeletesPoint2() {
    // Before: 5 points (records at 8, 38, 68, 98, 128), links from 158: point 0's two at
    // 158 and 166, point 1's at 174 and 182, point 2's three at 190, 198 and 206, point
    // 3's at 214 and 222, point 4's at 230; 238 bytes. Point 2 leaves with its three
    // links, and so do the three links into it: 0 -> 2 at 166, 1 -> 2 at 182, 3 -> 2 at
    // 214. The targets 3 and 4 become 2 and 3; 0 and 1 stay.
    const Bytes file = fivePointsJoinedBothWays();
    QCOMPARE(file.size(), std::size_t(238));
    auto result = deletePoint(file, 5, 2);
    // clang-format off
    const Bytes expected{
        0xDF, 0xCE, 0xAB, 0x01,  0x04, 0x00, 0x00, 0x00,  // signature; pointCount 4
        // point 0 at 8: x 0, y 0, z 0, type 1, N.P. 1, nen fields 0, linkCount 1 (was 2), linkCount2 1
        0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x01, 0x00,  0x01, 0x00,
        0x00, 0x00,  0x00, 0x00,  0x00,  0x00,  0x00, 0x00,  0x00, 0x00,  0x00, 0x00,  0x01,  0x01,
        // point 1 at 38: x 10, N.P. 2, linkCount 1 (was 2), linkCount2 1
        0x00, 0x00, 0x20, 0x41,  0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x01, 0x00,  0x02, 0x00,
        0x00, 0x00,  0x00, 0x00,  0x00,  0x00,  0x00, 0x00,  0x00, 0x00,  0x00, 0x00,  0x01,  0x01,
        // point 2 at 68, the former point 3: x 30, N.P. 4, linkCount 1 (was 2), linkCount2 1
        0x00, 0x00, 0xF0, 0x41,  0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x01, 0x00,  0x04, 0x00,
        0x00, 0x00,  0x00, 0x00,  0x00,  0x00,  0x00, 0x00,  0x00, 0x00,  0x00, 0x00,  0x01,  0x01,
        // point 3 at 98, the former point 4: x 40, N.P. 5, linkCount 1, linkCount2 1
        0x00, 0x00, 0x20, 0x42,  0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x01, 0x00,  0x05, 0x00,
        0x00, 0x00,  0x00, 0x00,  0x00,  0x00,  0x00, 0x00,  0x00, 0x00,  0x00, 0x00,  0x01,  0x01,
        // the link block at 128: target, link type 1, distance 10
        0x01, 0x00,  0x01, 0x00,  0x00, 0x00, 0x20, 0x41,  // 128: point 0 -> 1
        0x00, 0x00,  0x01, 0x00,  0x00, 0x00, 0x20, 0x41,  // 136: point 1 -> 0
        0x03, 0x00,  0x01, 0x00,  0x00, 0x00, 0x20, 0x41,  // 144: point 2 -> 3 (was 3 -> 4)
        0x02, 0x00,  0x01, 0x00,  0x00, 0x00, 0x20, 0x41,  // 152: point 3 -> 2 (was 4 -> 3)
    };
    // clang-format on
    QCOMPARE(expected.size(), std::size_t(160));
    checkEdit(file, result, expected);
    QCOMPARE(result->deletedPoint, std::optional<std::int32_t>(2));
    QCOMPARE(result->removedLinks, 3);
    QCOMPARE(result->changedPoints, (std::vector<std::int32_t>{0, 1, 3}));
    QCOMPARE(result->indexAfter(1), std::optional<std::int32_t>(1));
    QCOMPARE(result->indexAfter(2), std::nullopt);
    QCOMPARE(result->indexAfter(4), std::optional<std::int32_t>(3));
    QCOMPARE(firstLinkOffsetIn(result->image, 4, 3), std::int64_t(152));
}

void StructuralEditsTest::edits_data() {
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Bytes>("expected");

    const Bytes three = buildFile(
        {at(0, 0, {to(1), to(2, 20)}), at(10, 1, {to(0), to(2)}), at(20, 2, {to(0, 20), to(1)})});
    QTest::newRow("delete the first point")
        << three << deleting(0) << buildFile({at(10, 1, {to(1)}), at(20, 2, {to(0)})});
    QTest::newRow("delete the last point")
        << three << deleting(2) << buildFile({at(0, 0, {to(1)}), at(10, 1, {to(0)})});
    // Point 4 leads into point 2 twice: both links go.
    QTest::newRow("delete a point many points lead into")
        << buildFile({at(0, 0, {to(2), to(1)}), at(1, 1, {to(2), to(0), to(3)}),
                      at(2, 2, {to(0), to(1), to(3), to(4), to(5)}), at(3, 3, {to(2), to(4)}),
                      at(4, 4, {to(2), to(2)}), at(5, 5, {to(4), to(2)})})
        << deleting(2)
        << buildFile({at(0, 0, {to(1)}), at(1, 1, {to(0), to(2)}), at(3, 3, {to(3)}), at(4, 4, {}),
                      at(5, 5, {to(3)})});
    // Targets below the point and negative ones stay; those above it, in the file or not,
    // come down.
    QTest::newRow("delete with negative and out-of-range targets")
        << buildFile({at(0, 0, {to(-1), to(1), to(7)}), at(1, 1, {to(0)}),
                      at(2, 2, {to(-300), to(5), to(1), to(32767)})})
        << deleting(1)
        << buildFile({at(0, 0, {to(-1), to(6)}), at(2, 2, {to(-300), to(4), to(32766)})});
    // linkCount2 follows linkCount only where the two were equal.
    QTest::newRow("delete with linkCount2 equal and different")
        << buildFile({at(0, 0, {to(3)}, 1), at(1, 1, {to(3), to(0)}, 9), at(2, 2, {to(3)}, 4),
                      at(3, 3, {to(0)})})
        << deleting(3) << buildFile({at(0, 0, {}, 0), at(1, 1, {to(0)}, 9), at(2, 2, {}, 4)});
    // Whole slots after the last owned link are renumbered but stay, a target equal to
    // the deleted point's included; the partial slot at the end stays as it is.
    const Bytes tail = concat({slot(to(1)), slot(to(2)), slot(to(0)), Bytes{2, 0, 1, 0, 0xAA}});
    QTest::newRow("delete with whole and partial slots after the last link")
        << concat({buildFile({at(0, 0, {to(1)}), at(1, 1, {to(2)}), at(2, 2, {to(0)})}), tail})
        << deleting(1)
        << concat({buildFile({at(0, 0, {}), at(2, 2, {to(0)})}), slot(to(1)), slot(to(1)),
                   slot(to(0)), Bytes{2, 0, 1, 0, 0xAA}});

    // Points 5, 12 and 13 apart; point 2 of type 4.
    auto typed = [](FixturePoint p, std::int16_t type) {
        p.record.type = type;
        return p;
    };
    const Bytes triangle =
        buildFile({at(0, 0, {to(1, 5)}, -1, 0, 0), at(3, 1, {to(0, 5)}, -1, 0, 4),
                   typed(at(3, 2, {}, -1, 12, 4), 4)});
    QTest::newRow("add a link after the point's last one, with its type")
        << triangle << linking(0, 2)
        << buildFile({at(0, 0, {to(1, 5), to(2, 13)}, -1, 0, 0), at(3, 1, {to(0, 5)}, -1, 0, 4),
                      typed(at(3, 2, {}, -1, 12, 4), 4)});
    QTest::newRow("add a link both ways, each with its own point's type")
        << triangle << linking(2, 0, true)
        << buildFile({at(0, 0, {to(1, 5), to(2, 13)}, -1, 0, 0), at(3, 1, {to(0, 5)}, -1, 0, 4),
                      typed(at(3, 2, {{0, 4, 13}}, -1, 12, 4), 4)});
    // Point 1 has no links: both new links go in at one offset, point 0's first.
    QTest::newRow("add both ways with no link between the two")
        << buildFile({at(0, 0, {to(2)}), at(10, 1, {}), at(20, 2, {to(0, 20)})})
        << linking(1, 0, true)
        << buildFile({at(0, 0, {to(2), to(1)}), at(10, 1, {to(0)}), at(20, 2, {to(0, 20)})});
    std::vector<LinkRecord> full(255, to(1));
    full.back() = to(2, 20);
    QTest::newRow("add the 255th link")
        << manyLinksFrom0(254) << linking(0, 2)
        << buildFile({at(0, 0, full), at(10, 1, {}), at(20, 2, {})});
    QTest::newRow("add with linkCount2 different")
        << buildFile({at(0, 0, {}, 9), at(10, 1, {})}) << linking(0, 1)
        << buildFile({at(0, 0, {to(1)}, 9), at(10, 1, {})});
    QTest::newRow("add with a negative type")
        << buildFile({at(0, 0, {}), typed(at(10, 1, {}), -32766)}) << linking(1, 0)
        << buildFile({at(0, 0, {}), typed(at(10, 1, {{0, -32766, 10}}), -32766)});
    QTest::newRow("add before slots after the last link")
        << concat({buildFile({at(0, 0, {}), at(10, 1, {to(0)})}), tail}) << linking(0, 1)
        << concat({buildFile({at(0, 0, {to(1)}), at(10, 1, {to(0)})}), tail});

    QTest::newRow("delete link row 1")
        << three << deletingRow(1, 1)
        << buildFile(
               {at(0, 0, {to(1), to(2, 20)}), at(10, 1, {to(0)}), at(20, 2, {to(0, 20), to(1)})});
    QTest::newRow("delete a link row with linkCount2 different")
        << buildFile({at(0, 0, {to(1), to(1)}, 7), at(10, 1, {})}) << deletingRow(0, 0)
        << buildFile({at(0, 0, {to(1)}, 7), at(10, 1, {})});
    QTest::newRow("unlink every link from a to b")
        << buildFile({at(0, 0, {to(1), to(2, 20), to(1)}), at(10, 1, {to(0)}), at(20, 2, {})})
        << unlinking(0, 1) << buildFile({at(0, 0, {to(2, 20)}), at(10, 1, {to(0)}), at(20, 2, {})});
    QTest::newRow("unlink both ways")
        << buildFile({at(0, 0, {to(1)}), at(10, 1, {to(0), to(0), to(2)}), at(20, 2, {to(1)})})
        << unlinking(1, 0, true)
        << buildFile({at(0, 0, {}), at(10, 1, {to(2)}), at(20, 2, {to(1)})});
    QTest::newRow("unlink both ways where one way has none")
        << buildFile({at(0, 0, {to(1)}), at(10, 1, {})}) << unlinking(1, 0, true)
        << buildFile({at(0, 0, {}), at(10, 1, {})});
    QTest::newRow("unlink leaves the route's open slot, whose target is the same")
        << buildFile({at(0, 0, {to(1)}), at(10, 1, {placeholder, to(0)})})
        << unlinking(1, 0, true, 1) << buildFile({at(0, 0, {}), at(10, 1, {placeholder})});
}

void StructuralEditsTest::edits() {
    QFETCH(Bytes, file);
    QFETCH(Edit, edit);
    QFETCH(Bytes, expected);
    checkEdit(file, edit(file), expected);
}

void StructuralEditsTest::refusals_data() {
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<EditRefusal>("why");
    QTest::addColumn<int>("point");
    const Bytes three = buildFile({at(0, 0, {to(1)}), at(10, 1, {to(0)}), at(20, 2, {})});
    QTest::newRow("delete the only point")
        << buildFile({at(0, 0, {})}) << deleting(0) << EditRefusal::OnlyPoint << 0;
    QTest::newRow("delete point -1") << three << deleting(-1) << EditRefusal::NoSuchPoint << -1;
    QTest::newRow("delete past the last point")
        << three << deleting(3) << EditRefusal::NoSuchPoint << 3;
    Bytes cut = three;
    cut.resize(cut.size() - 1);
    QTest::newRow("delete in a file shorter than its counts")
        << cut << deleting(2) << EditRefusal::Malformed << -1;
    QTest::newRow("delete in a file without points")
        << buildFile({}) << deleting(0) << EditRefusal::PointCount << -1;
    QTest::newRow("delete with a count above 32767")
        << withPointCount(three, 32768) << deleting(0) << EditRefusal::PointCount << -1;

    QTest::newRow("add to a point with 255 links")
        << manyLinksFrom0(255) << linking(0, 2) << EditRefusal::LinksFull << 0;
    QTest::newRow("add both ways to a point with 255 links")
        << manyLinksFrom0(255) << linking(2, 0, true) << EditRefusal::LinksFull << 0;
    QTest::newRow("add a link that exists")
        << three << linking(1, 0) << EditRefusal::LinkExists << 1;
    QTest::newRow("add both ways where the link back exists")
        << buildFile({at(0, 0, {to(1)}), at(10, 1, {})}) << linking(1, 0, true)
        << EditRefusal::LinkExists << 0;
    QTest::newRow("add a link to the point itself")
        << three << linking(1, 1) << EditRefusal::SamePoint << 1;
    QTest::newRow("add a link to no point")
        << three << linking(1, 3) << EditRefusal::NoSuchPoint << 3;
    const float most = std::numeric_limits<float>::max();
    QTest::newRow("add a link longer than a float32")
        << buildFile({at(-most, 0, {}), at(most, 1, {})}) << linking(0, 1)
        << EditRefusal::DistanceNotFloat32 << 0;
    QTest::newRow("add in a file shorter than its counts")
        << cut << linking(2, 1) << EditRefusal::Malformed << -1;

    QTest::newRow("delete a row past the links")
        << three << deletingRow(0, 1) << EditRefusal::NoSuchLink << 0;
    QTest::newRow("delete row -1") << three << deletingRow(0, -1) << EditRefusal::NoSuchLink << 0;
    QTest::newRow("unlink a pair without a link")
        << three << unlinking(2, 0) << EditRefusal::NoSuchLink << 2;
    QTest::newRow("unlink both ways a pair without links")
        << three << unlinking(0, 2, true) << EditRefusal::NoSuchLink << 0;
    QTest::newRow("unlink where only the route's open slot leads there")
        << buildFile({at(0, 0, {}), at(10, 1, {placeholder})}) << unlinking(1, 0, false, 1)
        << EditRefusal::NoSuchLink << 1;
}

void StructuralEditsTest::refusals() {
    QFETCH(Bytes, file);
    QFETCH(Edit, edit);
    QFETCH(EditRefusal, why);
    QFETCH(int, point);
    const auto result = edit(file);
    QVERIFY(!result.ok());
    QCOMPARE(result.error().why, why);
    QCOMPARE(result.error().point, point);
}

void StructuralEditsTest::linksIntoAPointAreThoseItsDeletionTakes() {
    const Bytes file = fivePointsJoinedBothWays();
    for (std::int32_t j = 0; j < 5; ++j) {
        const auto into = linksInto(file, 5, j);
        QVERIFY(into.ok());
        const auto deleted = deletePoint(file, 5, j);
        QCOMPARE(*into, deleted->removedLinks);
    }
    QCOMPARE(*linksInto(file, 5, 2), 3);
    QVERIFY(!linksInto(file, 5, 5).ok());
}

void StructuralEditsTest::deletingWhatAnNpAddInsertedGivesTheFileBack() {
    std::mt19937 random(31);
    int checked = 0;
    for (int round = 0; round < 300; ++round) {
        GeneratorOptions options;
        options.seed = 100 + static_cast<std::uint64_t>(round);
        options.points = 1 + static_cast<std::int32_t>(random() % 60);
        options.linksPerPoint = (random() % 5) * 1.0;
        options.oneWayShare = 0.3;
        if (options.points < 3) {
            options.linksPerPoint = 0;
        }
        Bytes file;
        try {
            file = generateCheckBin(options);
        } catch (const std::invalid_argument&) {
            options.linksPerPoint = 0; // too few points for that many links
            file = generateCheckBin(options);
        }
        // Some files run on past their last link, by whole slots and a partial one, with
        // targets of every kind.
        if (random() % 3 == 0) {
            for (int s = static_cast<int>(random() % 4); s > 0; --s) {
                const auto target = static_cast<std::int16_t>(
                    static_cast<int>(random() % (options.points + 4)) - 2);
                file = concat({file, slot(to(target))});
            }
            file.resize(file.size() + random() % 8, 0x5A);
        }
        const auto points = decodeFile(file);
        // X below every point, above every one, equal to one of them, or between.
        const float x = points.empty() ? 0.0f
                        : random() % 4 == 0
                            ? points[random() % points.size()].record.x
                            : static_cast<float>(static_cast<int>(random() % 6000) - 3000);
        InsertionState state;
        state.options = RouteOptions::ready();
        auto added = insertPoint(
            file, {options.points, PointKind::Np, RoutePosition::Start, x, 1, 2, x, 1, 2}, state);
        QVERIFY(added.ok());
        auto deleted = deletePoint(added->image, options.points + 1, added->newIndex);
        QVERIFY2(deleted.ok(), qPrintable(QString("round %1").arg(round)));
        QVERIFY2(deleted->image == file,
                 qPrintable(QString("round %1: ").arg(round) +
                            QString::fromUtf8(imageDifference(deleted->image, file))));
        QCOMPARE(deleted->removedLinks, 0);
        ++checked;
    }
    QCOMPARE(checked, 300);
}

QTEST_GUILESS_MAIN(StructuralEditsTest)
#include "structural_edits.moc"
