// The map patched after an edit holds exactly what a map built from the bytes written
// holds, for every kind of edit and its undo and redo; and what the patch says changed
// takes in every point and segment drawn otherwise.

#include "map/map_patch.h"

#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"

#include <QTest>
#include <algorithm>
#include <functional>
#include <tuple>

using namespace trovela;
using namespace trovela::test;

namespace {

using Action = std::function<void(Editor&, Feedback&)>;

/// Six road points along X with two-way and one-way links, an N.P. point, and a link
/// that leads to no point.
Bytes network() {
    std::vector<FixturePoint> points;
    for (int i = 0; i < 6; ++i) {
        FixturePoint p{point(float(i * 10), float(i), float(i % 2 ? 5 : -5)), {}};
        p.record.type = 1;
        points.push_back(p);
    }
    auto link = [&](int from, int to) {
        points[std::size_t(from)].links.push_back({std::int16_t(to), 1, 11.2f});
    };
    link(0, 1), link(1, 0), link(1, 2), link(2, 1), link(2, 3), link(3, 4), link(4, 3);
    link(4, 5), link(5, 4), link(5, 2), link(3, 3);
    points[4].links.push_back({40, 1, 1});
    FixturePoint np{point(25, 0, 40), {}};
    np.record.type = npPointType;
    np.record.np = 7;
    points.insert(points.begin() + 3, np);
    for (auto& p : points) {
        for (auto& l : p.links) {
            l.target = static_cast<std::int16_t>(l.target >= 3 && l.target < 40 ? l.target + 1
                                                                                : l.target);
        }
        p.record.linkCount2 = static_cast<std::uint8_t>(p.links.size());
    }
    return buildFile(points);
}

/// The network written and open in an editor, point shown on show.
struct OpenNetwork {
    explicit OpenNetwork(std::int32_t shown = 0) {
        editor.resetRouteOptions();
        opened = editor.open(path).status == OpenStatus::Opened;
        editor.showIndex(shown);
    }
    TempFolder folder;
    std::filesystem::path path = folder.write("check.bin", network());
    Editor editor;
    RecordingFeedback feedback;
    bool opened = false;
};

AddInput added(double x, double z, PointKind kind, RoutePosition position) {
    return {x, 2.5, z, kind, position};
}

const std::vector<std::int32_t> firstThree{0, 1, 2};

/// What a map draws, leaving out the points and segments given: each point's place,
/// colour and ring, and each segment's ends and kind, in an order of their own.
using DrawnPoint = std::tuple<float, float, int, bool, bool>;
using DrawnSegment = std::tuple<float, float, float, float, bool>;
std::pair<std::vector<DrawnPoint>, std::vector<DrawnSegment>>
drawnBesides(const MapData& map, const std::vector<std::int32_t>& points,
             const std::vector<MapSegment>& segments) {
    std::pair<std::vector<DrawnPoint>, std::vector<DrawnSegment>> drawn;
    for (std::size_t k = 0; k < map.points.size(); ++k) {
        const auto index = static_cast<std::int32_t>(k);
        if (std::find(points.begin(), points.end(), index) == points.end()) {
            const MapPoint& p = map.points[k];
            drawn.first.emplace_back(p.x, p.z, p.category, p.finite,
                                     std::binary_search(map.faultyPoints.begin(),
                                                        map.faultyPoints.end(), index));
        }
    }
    for (const MapSegment& s : map.segments) {
        if (std::find(segments.begin(), segments.end(), s) == segments.end()) {
            const MapPoint& a = map.points[std::size_t(s.from)];
            const MapPoint& b = map.points[std::size_t(s.to)];
            drawn.second.emplace_back(a.x, a.z, b.x, b.z, s.oneWay);
        }
    }
    std::sort(drawn.first.begin(), drawn.first.end());
    std::sort(drawn.second.begin(), drawn.second.end());
    return drawn;
}

/// Whether all that the delta leaves out is drawn alike before and after: painting only
/// the places it names makes the new picture.
bool deltaCovers(const MapData& map, const MapData& patched, const MapDelta& delta) {
    return std::is_sorted(delta.points.begin(), delta.points.end()) &&
           drawnBesides(map, delta.pointsBefore, delta.removed) ==
               drawnBesides(patched, delta.points, delta.added);
}

} // namespace

Q_DECLARE_METATYPE(Action)

class MapPatchTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { defaultReplaceOptions().flush = false; }

    void patchedMapIsTheMapOfTheBytes_data();
    void patchedMapIsTheMapOfTheBytes();
    void aPointInsertedRenumbersTheRestWithoutRedrawingThem();
    void changesNoOneSeesLeaveTheMapAlone();
    void filesItCannotPatchAreBuiltAfresh_data();
    void filesItCannotPatchAreBuiltAfresh();
};

void MapPatchTest::patchedMapIsTheMapOfTheBytes_data() {
    QTest::addColumn<Action>("before"); // after the open, point 1 on show
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("patched"); // the edit itself is patched, not built afresh

    const Action nothing = [](Editor&, Feedback&) {};
    const Action startRoute = [](Editor& e, Feedback& f) {
        QVERIFY(e.add(added(62, 0, PointKind::Pedestrian, RoutePosition::Start), f).inserted);
    };
    auto act = [](auto f) { return Action(f); };
    QTest::newRow("save Y") << nothing << act([](Editor& e, Feedback&) {
        QVERIFY(e.saveY(7.0).ok());
    }) << true;
    QTest::newRow("save Z across the map") << nothing << act([](Editor& e, Feedback&) {
        QVERIFY(e.saveZ(-4000.0).ok());
    }) << true;
    QTest::newRow("save of a link row to another target") << nothing << act([](Editor& e,
                                                                                 Feedback&) {
        QVERIFY(e.saveLinkRow(0, 4.0, 6, 1).ok());
    }) << true;
    QTest::newRow("Add at the end") << nothing << act([](Editor& e, Feedback& f) {
        QVERIFY(e.add(added(90, 3, PointKind::Np, RoutePosition::Start), f).inserted);
    }) << true;
    QTest::newRow("Add in the middle of the X order") << nothing << act([](Editor& e,
                                                                             Feedback& f) {
        QVERIFY(e.add(added(15, 3, PointKind::Pedestrian, RoutePosition::Start), f).inserted);
    }) << true;
    QTest::newRow("route: Start, then Middle with the open slot") << startRoute << act(
        [](Editor& e, Feedback& f) {
            QVERIFY(e.add(added(70, 8, PointKind::Pedestrian, RoutePosition::Middle), f)
                        .inserted);
        }) << true;
    QTest::newRow("route: End") << startRoute << act([](Editor& e, Feedback& f) {
        QVERIFY(e.add(added(75, 8, PointKind::Pedestrian, RoutePosition::End), f).inserted);
    }) << true;
    QTest::newRow("route: End route here") << startRoute << act([](Editor& e, Feedback&) {
        QVERIFY(e.endRoute().done());
    }) << true;
    QTest::newRow("add link both ways") << nothing << act([](Editor& e, Feedback& f) {
        QVERIFY(e.addLink(0, 6, true, f).done());
    }) << true;
    QTest::newRow("add link one way to a point linking back") << nothing << act(
        [](Editor& e, Feedback& f) { QVERIFY(e.addLink(2, 6, false, f).done()); }) << true;
    QTest::newRow("delete link: a pair becomes one way") << nothing << act([](Editor& e,
                                                                                Feedback&) {
        QVERIFY(e.deleteLink(0).done());
    }) << true;
    QTest::newRow("make two way among a selection") << nothing << act([](Editor& e, Feedback&) {
        const std::vector<std::int32_t> points{2, 4, 5, 6};
        QVERIFY(e.editSelection(SelectionEdit::MakeTwoWay, points).done());
    }) << true;
    QTest::newRow("delete links among a selection") << nothing << act([](Editor& e, Feedback&) {
        QVERIFY(e.editSelection(SelectionEdit::DeleteLinksAmong, firstThree).done());
    }) << true;
    QTest::newRow("shift Y of a selection") << nothing << act([](Editor& e, Feedback&) {
        QVERIFY(e.setSelectionY(firstThree, {true, 2.5}).done());
    }) << true;
    QTest::newRow("move a point along the X order") << nothing << act([](Editor& e, Feedback&) {
        QVERIFY(e.movePoint({1, 45, 1, 30}).done());
    }) << true;
    QTest::newRow("fix every finding") << nothing << act([](Editor& e, Feedback&) {
        const auto findings =
            checkWaypointImage(parseWaypointImage(readBytes(e.documentPath())));
        std::vector<Finding> fixable;
        std::copy_if(findings.begin(), findings.end(), std::back_inserter(fixable),
                     [](const Finding& f) { return f.fixable && !fixNeedsNaming(f.kind); });
        QVERIFY(!fixable.empty());
        QVERIFY(e.fix(fixable).done());
    }) << true;
    QTest::newRow("delete point") << nothing << act([](Editor& e, Feedback&) {
        QVERIFY(e.deletePoint(1).done());
    }) << false;
    QTest::newRow("delete points of a selection") << nothing << act([](Editor& e, Feedback&) {
        QVERIFY(e.editSelection(SelectionEdit::DeletePoints, firstThree).done());
    }) << false;
}

void MapPatchTest::patchedMapIsTheMapOfTheBytes() {
    QFETCH(Action, before);
    QFETCH(Action, action);
    QFETCH(bool, patched);
    OpenNetwork open(1);
    QVERIFY(open.opened);
    Editor& editor = open.editor;
    RecordingFeedback& feedback = open.feedback;
    const auto& path = open.path;
    before(editor, feedback);

    // The edit, its undo and its redo, each from the bytes before it to those after,
    // with the route's open slot of each moment (no link of the map).
    std::vector<Bytes> images{readBytes(path)};
    std::vector<CheckOptions> openSlots{editor.checkOptions()};
    auto taken = [&] {
        images.push_back(readBytes(path));
        openSlots.push_back(editor.checkOptions());
    };
    action(editor, feedback);
    taken();
    QVERIFY(editor.undo().done);
    taken();
    QVERIFY(editor.redo().done);
    taken();
    QCOMPARE(images[2], images[0]);
    QVERIFY(images[1] != images[0]);

    for (std::size_t step = 1; step < images.size(); ++step) {
        const Bytes& from = images[step - 1];
        const Bytes& to = images[step];
        const MapData map = buildMapData(from, openSlots[step - 1]);
        const MapData built = buildMapData(to, openSlots[step]);
        const auto patch = patchMapData(map, from, to, openSlots[step - 1], openSlots[step]);
        // Points taken out are built afresh; the undo of that adds them back, a patch.
        const bool shrinks = built.points.size() < map.points.size();
        QCOMPARE(patch.has_value(), !shrinks);
        if (step != 2) {
            QCOMPARE(patch.has_value(), patched);
        }
        if (!patch) {
            continue;
        }
        QVERIFY(!patch->unchanged);
        const MapData& data = patch->data;
        QVERIFY(data.points == built.points);
        QVERIFY(data.segments == built.segments);
        QVERIFY(data.danglingLinks == built.danglingLinks);
        QVERIFY(data.findings == built.findings);
        QVERIFY(data.faultyPoints == built.faultyPoints);
        QVERIFY(data.bounds == built.bounds);
        QVERIFY(data.grid == built.grid);
        QVERIFY(data == built);
        QVERIFY(deltaCovers(map, data, patch->delta));
    }
}

void MapPatchTest::aPointInsertedRenumbersTheRestWithoutRedrawingThem() {
    // Add puts a point in its place in the X order: every point after it and every link
    // to one of them is renumbered, yet only the new point is drawn anew.
    OpenNetwork open;
    QVERIFY(open.opened);
    const Bytes before = readBytes(open.path);
    QVERIFY(open.editor.add(added(15, 3, PointKind::Np, RoutePosition::Start), open.feedback)
                .inserted);
    const Bytes after = readBytes(open.path);
    const MapData map = buildMapData(before);
    const auto patch = patchMapData(map, before, after);
    QVERIFY(patch && !patch->unchanged);
    QVERIFY(patch->data == buildMapData(after));
    QCOMPARE(patch->delta.points, std::vector<std::int32_t>{2});
    QVERIFY(patch->delta.pointsBefore.empty());
    QVERIFY(patch->delta.removed.empty() && patch->delta.added.empty());
}

void MapPatchTest::changesNoOneSeesLeaveTheMapAlone() {
    // The fields the map draws nothing of and the checker never reads: no new map, no
    // check. The same bytes again are no change either.
    OpenNetwork open(4);
    QVERIFY(open.opened);
    const Bytes before = readBytes(open.path);
    QVERIFY(open.editor.saveNen({1, 2, 3, 4, 5, 6, 7}).ok());
    const Bytes after = readBytes(open.path);
    QVERIFY(after != before);
    const auto patch = patchMapData(buildMapData(before), before, after);
    QVERIFY(patch && patch->unchanged);
    QVERIFY(buildMapData(after) == buildMapData(before));
    const auto same = patchMapData(buildMapData(before), before, before);
    QVERIFY(same && same->unchanged);

    // One byte of a link's distance is a change the checker reads.
    Bytes distance = before;
    distance.back() ^= 0x40;
    const auto checked = patchMapData(buildMapData(before), before, distance);
    QVERIFY(checked && !checked->unchanged);
    QVERIFY(checked->data == buildMapData(distance));
}

void MapPatchTest::filesItCannotPatchAreBuiltAfresh_data() {
    QTest::addColumn<Bytes>("before");
    QTest::addColumn<Bytes>("after");
    const Bytes sound = network();
    Bytes longer = sound;
    longer.push_back(0);
    Bytes shorter = sound;
    shorter.pop_back();
    Bytes signature = sound;
    signature[0] ^= 1;
    Bytes counted = sound;
    storeInt32(counted.data() + layout::pointCountOffset, 8);
    QTest::newRow("a byte past the last link") << sound << longer;
    QTest::newRow("from a file with a byte past the last link") << longer << sound;
    QTest::newRow("the last link cut short") << sound << shorter;
    QTest::newRow("another signature") << sound << signature;
    QTest::newRow("a count the records do not fill") << sound << counted;
    QTest::newRow("no header") << sound << Bytes(5, 0);
}

void MapPatchTest::filesItCannotPatchAreBuiltAfresh() {
    QFETCH(Bytes, before);
    QFETCH(Bytes, after);
    QVERIFY(!patchMapData(buildMapData(before), before, after));
}

QTEST_GUILESS_MAIN(MapPatchTest)
#include "map_patch.moc"
