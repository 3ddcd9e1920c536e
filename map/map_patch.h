#pragma once

// The map of a file brought up to date after an edit, from the image it was built from
// and the image written: only the points whose records or links differ are read again,
// their segments made anew and the rest kept (renumbered after a point inserted), and the checker runs only when a byte it
// reads has changed. What it cannot patch (points taken out, which renumbers the rest; a
// file that is not well formed; a change to much of the file) is left to buildMapData.

#include "map/map_data.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace trovela {

/// What a patch changed in what the map draws, so that only that is painted again.
struct MapDelta {
    /// Points drawn elsewhere or otherwise (moved, retyped, added, ringed or no longer
    /// ringed as faulty), ascending, each once, as numbered now; and those of them that
    /// were there before, as numbered then (an inserted point renumbers those after it).
    std::vector<std::int32_t> points;
    std::vector<std::int32_t> pointsBefore;
    /// Segments drawn before and no more, or drawn elsewhere since (numbered as before).
    std::vector<MapSegment> removed;
    /// Segments drawn now that were not, or drawn elsewhere (numbered as now).
    std::vector<MapSegment> added;
};

struct MapPatch {
    /// Nothing the map draws or the checker reads differs: the map stays as it is.
    bool unchanged = false;
    /// The map of the image written, the same as buildMapData gives for it.
    MapData data;
    MapDelta delta;
};

/// The map of after from map, the map of before; each image with the open slot of the
/// route then (no link of the map). Nothing when the change is one to build afresh
/// instead.
std::optional<MapPatch> patchMapData(const MapData& map, std::span<const std::uint8_t> before,
                                     std::span<const std::uint8_t> after,
                                     const CheckOptions& beforeCheck = {},
                                     const CheckOptions& afterCheck = {});

} // namespace trovela
