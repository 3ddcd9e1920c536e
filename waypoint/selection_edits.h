#pragma once

// The edits made on several points at once, the map's selection or a command line's
// list of points: deleting them, setting or shifting their Y, deleting the links among
// them, making those links two-way. Each is one rewrite of the image in memory with the
// record that takes it back, as a single structural edit is; a refused edit changes
// nothing. The points come in any order; one named twice counts once.
//
// openSlot is the offset of a slot that holds no link although its point counts it: the
// first slot of a route's previous point while the route waits for its next step. It
// is never deleted as a link nor seen as one, and its target is renumbered like any
// other.

#include "waypoint/structural_edits.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace trovela {

/// Deletes the points with every link into them: the image equals the one deletePoint
/// gives deleting them one by one from the highest index down, made in one pass. The
/// result's deletedPoints holds them ascending, its changedPoints the points left that
/// lost links, and its removedLinks how many links of those points went. Refused with
/// NoSuchPoint for an index that is no point (or an empty list), OnlyPoint when every
/// point would go.
StructuralResult deletePoints(std::vector<std::uint8_t> image, std::int32_t pointCount,
                              std::span<const std::int32_t> points,
                              std::optional<std::int64_t> openSlot = std::nullopt);

/// How the Y of the points changes.
struct YChange {
    bool shift = false; ///< false: Y becomes value; true: Y becomes float32(double(Y) + value)
    double value = 0;
};

/// Writes the new Y of each point in its record, as the Y save writes it; link distances
/// stay as stored. Refused with NotFloat32, naming the point, when a new Y is no number
/// or beyond float32's range.
StructuralResult setPointsY(std::vector<std::uint8_t> image, std::int32_t pointCount,
                            std::span<const std::int32_t> points, YChange change);

/// How many links lead from one of the points to one of them (the edits below work on
/// these); the open slot is none.
Result<std::int32_t, Refusal> linksAmong(std::span<const std::uint8_t> image,
                                         std::int32_t pointCount,
                                         std::span<const std::int32_t> points,
                                         std::optional<std::int64_t> openSlot = std::nullopt);

/// Deletes every link from one of the points to one of them, as trovela-cli unlink
/// deletes the links between two. Refused with NoSuchLink when there is none.
StructuralResult deleteLinksAmong(std::vector<std::uint8_t> image, std::int32_t pointCount,
                                  std::span<const std::int32_t> points,
                                  std::optional<std::int64_t> openSlot = std::nullopt);

/// For every link A -> B between two different points of the list whose back link B -> A
/// is missing, adds that back link after B's last link as Add link writes one: target A,
/// B's type as link type, the straight-line distance. B's new links go in the order of
/// their targets. Refused as a whole (LinksFull, DistanceNotFloat32) when one cannot be
/// added, and with LinkExists when none is missing.
StructuralResult makeLinksTwoWay(std::vector<std::uint8_t> image, std::int32_t pointCount,
                                 std::span<const std::int32_t> points,
                                 std::optional<std::int64_t> openSlot = std::nullopt);

} // namespace trovela
