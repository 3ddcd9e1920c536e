// The edits on several points at once: deleting them equals deleting them one by one
// from the highest index down, on hand-made files and generated ones; Y set and shifted
// byte for byte; the links among the points deleted, or made two-way as Add link would
// add each back link; the route's open slot left alone; refusals change nothing.

#include "waypoint/selection_edits.h"

#include "support/fixtures.h"
#include "tools/generators/checkbin_generator.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

using namespace trovela;
using namespace trovela::test;

namespace {

using Points = std::vector<std::int32_t>;

std::int32_t countOf(const Bytes& file) {
    return loadInt32(file.data() + layout::pointCountOffset);
}

FixturePoint at(float x, std::vector<LinkRecord> links, int linkCount2 = -1, float y = 0) {
    PointRecord record = point(x, y);
    record.np = static_cast<std::int16_t>(x);
    record.linkCount2 =
        static_cast<std::uint8_t>(linkCount2 < 0 ? static_cast<int>(links.size()) : linkCount2);
    return {record, std::move(links)};
}

LinkRecord to(std::int16_t target, float distance = 10) {
    return {target, 1, distance};
}

Bytes withSlots(Bytes file, const std::vector<std::int16_t>& targets, std::size_t tail = 0) {
    for (const std::int16_t t : targets) {
        const auto link = encodeLink(to(t));
        file.insert(file.end(), link.begin(), link.end());
    }
    file.resize(file.size() + tail, 0x5A);
    return file;
}

/// The file after deletePoint of each point, the highest first.
Bytes deletedOneByOne(Bytes file, Points points) {
    std::sort(points.rbegin(), points.rend());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (const std::int32_t j : points) {
        auto edit = deletePoint(std::move(file), countOf(file), j);
        if (!edit) {
            throw std::logic_error("deletePoint refused");
        }
        file = std::move(edit->image);
    }
    return file;
}

/// The record takes the result back to the file and makes it again.
void checkRecord(const Bytes& file, const StructuralEdit& edit) {
    Bytes back = edit.image;
    QVERIFY(edit.delta.revert(back));
    QVERIFY2(back == file, imageDifference(back, file));
    Bytes again = file;
    QVERIFY(edit.delta.apply(again));
    QVERIFY(again == edit.image);
}

/// Six points; 1 keeps linkCount2 one below linkCount and 3 one above, so that counts
/// lowered in steps differ from counts lowered at once; 4 links to itself; two whole
/// slots and a partial one follow the last owned link.
Bytes sixPoints() {
    return withSlots(
        buildFile({at(0, {to(1), to(2), to(5)}), at(10, {to(0), to(2), to(3), to(5)}, 3),
                   at(20, {to(1), to(3)}), at(30, {to(2), to(4), to(5)}, 4), at(40, {to(4), to(3)}),
                   at(50, {to(0), to(1)})}),
        {3, 5}, 5);
}

} // namespace

class SelectionEditsTest : public QObject {
    Q_OBJECT

  private slots:
    void deletingSeveralEqualsDeletingOneByOne_data() {
        QTest::addColumn<Bytes>("file");
        QTest::addColumn<Points>("points");
        QTest::newRow("one") << sixPoints() << Points{2};
        QTest::newRow("two apart") << sixPoints() << Points{1, 3};
        QTest::newRow("neighbours, given high first") << sixPoints() << Points{3, 2};
        QTest::newRow("the targets of the tail slots") << sixPoints() << Points{3, 5};
        QTest::newRow("all but one") << sixPoints() << Points{0, 1, 2, 4, 5};
        QTest::newRow("named twice") << sixPoints() << Points{5, 0, 5};
        QTest::newRow("the one linking itself") << sixPoints() << Points{4, 0};
        QTest::newRow("targets out of range and negative")
            << withSlots(buildFile({at(0, {to(9), to(-2), to(1)}), at(1, {to(2)}), at(2, {})}),
                         {-1, 7})
            << Points{1, 2};
    }
    void deletingSeveralEqualsDeletingOneByOne() {
        QFETCH(Bytes, file);
        QFETCH(Points, points);
        const auto edit = deletePoints(file, countOf(file), points);
        QVERIFY(edit.ok());
        const Bytes expected = deletedOneByOne(file, points);
        QVERIFY2(edit->image == expected, imageDifference(edit->image, expected));
        QCOMPARE(edit->pointCount, countOf(expected));
        checkRecord(file, *edit);
    }

    void deletingSeveralOnGeneratedFiles() {
        std::mt19937 random(33);
        for (int round = 0; round < 150; ++round) {
            GeneratorOptions options;
            options.seed = 500 + static_cast<std::uint64_t>(round);
            options.points = 2 + static_cast<std::int32_t>(random() % 80);
            options.linksPerPoint = options.points < 4 ? 0 : (random() % 5) * 1.0;
            options.oneWayShare = 0.3;
            Bytes file = generateCheckBin(options);
            // Now and then linkCount2 apart from linkCount, and slots past the last link.
            for (std::int32_t k = 0; k < options.points; k += 7) {
                file[static_cast<std::size_t>(pointOffset(k) + layout::pointLinkCount2)] ^= 1;
            }
            if (random() % 2 == 0) {
                file =
                    withSlots(std::move(file),
                              {static_cast<std::int16_t>(random() % options.points)}, random() % 8);
            }
            Points points;
            // At most all but one of the points, some of them named twice.
            for (int n = 1 + static_cast<int>(random() % (options.points - 1)); n > 0; --n) {
                points.push_back(static_cast<std::int32_t>(random() % options.points));
            }
            const auto edit = deletePoints(file, options.points, points);
            QVERIFY(edit.ok());
            const Bytes expected = deletedOneByOne(file, points);
            QVERIFY2(edit->image == expected,
                     qPrintable(QString("round %1: ").arg(round) +
                                QString::fromUtf8(imageDifference(edit->image, expected))));
            checkRecord(file, *edit);
        }
    }

    void deletingSeveralTellsWhatWent() {
        const Bytes file = sixPoints();
        const auto edit = deletePoints(file, 6, Points{5, 2});
        QVERIFY(edit.ok());
        QCOMPARE(edit->deletedPoints, (Points{2, 5}));
        // The links of the points that stay into 2 and 5: 0 -> 2, 0 -> 5, 1 -> 2, 1 -> 5,
        // 3 -> 2, 3 -> 5; those of 2 and 5 themselves go with them uncounted.
        QCOMPARE(edit->changedPoints, (Points{0, 1, 3}));
        QCOMPARE(edit->removedLinks, 6);
        QCOMPARE(edit->indexAfter(1), std::optional<std::int32_t>(1));
        QCOMPARE(edit->indexAfter(2), std::nullopt);
        QCOMPARE(edit->indexAfter(3), std::optional<std::int32_t>(2));
        QCOMPARE(edit->indexAfter(5), std::nullopt);
    }

    void theOpenSlotIsNoLinkOfTheDeletion() {
        // Point 0 is a route's previous point: its first slot waits for the next step
        // and names point 2 by chance. Deleting 2 keeps it, and deleting 1 lowers it.
        const Bytes file = buildFile({at(0, {{2, 255, 7}, to(1)}), at(10, {to(0)}), at(20, {})});
        const std::int64_t open = linkBlockOffset(3);
        const auto kept = deletePoints(file, 3, Points{2}, open);
        QVERIFY(kept.ok());
        QCOMPARE(kept->image, buildFile({at(0, {{2, 255, 7}, to(1)}), at(10, {to(0)})}));
        QCOMPARE(kept->removedLinks, 0);
        QVERIFY(kept->changedPoints.empty());
        const auto lowered = deletePoints(file, 3, Points{1}, open);
        QVERIFY(lowered.ok());
        QCOMPARE(lowered->image, buildFile({at(0, {{1, 255, 7}}), at(20, {})}));
    }

    void refusalsNameThePoint_data() {
        QTest::addColumn<Points>("points");
        QTest::addColumn<int>("why");
        QTest::addColumn<int>("point");
        QTest::newRow("none") << Points{} << int(EditRefusal::NoSuchPoint) << -1;
        QTest::newRow("past the last") << Points{1, 6} << int(EditRefusal::NoSuchPoint) << 6;
        QTest::newRow("negative") << Points{-1} << int(EditRefusal::NoSuchPoint) << -1;
        QTest::newRow("every point")
            << Points{0, 1, 2, 3, 4, 5, 3} << int(EditRefusal::OnlyPoint) << 0;
    }
    void refusalsNameThePoint() {
        QFETCH(Points, points);
        QFETCH(int, why);
        QFETCH(int, point);
        const auto edit = deletePoints(sixPoints(), 6, points);
        QVERIFY(!edit.ok());
        QCOMPARE(int(edit.error().why), why);
        QCOMPARE(edit.error().point, point);
        const Bytes whole = sixPoints();
        const Bytes cut(whole.begin(), whole.begin() + 100);
        QCOMPARE(int(deletePoints(cut, 6, Points{0}).error().why), int(EditRefusal::Malformed));
    }

    void yIsSetOrShifted_data() {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<double>("value");
        QTest::addColumn<float>("y0");
        QTest::addColumn<float>("y2");
        QTest::newRow("set") << false << 12.5 << 12.5f << 12.5f;
        QTest::newRow("set, nearest float32") << false << 0.1 << 0.1f << 0.1f;
        QTest::newRow("shift up") << true << 2.25 << 3.25f << -1.75f;
        // 9.41f + 0.1 in double, then to float32: not 9.41f + 0.1f.
        QTest::newRow("shift, worked in double")
            << true << 0.1 << static_cast<float>(double(1.0f) + 0.1)
            << static_cast<float>(double(-4.0f) + 0.1);
    }
    void yIsSetOrShifted() {
        QFETCH(bool, shift);
        QFETCH(double, value);
        QFETCH(float, y0);
        QFETCH(float, y2);
        const Bytes file =
            buildFile({at(0, {to(1, 3)}, -1, 1), at(10, {to(0, 3)}, -1, 5), at(20, {}, -1, -4)});
        const auto edit = setPointsY(file, 3, Points{2, 0}, {shift, value});
        QVERIFY(edit.ok());
        const Bytes expected =
            buildFile({at(0, {to(1, 3)}, -1, y0), at(10, {to(0, 3)}, -1, 5), at(20, {}, -1, y2)});
        QVERIFY2(edit->image == expected, imageDifference(edit->image, expected));
        checkRecord(file, *edit);
    }

    void yBeyondFloat32IsRefused() {
        const Bytes file = buildFile({at(0, {}, -1, 3e38f), at(10, {}), at(20, {})});
        for (const YChange change : {YChange{true, 1e38}, YChange{false, 1e39},
                                     YChange{false, std::numeric_limits<double>::quiet_NaN()}}) {
            const auto edit = setPointsY(file, 3, Points{1, 0}, change);
            QVERIFY(!edit.ok());
            QCOMPARE(int(edit.error().why), int(EditRefusal::NotFloat32));
        }
        QCOMPARE(setPointsY(file, 3, Points{1, 0}, {true, 1e38}).error().point, 0);
    }

    void linksAmongThePointsAreDeleted() {
        const Bytes file = sixPoints();
        QCOMPARE(*linksAmong(file, 6, Points{1, 3, 5, 4}), 7);
        const auto edit = deleteLinksAmong(file, 6, Points{1, 3, 5, 4});
        QVERIFY(edit.ok());
        // 1 -> 3, 1 -> 5, 3 -> 4, 3 -> 5, 4 -> 4, 4 -> 3 and 5 -> 1 go.
        // Each owner's counts drop at once, linkCount2 following only where it was equal.
        const Bytes expected = withSlots(
            buildFile({at(0, {to(1), to(2), to(5)}), at(10, {to(0), to(2)}, 3),
                       at(20, {to(1), to(3)}), at(30, {to(2)}, 4), at(40, {}), at(50, {to(0)})}),
            {3, 5}, 5);
        QCOMPARE(edit->removedLinks, 7);
        QVERIFY2(edit->image == expected, imageDifference(edit->image, expected));
        QCOMPARE(edit->changedPoints, (Points{1, 3, 4, 5}));
        checkRecord(file, *edit);
        QCOMPARE(int(deleteLinksAmong(file, 6, Points{2, 5}).error().why),
                 int(EditRefusal::NoSuchLink));
    }

    void twoWayEqualsAddLinkOfEachBackLink() {
        // Missing back links among {0, 1, 2, 3}: 1 -> 5 has no partner in the set, 0 -> 5
        // neither; 2 -> 3 has one; 1 -> 0 and 0 -> 1 both exist; 1 -> 3 and 0 -> 2 lack it.
        const Bytes file = sixPoints();
        auto edit = makeLinksTwoWay(file, 6, Points{3, 2, 1, 0});
        QVERIFY(edit.ok());
        Bytes expected = file;
        for (const auto& [from, target] : {std::pair(2, 0), std::pair(3, 1)}) {
            auto added = addLink(std::move(expected), 6, from, target, false);
            QVERIFY(added.ok());
            expected = std::move(added->image);
        }
        QVERIFY2(edit->image == expected, imageDifference(edit->image, expected));
        QCOMPARE(edit->changedPoints, (Points{2, 3}));
        checkRecord(file, *edit);
        QCOMPARE(int(makeLinksTwoWay(expected, 6, Points{0, 1, 2, 3}).error().why),
                 int(EditRefusal::LinkExists));
    }

    void twoWayAddsSeveralBackLinksToOnePointInTargetOrder() {
        // Point 1 keeps linkCount2 one above linkCount: the counts follow Add link's steps.
        const Bytes file =
            buildFile({at(0, {to(1)}), at(10, {}, 1), at(20, {to(1)}), at(30, {to(1), to(2)})});
        const auto edit = makeLinksTwoWay(file, 4, Points{0, 1, 2, 3});
        QVERIFY(edit.ok());
        Bytes expected = file;
        for (const auto& [from, target] :
             {std::pair(1, 0), std::pair(1, 2), std::pair(1, 3), std::pair(2, 3)}) {
            expected = std::move(addLink(std::move(expected), 4, from, target, false)->image);
        }
        QVERIFY2(edit->image == expected, imageDifference(edit->image, expected));
        checkRecord(file, *edit);
    }

    void twoWayIgnoresTheOpenSlotAndRefusesAFullPoint() {
        // 0's open slot names 1 by chance: it asks for no back link, and it is no back
        // link of 1 -> 0 either.
        const Bytes file = buildFile({at(0, {{1, 255, 7}}), at(10, {to(0)})});
        const auto edit = makeLinksTwoWay(file, 2, Points{0, 1}, linkBlockOffset(2));
        QVERIFY(edit.ok());
        QCOMPARE(edit->image, buildFile({at(0, {{1, 255, 7}, to(1)}), at(10, {to(0)})}));

        const std::vector<LinkRecord> many(255, to(1));
        const Bytes full = buildFile({at(0, many), at(10, {}), at(20, {to(0)})});
        const auto refused = makeLinksTwoWay(full, 3, Points{0, 2});
        QVERIFY(!refused.ok());
        QCOMPARE(int(refused.error().why), int(EditRefusal::LinksFull));
        QCOMPARE(refused.error().point, 0);
    }
};

QTEST_GUILESS_MAIN(SelectionEditsTest)
#include "selection_edits.moc"
