// The editor's join of the route being built to a point of the file: the file the core
// edit makes, the route ended (options to Ready), the joined point shown, one undo step
// that reopens the route; and the refusals, each writing nothing and leaving the route
// open.

#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"
#include "waypoint/route_join.h"

#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

// A link record to the given point; its other two values are the same for each link of the
// fixture.
LinkRecord to(std::int16_t target) {
    return {target, 1, 10};
}

FixturePoint at(float x, std::vector<LinkRecord> links) {
    PointRecord record = point(x);
    // Taken before the links are moved out in the return, after which their size could no longer
    // be relied on.
    record.linkCount2 = static_cast<std::uint8_t>(links.size());
    return {record, std::move(links)};
}

/// Points at x 10, 20 and 30 joined both ways in a row.
Bytes threePoints() {
    return buildFile({at(10, {to(1)}), at(20, {to(0), to(2)}), at(30, {to(1)})});
}

/// The editor on threePoints() with a pedestrian route open: its Start at x 40 (point
/// 3), a Middle point at x 50 (point 4), the route's previous point.
struct Session {
    TempFolder folder;
    std::filesystem::path path;
    Editor editor;
    RecordingFeedback feedback;

    Session() {
        defaultReplaceOptions().flush = false;
        path = folder.write("check.bin", threePoints());
        editor.resetRouteOptions();
        QCOMPARE(editor.open(path).status, OpenStatus::Opened);
        // Both x values lie beyond 30, so the new points become 3 and 4 and points 0 to 2 keep
        // their indexes.
        for (const auto& [x, position] :
             {std::pair(40.0, RoutePosition::Start), std::pair(50.0, RoutePosition::Middle)}) {
            QVERIFY(editor.add({x, 3.0, 4.0, PointKind::Pedestrian, position}, feedback).inserted);
        }
        // The tests rely on this: a join starts from point 4.
        QCOMPARE(editor.routeState().prevIndex, 4);
    }
    // Reads the file from disk on each call, so comparisons see what was really written and not
    // the editor's memory.
    Bytes bytes() const { return readBytes(path); }
};

} // namespace

class EditorRouteJoin : public QObject {
    Q_OBJECT
  private slots:
    // linkType is the value the chosen kind must give: 2 for Bars, 4 for Techno. Neither is the
    // route's own pedestrian kind, so the join has to use the kind it is passed.
    void joinWritesTheCoreEditEndsTheRouteAndUndoesInOneStep_data() {
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("linkType");
        QTest::newRow("point 0, bars") << 0 << int(PointKind::Bars) << 2;
        QTest::newRow("point 2, techno") << 2 << int(PointKind::Techno) << 4;
    }
    void joinWritesTheCoreEditEndsTheRouteAndUndoesInOneStep() {
        QFETCH(int, point);
        QFETCH(int, kind);
        QFETCH(int, linkType);
        Session s;
        // Bytes, route, options and step count are noted before the join, to be compared after it
        // and after the undo.
        const Bytes before = s.bytes();
        const RouteState route = s.editor.routeState();
        const RouteOptions options = s.editor.routeOptions();
        const std::size_t steps = s.editor.history().done();

        const StructuralOutcome joined = s.editor.joinRoute(point, PointKind(kind));
        QVERIFY(joined.done());
        QCOMPARE(joined.point, point);
        // The core function of the same name, run on the earlier bytes, gives the expected file: 5
        // points, previous point 4.
        const auto expected =
            joinRoute(before, 5, 4, point, static_cast<std::int16_t>(linkType));
        QVERIFY(expected.ok());
        QVERIFY2(s.bytes() == expected->image, imageDifference(s.bytes(), expected->image));
        QCOMPARE(s.editor.routeOptions(), RouteOptions::ready());
        QVERIFY(!s.editor.routeOpen());
        QCOMPARE(s.editor.history().done(), steps + 1);
        QCOMPARE(s.editor.history().undoStep()->kind, EditKind::JoinRoute);

        // One undo must restore the file and also the route, with its options and previous point,
        // so that building can go on.
        QVERIFY(s.editor.undo().done);
        QCOMPARE(s.bytes(), before);
        QCOMPARE(s.editor.routeState(), route);
        QCOMPARE(s.editor.routeOptions(), options);
        QVERIFY(s.editor.redo().done);
        QCOMPARE(s.bytes(), expected->image);
        QCOMPARE(s.editor.routeOptions(), RouteOptions::ready());
    }

    void refusalsWriteNothingAndKeepTheRouteOpen_data() {
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("why");
        QTest::newRow("the previous point") << 4 << int(PointKind::Pedestrian)
                                            << int(EditRefusal::SamePoint);
        // Point 4's second slot leads back to the Start.
        QTest::newRow("already linked") << 3 << int(PointKind::Pedestrian)
                                        << int(EditRefusal::LinkExists);
        // Point 0 can be joined with another kind, as the Bars row above shows, so the refusal
        // comes from the kind alone.
        QTest::newRow("N.P. chosen") << 0 << int(PointKind::Np) << int(EditRefusal::NoSuchLink);
        // The file holds points 0 to 4, so 5 is the first index past the end.
        QTest::newRow("no such point") << 5 << int(PointKind::Bars)
                                       << int(EditRefusal::NoSuchPoint);
    }
    void refusalsWriteNothingAndKeepTheRouteOpen() {
        QFETCH(int, point);
        QFETCH(int, kind);
        QFETCH(int, why);
        Session s;
        const Bytes before = s.bytes();
        const RouteOptions options = s.editor.routeOptions();
        const std::size_t steps = s.editor.history().done();
        const StructuralOutcome refused = s.editor.joinRoute(point, PointKind(kind));
        QCOMPARE(refused.status, StructuralStatus::Refused);
        // Must hold before the next line dereferences the optional.
        QVERIFY(refused.refusal);
        QCOMPARE(int(refused.refusal->why), why);
        QCOMPARE(s.bytes(), before);
        QCOMPARE(s.editor.routeOptions(), options);
        QCOMPARE(s.editor.history().done(), steps);
    }

    void withNoRouteOpenNothingIsJoined() {
        Session s;
        QVERIFY(s.editor.endRoute().done());
        // Taken after endRoute, so that only the effect of joinRoute is compared.
        const Bytes before = s.bytes();
        // A document is open here; NoDocument also stands for having no route to join. Point 0
        // would otherwise be a valid target.
        QCOMPARE(s.editor.joinRoute(0, PointKind::Pedestrian).status,
                 StructuralStatus::NoDocument);
        QCOMPARE(s.bytes(), before);
    }
};

QTEST_GUILESS_MAIN(EditorRouteJoin)
#include "route_join.moc"
