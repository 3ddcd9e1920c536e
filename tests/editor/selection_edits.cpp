// The editor's edits on several points: the file as the core edit makes it, one undo
// step that gives the file back, the preview's counts, the route's open slot left alone
// while the route goes on, and refusals that write nothing.

#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"

#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

using Points = std::vector<std::int32_t>;

FixturePoint at(float x, std::vector<LinkRecord> links) {
    PointRecord record = point(x);
    // The record carries its own link count, which must agree with the list; it is read here,
    // before the list is moved from.
    record.linkCount2 = static_cast<std::uint8_t>(links.size());
    return {record, std::move(links)};
}

// The default distance of 10 is the spacing in x of neighbouring points in fivePoints.
LinkRecord to(std::int16_t target, float distance = 10) {
    return {target, 1, distance};
}

/// Points at x 10 to 50, 1 to 3 joined both ways in a row, 0 -> 1 and 4 -> 3 one way.
Bytes fivePoints() {
    return buildFile({at(10, {to(1)}), at(20, {to(2)}), at(30, {to(1), to(3)}), at(40, {to(2)}),
                      at(50, {to(3)})});
}

struct Session {
    TempFolder folder;
    std::filesystem::path path;
    Editor editor;
    RecordingFeedback feedback;

    // Turns flushing off before the editor writes anything, and resets the route options before
    // the open, so that each test starts with no route under way.
    explicit Session(const Bytes& bytes = fivePoints()) {
        defaultReplaceOptions().flush = false;
        path = folder.write("check.bin", bytes);
        editor.resetRouteOptions();
        QCOMPARE(editor.open(path).status, OpenStatus::Opened);
        editor.showIndex(0);
    }
    // Reads the disk again on each call, so comparisons see what was really written and not what
    // the editor holds in memory.
    Bytes bytes() const { return readBytes(path); }
};

// Takes the count from the file's header, to be held against the count the editor reports.
std::int32_t countOf(const Bytes& file) {
    return loadInt32(file.data() + layout::pointCountOffset);
}

} // namespace

class EditorSelectionEdits : public QObject {
    Q_OBJECT
  private slots:
    void eachEditWritesTheCoreEditAndUndoesInOneStep_data() {
        QTest::addColumn<int>("edit");
        QTest::addColumn<Points>("points");
        // What the preview must count: for a deletion the links from points that stay into points
        // that go, otherwise the links to be removed or added.
        QTest::addColumn<int>("previewLinks");
        QTest::addColumn<int>("shown");
        // 0 -> 1, 2 -> 1, 2 -> 3 and 4 -> 3 are lost, which makes 4. Points 0, 2 and 4 stay, and
        // old point 2 is shown at its new index 1. The selection is out of order on purpose of the
        // row: 3 comes before 1.
        QTest::newRow("delete points")
            << int(SelectionEdit::DeletePoints) << Points{3, 1} << 4 << 1;
        // Only 2 -> 3 comes from a point that stays. Three points are left, so the last of them,
        // 2, is shown.
        QTest::newRow("delete the last points")
            << int(SelectionEdit::DeletePoints) << Points{4, 3} << 1 << 2;
        // 0 -> 1, 1 -> 2 and 2 -> 1 have both ends selected; 2 -> 3 leads out of the selection and
        // is not counted.
        QTest::newRow("delete links among")
            << int(SelectionEdit::DeleteLinksAmong) << Points{0, 1, 2} << 3 << 0;
        // 1 -> 0 and 3 -> 4 are missing, so two links are added.
        QTest::newRow("make two-way")
            << int(SelectionEdit::MakeTwoWay) << Points{0, 1, 3, 4} << 2 << 0;
    }
    void eachEditWritesTheCoreEditAndUndoesInOneStep() {
        QFETCH(int, edit);
        QFETCH(Points, points);
        QFETCH(int, previewLinks);
        QFETCH(int, shown);
        Session s;
        const auto kind = static_cast<SelectionEdit>(edit);
        const auto preview = s.editor.previewSelectionEdit(kind, points);
        QVERIFY(preview);
        QCOMPARE(preview->points, static_cast<std::int32_t>(points.size()));
        QCOMPARE(preview->links, previewLinks);
        // The preview must leave the file alone.
        QCOMPARE(s.bytes(), fivePoints());

        const StructuralOutcome outcome = s.editor.editSelection(kind, points);
        QVERIFY(outcome.done());
        QCOMPARE(outcome.point, shown);
        const Bytes file = fivePoints();
        // The same edit is made in memory by the core function on a fresh copy of the file's five
        // points, so the editor is held to the core's result byte for byte.
        const StructuralResult expected =
            kind == SelectionEdit::DeletePoints       ? deletePoints(file, 5, points)
            : kind == SelectionEdit::DeleteLinksAmong ? deleteLinksAmong(file, 5, points)
                                                      : makeLinksTwoWay(file, 5, points);
        QCOMPARE(s.bytes(), expected->image);
        QCOMPARE(s.editor.pointCount(), countOf(expected->image));

        QVERIFY(s.editor.undo().done);
        QCOMPARE(s.bytes(), fivePoints());
        // A single undo has emptied the history, however many points the edit touched.
        QCOMPARE(s.editor.history().done(), std::size_t(0));
        QVERIFY(s.editor.redo().done);
        QCOMPARE(s.bytes(), expected->image);
    }

    void yOfSeveralPointsIsOneStep() {
        Session s;
        // The points go in as 4, 0 and the expected image is made with 0, 4: the order of a
        // selection must not matter.
        const StructuralOutcome outcome = s.editor.setSelectionY(Points{4, 0}, {true, -1.5});
        QVERIFY(outcome.done());
        QCOMPARE(s.bytes(), setPointsY(fivePoints(), 5, Points{0, 4}, {true, -1.5})->image);
        QVERIFY(s.editor.undo().done);
        QCOMPARE(s.bytes(), fivePoints());
    }

    void refusalsWriteNothing() {
        Session s;
        // Deleting all five would leave a file without points; the preview refuses it just as the
        // edit does.
        QVERIFY(!s.editor.previewSelectionEdit(SelectionEdit::DeletePoints, Points{0, 1, 2, 3, 4}));
        QCOMPARE(s.editor.editSelection(SelectionEdit::DeletePoints, Points{0, 1, 2, 3, 4}).status,
                 StructuralStatus::Refused);
        // Points 0 and 4 have no link between them, so there is nothing to delete.
        QCOMPARE(s.editor.editSelection(SelectionEdit::DeleteLinksAmong, Points{0, 4}).status,
                 StructuralStatus::Refused);
        // 1 -> 2 and 2 -> 1 both exist already, so there is nothing to add.
        QCOMPARE(s.editor.editSelection(SelectionEdit::MakeTwoWay, Points{1, 2}).status,
                 StructuralStatus::Refused);
        // 1e39 is beyond the largest 32-bit float, about 3.4e38.
        QCOMPARE(s.editor.setSelectionY(Points{2}, {false, 1e39}).status,
                 StructuralStatus::Refused);
        QCOMPARE(s.editor.editSelection(SelectionEdit::DeletePoints, Points{}).status,
                 StructuralStatus::Refused);
        QCOMPARE(s.bytes(), fivePoints());
        // A refused edit must not leave a step that Undo would then offer.
        QCOMPARE(s.editor.history().done(), std::size_t(0));
    }

    void theRoutesOpenSlotIsNoLinkAndTheRouteGoesOn() {
        // A Start at x 45 goes in as point 4; its one slot is the route's open slot, a
        // placeholder naming point 0. Deleting 0 and 1 neither deletes nor counts it;
        // the route follows its previous point to 2, and the End then fills the slot.
        Session s;
        const AddOutcome start =
            s.editor.add({45.0, 0.0, 0.0, PointKind::Pedestrian, RoutePosition::Start}, s.feedback);
        QVERIFY(start.inserted);
        // X 45 falls between 40 and 50, so the old point 4 moves up to 5.
        QCOMPARE(start.newIndex, 4);
        const auto preview =
            s.editor.previewSelectionEdit(SelectionEdit::DeletePoints, Points{0, 1});
        QVERIFY(preview);
        QCOMPARE(preview->links, 1); // 2 -> 1, and nothing of the open slot
        QVERIFY(s.editor.editSelection(SelectionEdit::DeletePoints, Points{0, 1}).done());
        // The Start choice stays disabled while a route is open, so this shows that the deletion
        // did not end the route.
        QVERIFY(!s.editor.routeOptions().startEnabled);
        // Two points before it are gone, so the Start point moves from 4 to 2.
        QCOMPARE(s.editor.routeState().prevIndex, 2);
        const AddOutcome end =
            s.editor.add({60.0, 0.0, 0.0, PointKind::Pedestrian, RoutePosition::End}, s.feedback);
        QVERIFY(end.inserted);
        // The Start point (now 2) links to the End point (4), and back.
        const auto points = decodeFile(s.bytes());
        // Still one link: the End step wrote over the placeholder instead of adding a second slot.
        QCOMPARE(points[2].links.size(), std::size_t(1));
        QCOMPARE(points[2].links[0].target, std::int16_t(4));
        QCOMPARE(points[4].links[0].target, std::int16_t(2));
    }
};

QTEST_GUILESS_MAIN(EditorSelectionEdits)
#include "selection_edits.moc"
