// The editor's move of a point on a file on disk: the file as the core move makes it, the
// point shown next at its new index, one undo step that gives the bytes back, the route
// being built going on across the move, the refusals, and nothing written into a file
// another program changed.

#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"
#include "support/recording_listener.h"

#include <QTest>
#include <limits>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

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
        editor.showPoint(1);
    }
    /// Add as the window runs it, the new point shown afterwards.
    std::int32_t add(double x, RoutePosition position) {
        const AddOutcome added =
            editor.add({x, 0.0, 0.0, PointKind::Pedestrian, position}, feedback);
        if (!added.inserted) {
            return -1;
        }
        editor.showPoint(added.newIndex + 1);
        return added.newIndex;
    }
    /// A move as the window runs it, the moved point shown afterwards.
    StructuralOutcome move(std::int32_t point, double x, double y = 0, double z = 0) {
        const auto outcome = editor.movePoint({point, x, y, z, false});
        if (outcome.done()) {
            editor.showPoint(outcome.point + 1);
        }
        return outcome;
    }
    Bytes bytes() const { return readBytes(path); }
};

} // namespace

class EditorMovePoint : public QObject {
    Q_OBJECT
  private slots:
    void movesShowsTheNewIndexAndUndoesInOneStep();
    void theRouteGoesOnAcrossAMove_data();
    void theRouteGoesOnAcrossAMove();
    void refusalsWriteNothing();
    void nothingIsWrittenIntoAFileAnotherProgramChanged();
};

void EditorMovePoint::movesShowsTheNewIndexAndUndoesInOneStep() {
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
    s.editor.showPoint(2);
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

void EditorMovePoint::theRouteGoesOnAcrossAMove_data() {
    QTest::addColumn<int>("pointToMove"); ///< -1: the route's previous point
    QTest::addColumn<double>("x");
    // After the Start step at x 25 the points are 10, 20, 25 (point 2, the route's
    // previous point), 30.
    QTest::newRow("the previous point, to the front") << -1 << 5.0;
    QTest::newRow("the previous point, to the end") << -1 << 35.0;
    QTest::newRow("a point past the previous one") << 0 << 27.0;
    QTest::newRow("a point from after it to before it") << 3 << 15.0;
}

void EditorMovePoint::theRouteGoesOnAcrossAMove() {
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
        r.editor.showPoint(1);
    }
    QVERIFY(r.add(startX, RoutePosition::Start) >= 0);
    QVERIFY(r.add(12, RoutePosition::End) >= 0);
    QVERIFY2(s.bytes() == r.bytes(), imageDifference(s.bytes(), r.bytes()));
}

void EditorMovePoint::refusalsWriteNothing() {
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

void EditorMovePoint::nothingIsWrittenIntoAFileAnotherProgramChanged() {
    Session s;
    Bytes theirs = threePoints();
    storeFloat32(theirs.data() + pointOffset(1) + layout::pointY, 5);
    theirs.insert(theirs.end(), 8, 0);
    writeBytes(s.path, theirs);
    RecordingListener told(s.editor);
    QCOMPARE(s.move(0, 25).status, StructuralStatus::FileChanged);
    QCOMPARE(s.bytes(), theirs);
    QCOMPARE(told.documentChanges().size(), std::size_t(1));
    QCOMPARE(told.documentChanges()[0].document, DocumentEvent::Reread);
    QVERIFY(s.move(0, 25).done());
}

QTEST_GUILESS_MAIN(EditorMovePoint)
#include "move_point.moc"
