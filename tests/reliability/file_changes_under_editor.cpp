// Another program shortens, truncates, replaces or deletes the check.bin between two
// actions, or puts a pipe in its place: the next action writes nothing. A file that
// can still be read is read again as an open reads it, and the change is told; an
// action that only reads then goes on in the file as it is now.

#include "editor/editor.h"
#include "editor/feedback.h"
#include "lang/numbered_texts.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"
#include "support/recording_listener.h"
#include "waypoint/insertion.h"

#include <QTest>
#include <functional>
#include <sys/stat.h>

using namespace trovela;
using namespace trovela::test;

namespace {

enum class Change { Truncate, CutPointOnShow, CutLinks, Delete, ReplaceWithFifo };

using Action = std::function<void(Editor&, Feedback&)>;

/// Five points at x 0 to 40, each linked to its neighbours; point 4 carries N.P. 40.
Bytes fivePoints() {
    std::vector<FixturePoint> points;
    for (int i = 0; i < 5; ++i) {
        FixturePoint p{point(float(i * 10)), {}};
        p.record.np = static_cast<std::int16_t>(i == 4 ? 40 : 0);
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

/// What another program makes of the file: its own version, written in place or
/// renamed over it.
enum class Rewrite {
    AddsAPoint,      ///< another editor's Add: a point more at the front, and its link
    AppendsBytes,    ///< grows without a new count
    CutsTheLastLink, ///< shrinks
    RenamesSameSize, ///< a file of the same size renamed over it
    KeepsTwoPoints,  ///< a file with fewer points than the index on show
    LeavesNoPoints,  ///< a header that counts no point: nothing to browse
};

Bytes rewritten(const Bytes& file, Rewrite rewrite) {
    Bytes bytes = file;
    switch (rewrite) {
    case Rewrite::AddsAPoint: {
        InsertionInput input{loadInt32(file.data() + layout::pointCountOffset),
                             PointKind::Np,
                             RoutePosition::Start,
                             -5,
                             0,
                             0,
                             -5,
                             0,
                             0};
        InsertionState state;
        state.options = RouteOptions::ready();
        auto added = insertPoint(file, input, state);
        return added ? added->image : Bytes{};
    }
    case Rewrite::AppendsBytes:
        bytes.insert(bytes.end(), 8, 0);
        return bytes;
    case Rewrite::CutsTheLastLink:
        bytes.resize(bytes.size() - 8);
        return bytes;
    case Rewrite::RenamesSameSize:
        // The last point's number changes hands: point 4 keeps its place, N.P. 41.
        storeInt16(bytes.data() + pointOffset(4) + layout::pointNp, 41);
        return bytes;
    case Rewrite::KeepsTwoPoints:
        return buildFile({{point(0), {{1, 1, 10}}}, {point(10), {{0, 1, 10}}}});
    case Rewrite::LeavesNoPoints:
        return buildFile({});
    }
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Rewrite)

class FileChangesUnderEditor : public QObject {
    Q_OBJECT
  private slots:
    void nextActionWritesNothing_data();
    void nextActionWritesNothing();
    void changedFileIsReadAgain_data();
    void changedFileIsReadAgain();
};

void FileChangesUnderEditor::nextActionWritesNothing_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<Action>("action");

    const std::pair<const char*, Change> changes[] = {
        {"truncated", Change::Truncate},
        {"point cut", Change::CutPointOnShow},
        {"links cut", Change::CutLinks},
        {"deleted", Change::Delete},
        {"replaced by a fifo", Change::ReplaceWithFifo}};
    const std::pair<const char*, Action> actions[] = {
        {"save Y", [](Editor& e, Feedback&) { (void)e.saveY(5.0); }},
        {"save Z", [](Editor& e, Feedback&) { (void)e.saveZ(std::nullopt); }},
        {"save N.P.", [](Editor& e, Feedback& f) { (void)e.saveNp(77, f); }},
        {"save nen",
         [](Editor& e, Feedback&) {
             (void)e.saveNen({1, 2, 3, 4, 5, 6, 7});
         }},
        {"new target",
         [](Editor& e, Feedback&) {
             e.beginLinkEdit(0);
             (void)e.acceptLinkEdit(3, 9.0);
         }},
        {"save link row", [](Editor& e, Feedback&) { (void)e.saveLinkRow(1, 4.0, 0, 1); }},
        {"add",
         [](Editor& e, Feedback& f) {
             (void)e.add({15.0, 0.0, 0.0, PointKind::Pedestrian, RoutePosition::Start}, f);
         }},
        {"find N.P.", [](Editor& e, Feedback& f) { (void)e.findNpIndex(0, false, f); }},
        {"find type", [](Editor& e, Feedback&) { (void)e.findNextTypeIndex(0); }},
        {"find nearby",
         [](Editor& e, Feedback& f) {
             (void)e.findNearbyIndex({30.0, 0.0, 10}, f);
         }},
        {"show", [](Editor& e, Feedback&) { (void)e.showIndex(3); }},
    };
    for (const auto& [changeName, change] : changes) {
        for (const auto& [actionName, action] : actions) {
            QTest::addRow("%s, %s", changeName, actionName) << change << action;
        }
    }
}

void FileChangesUnderEditor::nextActionWritesNothing() {
    QFETCH(Change, change);
    QFETCH(Action, action);
    TempFolder folder;
    std::vector<FixturePoint> points;
    for (int i = 0; i < 5; ++i) {
        FixturePoint p{point(float(i * 10)), {}};
        if (i > 0) {
            p.links.push_back({static_cast<std::int16_t>(i - 1), 1, 10});
        }
        if (i < 4) {
            p.links.push_back({static_cast<std::int16_t>(i + 1), 1, 10});
        }
        points.push_back(p);
    }
    const auto original = buildFile(points);
    const auto path = folder.write("check.bin", original);

    Editor editor;
    editor.resetRouteOptions();
    QCOMPARE(editor.open(path).status, OpenStatus::Opened);
    QCOMPARE(editor.showIndex(2).links.size(), std::size_t(2)); // point 2, two links

    switch (change) {
    case Change::Truncate:
        writeBytes(path, {});
        break;
    case Change::CutPointOnShow:
        writeBytes(path, Bytes(original.begin(), original.begin() + pointOffset(2) + 10));
        break;
    case Change::CutLinks:
        // Point 2's first link is still whole; its second is cut.
        writeBytes(path,
                   Bytes(original.begin(), original.begin() + linkBlockOffset(5) + 8 * 4 + 3));
        break;
    case Change::Delete:
        std::filesystem::remove(path);
        break;
    case Change::ReplaceWithFifo:
        // Opened for reading or writing, a pipe without a writer would block for ever.
        std::filesystem::remove(path);
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        break;
    }
    const bool existed = std::filesystem::exists(path);
    const bool fifo = change == Change::ReplaceWithFifo;
    const Bytes left = existed && !fifo ? readBytes(path) : Bytes{};

    SilentFeedback feedback;
    action(editor, feedback);

    QCOMPARE(std::filesystem::exists(path), existed);
    if (fifo) {
        QVERIFY(std::filesystem::is_fifo(path));
    } else if (existed) {
        QCOMPARE(readBytes(path), left);
    }
    // Only the temporary files of a rewrite could be left behind; none may be.
    int files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(path.parent_path())) {
        ++files;
    }
    QCOMPARE(files, existed ? 1 : 0);
}

void FileChangesUnderEditor::changedFileIsReadAgain_data() {
    QTest::addColumn<Rewrite>("rewrite");
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("writes");
    QTest::addColumn<int>("pointAfter");
    QTest::addColumn<int>("which");
    // Point 3 on show: where the window finds it again, and what the message says of it.
    const std::tuple<const char*, Rewrite, int, int> rewrites[] = {
        {"another Add", Rewrite::AddsAPoint, 4, int(SamePointText::Moved)},
        {"grown", Rewrite::AppendsBytes, 3, int(SamePointText::Kept)},
        {"shrunk", Rewrite::CutsTheLastLink, 3, int(SamePointText::Kept)},
        {"renamed over, same size", Rewrite::RenamesSameSize, 3, int(SamePointText::Kept)},
        {"fewer points than on show", Rewrite::KeepsTwoPoints, 1, int(SamePointText::Lost)},
        {"no points", Rewrite::LeavesNoPoints, 0, -1}};
    const std::tuple<const char*, Action, bool> actions[] = {
        {"save Y", [](Editor& e, Feedback&) { QVERIFY(!e.saveY(5.0)); }, true},
        {"save Z", [](Editor& e, Feedback&) { QVERIFY(!e.saveZ(5.0)); }, true},
        {"save N.P.", [](Editor& e, Feedback& f) { QVERIFY(!e.saveNp(77, f)); }, true},
        {"save nen",
         [](Editor& e, Feedback&) {
             QVERIFY(!e.saveNen({1, 2, 3, 4, 5, 6, 7}));
         },
         true},
        {"new target",
         [](Editor& e, Feedback&) {
             e.beginLinkEdit(0);
             QVERIFY(!e.acceptLinkEdit(3, 9.0));
         },
         true},
        {"save link row", [](Editor& e, Feedback&) { QVERIFY(!e.saveLinkRow(0, 4.0, 0, 1)); },
         true},
        {"add",
         [](Editor& e, Feedback& f) {
             const auto added = e.add({15.0, 0.0, 0.0, PointKind::Bars, RoutePosition::Middle}, f);
             QVERIFY(!added.inserted);
             QCOMPARE(added.refusal, AddRefusal::FileChanged);
         },
         true},
        {"show", [](Editor&, Feedback&) {}, false},
        {"find N.P.", [](Editor&, Feedback&) {}, false},
    };
    for (const auto& [rewriteName, rewrite, pointAfter, which] : rewrites) {
        for (const auto& [actionName, action, writes] : actions) {
            QTest::addRow("%s, %s", rewriteName, actionName)
                << rewrite << action << writes << pointAfter << which;
        }
    }
}

void FileChangesUnderEditor::changedFileIsReadAgain() {
    QFETCH(Rewrite, rewrite);
    QFETCH(Action, action);
    QFETCH(bool, writes);
    QFETCH(int, pointAfter);
    QFETCH(int, which);
    const QByteArray row = QTest::currentDataTag();
    defaultReplaceOptions().flush = false;
    TempFolder folder;
    const auto path = folder.write("check.bin", fivePoints());
    Editor editor;
    RecordingFeedback feedback;
    editor.setNoticeFeedback(&feedback);
    editor.resetRouteOptions();
    QCOMPARE(editor.open(path).status, OpenStatus::Opened);
    // A route under way, point 3 of six on show.
    QVERIFY(editor.add({25.0, 0.0, 0.0, PointKind::Bars, RoutePosition::Start}, feedback).inserted);
    QVERIFY(editor.showIndex(3).point.has_value());
    const RouteState route = editor.routeState();
    QCOMPARE(editor.routeOptions(), RouteOptions::routeOpen(RoutePosition::Middle));

    const Bytes theirs = rewritten(readBytes(path), rewrite);
    QVERIFY(!theirs.empty());
    const std::int32_t count = loadInt32(theirs.data() + layout::pointCountOffset);
    if (rewrite == Rewrite::RenamesSameSize) {
        writeBytes(folder.path("theirs.bin"), theirs);
        std::filesystem::rename(folder.path("theirs.bin"), path);
    } else {
        writeBytes(path, theirs);
    }
    feedback.events.clear();
    RecordingListener views(editor);

    PointView shown;
    std::optional<std::int32_t> found;
    if (row.endsWith("show")) {
        shown = editor.showIndex(1);
    } else if (row.endsWith("find N.P.")) {
        found = editor.findNpIndex(41, false, feedback);
    } else {
        action(editor, feedback);
    }

    QVERIFY2(readBytes(path) == theirs, "nothing is written");
    const bool browsable = count >= 1;
    // Told first, once; a search that goes on may tell what it found afterwards.
    const auto told = [&] {
        const auto captions = feedback.captions();
        return std::count(captions.begin(), captions.end(),
                          std::string(messageText(Message::FileChangedCaption, 'e')));
    };
    QCOMPARE(told(), 1);
    QCOMPARE(feedback.captions().front(),
             std::string(messageText(Message::FileChangedCaption, 'e')));
    std::string body(
        messageText(browsable ? Message::FileChangedBody : Message::FileUnreadableBody, 'e'));
    if (which >= 0) {
        body += "\n\n" + samePointText(SamePointText(which), 'e', 3, pointAfter);
    }
    QCOMPARE(feedback.messages()[0].body, body);
    QCOMPARE(views.documentChanges().size(), std::size_t(1));
    const EditorChange notice = views.documentChanges()[0];
    QCOMPARE(notice.document, browsable ? DocumentEvent::Reread : DocumentEvent::Closed);
    QCOMPARE(notice.pointCount, count);
    QCOMPARE(editor.hasDocument(), browsable);
    // The point on show stays where the file still holds it; a step of the browser goes
    // on to its own point (below).
    if (!row.endsWith("show")) {
        QCOMPARE(editor.currentPoint(), pointAfter);
    }
    QCOMPARE(editor.routeOptions(), RouteOptions::ready());
    QVERIFY(editor.routeState() == route);
    QVERIFY(!editor.history().undoStep());

    if (!writes && browsable) {
        if (row.endsWith("show")) {
            // The step goes on in the file as it is now.
            QCOMPARE(shown.index, 1);
            QVERIFY(shown.point.has_value());
            QVERIFY(encodePoint(*shown.point) == encodePoint(decodeFile(theirs)[1].record));
        } else if (rewrite == Rewrite::RenamesSameSize) {
            QCOMPARE(found, std::optional<std::int32_t>(4)); // their N.P. 41
        }
    }
    // The next action compares with the file as read again: nothing more to tell.
    if (browsable) {
        QVERIFY(editor.saveY(6.0).ok());
        QCOMPARE(told(), 1);
    }
}

QTEST_GUILESS_MAIN(FileChangesUnderEditor)
#include "file_changes_under_editor.moc"
