#pragma once

// The main window with a file open and its map window shown, for tests of the map's
// tools: the map at a known size, fitted to the network, its canvas holding the keyboard.

#include "map/map_window.h"
#include "support/window_fixtures.h"

#include <QAction>

namespace trovela::test {

struct MapFixture {
    WindowFixture f;
    std::filesystem::path path;
    MapWindow* map = nullptr;
    MapCanvas* canvas = nullptr;

    explicit MapFixture(const Bytes& bytes) {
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
    Bytes bytes() const { return readBytes(path); }
};

} // namespace trovela::test
