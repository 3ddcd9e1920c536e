#pragma once

// The edits that change which points and links a check.bin holds, besides Add: deleting
// a point with every link into it, adding a link (one way or both), deleting links. Each
// works on the whole image in memory and records what it changed, as an insertion does;
// the caller commits the new image in one step. A refused edit changes nothing.

#include "waypoint/image_delta.h"
#include "waypoint/result.h"
#include "waypoint/waypoint_file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace trovela {

/// Why a structural edit was refused.
enum class EditRefusal {
    PointCount,         ///< the count is outside 1..32767
    NoSuchPoint,        ///< an index that is no point of the file
    Malformed,          ///< the file is shorter than its counts say
    OnlyPoint,          ///< the file's only point: a file without points could never grow again
    SamePoint,          ///< a link from a point to itself
    LinksFull,          ///< the point already has 255 links
    LinkExists,         ///< a link from the point to the other one exists already
    DistanceNotFloat32, ///< the straight-line distance does not fit a float32
    NoSuchLink,         ///< no link to delete
    NotFloat32,         ///< a coordinate that is no number or does not fit a float32
};

struct Refusal {
    EditRefusal why = EditRefusal::Malformed;
    std::int32_t point = -1; ///< the point concerned; for a link, the one it leaves
    std::int32_t other = -1; ///< for a link, the point it leads to
};

/// A structural edit made in memory.
struct StructuralEdit {
    std::vector<std::uint8_t> image;          ///< the whole new file, header count included
    ImageDelta delta;                         ///< takes image back to the file it was made from
    std::int32_t pointCount = 0;              ///< the count after the edit
    std::optional<std::int32_t> deletedPoint; ///< the point that left, by its old index
    /// The points that left together, by their old indexes, ascending (deletePoints).
    std::vector<std::int32_t> deletedPoints;
    /// The points, by their old indexes, that gained or lost links of their own, ascending.
    std::vector<std::int32_t> changedPoints;
    /// Links removed besides a deleted point's own: those into it, or those deleted.
    std::int32_t removedLinks = 0;
    /// For an added link, the row each new one took in its point's links, in edit order.
    std::vector<std::int32_t> newRows;

    /// The index the point with old index before has now; nothing for the deleted point.
    std::optional<std::int32_t> indexAfter(std::int32_t before) const;
    /// Whether the point with old index before gained or lost links of its own.
    bool changedLinksOf(std::int32_t before) const;
};

using StructuralResult = Result<StructuralEdit, Refusal>;

/// Where each point's links begin, and where the last one's end: pointCount + 1 offsets.
using LinkStarts = std::vector<std::int64_t>;

/// The link starts of an image whose counts fit it: PointCount for a count outside
/// 1..32767, Malformed when the records or the links they count run past its end.
Result<LinkStarts, Refusal> linkStarts(std::span<const std::uint8_t> image,
                                       std::int32_t pointCount);

/// The straight-line distance between two points' stored coordinates, worked in double
/// precision; nothing when it does not fit a float32.
std::optional<float> distanceBetween(const PointRecord& a, const PointRecord& b);

/// One link to delete: the point it leaves and its slot.
struct OwnedSlot {
    std::int32_t owner = 0;
    std::int64_t slot = 0;
};

/// Cuts the slots (ascending, owners ascending) out of image and lowers each owner's
/// linkCount by the links it lost (linkCount2 too where it equalled linkCount).
StructuralEdit cutLinks(std::vector<std::uint8_t> image, std::int32_t pointCount,
                        const std::vector<OwnedSlot>& slots);

/// While a route is being built, the first link slot of its previous point is the
/// route's open slot: a placeholder that the next Middle or End step fills. It is no
/// link of the point's own, so the edits below neither remove it nor count it nor see
/// it as an existing link; it is renumbered like any other slot. Nothing when no route
/// is open.
using OpenSlot = std::optional<std::int32_t>;

/// How many links of other points lead into point j: those deletePoint takes with it.
Result<std::int32_t, Refusal> linksInto(std::span<const std::uint8_t> image,
                                        std::int32_t pointCount, std::int32_t j,
                                        OpenSlot openSlot = std::nullopt);

/// Deletes point j: its record and its own links leave, and so does every link of
/// another point into it, its owner's linkCount going down by one each (linkCount2 too
/// where it equalled linkCount); every target above j goes down by one, in the whole
/// slots after the last owned link as well; the header counts one point fewer.
/// pointCount is the count the caller holds, the header's.
StructuralResult deletePoint(std::vector<std::uint8_t> image, std::int32_t pointCount,
                             std::int32_t j, OpenSlot openSlot = std::nullopt);

/// Adds a link from point from to point to after from's last link: its target to, its
/// link type from's type, its distance the straight line between their stored
/// coordinates; from's linkCount goes up by one (linkCount2 too where it equalled
/// linkCount). bothWays adds the link back from to as well, with to's type; refused as
/// a whole when either direction is.
StructuralResult addLink(std::vector<std::uint8_t> image, std::int32_t pointCount,
                         std::int32_t from, std::int32_t to, bool bothWays,
                         OpenSlot openSlot = std::nullopt);

/// Deletes link row of point (0 to its linkCount - 1).
StructuralResult deleteLinkRow(std::vector<std::uint8_t> image, std::int32_t pointCount,
                               std::int32_t point, std::int32_t row);

/// Deletes every link from point from to point to, and with bothWays every link from to
/// to from as well; refused with NoSuchLink when there is none. The open slot is never
/// one of them.
StructuralResult deleteLinksBetween(std::vector<std::uint8_t> image, std::int32_t pointCount,
                                    std::int32_t from, std::int32_t to, bool bothWays,
                                    OpenSlot openSlot = std::nullopt);

/// Offset of point k's first link in an image whose counts fit it (as every edit above
/// leaves one whose input did).
std::int64_t firstLinkOffsetIn(std::span<const std::uint8_t> image, std::int32_t pointCount,
                               std::int32_t k);

} // namespace trovela
