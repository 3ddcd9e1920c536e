// Every link of the point on show, past the grid's rows too, and the deletion of one of
// them: the bytes of Delete link of its row, one undo step, the route's open slot never
// among them.

#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"

#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

/// Point 0 with 20 links, to points 1 to 20 at distances 1 to 20; the others have none.
Bytes twentyLinks() {
    std::vector<FixturePoint> points{{point(0), {}}};
    for (int k = 1; k <= 20; ++k) {
        points[0].links.push_back({static_cast<std::int16_t>(k), 1, float(k)});
        points.push_back({point(float(k * 10)), {}});
    }
    return buildFile(points);
}

struct Session {
    TempFolder folder;
    std::filesystem::path path;
    Bytes original = twentyLinks();
    Editor editor;
    RecordingFeedback feedback;

    Session() {
        defaultReplaceOptions().flush = false;
        path = folder.write("check.bin", original);
        editor.resetRouteOptions();
        QCOMPARE(editor.open(path).status, OpenStatus::Opened);
        editor.showIndex(0);
    }
};

} // namespace

class LinkList : public QObject {
    Q_OBJECT
  private slots:
    void listsEveryLinkPastTheGrid();
    void deletesARowPastTheGridAsDeleteLinkDoes_data();
    void deletesARowPastTheGridAsDeleteLinkDoes();
    void routesOpenSlotIsNoLinkOfTheList();
};

void LinkList::listsEveryLinkPastTheGrid() {
    Session s;
    QCOMPARE(s.editor.showIndex(0).links.size(), std::size_t(linkGridRows));
    const auto links = s.editor.linksOfPointOnShow();
    QVERIFY(links);
    QCOMPARE(links->size(), std::size_t(20));
    for (int r = 0; r < 20; ++r) {
        const ListedLink& listed = (*links)[std::size_t(r)];
        QCOMPARE(listed.row, r);
        QCOMPARE(listed.link, (LinkRecord{std::int16_t(r + 1), 1, float(r + 1)}));
    }
}

void LinkList::deletesARowPastTheGridAsDeleteLinkDoes_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("row 18, past the grid") << 17;
    QTest::newRow("the last row") << 19;
    QTest::newRow("a row of the grid") << 3;
}

void LinkList::deletesARowPastTheGridAsDeleteLinkDoes() {
    QFETCH(int, row);
    Session s;
    QVERIFY(s.editor.deleteLinkAt(row).done());
    const auto expected = deleteLinkRow(s.original, 21, 0, row);
    QVERIFY(expected);
    QVERIFY(readBytes(s.path) == expected->image);
    QCOMPARE(s.editor.currentPoint(), 0);
    // Within the grid, the grid's own Delete link writes the same bytes.
    if (row < linkGridRows) {
        Session grid;
        QVERIFY(grid.editor.deleteLink(row).done());
        QVERIFY(readBytes(grid.path) == expected->image);
    }
    // One step of the history.
    QVERIFY(s.editor.undo().done);
    QVERIFY(readBytes(s.path) == s.original);
    QVERIFY(!s.editor.history().undoStep());
    // A row the point lacks is refused, nothing written.
    s.editor.showIndex(0);
    const StructuralOutcome none = s.editor.deleteLinkAt(20);
    QCOMPARE(none.status, StructuralStatus::Refused);
    QCOMPARE(none.refusal->why, EditRefusal::NoSuchLink);
    QVERIFY(readBytes(s.path) == s.original);
}

void LinkList::routesOpenSlotIsNoLinkOfTheList() {
    Session s;
    // A Start at x 5 is point 1; its one slot waits for the route's next step.
    const AddOutcome added =
        s.editor.add({5.0, 0.0, 0.0, PointKind::Pedestrian, RoutePosition::Start}, s.feedback);
    QVERIFY(added.inserted);
    QCOMPARE(added.newIndex, 1);
    s.editor.showIndex(1);
    QVERIFY(s.editor.routeOpen());
    const auto links = s.editor.linksOfPointOnShow();
    QVERIFY(links && links->empty());
    const Bytes before = readBytes(s.path);
    const StructuralOutcome refused = s.editor.deleteLinkAt(0);
    QCOMPARE(refused.status, StructuralStatus::Refused);
    QVERIFY(readBytes(s.path) == before);
    QVERIFY(s.editor.routeOpen());
    // Once the route goes on, the slot is a link like any other.
    s.editor.showIndex(0);
    QVERIFY(s.editor.add({7.0, 0.0, 0.0, PointKind::Pedestrian, RoutePosition::End}, s.feedback)
                .inserted);
    s.editor.showIndex(1);
    QCOMPARE(s.editor.linksOfPointOnShow()->size(), std::size_t(1));
}

QTEST_GUILESS_MAIN(LinkList)
#include "link_list.moc"
