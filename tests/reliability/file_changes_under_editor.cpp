// Another program shortens, truncates, replaces or deletes the check.bin between two
// actions, or puts a pipe in its place: the next action fails quietly, at once, and
// writes nothing.

#include "browser/editor.h"
#include "browser/feedback.h"
#include "support/fixtures.h"

#include <QTest>
#include <functional>
#include <sys/stat.h>

using namespace trovela;
using namespace trovela::test;

namespace {

enum class Change { Truncate, CutPointOnShow, CutLinks, Delete, ReplaceWithFifo };

using Action = std::function<void(Editor&, Feedback&)>;

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Action)

class FileChangesUnderEditor : public QObject {
    Q_OBJECT
  private slots:
    void nextActionWritesNothing_data();
    void nextActionWritesNothing();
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
        {"find N.P.", [](Editor& e, Feedback& f) { (void)e.findNp(0, false, f); }},
        {"find type", [](Editor& e, Feedback&) { (void)e.findNextType(0); }},
        {"find nearby",
         [](Editor& e, Feedback& f) {
             (void)e.findNearby({30.0, 0.0, 10}, f);
         }},
        {"show", [](Editor& e, Feedback&) { (void)e.showPoint(4); }},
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
    QCOMPARE(editor.showPoint(3).links.size(), std::size_t(2)); // point 2, two links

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

QTEST_GUILESS_MAIN(FileChangesUnderEditor)
#include "file_changes_under_editor.moc"
