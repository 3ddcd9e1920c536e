// A change of the document's times alone is no change: after the editor's own writes
// a touch leaves its history and the route being built as they were, since the file
// still holds what the editor left there. A rewrite of the same size and count whose
// modification time was set back is a change all the same: Undo is refused and writes
// nothing into it. Undo into a document deleted meanwhile says so and forgets the
// history.

#include "editor/editor.h"
#include "lang/ui_texts.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"
#include "support/recording_listener.h"

#include <QTest>
#include <chrono>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

Bytes threePoints() {
    return buildFile({{point(0), {{1, 1, 10.0f}}},
                      {point(10), {{0, 1, 10.0f}, {2, 1, 10.0f}}},
                      {point(20), {{1, 1, 10.0f}}}});
}

/// The editor on a document of three points, with a recorder for what it tells.
struct Session {
    Session() {
        editor.setNoticeFeedback(&feedback);
        opened = editor.open(path).status == OpenStatus::Opened;
    }
    TempFolder folder;
    std::filesystem::path path = folder.write("check.bin", threePoints());
    Editor editor;
    RecordingFeedback feedback;
    bool opened = false;
};

/// What the editor writes before the touch: a save in place, or a route's first step.
enum class Write { SaveY, RouteStart };

} // namespace

Q_DECLARE_METATYPE(Write)

class TouchedDocuments : public QObject {
    Q_OBJECT
  private slots:
    void init() { defaultReplaceOptions().flush = false; }
    void aTouchKeepsHistoryAndRoute_data();
    void aTouchKeepsHistoryAndRoute();
    void undoRefusedIntoARewriteWithItsTimeSetBack();
    void undoIntoADeletedDocumentSaysSo();
};

void TouchedDocuments::aTouchKeepsHistoryAndRoute_data() {
    QTest::addColumn<Write>("write");
    QTest::newRow("after a save in place") << Write::SaveY;
    QTest::newRow("after the start of a route") << Write::RouteStart;
}

void TouchedDocuments::aTouchKeepsHistoryAndRoute() {
    QFETCH(Write, write);
    Session s;
    QVERIFY(s.opened);
    Editor& editor = s.editor;
    RecordingFeedback& feedback = s.feedback;
    const auto& path = s.path;
    if (write == Write::SaveY) {
        QVERIFY(editor.saveY(7.0).ok());
    } else {
        QVERIFY(editor.add({5.0, 0.0, 0.0, PointKind::Bars, RoutePosition::Start}, feedback)
                    .inserted);
    }
    const RouteOptions options = editor.routeOptions();
    const Bytes written = readBytes(path);

    // Both times move: the modification time forward, the change time with it.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(3));

    RecordingListener views(editor);
    editor.showIndex(0);
    QVERIFY(views.documentChanges().empty());
    QVERIFY(feedback.events.empty());
    QVERIFY(editor.history().undoStep());
    QCOMPARE(editor.routeOptions().startEnabled, options.startEnabled);
    QVERIFY(editor.undo().done);
    QCOMPARE(readBytes(path), threePoints());
    QVERIFY(written != threePoints());
}

void TouchedDocuments::undoRefusedIntoARewriteWithItsTimeSetBack() {
    Session s;
    QVERIFY(s.opened);
    Editor& editor = s.editor;
    const auto& path = s.path;
    QVERIFY(editor.saveY(7.0).ok());
    const auto time = fs::last_write_time(path);

    // Another program's file of the same size and count, written in place, its
    // modification time put back: `cat other > doc; touch -d OLD doc`.
    Bytes theirs = readBytes(path);
    storeFloat32(theirs.data() + pointOffset(2) + layout::pointX, 25.0f);
    writeBytes(path, theirs);
    fs::last_write_time(path, time);

    QVERIFY(!editor.undo().done);
    QCOMPARE(readBytes(path), theirs);
    QVERIFY(!editor.history().undoStep());
}

void TouchedDocuments::undoIntoADeletedDocumentSaysSo() {
    Session s;
    QVERIFY(s.opened);
    Editor& editor = s.editor;
    RecordingFeedback& feedback = s.feedback;
    const auto& path = s.path;
    QVERIFY(editor.saveY(7.0).ok());
    fs::remove(path);
    fs::remove(backupPathFor(path));

    QVERIFY(!editor.undo().done);
    QCOMPARE(feedback.messages().size(), std::size_t(1));
    QCOMPARE(feedback.messages()[0].body, std::string(messageText(Message::FileGoneBody, 'e')));
    QVERIFY(!editor.history().undoStep());
    QVERIFY(!fs::exists(path));
}

QTEST_GUILESS_MAIN(TouchedDocuments)
#include "touched_documents.moc"
