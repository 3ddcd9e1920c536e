#pragma once

// Adding a point to a check.bin image in memory: the record goes where its X belongs,
// its link slots go where its position among the points puts them, every target the
// insertion moved is raised, and a route step joins the new point and the route's
// previous point with a link each way. The caller commits the image in one step.

#include "waypoint/image_delta.h"
#include "waypoint/result.h"
#include "waypoint/route_state.h"
#include "waypoint/waypoint_file.h"

#include <cstdint>
#include <vector>

namespace trovela {

/// The record Add writes for a point of this kind at this route position.
PointRecord newPointRecord(PointKind kind, RoutePosition position, float x, float y, float z);

/// The link type of the route links a point of this kind adds (its type code).
std::int16_t routeLinkType(PointKind kind);

/// Placeholder of a new link slot: target 0, link type 255, the given distance.
LinkRecord placeholderLink(float distance);

/// Distance between the route's previous point and the new one, worked in double
/// precision from the previous point's stored coordinates and the typed ones.
double routeDistance(const RouteState& previous, double x, double y, double z);

struct InsertionInput {
    std::int32_t pointCount = 0; ///< the count kept in memory since the file was opened
    PointKind kind = PointKind::Bars;
    RoutePosition position = RoutePosition::Start;
    float x = 0, y = 0, z = 0;                 ///< the new record's coordinates
    double typedX = 0, typedY = 0, typedZ = 0; ///< the same as typed, for the distance
};

/// The editor state an insertion reads and leaves.
struct InsertionState {
    RouteState route;
    RouteOptions options;
    LinkRecord linkBuffer; ///< every link read or written passes through it
};

struct Insertion {
    std::vector<std::uint8_t> image; ///< the whole new file, header count included
    ImageDelta delta;                ///< takes image back to the file it was made from
    std::int32_t newIndex = 0;
    std::int64_t firstLinkOffset = 0; ///< of the new point
    PointRecord record;
    InsertionState state;        ///< the state after the step
    bool beep = false;           ///< an End step whose new point lies after the previous one
    bool routeCompleted = false; ///< an End step: the route's message is due
};

/// Why insertPoint made nothing.
enum class InsertionRefusal {
    NoPoints,           ///< the count is 0 or less: there is no point to insert among
    Full,               ///< the file already holds the most points an index can reach
    RouteStepDisabled,  ///< a route position that is not enabled now
    NoPreviousPoint,    ///< Middle or End while the remembered previous point is no point
    Malformed,          ///< counts past the end of the image, or a route slot outside the links
    TargetTooLarge,     ///< a raised target would pass 32767
    DistanceNotFloat32, ///< the distance to the route's previous point does not fit a float32
};

struct InsertionError {
    InsertionRefusal why = InsertionRefusal::Malformed;
    std::int64_t offset = -1; ///< the byte offset concerned, or -1
};

using InsertionResult = Result<Insertion, InsertionError>;

/// The most bytes insertPoint adds to an image: one point record and its link slots.
inline constexpr std::size_t insertionGrowth =
    layout::pointRecordSize + 255 * layout::linkRecordSize;

/// Builds the image after adding one point, or says why it cannot (see
/// InsertionRefusal). On failure nothing of the state is meant to change.
InsertionResult insertPoint(std::vector<std::uint8_t> image, const InsertionInput& input,
                              const InsertionState& before);

} // namespace trovela
