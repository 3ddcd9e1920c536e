// The history on its own: which step Undo and Redo take, a new step ending what could
// be redone, the bound on its memory, the oldest steps going first, and a step made of
// many changes taken back and made again as one.

#include "editor/history.h"
#include "support/recorded_moves.h"

#include <QTest>

using namespace trovela;

namespace {

/// A step of the given kind and point, holding about size bytes of patch.
HistoryStep step(EditKind kind, std::int32_t point, std::size_t size = 30) {
    HistoryStep s;
    s.kind = kind;
    s.point = point;
    s.change.patches.push_back(
        {0, std::vector<std::uint8_t>(size), std::vector<std::uint8_t>(size)});
    return s;
}

/// The points of the steps Undo would take in turn, newest first, then -1, then those
/// Redo would make again from the oldest on; the history itself stays as it is.
QList<int> undoAllThenRedoAll(History history) {
    QList<int> points;
    while (const HistoryStep* s = history.undoStep()) {
        points << s->point;
        history.undone();
    }
    points << -1;
    while (const HistoryStep* s = history.redoStep()) {
        points << s->point;
        history.redone();
    }
    return points;
}

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT
  private slots:
    void undoAndRedoWalkTheSteps();
    void aNewStepEndsWhatCouldBeRedone();
    void oldestStepsGoBeyondTheLimit();
    void aStepLargerThanTheLimitIsNotKept();
    void clearForgetsEverything();
    void aComposedStepIsOneUndo();
};

void HistoryTest::undoAndRedoWalkTheSteps() {
    History history;
    QVERIFY(!history.undoStep());
    QVERIFY(!history.redoStep());
    history.record(step(EditKind::Y, 1));
    history.record(step(EditKind::Add, 2));
    history.record(step(EditKind::Np, 3));
    QCOMPARE(history.undoStep()->kind, EditKind::Np);
    QVERIFY(!history.redoStep());
    history.undone();
    QCOMPARE(history.undoStep()->kind, EditKind::Add);
    QCOMPARE(history.redoStep()->kind, EditKind::Np);
    QCOMPARE(undoAllThenRedoAll(history), (QList<int>{2, 1, -1, 1, 2, 3}));
    history.undone();
    history.undone();
    QVERIFY(!history.undoStep());
    history.undone(); // nothing left: stays
    QCOMPARE(history.redoStep()->point, 1);
    history.redone();
    QCOMPARE(undoAllThenRedoAll(history), (QList<int>{1, -1, 1, 2, 3}));
}

void HistoryTest::aNewStepEndsWhatCouldBeRedone() {
    History history;
    for (int point = 1; point <= 4; ++point) {
        history.record(step(EditKind::Z, point));
    }
    history.undone();
    history.undone();
    const std::size_t before = history.memoryBytes();
    history.record(step(EditKind::LinkRow, 9));
    QVERIFY(!history.redoStep());
    QCOMPARE(history.size(), std::size_t(3));
    QVERIFY(history.memoryBytes() < before);
    QCOMPARE(undoAllThenRedoAll(history), (QList<int>{9, 2, 1, -1, 1, 2, 9}));
}

void HistoryTest::oldestStepsGoBeyondTheLimit() {
    const std::size_t one = step(EditKind::Y, 0, 1000).memoryBytes();
    History history(3 * one);
    for (int point = 0; point < 5; ++point) {
        history.record(step(EditKind::Y, point, 1000));
        QVERIFY(history.memoryBytes() <= history.limit());
    }
    QCOMPARE(history.size(), std::size_t(3));
    QCOMPARE(undoAllThenRedoAll(history), (QList<int>{4, 3, 2, -1, 2, 3, 4}));

    // Undone steps count too; the oldest done step goes before them.
    history.undone();
    history.record(step(EditKind::Nen, 7, 1000));
    QCOMPARE(undoAllThenRedoAll(history), (QList<int>{7, 3, 2, -1, 2, 3, 7}));
    QCOMPARE(History().limit(), std::size_t(64) << 20);
}

void HistoryTest::aStepLargerThanTheLimitIsNotKept() {
    History history(10000);
    history.record(step(EditKind::Y, 1, 100));
    history.record(step(EditKind::Add, 2, 20000));
    QCOMPARE(history.size(), std::size_t(0));
    QVERIFY(!history.undoStep());
    QCOMPARE(history.memoryBytes(), std::size_t(0));
}

void HistoryTest::clearForgetsEverything() {
    History history;
    history.record(step(EditKind::Y, 1));
    history.record(step(EditKind::Y, 2));
    history.undone();
    history.clear();
    QVERIFY(!history.undoStep());
    QVERIFY(!history.redoStep());
    QCOMPARE(history.memoryBytes(), std::size_t(0));
}

void HistoryTest::aComposedStepIsOneUndo() {
    // Two points moved in one step: records cut and inserted, targets lowered by the
    // first move and raised by the second. One Undo takes the file back, one Redo makes
    // it again, byte for byte.
    using namespace trovela::test;
    std::vector<FixturePoint> points;
    for (std::int16_t i = 0; i < 6; ++i) {
        points.push_back({point(float(i)), {{static_cast<std::int16_t>((i + 1) % 6), 1, 1},
                                            {static_cast<std::int16_t>((i + 3) % 6), 1, 3}}});
    }
    const Bytes start = buildFile(points);
    ImageRecorder recorder(start);
    recordMove(recorder, 6, 1, 4);
    recorder.makeCuts();
    recordMove(recorder, 6, 5, 0);
    auto [moved, delta] = std::move(recorder).finish();
    const Bytes expected = movedFile(decodeFile(movedFile(points, 1, 4)), 5, 0);
    QVERIFY2(moved == expected, imageDifference(moved, expected));

    History history;
    history.record(step(EditKind::Y, 0));
    HistoryStep composed;
    composed.kind = EditKind::Add;
    composed.point = 4;
    composed.change.image = std::move(delta);
    history.record(std::move(composed));
    QCOMPARE(history.size(), std::size_t(2));

    Bytes file = moved;
    QVERIFY(history.undoStep()->change.image->revert(file));
    history.undone();
    QVERIFY2(file == start, imageDifference(file, start));
    QCOMPARE(history.undoStep()->kind, EditKind::Y);
    QVERIFY(history.redoStep()->change.image->apply(file));
    history.redone();
    QVERIFY2(file == moved, imageDifference(file, moved));
    QVERIFY(!history.redoStep());
}

QTEST_GUILESS_MAIN(HistoryTest)
#include "history.moc"
