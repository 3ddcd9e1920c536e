// The editor's structural edits on a file on disk, the move of a point among them: the
// file as the core edit makes it, the point shown next, the route being built (followed
// to its new place, or ended), the preview of a deletion, one undo step for a move, the
// refusals (each said, nothing written), and nothing written into a file another
// program changed.

#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"
#include "support/recording_listener.h"

#include <QTest>
#include <functional>
#include <limits>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

/// A point of type 1 at x whose linkCount2 follows its links.
FixturePoint at(float x, std::vector<LinkRecord> links) {
    PointRecord record = point(x);
    record.linkCount2 = static_cast<std::uint8_t>(links.size());
    return {record, std::move(links)};
}

LinkRecord to(std::int16_t target, float distance = 10) {
    return {target, 1, distance};
}

/// Points at x 10, 20 and 30, joined both ways in a row; the links' distances are 10.
Bytes threePoints() {
    return buildFile({at(10, {to(1)}), at(20, {to(0), to(2)}), at(30, {to(1)})});
}

/// The editor with path open as the window opens it: the route options reset, point 0
/// shown.
struct Session {
    TempFolder folder;
    fs::path path;
    Editor editor;
    RecordingFeedback feedback;

    explicit Session(const Bytes& bytes = threePoints()) {
        defaultReplaceOptions().flush = false;
        path = folder.write("check.bin", bytes);
        editor.resetRouteOptions();
        QCOMPARE(editor.open(path).status, OpenStatus::Opened);
        editor.showIndex(0);
    }
    /// Add as the window runs it, the new point shown afterwards.
    std::int32_t add(double x, RoutePosition position, PointKind kind = PointKind::Pedestrian) {
        const AddOutcome added = editor.add({x, 0.0, 0.0, kind, position}, feedback);
        if (!added.inserted) {
            return -1;
        }
        editor.showIndex(added.newIndex);
        return added.newIndex;
    }
    /// A move as the window runs it, the moved point shown afterwards.
    StructuralOutcome move(std::int32_t point, double x, double y = 0, double z = 0) {
        const auto outcome = editor.movePoint({point, x, y, z, false});
        if (outcome.done()) {
            editor.showIndex(outcome.point);
        }
        return outcome;
    }
    /// What the window does after a structural edit: show the point it names.
    void show(const StructuralOutcome& outcome) {
        QVERIFY(outcome.done());
        editor.showIndex(outcome.point);
    }
    Bytes bytes() const { return readBytes(path); }
};

/// The placeholder of a new link slot while the link buffer holds a distance of 10.
LinkRecord placeholder() {
    return {0, 255, 10};
}

using Edit = std::function<StructuralOutcome(Editor&, Feedback&)>;

} // namespace

Q_DECLARE_METATYPE(Edit)

class EditorStructuralEdits : public QObject {
    Q_OBJECT
  private slots:
    void eachEditWritesTheCoreEditAndShowsItsPoint();
    void aDeletionBeforeTheRouteLetsTheNextStepWriteIntoItsSlot();
    void aLinkBeforeTheRouteLetsTheNextStepWriteIntoItsSlot();
    void editsOfTheRoutesPreviousPointEndTheRoute_data();
    void editsOfTheRoutesPreviousPointEndTheRoute();
    void deletingTheNpPointJustAddedGivesTheFileBack();
    void previewNamesThePointAndTheLinksIntoIt();
    void refusalsWriteNothing();
    void nothingIsWrittenIntoAFileAnotherProgramChanged_data();
    void nothingIsWrittenIntoAFileAnotherProgramChanged();
    void aMoveShowsTheNewIndexAndUndoesInOneStep();
    void theRouteGoesOnAcrossAMove_data();
    void theRouteGoesOnAcrossAMove();
    void refusedMovesWriteNothing();
};

void EditorStructuralEdits::eachEditWritesTheCoreEditAndShowsItsPoint() {
    {
        Session s;
        s.editor.showIndex(2);
        const auto outcome = s.editor.deletePoint(2);
        QVERIFY(outcome.done());
        // The last point went: the one before it is shown.
        QCOMPARE(outcome.point, 1);
        QCOMPARE(outcome.pointCount, 2);
        QCOMPARE(s.editor.pointCount(), 2);
        QCOMPARE(s.bytes(), buildFile({at(10, {to(1)}), at(20, {to(0)})}));
        QCOMPARE(s.editor.history().undoStep()->kind, EditKind::DeletePoint);
    }
    {
        Session s;
        const auto outcome = s.editor.deletePoint(0);
        QCOMPARE(outcome.point, 0);
        QCOMPARE(s.bytes(), buildFile({at(20, {to(1)}), at(30, {to(0)})}));
    }
    {
        Session s;
        const auto outcome = s.editor.addLink(0, 2, true, s.feedback);
        QVERIFY(outcome.done());
        QCOMPARE(outcome.point, 0);
        QCOMPARE(s.bytes(), buildFile({at(10, {to(1), to(2, 20)}), at(20, {to(0), to(2)}),
                                       at(30, {to(1), to(0, 20)})}));
        QVERIFY(s.feedback.events.empty());
    }
    {
        Session s;
        s.editor.showIndex(1);
        const auto outcome = s.editor.deleteLink(0);
        QVERIFY(outcome.done());
        QCOMPARE(outcome.point, 1);
        QCOMPARE(s.bytes(), buildFile({at(10, {to(1)}), at(20, {to(2)}), at(30, {to(1)})}));
        // The grid of the point is found again when it is shown: until then no row is one.
        QCOMPARE(s.editor.deleteLink(0).status, StructuralStatus::Refused);
        s.show(outcome);
        QVERIFY(s.editor.deleteLink(0).done());
        QCOMPARE(s.bytes(), buildFile({at(10, {to(1)}), at(20, {}), at(30, {to(1)})}));
    }
}

void EditorStructuralEdits::aDeletionBeforeTheRouteLetsTheNextStepWriteIntoItsSlot() {
    Session s;
    // Start at x 25: point 2, its slot at 8 + 4 * 30 + 8 * 3.
    QCOMPARE(s.add(25, RoutePosition::Start), 2);
    QCOMPARE(s.editor.routeState().prevFirstLinkOffset, 152);
    // Point 1 goes, with the links into it: the Start point is point 1 now, its slot
    // right at the start of the link block.
    s.show(s.editor.deletePoint(1));
    QCOMPARE(s.editor.routeState().prevIndex, 1);
    QCOMPARE(s.editor.routeState().prevFirstLinkOffset, 98);
    QVERIFY(!s.editor.routeOptions().startEnabled);
    // The End step writes the Start point's link forward into its slot.
    QCOMPARE(s.add(40, RoutePosition::End), 3);
    QCOMPARE(s.bytes(), buildFile({at(10, {}),
                                   {addedRecord(1, 25, 1), {{3, 1, 15}}},
                                   at(30, {}),
                                   {addedRecord(1, 40, 1), {{1, 1, 15}}}}));
    QCOMPARE(s.feedback.beeps(), 1);
}

void EditorStructuralEdits::aLinkBeforeTheRouteLetsTheNextStepWriteIntoItsSlot() {
    Session s;
    QCOMPARE(s.add(25, RoutePosition::Start), 2);
    // A link from point 0 to point 3 goes in before the Start point's slot.
    s.show(s.editor.addLink(0, 3, false, s.feedback));
    QCOMPARE(s.editor.routeState().prevIndex, 2);
    QCOMPARE(s.editor.routeState().prevFirstLinkOffset, 160);
    // A Middle step before the Start point: its link forward at the slot + 46.
    s.editor.showIndex(2);
    QCOMPARE(s.add(22, RoutePosition::Middle), 2);
    QCOMPARE(s.bytes(), buildFile({at(10, {to(1), to(4, 20)}),
                                   at(20, {to(0), to(4)}),
                                   {addedRecord(1, 22, 2), {placeholder(), {3, 1, 3}}},
                                   {addedRecord(1, 25, 1), {{2, 1, 3}}},
                                   at(30, {to(1)})}));
}

void EditorStructuralEdits::editsOfTheRoutesPreviousPointEndTheRoute_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("routeEnds");
    QTest::addColumn<int>("previous"); ///< the route's previous point after the edit
    QTest::addColumn<int>("slot");     ///< its first slot after the edit
    // After the Start step at x 25 the points are 10, 20, 25 (point 2, the route's
    // previous point, its one slot a placeholder leading to point 0), 30.
    QTest::newRow("deleting the previous point")
        << Edit([](Editor& e, Feedback&) { return e.deletePoint(2); }) << true << 0 << 0;
    // The placeholder is no link into point 0: it stays, and so does the route. One record
    // and point 0's own link fewer, point 1's link into point 0 gone: 8 + 3 * 30 + 8 * 1.
    QTest::newRow("deleting the point its placeholder leads to")
        << Edit([](Editor& e, Feedback&) { return e.deletePoint(0); }) << false << 1 << 106;
    QTest::newRow("a link from the previous point")
        << Edit([](Editor& e, Feedback& f) { return e.addLink(2, 3, false, f); }) << true << 0
        << 0;
    QTest::newRow("a link both ways with the previous point")
        << Edit([](Editor& e, Feedback& f) { return e.addLink(3, 2, true, f); }) << true << 0
        << 0;
    QTest::newRow("deleting a link of the previous point") << Edit([](Editor& e, Feedback&) {
        e.showIndex(2);
        return e.deleteLink(0);
    }) << true << 0 << 0;
    // The link goes in after the previous point's slot, which stays at 152.
    QTest::newRow("a link into the previous point")
        << Edit([](Editor& e, Feedback& f) { return e.addLink(3, 2, false, f); }) << false << 2
        << 152;
    // One record fewer, and point 1's link to point 3 goes with it: 8 + 3 * 30 + 8 * 2.
    QTest::newRow("deleting a point after it")
        << Edit([](Editor& e, Feedback&) { return e.deletePoint(3); }) << false << 2 << 114;
}

void EditorStructuralEdits::editsOfTheRoutesPreviousPointEndTheRoute() {
    QFETCH(Edit, edit);
    QFETCH(bool, routeEnds);
    QFETCH(int, previous);
    QFETCH(int, slot);
    Session s;
    QCOMPARE(s.add(25, RoutePosition::Start), 2);
    const RouteState route = s.editor.routeState();
    QVERIFY(edit(s.editor, s.feedback).done());
    if (routeEnds) {
        QCOMPARE(s.editor.routeOptions(), RouteOptions::ready());
        // As after an End step: the Start step that must come next sets it afresh.
        QCOMPARE(s.editor.routeState(), route);
    } else {
        QCOMPARE(s.editor.routeOptions(), RouteOptions::routeOpen(RoutePosition::Middle));
        QCOMPARE(s.editor.routeState().prevIndex, previous);
        QCOMPARE(s.editor.routeState().prevFirstLinkOffset, slot);
    }
    // Undo takes the route back to where it stood.
    QVERIFY(s.editor.undo().done);
    QCOMPARE(s.editor.routeState(), route);
    QCOMPARE(s.editor.routeOptions(), RouteOptions::routeOpen(RoutePosition::Middle));
}

void EditorStructuralEdits::deletingTheNpPointJustAddedGivesTheFileBack() {
    for (const double x : {-5.0, 10.0, 15.0, 30.0, 99.0}) {
        Session s;
        const Bytes before = s.bytes();
        const std::int32_t added = s.add(x, RoutePosition::Start, PointKind::Np);
        QVERIFY(added >= 0);
        s.show(s.editor.deletePoint(added));
        QCOMPARE(s.bytes(), before);
        QCOMPARE(s.editor.pointCount(), 3);
    }
}

void EditorStructuralEdits::previewNamesThePointAndTheLinksIntoIt() {
    Session s(buildFile({at(10, {to(1)}), at(20, {to(0), to(2), to(1)}), at(30, {to(1), to(1)})}));
    s.editor.showIndex(1);
    const auto preview = s.editor.previewDeletion();
    QVERIFY(preview);
    QCOMPARE(preview->point, 1);
    // Its own link to itself goes with its own links, not among those into it.
    QCOMPARE(preview->linksInto, 3);

    Session only(buildFile({at(10, {})}));
    QVERIFY(!only.editor.previewDeletion());
    QCOMPARE(only.editor.deletePoint(0).refusal->why, EditRefusal::OnlyPoint);
}

void EditorStructuralEdits::refusalsWriteNothing() {
    std::vector<LinkRecord> full(255, to(1));
    Session s(buildFile({at(10, full), at(20, {to(0)}), at(30, {})}));
    const Bytes before = s.bytes();
    const auto said = s.editor.addLink(2, 0, true, s.feedback);
    QCOMPARE(said.status, StructuralStatus::Refused);
    QCOMPARE(said.refusal->why, EditRefusal::LinksFull);
    QCOMPARE(s.feedback.messages().size(), std::size_t(1));
    QCOMPARE(s.feedback.messages()[0].caption, std::string("Add link"));
    QCOMPARE(s.feedback.messages()[0].body,
             std::string("Point 0 already has 255 links, the most a point can have."));
    for (const auto& outcome :
         {s.editor.addLink(1, 0, false, s.feedback), s.editor.addLink(1, 1, false, s.feedback),
          s.editor.addLink(1, 3, false, s.feedback), s.editor.deletePoint(3),
          s.editor.deletePoint(-1)}) {
        QCOMPARE(outcome.status, StructuralStatus::Refused);
    }
    QCOMPARE(s.bytes(), before);
    QVERIFY(!s.editor.history().undoStep());
}

void EditorStructuralEdits::nothingIsWrittenIntoAFileAnotherProgramChanged_data() {
    QTest::addColumn<Edit>("edit");
    QTest::newRow("delete point")
        << Edit([](Editor& e, Feedback&) { return e.deletePoint(1); });
    QTest::newRow("move point")
        << Edit([](Editor& e, Feedback&) { return e.movePoint({0, 25, 0, 0}); });
}

void EditorStructuralEdits::nothingIsWrittenIntoAFileAnotherProgramChanged() {
    QFETCH(Edit, edit);
    Session s;
    Bytes theirs = threePoints();
    storeFloat32(theirs.data() + pointOffset(1) + layout::pointY, 5);
    theirs.insert(theirs.end(), 8, 0);
    writeBytes(s.path, theirs);
    RecordingListener told(s.editor);
    const auto outcome = edit(s.editor, s.feedback);
    QCOMPARE(outcome.status, StructuralStatus::FileChanged);
    QCOMPARE(s.bytes(), theirs);
    QCOMPARE(told.documentChanges().size(), std::size_t(1));
    QCOMPARE(told.documentChanges()[0].document, DocumentEvent::Reread);
    // Read again, the next edit goes ahead on the file as it is now.
    QVERIFY(s.editor.addLink(0, 2, false, s.feedback).done());
}

void EditorStructuralEdits::aMoveShowsTheNewIndexAndUndoesInOneStep() {
    Session s;
    const Bytes before = s.bytes();
    QCOMPARE(s.editor.pointToMove(), std::optional(decodeFile(before)[0].record));
    RecordingListener told(s.editor);
    const auto outcome = s.editor.movePoint({0, 25, 0, 0});
    QVERIFY(outcome.done());
    // Point 0 went between x 20 and 30: it is point 1 now, and goes on show.
    QCOMPARE(outcome.point, 1);
    QCOMPARE(told.changes.size(), std::size_t(1));
    QCOMPARE(told.changes[0].pointToShow, std::optional<std::int32_t>(1));
    s.editor.showIndex(1);
    QCOMPARE(s.editor.currentPoint(), 1);
    const Bytes moved = buildFile({at(20, {to(1, 5), to(2)}), at(25, {to(0, 5)}), at(30, {to(0)})});
    QCOMPARE(s.bytes(), moved);
    QCOMPARE(s.editor.pointToMove()->x, 25.f);
    const HistoryStep* step = s.editor.history().undoStep();
    QVERIFY(step);
    QCOMPARE(step->kind, EditKind::MovePoint);
    QCOMPARE(historyItemText(HistoryDirection::Undo, step->kind, step->point, 'e'),
             std::string("Undo Move of point 0"));
    QCOMPARE(s.editor.history().size(), std::size_t(1));

    const auto undone = s.editor.undo();
    QVERIFY(undone.done);
    QCOMPARE(s.bytes(), before);
    // The moved point, back at its old index.
    QCOMPARE(undone.point, 0);
    QVERIFY(s.editor.redo().done);
    QCOMPARE(s.bytes(), moved);
}

void EditorStructuralEdits::theRouteGoesOnAcrossAMove_data() {
    QTest::addColumn<int>("pointToMove"); ///< -1: the route's previous point
    QTest::addColumn<double>("x");
    // After the Start step at x 25 the points are 10, 20, 25 (point 2, the route's
    // previous point), 30.
    QTest::newRow("the previous point, to the front") << -1 << 5.0;
    QTest::newRow("the previous point, to the end") << -1 << 35.0;
    QTest::newRow("a point past the previous one") << 0 << 27.0;
    QTest::newRow("a point from after it to before it") << 3 << 15.0;
}

void EditorStructuralEdits::theRouteGoesOnAcrossAMove() {
    // Start, a move, End: the same bytes as the move made first and the route after it,
    // or, for the route's previous point, as its Start added at the new X.
    QFETCH(int, pointToMove);
    QFETCH(double, x);
    Session s;
    QCOMPARE(s.add(25, RoutePosition::Start), 2);
    QVERIFY(s.move(pointToMove < 0 ? 2 : pointToMove, x).done());
    QVERIFY(!s.editor.routeOptions().startEnabled);
    QVERIFY(s.add(12, RoutePosition::End) >= 0);

    Session r;
    double startX = 25;
    if (pointToMove < 0) {
        startX = x;
    } else {
        // The file's own points are 0, 1 and 3 of the file with the Start point in it.
        const std::int32_t own = pointToMove > 2 ? pointToMove - 1 : pointToMove;
        QVERIFY(r.move(own, x).done());
        r.editor.showIndex(0);
    }
    QVERIFY(r.add(startX, RoutePosition::Start) >= 0);
    QVERIFY(r.add(12, RoutePosition::End) >= 0);
    QVERIFY2(s.bytes() == r.bytes(), imageDifference(s.bytes(), r.bytes()));
}

void EditorStructuralEdits::refusedMovesWriteNothing() {
    const float most = std::numeric_limits<float>::max();
    Session s(buildFile({at(-most, {to(1)}), at(0, {}), at(10, {})}));
    const Bytes before = s.bytes();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto notFloat = s.move(1, nan);
    QCOMPARE(notFloat.status, StructuralStatus::Refused);
    QCOMPARE(notFloat.refusal->why, EditRefusal::NotFloat32);
    const auto tooFar = s.move(1, most);
    QCOMPARE(tooFar.refusal->why, EditRefusal::DistanceNotFloat32);
    QCOMPARE(s.move(3, 0).refusal->why, EditRefusal::NoSuchPoint);
    QCOMPARE(s.bytes(), before);
    QVERIFY(!s.editor.history().undoStep());
    QVERIFY(s.feedback.events.empty());
}

QTEST_GUILESS_MAIN(EditorStructuralEdits)
#include "structural_edits.moc"
