// The checker's fixes in the editor: one undo step that takes the file back byte for
// byte, and the open slot of a route being built left alone.

#include "editor/editor.h"
#include "support/checked_files.h"
#include "support/recording_feedback.h"
#include "waypoint/fixes.h"

#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

struct Session {
    TempFolder folder;
    std::filesystem::path path;
    Editor editor;
    RecordingFeedback feedback;

    explicit Session(const Bytes& bytes) {
        defaultReplaceOptions().flush = false;
        path = folder.write("check.bin", bytes);
        editor.resetRouteOptions();
        QCOMPARE(editor.open(path).status, OpenStatus::Opened);
        editor.showIndex(0);
    }
    std::vector<Finding> findings() const {
        return checkWaypointImage(parseWaypointImage(readBytes(path)), editor.checkOptions());
    }
};

std::vector<Finding> fixable(const std::vector<Finding>& findings) {
    std::vector<Finding> chosen;
    for (const Finding& f : findings) {
        if (f.fixable) {
            chosen.push_back(f);
        }
    }
    return chosen;
}

} // namespace

class EditorFixesTest : public QObject {
    Q_OBJECT

  private slots:
    void everyFixIsOneUndoStep_data() {
        QTest::addColumn<Bytes>("file");
        Bytes tail = checkedFile({{point(3, 4, 0), {{1, 1, 5}, {1, 1, 5}, {0, 1, 0}}},
                                  {point(0), {{0, 1, 9}}},
                                  {point(6, 8, 0), {{1, 1, 10}, {7, 1, 1}}}});
        tail.insert(tail.end(), {1, 0, 1});
        QTest::newRow("links deleted and added, a distance, the X order, the end cut") << tail;
        auto differing = soundPair();
        differing[0].record.linkCount2 = 3;
        QTest::newRow("in place") << checkedFile(differing);
    }

    void everyFixIsOneUndoStep() {
        QFETCH(Bytes, file);
        Session s(file);
        const auto chosen = fixable(s.findings());
        QVERIFY(!chosen.empty());
        const std::size_t steps = s.editor.history().done();
        const StructuralOutcome outcome = s.editor.fix(chosen);
        QVERIFY(outcome.done());
        const Bytes fixed = readBytes(s.path);
        QCOMPARE(fixed, fixFindings(file, chosen).image);
        QCOMPARE(s.editor.history().done(), steps + 1);
        QVERIFY(s.editor.undo().done);
        QVERIFY2(readBytes(s.path) == file, imageDifference(readBytes(s.path), file));
        QVERIFY(s.editor.redo().done);
        QCOMPARE(readBytes(s.path), fixed);
        // A finding the file no longer holds is refused, and nothing is written.
        QCOMPARE(s.editor.fix(chosen).status, StructuralStatus::Refused);
        QCOMPARE(readBytes(s.path), fixed);
    }

    void theRouteKeepsItsOpenSlot() {
        // A Start point after point 0, whose link to itself is a fault: the fixes leave
        // the Start point's placeholder, and the route's next step still links it.
        Session s(checkedFile({{point(0), {{1, 1, 5}, {0, 1, 0}}}, {point(3, 4, 0), {{0, 1, 5}}}}));
        const AddOutcome start = s.editor.add({10.0, 0.0, 0.0, PointKind::Pedestrian, RoutePosition::Start}, s.feedback);
        QVERIFY(start.inserted);
        for (const Finding& f : s.findings()) {
            QVERIFY2(f.point != start.newIndex || !f.linkRow, formatFinding(f).c_str());
        }
        QVERIFY(s.editor.fix(fixable(s.findings())).done());
        QVERIFY(s.findings().empty() || fixable(s.findings()).empty());
        const AddOutcome end = s.editor.add({20.0, 0.0, 0.0, PointKind::Pedestrian, RoutePosition::End}, s.feedback);
        QVERIFY(end.inserted);
        const auto points = decodeFile(readBytes(s.path));
        QCOMPARE(points[std::size_t(start.newIndex)].links.at(0),
                 (LinkRecord{std::int16_t(end.newIndex), 1, 10}));
    }
};

QTEST_GUILESS_MAIN(EditorFixesTest)
#include "fixes.moc"
