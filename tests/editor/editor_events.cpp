// What the editor tells its views: one change after each action that changed
// anything, saying what it changed, and nothing after one that changed nothing.

#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"
#include "support/recording_listener.h"

#include <QDir>
#include <QTest>
#include <functional>

using namespace trovela;
using namespace trovela::test;

namespace {

using Action = std::function<void(Editor&, Feedback&)>;

/// Four points on a line, each linked to its neighbours.
Bytes fourPoints() {
    // The links run 0 to 1, 1 to 0 and 2, 2 to 1 and 3, and 3 to 2: six in all, each with link
    // type 1 and a stored distance of 10. Points 1 and 2 therefore have two link rows, the end
    // points one.
    std::vector<FixturePoint> points;
    for (int i = 0; i < 4; ++i) {
        FixturePoint p{point(float(i * 10), float(i), float(-i)), {}};
        // N.P. runs from 10 to 13 and so differs from the index. Point 2 holds 12, which makes a
        // save of 12 for point 1 a clash, and N.P. 13 is found at index 3.
        p.record.np = static_cast<std::int16_t>(10 + i);
        if (i > 0) {
            p.links.push_back({static_cast<std::int16_t>(i - 1), 1, 10});
        }
        if (i < 3) {
            p.links.push_back({static_cast<std::int16_t>(i + 1), 1, 10});
        }
        points.push_back(p);
    }
    return buildFile(points);
}

AddInput start(double x) {
    return {x, 1.5, -2, PointKind::Pedestrian, RoutePosition::Start};
}

// An unset optional means the change must leave that field unset too. That is not the same as
// zero: a pointCount of 0 is told when the file has no points.
struct Expected {
    DocumentEvent document = DocumentEvent::None;
    std::optional<std::int32_t> pointCount;
    std::optional<WrittenPoints> written;
    bool routeChanged = false;
    std::optional<std::int32_t> pointShown;
    std::optional<std::int32_t> pointToShow;
};

// The result is an optional so that one table column can hold either an expected change or the
// absence of any change.
std::optional<Expected> expect(DocumentEvent document, std::optional<std::int32_t> pointCount = {},
                               std::optional<WrittenPoints> written = {}, bool routeChanged = false,
                               std::optional<std::int32_t> pointShown = {},
                               std::optional<std::int32_t> pointToShow = {}) {
    return Expected{document, pointCount, written, routeChanged, pointShown, pointToShow};
}

} // namespace

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, which has to know both of
// these types.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(std::optional<Expected>)

class EditorEvents : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this before each test function and before each row of a table, so the setting
    // is in place before any file is written.
    void init() { defaultReplaceOptions().flush = false; }

    void eachActionTellsWhatItChanged_data();
    void eachActionTellsWhatItChanged();
    void aListenerMayStartAnotherAction();
    void aListenerThatUnsubscribesHearsNoMore();
};

void EditorEvents::eachActionTellsWhatItChanged_data() {
    QTest::addColumn<Action>("before"); // after the open of the four points, point 1 on show
    QTest::addColumn<Action>("action");
    QTest::addColumn<std::optional<Expected>>("told"); // nothing: no change is told

    const Action nothing = [](Editor&, Feedback&) {};
    // The new point gets index 4, after points 0 to 3. QVERIFY returns from the lambda only, so a
    // failure in an action marks the test as failed without ending it there.
    const Action startRoute = [](Editor& e, Feedback& f) { QVERIFY(e.add(start(55), f).inserted); };
    // The bytes are captured by value because the action runs long after this call has returned.
    // The path is worked out inside the action, since the current directory becomes the row's own
    // temporary folder only when the test body runs.
    const auto openFile = [](Bytes bytes) -> Action {
        return [bytes](Editor& e, Feedback&) {
            const auto path =
                std::filesystem::path(QDir::currentPath().toStdString()) / "other.bin";
            writeBytes(path, bytes);
            e.open(path);
        };
    };
    Bytes empty = fourPoints();
    // Only the count field becomes 0; the records and links stay in the bytes, so the count alone
    // makes this a file with no points.
    storeInt32(empty.data() + layout::pointCountOffset, 0);
    const auto written = [](std::int32_t first, std::int32_t last, bool count) {
        return std::optional<WrittenPoints>(WrittenPoints{first, last, count});
    };
    using D = DocumentEvent;
    const std::optional<Expected> none;

    // Opening also puts point 0 on show, and both facts arrive in a single change. In this table a
    // pointCount is told only together with a document event.
    QTest::newRow("open") << nothing << openFile(fourPoints())
                          << expect(D::Opened, 4, {}, false, 0, {});
    QTest::newRow("open of a file with no points")
        << nothing << openFile(empty) << expect(D::Closed, 0);
    QTest::newRow("open of a file that is not there")
        << nothing << Action([](Editor& e, Feedback&) { e.open("/nonexistent/check.bin"); })
        << none;
    // The Start added beforehand leaves a route open, so the reset has something to change. In the
    // next row the options were already reset by the test body, and nothing is told.
    QTest::newRow("reset of the options of an open route")
        << startRoute << Action([](Editor& e, Feedback&) { e.resetRouteOptions(); })
        << expect(D::None, {}, {}, true);
    QTest::newRow("reset of ready options")
        << nothing << Action([](Editor& e, Feedback&) { e.resetRouteOptions(); }) << none;
    QTest::newRow("show") << nothing << Action([](Editor& e, Feedback&) { e.showIndex(2); })
                          << expect(D::None, {}, {}, false, 2);
    QTest::newRow("save Y") << nothing
                            << Action([](Editor& e, Feedback&) { QVERIFY(e.saveY(7.0).ok()); })
                            << expect(D::None, {}, written(1, 1, false));
    // The largest float32 is about 3.4e38, so 1e300 is refused before it can count as a write.
    QTest::newRow("save Y that no float32 holds")
        << nothing << Action([](Editor& e, Feedback&) { QVERIFY(!e.saveY(1e300).ok()); }) << none;
    QTest::newRow("save N.P. another point holds")
        << nothing << Action([](Editor& e, Feedback& f) { QVERIFY(!e.saveNp(12, f).ok()); })
        << none;
    // The written range names point 1, which owns the link row, and not point 0, which the link
    // leads to.
    QTest::newRow("save of a link row") << nothing << Action([](Editor& e, Feedback&) {
        QVERIFY(e.saveLinkRow(0, 4.0, 0, 1).ok());
    }) << expect(D::None, {}, written(1, 1, false));
    QTest::newRow("find N.P.") << nothing << Action([](Editor& e, Feedback& f) {
        QCOMPARE(e.findNpIndex(13, false, f), std::optional<std::int32_t>(3));
    }) << none;
    // The range covers all five points, 0 to 4, although one was added. The changed number of
    // points is told by the flag in the written range, while pointCount stays unset.
    QTest::newRow("Add, Start") << nothing << startRoute
                                << expect(D::None, {}, written(0, 4, true), true, {}, 4);
    QTest::newRow("Add without coordinates")
        << nothing << Action([](Editor& e, Feedback& f) { QVERIFY(!e.add({}, f).inserted); })
        << none;
    // Three points remain, 0 to 2, and the former point 2 now has index 1, so that index is still
    // valid to show.
    QTest::newRow("delete point") << nothing << Action([](Editor& e, Feedback&) {
        QVERIFY(e.deletePoint(1).done());
    }) << expect(D::None, {}, written(0, 2, true), false, {}, 1);
    // Point 4 was the last one, so its index is gone after the delete and the point to show falls
    // back to 3. The route changes too, because its Start was removed.
    QTest::newRow("delete the route's point")
        << startRoute << Action([](Editor& e, Feedback&) { QVERIFY(e.deletePoint(4).done()); })
        << expect(D::None, {}, written(0, 3, true), true, {}, 3);
    QTest::newRow("add link") << nothing << Action([](Editor& e, Feedback& f) {
        QVERIFY(e.addLink(0, 3, false, f).done());
    }) << expect(D::None, {}, written(0, 3, false), false, {}, 0);
    // The link joins points 1 and 0, yet the range is 0 to 3: adding or deleting a link reports
    // the whole file as written, with the number of points unchanged.
    QTest::newRow("delete link") << nothing << Action([](Editor& e, Feedback&) {
        QVERIFY(e.deleteLink(0).done());
    }) << expect(D::None, {}, written(0, 3, false), false, {}, 1);
    // The save itself asks for no point to be shown, but its undo does, as the user may have moved
    // to another point since.
    QTest::newRow("undo of save Y")
        << Action([](Editor& e, Feedback&) { QVERIFY(e.saveY(7.0).ok()); })
        << Action([](Editor& e, Feedback&) { QVERIFY(e.undo().done); })
        << expect(D::None, {}, written(1, 1, false), false, {}, 1);
    QTest::newRow("undo of the Start")
        << startRoute << Action([](Editor& e, Feedback&) { QVERIFY(e.undo().done); })
        << expect(D::None, {}, written(0, 3, true), true, {}, 1); // on show before the Add
    QTest::newRow("undo with nothing to undo")
        << nothing << Action([](Editor& e, Feedback&) { QVERIFY(!e.undo().done); }) << none;
    // Eight more bytes at the end leave the count field at 4. The save fails, and the one change
    // reports the file as read again, with no written range.
    QTest::newRow("save Y into a file another program grew") << Action([](Editor& e, Feedback&) {
        Bytes theirs = readBytes(e.documentPath());
        theirs.insert(theirs.end(), 8, 0);
        writeBytes(e.documentPath(), theirs);
    }) << Action([](Editor& e, Feedback&) { QVERIFY(!e.saveY(7.0).ok()); })
                                                             << expect(D::Reread, 4);
    // The request was for point 1, but with no points left the change reports the document closed
    // and index 0 on show. Opening an empty file, by contrast, tells no point shown.
    QTest::newRow("show in a file another program emptied") << Action([](Editor& e, Feedback&) {
        Bytes theirs = readBytes(e.documentPath());
        storeInt32(theirs.data() + layout::pointCountOffset, 0);
        theirs.push_back(0);
        writeBytes(e.documentPath(), theirs);
    }) << Action([](Editor& e, Feedback&) { e.showIndex(1); })
                                                            << expect(D::Closed, 0, {}, false, 0);
}

void EditorEvents::eachActionTellsWhatItChanged() {
    QFETCH(Action, before);
    QFETCH(Action, action);
    QFETCH(std::optional<Expected>, told);
    TempFolder folder;
    // The openFile actions write other.bin into the current directory, so this must come before
    // any action runs.
    QDir::setCurrent(QString::fromStdString(folder.root().string()));
    const auto path = folder.write("check.bin", fourPoints());
    Editor editor;
    RecordingFeedback feedback;
    editor.setNoticeFeedback(&feedback);
    // Ready options are part of the starting state; without this reset, the row that resets ready
    // options could not count on silence.
    editor.resetRouteOptions();
    QCOMPARE(editor.open(path).status, OpenStatus::Opened);
    editor.showIndex(1);
    before(editor, feedback);

    // The recorder subscribes in its constructor. Creating it after the open, the show and the
    // before action keeps their changes out of the count.
    RecordingListener views(editor);
    action(editor, feedback);
    if (!told) {
        QCOMPARE(views.changes.size(), std::size_t(0));
        return;
    }
    QCOMPARE(views.changes.size(), std::size_t(1));
    const EditorChange& change = views.changes[0];
    QCOMPARE(change.document, told->document);
    QCOMPARE(change.pointCount, told->pointCount);
    QCOMPARE(change.written, told->written);
    QCOMPARE(change.routeChanged, told->routeChanged);
    // The shown point carries more than its index, such as its links; the table compares the index
    // alone.
    QCOMPARE(change.pointShown ? std::optional(change.pointShown->index) : std::nullopt,
             told->pointShown);
    QCOMPARE(change.pointToShow, told->pointToShow);
    // Undo and Redo offer other steps after each write and each document event.
    QCOMPARE(change.historyChanged(), told->document != DocumentEvent::None || told->written);
}

void EditorEvents::aListenerMayStartAnotherAction() {
    TempFolder folder;
    const auto path = folder.write("check.bin", fourPoints());
    Editor editor;
    editor.resetRouteOptions();
    QCOMPARE(editor.open(path).status, OpenStatus::Opened);

    // As the main window does: a write that moved points brings the point up.
    struct Browser : EditorListener {
        Editor& editor;
        explicit Browser(Editor& e) : editor(e) {}
        void editorChanged(const EditorChange& change) override {
            // This ends the recursion: showIndex tells a pointShown but no pointToShow, so the
            // nested call does not start another.
            if (change.pointToShow) {
                editor.showIndex(*change.pointToShow);
            }
        }
    } browser(editor);
    // The browser must subscribe before the recorder. It is then told of the write first, and its
    // nested show reaches the recorder before the write itself does.
    editor.addListener(browser);
    RecordingListener views(editor);
    SilentFeedback feedback;
    QVERIFY(editor.addLink(2, 0, false, feedback).done());
    editor.removeListener(browser);

    // The nested action is told first, to every listener, then the rest of the write.
    QCOMPARE(views.changes.size(), std::size_t(2));
    QVERIFY(views.changes[0].pointShown);
    QCOMPARE(views.changes[0].pointShown->index, 2);
    // Point 2 had links to 1 and 3 and has just gained one to 0, so the nested show already sees
    // the finished write.
    QCOMPARE(views.changes[0].pointShown->links.size(), std::size_t(3));
    QVERIFY(!views.changes[0].written);
    QVERIFY(views.changes[1].written);
    QCOMPARE(views.changes[1].pointToShow, std::optional<std::int32_t>(2));
}

void EditorEvents::aListenerThatUnsubscribesHearsNoMore() {
    TempFolder folder;
    const auto path = folder.write("check.bin", fourPoints());
    Editor editor;
    auto later = std::make_unique<RecordingListener>(editor);
    struct Leaver : EditorListener {
        // A reference to the test's own pointer, so that reset destroys the listener while the
        // editor is still telling its listeners.
        std::unique_ptr<RecordingListener>& next;
        explicit Leaver(std::unique_ptr<RecordingListener>& n) : next(n) {}
        void editorChanged(const EditorChange&) override { next.reset(); }
    } leaver(later);
    // The leaver is told first and destroys the other listener, which is then not told.
    editor.removeListener(*later);
    // The recorder subscribed when it was created, ahead of the leaver. Removing it and adding it
    // again after the leaver sets the order the test needs.
    editor.addListener(leaver);
    editor.addListener(*later);
    // One open sets off the telling. Calling the second listener after the leaver's turn would use
    // a destroyed object, so the editor has to notice removals during its loop.
    editor.open(path);
    QVERIFY(!later);
    editor.removeListener(leaver);
}

QTEST_GUILESS_MAIN(EditorEvents)
#include "editor_events.moc"
