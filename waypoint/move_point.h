#pragma once

// Moving a point: new coordinates, and with them a new place in X order. The record
// goes where Add would put a point of its new X among the others, its own links go
// with it to its new first-link offset, every target is renumbered for the new order,
// and the links from and into the point get the distances of its new place. Like the
// structural edits it works on the whole image in memory and records what it changed;
// the caller commits the new image in one step. A refused move changes nothing.

#include "waypoint/image_delta.h"
#include "waypoint/result.h"
#include "waypoint/route_state.h"
#include "waypoint/structural_edits.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace trovela {

struct MoveRequest {
    std::int32_t point = 0;     ///< the point to move, by its index
    double x = 0, y = 0, z = 0; ///< its new coordinates as read, each rounded to a float32
    /// Leave every distance as stored, those of the moved point's links too.
    bool keepDistances = false;
};

/// A move made in memory.
struct PointMove {
    std::vector<std::uint8_t> image; ///< the whole new file
    ImageDelta delta;                ///< takes image back to the file it was made from
    std::int32_t from = 0;           ///< the point's index before the move
    std::int32_t to = 0;             ///< and after it
    /// The route being built after the move, for the open route the move was given.
    std::optional<RouteState> route;

    /// The index the point with old index before has now.
    std::int32_t indexAfter(std::int32_t before) const;
};

using MoveResult = Result<PointMove, Refusal>;

/// The most bytes an image grows by while movePoint edits it: the record and its links
/// are in at their new place before they leave the old one. An image with this much room
/// beyond its size is never copied whole.
inline constexpr std::size_t moveGrowth = layout::pointRecordSize + 255 * layout::linkRecordSize;

/// The index the insertion scan gives x among the points of image other than point k:
/// before the first of them, in file order, whose X is greater, else after the last.
/// The counts must fit the image (linkStarts accepts it).
std::int32_t placeAmongOthers(std::span<const std::uint8_t> image, std::int32_t pointCount,
                              std::int32_t k, float x);

/// Moves point request.point of image, which holds pointCount points, to the request's
/// coordinates. Every other field of its record stays, its links follow it in their
/// order, and every target that named a point of the file is renumbered; whole slots
/// after the last owned link are renumbered too and stay where they are. Unless
/// distances are kept, each link from the point and into it whose target is a point of
/// the file gets the straight-line distance of their stored coordinates after the move.
/// openRoute is the route being built, if one is open: its open slot (the previous
/// point's first slot while it holds link type 255) keeps its distance, and the route
/// follows its previous point and that point's first slot to their new places.
/// Refused with NoSuchPoint, NotFloat32, DistanceNotFloat32, or as linkStarts refuses.
MoveResult movePoint(std::vector<std::uint8_t> image, std::int32_t pointCount,
                     const MoveRequest& request,
                     const std::optional<RouteState>& openRoute = std::nullopt);

} // namespace trovela
