#pragma once

// The small network the map tests draw and browse.

#include "support/fixtures.h"

namespace trovela::test {

/// 0 (pedestrian) <-> 1 (AI traffic), 1 -> 2 (rail) one way, 2 -> 7 leads nowhere.
inline Bytes mapNetwork() {
    auto p0 = point(0, 0, 0);
    auto p1 = point(100, 0, 0);
    p1.type = 2;
    auto p2 = point(200, 0, 100);
    p2.type = 0x1004;
    p0.linkCount2 = 1;
    p1.linkCount2 = 2;
    p2.linkCount2 = 1;
    return buildFile({{p0, {{1, 1, 100}}}, {p1, {{0, 1, 100}, {2, 2, 141}}}, {p2, {{7, 4, 1}}}});
}

} // namespace trovela::test
