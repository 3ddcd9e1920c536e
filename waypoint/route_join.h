#pragma once

// Joining the route being built to a point that is already in the file: the open slot
// of the route's previous point leads to that point, and the point gets the link back,
// so that the route ends on it instead of on a new End point.

#include "waypoint/structural_edits.h"

#include <cstdint>
#include <vector>

namespace trovela {

/// Joins the route whose previous point is previous to point to. The open slot (the
/// first slot of previous) takes {to, linkType, d}, d the straight-line distance between
/// the two points' stored coordinates worked in double and stored as float32; to gets
/// {previous, linkType, d} after its last link, its linkCount up by one (linkCount2 too
/// where it equalled linkCount), as Add link inserts a link. Refused, changing nothing:
/// SamePoint when to is previous, LinkExists when previous already links to to besides
/// its open slot, LinksFull when to has 255 links, NoSuchLink when previous has no slot
/// to fill, NoSuchPoint for an index that is no point, DistanceNotFloat32.
StructuralResult joinRoute(std::vector<std::uint8_t> image, std::int32_t pointCount,
                           std::int32_t previous, std::int32_t to, std::int16_t linkType);

} // namespace trovela
