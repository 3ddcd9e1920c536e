// Joining the route being built to a point of the file, on in-memory images: every byte
// of the result (the open slot filled, the link back after the point's last link, its
// counts), the record that takes it back and makes it again, and the refusals.

#include "waypoint/route_join.h"

#include "support/fixtures.h"

#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

FixturePoint at(float x, float y, float z, std::vector<LinkRecord> links, int linkCount2 = -1) {
    PointRecord record = point(x, y, z);
    record.linkCount2 =
        static_cast<std::uint8_t>(linkCount2 < 0 ? static_cast<int>(links.size()) : linkCount2);
    return {record, std::move(links)};
}

/// The open slot: a placeholder whose target 0 names point 0, which is no link to it.
const LinkRecord open{0, 255, 7.5f};

/// Points 0 to 2 in a row, and point 3, the route's previous point, a Middle point whose
/// first slot waits for the next step and whose second leads back to point 1. Point 2's
/// linkCount2 differs from its linkCount and stays as it is.
std::vector<FixturePoint> routeEndingAtThree() {
    return {at(0, 0, 0, {{1, 1, 10}}), at(10, 0, 0, {{0, 1, 10}, {2, 1, 10}, {3, 1, 9}}),
            at(20, 0, 0, {{1, 1, 10}}, 6), at(30, 0, 40, {open, {1, 1, 9}})};
}

/// Point 0 the route's Start, its only slot open; points 1 and 2 joined both ways.
std::vector<FixturePoint> routeStartingAtZero() {
    return {at(0, 0, 0, {open}), at(30, 40, 0, {{2, 2, 5}}), at(30, 45, 0, {{1, 2, 5}})};
}

} // namespace

class RouteJoin : public QObject {
    Q_OBJECT
  private slots:
    void joinWritesTheOpenSlotAndTheLinkBack_data() {
        QTest::addColumn<Bytes>("file");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("linkType");
        QTest::addColumn<Bytes>("expected");

        {
            // The point lies before the previous one: its link back goes in before the
            // open slot, which is written 8 bytes later. Point 0 is the target the
            // placeholder names, and is still no link of point 3. d = |(30, 0, 40)| = 50.
            auto points = routeEndingAtThree();
            const Bytes file = buildFile(points);
            points[3].links[0] = {0, 2, 50};
            points[0].links.push_back({3, 2, 50});
            points[0].record.linkCount2 = 2; // it equalled linkCount, and follows it
            QTest::newRow("to point 0, bars") << file << 3 << 0 << 2 << buildFile(points);
        }
        {
            // The point just before the previous one: the link back goes in exactly at
            // the open slot's offset. linkCount goes up, linkCount2 (6) stays.
            auto points = routeEndingAtThree();
            const Bytes file = buildFile(points);
            const float d = static_cast<float>(std::sqrt(10.0 * 10.0 + 40.0 * 40.0));
            points[3].links[0] = {2, 4, d};
            points[2].links.push_back({3, 4, d});
            QTest::newRow("to point 2, techno") << file << 3 << 2 << 4 << buildFile(points);
        }
        {
            // The point after the previous one: the open slot comes first and keeps its
            // offset; the link back goes after point 2's last link, at the end.
            auto points = routeStartingAtZero();
            const Bytes file = buildFile(points);
            const float d = static_cast<float>(std::sqrt(30.0 * 30.0 + 45.0 * 45.0));
            points[0].links[0] = {2, 1, d};
            points[2].links.push_back({0, 1, d});
            points[2].record.linkCount2 = 2;
            QTest::newRow("to point 2, pedestrian") << file << 0 << 2 << 1 << buildFile(points);
        }
    }
    void joinWritesTheOpenSlotAndTheLinkBack() {
        QFETCH(Bytes, file);
        QFETCH(int, previous);
        QFETCH(int, to);
        QFETCH(int, linkType);
        QFETCH(Bytes, expected);
        const auto count = loadInt32(file.data() + layout::pointCountOffset);
        const auto result =
            joinRoute(file, count, previous, to, static_cast<std::int16_t>(linkType));
        QVERIFY(result.ok());
        QVERIFY2(result->image == expected, imageDifference(result->image, expected));
        QCOMPARE(result->pointCount, count);
        QCOMPARE(result->changedPoints,
                 (std::vector<std::int32_t>{std::min(previous, to), std::max(previous, to)}));
        Bytes back = result->image;
        QVERIFY(result->delta.revert(back));
        QVERIFY2(back == file, imageDifference(back, file));
        Bytes again = file;
        QVERIFY(result->delta.apply(again));
        QVERIFY(again == expected);
    }

    void refusalsChangeNothing_data() {
        QTest::addColumn<Bytes>("file");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("why");

        const Bytes ending = buildFile(routeEndingAtThree());
        QTest::newRow("the previous point") << ending << 3 << 3 << int(EditRefusal::SamePoint);
        QTest::newRow("already linked") << ending << 3 << 1 << int(EditRefusal::LinkExists);
        QTest::newRow("no such point") << ending << 3 << 4 << int(EditRefusal::NoSuchPoint);
        QTest::newRow("previous no point") << ending << -1 << 0 << int(EditRefusal::NoSuchPoint);
        // A previous point with no slot has no open slot to fill.
        QTest::newRow("no open slot")
            << buildFile({at(0, 0, 0, {}), at(10, 0, 0, {})}) << 0 << 1
            << int(EditRefusal::NoSuchLink);
        std::vector<FixturePoint> full = routeStartingAtZero();
        full[1].links.assign(255, LinkRecord{2, 2, 5});
        QTest::newRow("255 links") << buildFile(full) << 0 << 1 << int(EditRefusal::LinksFull);
        std::vector<FixturePoint> far = routeStartingAtZero();
        far[1].record.x = 3e38f;
        far[0].record.x = -3e38f;
        QTest::newRow("too far") << buildFile(far) << 0 << 1
                                 << int(EditRefusal::DistanceNotFloat32);
    }
    void refusalsChangeNothing() {
        QFETCH(Bytes, file);
        QFETCH(int, previous);
        QFETCH(int, to);
        QFETCH(int, why);
        const auto result =
            joinRoute(file, loadInt32(file.data() + layout::pointCountOffset), previous, to, 1);
        QVERIFY(!result.ok());
        QCOMPARE(int(result.error().why), why);
    }
};

QTEST_GUILESS_MAIN(RouteJoin)
#include "route_join.moc"
