// Undo and redo of every kind of write: the whole file as it was before the write
// after Undo, as the write left it after Redo, with the route state of each; refused,
// with the history cleared, once another program changed the file; and the run's
// backup, made once before the first write.

#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/read_only.h"
#include "support/recording_feedback.h"
#include "support/recording_listener.h"

#include <QTest>
#include <chrono>
#include <functional>
#include <optional>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

using Action = std::function<void(Editor&, Feedback&)>;

// Y and Z are the same for every point added; the tests vary only x, the place in the route and
// the kind.
AddInput at(double x, RoutePosition position, PointKind kind = PointKind::Pedestrian) {
    return {x, 1.5, -2, kind, position};
}

/// Add as the window runs it: the new point is shown afterwards.
Action add(AddInput input) {
    // The input is captured by value because the Action is run long after this call has returned,
    // often from a row of test data.
    return [input](Editor& editor, Feedback& feedback) {
        const AddOutcome added = editor.add(input, feedback);
        QVERIFY(added.inserted);
        // Later steps start from the point on show, so it has to be the new one, as it would be in
        // the window.
        editor.showIndex(added.newIndex);
    };
}

/// Shows the point with this index, as the window does before a save.
Action onPoint(std::int32_t index, Action then) {
    // Copies both arguments into the result, which may be kept in a data row. The point is shown
    // first because the saves act on the point on show and take no index.
    return [index, then](Editor& editor, Feedback& feedback) {
        editor.showIndex(index);
        then(editor, feedback);
    };
}

/// Five points at x 0, 10, ..., 40 on a line, each linked to its neighbours.
Bytes fivePoints() {
    // Y and z differ from point to point, so bytes put back in the wrong place show up in a
    // comparison. A point's link to the one before comes first: for point 2, row 0 leads to 1 and
    // row 1 to 3, while the end points have a row 0 only.
    std::vector<FixturePoint> points;
    for (int i = 0; i < 5; ++i) {
        FixturePoint p{point(float(i * 10), float(i), float(-i)), {}};
        p.record.np = static_cast<std::int16_t>(i == 3 ? 30 : 0);
        if (i > 0) {
            p.links.push_back({static_cast<std::int16_t>(i - 1), 1, 10});
        }
        if (i < 4) {
            p.links.push_back({static_cast<std::int16_t>(i + 1), 1, 10});
        }
        points.push_back(p);
    }
    return buildFile(points);
}

/// Opens a file as the window does: the route options reset, then point 0 shown.
void openLikeTheWindow(Editor& editor, const fs::path& path) {
    // The reset comes before the open, so a route left over from an earlier file or an earlier
    // open does not carry on.
    editor.resetRouteOptions();
    QCOMPARE(editor.open(path).status, OpenStatus::Opened);
    editor.showIndex(0);
}

// What Undo and Redo must bring back besides the file's bytes. The defaulted comparison covers all
// the members, so a member added here is checked by every test that compares states.
struct EditorState {
    RouteState route;
    RouteOptions options;
    std::int32_t pointCount = 0;

    bool operator==(const EditorState&) const = default;
};

EditorState stateOf(const Editor& editor) {
    return {editor.routeState(), editor.routeOptions(), editor.pointCount()};
}

// Each kind leaves a different trace: another size, another file under the same name, a later
// time, or nothing but the bytes.
enum class Change { Grown, ReplacedSameSize, RewrittenLater, SameTimeBytesChanged };

/// What another program does to the file. SameTimeBytesChanged changes the bytes at
/// offset and puts the modification time back, so that only the bytes tell.
void changeTheFile(const TempFolder& folder, const fs::path& path, Change change,
                   std::int64_t offset) {
    Bytes bytes = readBytes(path);
    // Read before any write, since writing moves the modification time.
    const auto time = fs::last_write_time(path);
    // Flips bits in one byte; XOR with a value that isn't zero is sure to change it, whatever it
    // held.
    bytes[static_cast<std::size_t>(offset)] ^= 0x5a;
    switch (change) {
    case Change::Grown:
        bytes.insert(bytes.end(), 8, 0);
        writeBytes(path, bytes);
        break;
    // The new file is written beside the old one and renamed over it, so the path leads to a
    // different file of the same size.
    case Change::ReplacedSameSize:
        writeBytes(folder.path("theirs.bin"), bytes);
        fs::rename(folder.path("theirs.bin"), path);
        break;
    case Change::RewrittenLater:
        writeBytes(path, bytes);
        // Sets the time a full second on, so that the difference does not depend on how finely the
        // file system keeps time.
        fs::last_write_time(path, time + std::chrono::seconds(1));
        break;
    case Change::SameTimeBytesChanged:
        writeBytes(path, bytes);
        // Has to come after the write, which would otherwise leave its own time on the file.
        fs::last_write_time(path, time);
        break;
    }
}

} // namespace

// Lets Qt Test hold the type in a data column and fetch it again. The macro specialises a Qt
// template, so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(trovela::EditKind)

class UndoRedo : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls init before each test function and each data row, so every one of them runs
    // with flushing off.
    void init() { defaultReplaceOptions().flush = false; }

    void everyWriteIsUndoneAndRedoneByteForByte_data();
    void everyWriteIsUndoneAndRedoneByteForByte();
    void undoRefusedOnceTheFileChanged_data();
    void undoRefusedOnceTheFileChanged();
    void redoRefusedOnceTheFileChanged();
    void undoingTheMiddleStepLetsTheRouteGoOnFromItsStart();
    void severalStepsBackAndForth();
    void onlyTheSameUntouchedFileKeepsItsHistory_data();
    void onlyTheSameUntouchedFileKeepsItsHistory();
    void linkRowsWaitForTheirPointAfterUndo();
    void backupHoldsTheFileFromBeforeTheFirstWrite();
};

// Each row gives what to do first, the write under test, and the kind and point its history step
// must name. lockFolder bars new files from the folder during the write, and endSelected corrects
// the route options expected after Undo.
void UndoRedo::everyWriteIsUndoneAndRedoneByteForByte_data() {
    QTest::addColumn<Action>("setUp");
    QTest::addColumn<Action>("action");
    QTest::addColumn<EditKind>("kind");
    QTest::addColumn<int>("point");
    QTest::addColumn<bool>("lockFolder");
    // The window's selection of End, which Add takes as the state before its step.
    QTest::addColumn<bool>("endSelected");
    const Action nothing = [](Editor&, Feedback&) {};
    // X 25 falls between 20 and 30, so the Start point goes in as point 3 and the old points 3 and
    // 4 become 4 and 5. The rows that use this as their set-up count their indices from there.
    const Action start = add(at(25, RoutePosition::Start));
    QTest::newRow("save Y") << nothing
                            << onPoint(2, [](Editor& e, Feedback&) { QVERIFY(e.saveY(5.5).ok()); })
                            << EditKind::Y << 2 << false << false;
    QTest::newRow("save Z") << nothing
                            << onPoint(4, [](Editor& e, Feedback&) { QVERIFY(e.saveZ(-7).ok()); })
                            << EditKind::Z << 4 << false << false;
    QTest::newRow("save N.P.") << nothing
                               << onPoint(1, [](Editor& e,
                                                Feedback& f) { QVERIFY(e.saveNp(77, f).ok()); })
                               << EditKind::Np << 1 << false << false;
    QTest::newRow("save nen") << nothing
                              << onPoint(3,
                                         [](Editor& e, Feedback&) {
                                             QVERIFY(e.saveNen({1, -2, 3, 255, 5, 6, 32767}).ok());
                                         })
                              << EditKind::Nen << 3 << false << false;
    // beginLinkEdit comes first, as it picks the row that acceptLinkEdit then changes: row 1 of
    // point 2, its link to point 3.
    QTest::newRow("new link target") << nothing
                                     << onPoint(2,
                                                [](Editor& e, Feedback&) {
                                                    e.beginLinkEdit(1);
                                                    QVERIFY(e.acceptLinkEdit(0, 9.25).ok());
                                                })
                                     << EditKind::LinkTarget << 2 << false << false;
    QTest::newRow("link row") << nothing
                              << onPoint(0,
                                         [](Editor& e, Feedback&) {
                                             QVERIFY(e.saveLinkRow(0, 4.0, 3, 16).ok());
                                         })
                              << EditKind::LinkRow << 0 << false << false;
    // X -5 is before every point, so the new one takes index 0 and all the others move up by one.
    QTest::newRow("Add, N.P. before every point")
        << nothing << add(at(-5, RoutePosition::Start, PointKind::Np)) << EditKind::Add << 0
        << false << false;
    QTest::newRow("Add, Start") << nothing << start << EditKind::Add << 3 << false << false;
    // With the Start point in, x 5 falls between 0 and 10. The new point takes index 1 and pushes
    // the Start point from 3 to 4, so Undo has to take the route's previous index back as well.
    QTest::newRow("Add, Middle before the Start")
        << start << add(at(5, RoutePosition::Middle, PointKind::Bars)) << EditKind::Add << 1
        << false << false;
    // Six points are there after the Start step, and x 45 is past the last of them, so the End
    // point is number 6.
    QTest::newRow("Add, End after the Start (beep, message)")
        << start << add(at(45, RoutePosition::End, PointKind::Techno)) << EditKind::Add << 6
        << false << true;
    // An N.P. point added while a route is open: the states compared before and after show whether
    // Undo and Redo keep that route as it was.
    QTest::newRow("Add, N.P. inside an open route")
        << start << add(at(12, RoutePosition::Middle, PointKind::Np)) << EditKind::Add << 2 << false
        << false;
    QTest::newRow("Add, in a folder that takes no new file")
        << start << add(at(5, RoutePosition::Middle)) << EditKind::Add << 1 << true << false;
    // Nothing has been written before the folder is locked, so this is the editor's first write.
    // It must succeed even though no new file can be made beside the one being edited.
    QTest::newRow("save Y, in a folder that takes no new file")
        << nothing << onPoint(2, [](Editor& e, Feedback&) { QVERIFY(e.saveY(5.5).ok()); })
        << EditKind::Y << 2 << true << false;

    // The lambda is wrapped in an Action because a data row needs the exact type of its column; a
    // bare lambda has a type of its own. j is captured by value, since the row outlives this
    // call's parameter.
    const auto deleting = [](std::int32_t j) {
        return Action([j](Editor& e, Feedback&) { QVERIFY(e.deletePoint(j).done()); });
    };
    // Captures by value for the same reason. The step that results is named after the point the
    // link starts from.
    const auto linking = [](std::int32_t from, std::int32_t to, bool bothWays) {
        return Action(
            [=](Editor& e, Feedback& f) { QVERIFY(e.addLink(from, to, bothWays, f).done()); });
    };
    QTest::newRow("delete a point")
        << nothing << onPoint(2, deleting(2)) << EditKind::DeletePoint << 2 << false << false;
    // After the Start step the new point is point 3, between x 20 and 30.
    QTest::newRow("delete a point inside an open route")
        << start << deleting(1) << EditKind::DeletePoint << 1 << false << false;
    // This deletion ends the route, so Undo has to bring back the open route along with the point,
    // and Redo has to end it again.
    QTest::newRow("delete the route's previous point")
        << start << deleting(3) << EditKind::DeletePoint << 3 << false << false;
    QTest::newRow("add a link") << nothing << linking(0, 3, false) << EditKind::AddLink << 0
                                << false << false;
    // In the file with the Start point in it, 4 is the point at x 30 and 1 the one at x 10.
    // Neither is the route's previous point, which is 3.
    QTest::newRow("add a link both ways inside an open route")
        << start << linking(4, 1, true) << EditKind::AddLink << 4 << false << false;
    // Row 1 of point 2, its link to point 3. The point is shown first because deleteLink takes a
    // row of the point on show.
    QTest::newRow("delete a link row")
        << nothing << onPoint(2, [](Editor& e, Feedback&) { QVERIFY(e.deleteLink(1).done()); })
        << EditKind::DeleteLink << 2 << false << false;
    QTest::newRow("delete a point, in a folder that takes no new file")
        << nothing << onPoint(1, deleting(1)) << EditKind::DeletePoint << 1 << true << false;
}

// Runs one row as write, Undo, Redo. The bytes and the editor's state are taken just before and
// just after the write; Undo must give back the first pair and Redo the second.
void UndoRedo::everyWriteIsUndoneAndRedoneByteForByte() {
    QFETCH(Action, setUp);
    QFETCH(Action, action);
    QFETCH(EditKind, kind);
    QFETCH(int, point);
    QFETCH(bool, lockFolder);
    QFETCH(bool, endSelected);
    TempFolder folder;
    const auto path = folder.write("check.bin", fivePoints());
    Editor editor;
    RecordingFeedback feedback;
    openLikeTheWindow(editor, path);
    // Before the lock and before the snapshots: the set-up may write to the file itself, and its
    // steps are not the ones under test.
    setUp(editor, feedback);
    std::optional<LockedFolder> lock;
    if (lockFolder) {
        lock.emplace(folder.root());
        if (!lock->locked()) {
            // Root may write into a folder whatever its permissions say, so the row would prove
            // nothing there.
            QSKIP("this file system cannot lock a folder against root");
        }
    }
    const Bytes before = readBytes(path);
    // Taken after the set-up, so a route that it opened is part of what Undo must restore.
    EditorState stateBefore = stateOf(editor);
    const std::int32_t shownBefore = editor.currentPoint();
    if (endSelected) {
        // After a Start step Middle is selected, while the window would have switched to End
        // before adding. Undo gives back the options with End, so the expected state is changed to
        // match.
        stateBefore.options.selected = RoutePosition::End;
    }
    action(editor, feedback);
    const Bytes after = readBytes(path);
    const EditorState stateAfter = stateOf(editor);
    // Guards the rest of the test: if the write had changed nothing, an Undo that did nothing
    // would pass as well.
    QVERIFY(after != before);
    QCOMPARE(editor.history().undoStep()->kind, kind);
    QCOMPARE(editor.history().undoStep()->point, point);

    const HistoryOutcome undone = editor.undo();
    QVERIFY(undone.done);
    QVERIFY2(readBytes(path) == before, imageDifference(readBytes(path), before));
    QVERIFY(stateOf(editor) == stateBefore);
    QCOMPARE(undone.pointCount, stateBefore.pointCount);
    // Undo of an Add shows the point that was on show before it, not the one that now
    // holds the new point's index; every other step shows the point it touched.
    QCOMPARE(undone.point,
             kind == EditKind::Add ? shownBefore : std::min(point, stateBefore.pointCount - 1));
    // The step has moved to the redo side with its kind unchanged.
    QCOMPARE(editor.history().redoStep()->kind, kind);
    // What the window does after Undo: show the point; a later Redo must still find
    // the file as Undo left it.
    editor.showIndex(undone.point);

    // Run after another point may have been shown, so Redo cannot lean on what the editor had on
    // show when the write was made.
    const HistoryOutcome redone = editor.redo();
    QVERIFY(redone.done);
    QVERIFY2(readBytes(path) == after, imageDifference(readBytes(path), after));
    QVERIFY(stateOf(editor) == stateAfter);
    QCOMPARE(redone.point, point);
    // Only one step was undone, so nothing is left to redo.
    QVERIFY(!editor.history().redoStep());
    QCOMPARE(editor.history().undoStep()->kind, kind);
    // No message about another program: the editor's own writes are what it saw.
    for (const auto& message : feedback.messages()) {
        QVERIFY(message.caption != messageText(Message::FileChangedCaption, 'e'));
    }
    // Opens the folder again before it is listed and, at the end of the test, cleaned up.
    lock.reset();
    // Neither the write nor Undo nor Redo may leave a temporary file behind, in the locked folder
    // or in an open one.
    for (const auto& name : folderEntries(folder.root())) {
        QVERIFY2(!name.starts_with(temporaryFileMarker), name.c_str());
    }
}

// Crosses two writes with four kinds of change, which makes eight rows: a save that keeps the
// file's size and an Add that makes it grow.
void UndoRedo::undoRefusedOnceTheFileChanged_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<Change>("change");
    QTest::addColumn<qint64>("changedOffset");
    const Action saveY = onPoint(2, [](Editor& e, Feedback&) { QVERIFY(e.saveY(5.5).ok()); });
    const Action addStart = add(at(25, RoutePosition::Start));
    // Inside the bytes that saveY wrote. When size and time are both as before, only reading the
    // file's bytes can show that this one is different.
    const qint64 yOfPoint2 = pointOffset(2) + layout::pointY;
    // Index 3 is where the Start point at x 25 goes in, so the changed byte lies in the record
    // that the Add inserted.
    const qint64 newRecord = pointOffset(3) + layout::pointNen2; // the Start point's record
    const std::pair<const char*, Change> changes[] = {
        {"grown", Change::Grown},
        {"replaced by rename, same size", Change::ReplacedSameSize},
        {"rewritten a second later", Change::RewrittenLater},
        {"bytes changed, time put back", Change::SameTimeBytesChanged}};
    for (const auto& [name, change] : changes) {
        QTest::addRow("save Y, %s", name) << saveY << change << yOfPoint2;
        QTest::addRow("Add, %s", name) << addStart << change << newRecord;
    }
}

// The other program's file must win: the step is refused, the history is emptied and the file is
// read afresh, with one message and one notice to the listeners.
void UndoRedo::undoRefusedOnceTheFileChanged() {
    QFETCH(Action, action);
    QFETCH(Change, change);
    QFETCH(qint64, changedOffset);
    TempFolder folder;
    const auto path = folder.write("check.bin", fivePoints());
    Editor editor;
    RecordingFeedback feedback;
    // undo() has no feedback parameter; this is how its refusal reaches the recorder.
    editor.setNoticeFeedback(&feedback);
    openLikeTheWindow(editor, path);
    action(editor, feedback);
    QVERIFY(editor.history().undoStep());
    changeTheFile(folder, path, change, changedOffset);
    const Bytes theirs = readBytes(path);
    // The set-up may have beeped or given messages; only those of the undo are to be counted.
    feedback.events.clear();
    // Attached after the write, so that it records only the changes that the undo announces.
    RecordingListener told(editor);

    QVERIFY(!editor.undo().done);
    // A refused undo writes nothing over the other program's bytes.
    QCOMPARE(readBytes(path), theirs);
    // Both directions go, since every step describes a file that is no longer there.
    QVERIFY(!editor.history().undoStep());
    QVERIFY(!editor.history().redoStep());
    // One message, naming the step that was not taken.
    QCOMPARE(feedback.captions(), std::vector<std::string>{"Undo"});
    QCOMPARE(feedback.messages()[0].body,
             explanationText(Explanation::UndoRefused, 'e').body);
    // Read again as an open reads it, for the window to show.
    QCOMPARE(told.documentChanges().size(), std::size_t(1));
    const EditorChange notice = told.documentChanges()[0];
    QCOMPARE(notice.document, DocumentEvent::Reread);
    // The count comes from the file as the other program left it: 5 points after the save, 6 after
    // the Add.
    QCOMPARE(notice.pointCount, loadInt32(theirs.data() + layout::pointCountOffset));
    // In the Add rows a route was open until now; reading the file again ends it.
    QCOMPARE(editor.routeOptions(), RouteOptions::ready());
    // Nothing more to refuse: the next Undo does nothing and says nothing.
    QVERIFY(!editor.undo().done);
    // The second undo finds an empty history, so neither a notice nor a message is added.
    QCOMPARE(told.documentChanges().size(), std::size_t(1));
    QCOMPARE(feedback.messages().size(), std::size_t(1));
    for (const auto& name : folderEntries(folder.root())) {
        QVERIFY2(!name.starts_with(temporaryFileMarker), name.c_str());
    }
}

void UndoRedo::redoRefusedOnceTheFileChanged() {
    TempFolder folder;
    const auto path = folder.write("check.bin", fivePoints());
    Editor editor;
    RecordingFeedback feedback;
    editor.setNoticeFeedback(&feedback);
    openLikeTheWindow(editor, path);
    // The Add and its Undo leave a single step to redo, on a file that the editor itself wrote
    // last.
    add(at(25, RoutePosition::Start))(editor, feedback);
    QVERIFY(editor.undo().done);
    // Undo of the route's Start ends the route, and says so.
    QCOMPARE(feedback.messages().size(), std::size_t(1));
    QCOMPARE(feedback.messages()[0].body, explanationText(Explanation::RouteEndedUndo, 'e').body);
    // Drops the message about the ended route, so that the check below sees the refusal alone.
    feedback.events.clear();
    // Replaces the file after the Undo, so Redo has to compare it with what Undo left and not with
    // what the Add left.
    changeTheFile(folder, path, Change::ReplacedSameSize, pointOffset(1));
    const Bytes theirs = readBytes(path);
    QVERIFY(!editor.redo().done);
    QCOMPARE(readBytes(path), theirs);
    QVERIFY(!editor.history().redoStep());
    QCOMPARE(feedback.captions(), std::vector<std::string>{"Redo"});
}

void UndoRedo::undoingTheMiddleStepLetsTheRouteGoOnFromItsStart() {
    // Start, Middle, Undo, End must leave the file Start, End leaves.
    TempFolder folder;
    // Two files with equal bytes, one for each way through the steps; any difference at the end
    // comes from the Middle step and its Undo.
    const auto withUndo = folder.write("undo.bin", fivePoints());
    const auto direct = folder.write("direct.bin", fivePoints());
    RecordingFeedback feedback;
    Editor editor;
    openLikeTheWindow(editor, withUndo);
    add(at(25, RoutePosition::Start))(editor, feedback);
    const EditorState afterStart = stateOf(editor);
    // X 5 is before the Start point, which moves from 3 to 4. Had Undo left the route's previous
    // index at 4, the End step would join the wrong point.
    add(at(5, RoutePosition::Middle))(editor, feedback);
    const HistoryOutcome undone = editor.undo();
    QVERIFY(undone.done);
    QVERIFY(stateOf(editor) == afterStart);
    // Middle is the selection that a Start step leaves, so the route is open again with its Start
    // as the last step made.
    QCOMPARE(editor.routeOptions(), RouteOptions::routeOpen(RoutePosition::Middle));
    // Undo does not show the point itself; the caller does, with the index that Undo returns.
    editor.showIndex(undone.point);
    add(at(45, RoutePosition::End))(editor, feedback);

    Editor other;
    openLikeTheWindow(other, direct);
    add(at(25, RoutePosition::Start))(other, feedback);
    add(at(45, RoutePosition::End))(other, feedback);
    QVERIFY2(readBytes(withUndo) == readBytes(direct),
             imageDifference(readBytes(withUndo), readBytes(direct)));
    // Equal files are not enough: the route state and options must agree too, or the next Add
    // would go differently.
    QVERIFY(stateOf(editor) == stateOf(other));
}

void UndoRedo::severalStepsBackAndForth() {
    TempFolder folder;
    const auto path = folder.write("check.bin", fivePoints());
    RecordingFeedback feedback;
    Editor editor;
    openLikeTheWindow(editor, path);
    // files[k] is the file after k steps, and files[0] the file as it was opened.
    std::vector<Bytes> files{readBytes(path)};
    // The steps build on each other. The Start goes in as point 3, where its Y is saved; the
    // Middle at x -3 then takes index 0, and the link row saved next is a row of that Middle
    // point.
    const Action steps[] = {
        add(at(25, RoutePosition::Start)),
        onPoint(3, [](Editor& e, Feedback&) { QVERIFY(e.saveY(99).ok()); }),
        add(at(-3, RoutePosition::Middle, PointKind::Bars)),
        onPoint(0, [](Editor& e, Feedback&) { QVERIFY(e.saveLinkRow(1, 2.5, 4, 2).ok()); }),
        add(at(41, RoutePosition::End))};
    for (const Action& step : steps) {
        step(editor, feedback);
        files.push_back(readBytes(path));
    }
    // From 5 down to 1: undoing step k must give files[k - 1]. The counter is unsigned, so the
    // loop stops at 1 and never goes below 0.
    for (std::size_t k = files.size() - 1; k > 0; --k) {
        const HistoryOutcome undone = editor.undo();
        QVERIFY(undone.done);
        // The step's number is the failure message, which tells how far back the mismatch lies.
        QVERIFY2(readBytes(path) == files[k - 1], QByteArray::number(qulonglong(k)));
        editor.showIndex(undone.point);
    }
    // All five steps are undone, so one more does nothing.
    QVERIFY(!editor.undo().done);
    for (std::size_t k = 1; k < files.size(); ++k) {
        const HistoryOutcome redone = editor.redo();
        QVERIFY(redone.done);
        QVERIFY2(readBytes(path) == files[k], QByteArray::number(qulonglong(k)));
        editor.showIndex(redone.point);
    }
    QVERIFY(!editor.redo().done);
    // A new write after two undos: what was undone is gone for good.
    QVERIFY(editor.undo().done);
    // The second of two undos from files[5]: the file is at files[3] now, with steps 4 and 5
    // waiting for Redo.
    QVERIFY(editor.undo().done);
    onPoint(1, [](Editor& e, Feedback&) { QVERIFY(e.saveZ(3).ok()); })(editor, feedback);
    // The new write drops those two steps, since they were made on a file without it.
    QVERIFY(!editor.history().redoStep());
    QVERIFY(editor.undo().done);
    // Undoing the new write leads back to files[3], the state that it was made on.
    QCOMPARE(readBytes(path), files[3]);
}

void UndoRedo::onlyTheSameUntouchedFileKeepsItsHistory_data() {
    QTest::addColumn<int>("next"); ///< 0 the same file, 1 it changed by another, 2 another
    QTest::addColumn<bool>("kept");
    QTest::newRow("the same file again, untouched") << 0 << true;
    QTest::newRow("the same file, changed by another program") << 1 << false;
    QTest::newRow("another file") << 2 << false;
}

// Two saves and one Undo leave a step on either side of the history, so the checks see whether
// opening a file keeps or clears both.
void UndoRedo::onlyTheSameUntouchedFileKeepsItsHistory() {
    QFETCH(int, next);
    QFETCH(bool, kept);
    TempFolder folder;
    const auto path = folder.write("check.bin", fivePoints());
    const auto other = folder.write("other.bin", fivePoints());
    RecordingFeedback feedback;
    Editor editor;
    openLikeTheWindow(editor, path);
    onPoint(1, [](Editor& e, Feedback&) { QVERIFY(e.saveZ(3).ok()); })(editor, feedback);
    onPoint(2, [](Editor& e, Feedback&) { QVERIFY(e.saveZ(4).ok()); })(editor, feedback);
    QVERIFY(editor.undo().done);
    const Bytes undone = readBytes(path);
    if (next == 1) {
        Bytes theirs = undone;
        // One byte more at the end is enough for the file to count as changed.
        theirs.push_back(0);
        writeBytes(path, theirs);
    }
    // Opened through the same editor, because the history lives in it and a new editor would start
    // without one.
    openLikeTheWindow(editor, next == 2 ? other : path);
    QCOMPARE(editor.history().redoStep() != nullptr, kept);
    QCOMPARE(editor.history().undoStep() != nullptr, kept);
    if (kept) {
        // The kept steps must still work: Redo brings the second save back, and two Undos then
        // take both saves out again.
        QVERIFY(editor.redo().done);
        QVERIFY(editor.undo().done);
        QVERIFY(editor.undo().done);
        QCOMPARE(readBytes(path), fivePoints());
    }
}

void UndoRedo::linkRowsWaitForTheirPointAfterUndo() {
    // Undo moves the links back: the rows shown before stand for no link of the file
    // until the point is shown again.
    TempFolder folder;
    const auto path = folder.write("check.bin", fivePoints());
    RecordingFeedback feedback;
    Editor editor;
    openLikeTheWindow(editor, path);
    add(at(-5, RoutePosition::Start, PointKind::Np))(editor, feedback);
    // With the new point at index 0, index 2 is the point at x 10, whose rows are now the ones the
    // editor holds.
    QCOMPARE(editor.showIndex(2).links.size(), std::size_t(2));
    // Takes the new record out again, so the links after it lie elsewhere in the file and index 2
    // means the point at x 20. Writing through the old rows would hit other bytes.
    QVERIFY(editor.undo().done);
    const Bytes undone = readBytes(path);
    // Refused even though the same index has two rows both before and after the Undo.
    QCOMPARE(editor.saveLinkRow(0, 1.0, 4, 1).error().code, ErrorCode::Refused);
    QCOMPARE(readBytes(path), undone);
    QCOMPARE(editor.showIndex(2).links.size(), std::size_t(2));
    // Showing the point found its rows again, so the very same call now goes through.
    QVERIFY(editor.saveLinkRow(0, 1.0, 4, 1).ok());
}

void UndoRedo::backupHoldsTheFileFromBeforeTheFirstWrite() {
    TempFolder folder;
    const Bytes original = fivePoints();
    const auto path = folder.write("check.bin", original);
    const auto backup = folder.path("check.bin.trovela-backup");
    RecordingFeedback feedback;
    Editor editor;
    openLikeTheWindow(editor, path);
    // Opening a file makes no backup; only a write does.
    QVERIFY(!fs::exists(backup));
    onPoint(1, [](Editor& e, Feedback&) { QVERIFY(e.saveY(3).ok()); })(editor, feedback);
    // The backup holds the file from before the save, so it is made before the write and not
    // after.
    QCOMPARE(readBytes(backup), original);
    // The later writes of the run, undo included, and another open of the same file
    // leave it alone.
    add(at(25, RoutePosition::Start))(editor, feedback);
    onPoint(2, [](Editor& e, Feedback&) { QVERIFY(e.saveZ(3).ok()); })(editor, feedback);
    QVERIFY(editor.undo().done);
    openLikeTheWindow(editor, path);
    onPoint(2, [](Editor& e, Feedback& f) { QVERIFY(e.saveNp(12, f).ok()); })(editor, feedback);
    QCOMPARE(readBytes(backup), original);
    // Nothing else is left in the folder either: no second backup and no temporary file.
    QCOMPARE(folderEntries(folder.root()),
             (std::vector<std::string>{"check.bin", "check.bin.trovela-backup"}));

    // The next run keeps a backup made minutes ago: it still holds the file from before
    // the recent edits.
    const Bytes found = readBytes(path);
    // A new Editor stands for the program started again: whether the last run already made a
    // backup is something it can only tell from the files.
    Editor nextRun;
    openLikeTheWindow(nextRun, path);
    add(at(-1, RoutePosition::Start, PointKind::Np))(nextRun, feedback);
    QCOMPARE(readBytes(backup), original);
    // A run after a longer pause backs up what it finds, keeping the older backup.
    setBack(backup, std::chrono::minutes(11));
    // The file with the last run's point in it. The backup has just been set back by 11 minutes,
    // so the next run no longer takes it for a recent one.
    const Bytes later = readBytes(path);
    Editor laterRun;
    openLikeTheWindow(laterRun, path);
    add(at(-2, RoutePosition::Start, PointKind::Np))(laterRun, feedback);
    QCOMPARE(readBytes(backup), later);
    // The older backup is moved aside under a number and not overwritten, so the file from before
    // the very first write can still be had.
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup.1")), original);
    // Makes sure that the run in between did change the file; otherwise the new backup could not
    // be told from one made before that run.
    QVERIFY(found != later);
}

QTEST_GUILESS_MAIN(UndoRedo)
#include "undo_redo.moc"
