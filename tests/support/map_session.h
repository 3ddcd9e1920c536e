#pragma once

// The main window with a small file open and its map shown, for the tests that drive
// the map's tools with the mouse and the keys.

#include "map/map_window.h"
#include "support/window_fixtures.h"

#include <QAction>
#include <QTest>

namespace trovela::test {

/// Five points, 0 and 1 pedestrian, zigzagging so that no two lines lie over each
/// other: 0 <-> 1, 1 -> 2, 2 <-> 3, 3 -> 4.
inline Bytes fiveLinkedPoints() {
    std::vector<FixturePoint> points;
    for (int k = 0; k < 5; ++k) {
        PointRecord p = point(100.0f * k, 1.5f * k, k % 2 == 0 ? 0.0f : 60.0f);
        p.type = k < 2 ? 1 : 2;
        points.push_back({p, {}});
    }
    points[0].links = {{1, 1, 116}};
    points[1].links = {{0, 1, 116}, {2, 1, 116}};
    points[2].links = {{3, 2, 116}};
    points[3].links = {{2, 2, 116}, {4, 2, 116}};
    for (auto& p : points) {
        p.record.linkCount2 = static_cast<std::uint8_t>(p.links.size());
    }
    return buildFile(points);
}

/// A file, fiveLinkedPoints() unless given, open in the window, its map shown whole with
/// the keyboard.
struct MapSession {
    WindowFixture f;
    std::filesystem::path path;
    MapWindow* map = nullptr;
    MapCanvas* canvas = nullptr;

    explicit MapSession(const Bytes& bytes = fiveLinkedPoints()) {
        path = f.files.write("check.bin", bytes);
        f.open(path);
        f.get<QAction>("mapItem")->trigger();
        map = f.window.findChild<MapWindow*>("mapWindow");
        map->resize(700, 480);
        map->show();
        canvas = map->canvas();
        canvas->fitAll();
        canvas->setFocus();
    }
    /// Where point k is drawn on the canvas.
    QPoint at(int k) const {
        const auto& p = map->data().points[static_cast<std::size_t>(k)];
        return canvas->viewport().toScreen(p.x, p.z, QSizeF(canvas->size())).toPoint();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(canvas, key, modifiers);
    }
    Bytes bytes() const { return readBytes(path); }
};

} // namespace trovela::test
