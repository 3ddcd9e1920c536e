// The map after each kind of edit, its undo and its redo shows exactly what a fresh
// open of the file shows: the same data, the same findings listed and the same picture
// of the network, though it patched them from what changed.

#include "map/map_window.h"

#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/map_findings.h"
#include "support/recording_feedback.h"
#include "window/main_window_map.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <functional>

using namespace trovela;
using namespace trovela::test;

namespace {

using Edit = std::function<void(Editor&, Feedback&)>;

/// Road points on a grid of 20 by 20, in X order, each linked both ways to the next
/// along X and one way to the next along Z; an N.P. point; a link that leads nowhere.
/// An edit changes a small part of the picture.
Bytes network() {
    constexpr int side = 20;
    std::vector<FixturePoint> points;
    for (int column = 0; column < side; ++column) {
        for (int row = 0; row < side; ++row) {
            FixturePoint p{point(float(column * 50), float(row), float(row * 50)), {}};
            p.record.type = 1;
            const auto at = [&](int c, int r) { return static_cast<std::int16_t>(c * side + r); };
            if (column > 0) {
                p.links.push_back({at(column - 1, row), 1, 50});
            }
            if (column + 1 < side) {
                p.links.push_back({at(column + 1, row), 1, 50});
            }
            if (row + 1 < side) {
                p.links.push_back({at(column, row + 1), 1, 50});
            }
            points.push_back(p);
        }
    }
    points[57].record.type = npPointType;
    points[57].record.np = 3;
    points[57].links.clear();
    points[90].links.push_back({900, 1, 1});
    for (auto& p : points) {
        p.record.linkCount2 = static_cast<std::uint8_t>(p.links.size());
    }
    return buildFile(points);
}

AddInput added(double x, double z, PointKind kind, RoutePosition position) {
    return {x, 1, z, kind, position};
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class MapFollowsEdits : public QObject {
    Q_OBJECT
  private slots:
    void init() { defaultReplaceOptions().flush = false; }
    void theMapIsWhatAFreshOpenShows_data();
    void theMapIsWhatAFreshOpenShows();
    void eachFindingsRowIsAsHighAsItsWrappedText();
};

void MapFollowsEdits::theMapIsWhatAFreshOpenShows_data() {
    QTest::addColumn<Edit>("edit");
    auto row = [](const char* name, Edit edit) { QTest::newRow(name) << edit; };
    row("save Y", [](Editor& e, Feedback&) { QVERIFY(e.saveY(9.0).ok()); });
    row("save Z: the point and its links elsewhere",
        [](Editor& e, Feedback&) { QVERIFY(e.saveZ(10.0).ok()); });
    row("Add an N.P. point", [](Editor& e, Feedback& f) {
        QVERIFY(e.add(added(980, 30, PointKind::Np, RoutePosition::Start), f).inserted);
    });
    row("route: Start, then Middle leaving the open slot", [](Editor& e, Feedback& f) {
        QVERIFY(e.add(added(960, 20, PointKind::Pedestrian, RoutePosition::Start), f).inserted);
        QVERIFY(e.add(added(970, 30, PointKind::Pedestrian, RoutePosition::Middle), f).inserted);
    });
    row("add link both ways", [](Editor& e, Feedback& f) {
        QVERIFY(e.addLink(0, 21, true, f).done());
    });
    row("delete link", [](Editor& e, Feedback&) { QVERIFY(e.deleteLink(0).done()); });
    row("move a point across the map", [](Editor& e, Feedback&) {
        QVERIFY(e.movePoint({1, 420, 1, 330}).done());
    });
    row("delete point", [](Editor& e, Feedback&) { QVERIFY(e.deletePoint(2).done()); });
    row("make two way among a selection", [](Editor& e, Feedback&) {
        const std::vector<std::int32_t> points{4, 5, 6, 24};
        QVERIFY(e.editSelection(SelectionEdit::MakeTwoWay, points).done());
    });
}

void MapFollowsEdits::theMapIsWhatAFreshOpenShows() {
    QFETCH(Edit, edit);
    TempFolder folder;
    const auto path = folder.write("check.bin", network());
    QWidget window;
    QLineEdit x(&window), y(&window), z(&window), range(&window);
    QWidget options(&window);
    Editor editor;
    RecordingFeedback feedback;
    MapPresenter presenter(window, editor, {&x, &y, &z, &range, &options}, [](std::int32_t) {},
                           [&]() -> Feedback& { return feedback; });
    editor.resetRouteOptions();
    QCOMPARE(editor.open(path).status, OpenStatus::Opened);
    editor.showIndex(1);
    presenter.open();
    auto* map = window.findChild<MapWindow*>("mapWindow");
    QVERIFY(map);
    map->resize(640, 480);
    QTRY_VERIFY(map->isUpToDate());
    map->canvas()->fitAll();
    QTRY_VERIFY(map->canvas()->networkSharp() && map->isUpToDate());

    auto showsTheFile = [&](const char* step) {
        QTRY_VERIFY2(map->isUpToDate(), step);
        const auto fresh = std::make_shared<const MapData>(
            buildMapData(readBytes(path), editor.checkOptions()));
        QVERIFY2(map->data() == *fresh, step);
        // A fresh map window of the file lists these findings (the open slot left out).
        MapWindow other;
        other.loadFile(path);
        other.setOpenSlot(editor.checkOptions().openSlot);
        QCOMPARE(listed(*map), listed(other));
        // The picture on show is what painting the file's network whole gives.
        MapCanvas& canvas = *map->canvas();
        QVERIFY2(canvas.networkSharp(), step);
        const NetworkLayer& shown = canvas.layer();
        const auto whole = NetworkLayer::render(fresh, shown.view(), canvas.size(),
                                                canvas.devicePixelRatioF(), canvas.background());
        QVERIFY2(shown.image() == whole.image(), step);
    };
    edit(editor, feedback);
    showsTheFile("after the edit");
    QVERIFY(editor.undo().done);
    showsTheFile("after its undo");
    QVERIFY(editor.redo().done);
    showsTheFile("after its redo");
}

void MapFollowsEdits::eachFindingsRowIsAsHighAsItsWrappedText() {
    // The list works out each row's height once; a list that lays its rows out itself,
    // as wide and with the same texts, gives every row the same place.
    TempFolder folder;
    MapWindow map;
    map.loadFile(folder.write("check.bin", network()));
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    auto* list = map.findChild<QListWidget*>("mapFindings");
    QVERIFY(list->count() > 10);
    QListWidget plain;
    plain.setFixedSize(list->size());
    plain.setWordWrap(true);
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (int row = 0; row < list->count(); ++row) {
        plain.addItem(list->item(row)->text());
    }
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    for (int row = 0; row < list->count(); ++row) {
        QCOMPARE(list->visualItemRect(list->item(row)).size(),
                 plain.visualItemRect(plain.item(row)).size());
    }
}

QTEST_MAIN(MapFollowsEdits)
#include "map_follows_edits.moc"
