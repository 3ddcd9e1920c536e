#pragma once

// The proximity search's scan: the first point, from a given one on, whose X and Z lie
// within a range of given coordinates, both compared as whole numbers.

#include "waypoint/point_search.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace trovela {

/// The inputs of the proximity search. Each is nothing when its box is not a number.
struct ProximityInput {
    std::optional<double> x, z;
    std::optional<double> range;
};

/// A coordinate typed by the user, rounded half to even; nothing when it is no number.
std::optional<double> roundedCoordinate(std::optional<double> value);

/// Scans points first to pointCount - 1 for the first whose X and Z, each rounded half
/// to even, lie strictly within range of x0 and z0 (already rounded). With no point to
/// examine the coordinates are never looked at. pointBuffer ends as searchPoints leaves it.
SearchOutcome scanNearby(const WaypointFile& file, std::int32_t first, std::int32_t pointCount,
                         PointRecord& pointBuffer, std::optional<double> x0,
                         std::optional<double> z0, double range);

} // namespace trovela
