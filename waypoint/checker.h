#pragma once

// Reads a whole check.bin image without trusting any of its counts, and checks it:
// the faults that break the editor (errors) and the ones that only look wrong
// (warnings). The command-line tool prints the findings; a map can draw them.

#include "waypoint/waypoint_file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trovela {

/// One point record found in an image and where its links are.
struct ImagePoint {
    PointRecord record;
    std::int64_t firstLinkOffset = 0;
    /// Its links that lie inside the file: links[firstLink .. firstLink + completeLinks).
    std::size_t firstLink = 0;
    std::size_t completeLinks = 0;
};

/// What an image holds, read defensively: only records that lie wholly inside the
/// file are kept, so the memory used never exceeds a small multiple of the file size.
struct WaypointImage {
    std::int64_t fileSize = 0;
    bool headerComplete = false;
    std::int32_t pointCount = 0; ///< as the header says
    /// The point records inside the file, at most pointCount of them.
    std::vector<ImagePoint> points;
    std::vector<LinkRecord> links;
    /// Sum of linkCount over the point records read.
    std::int64_t linkCount = 0;
    /// Every one of the pointCount records lies inside the file.
    bool pointsComplete = false;
    /// First point whose links run past the end of the file, or -1.
    std::int32_t firstShortPoint = -1;

    /// 8 + 30 * pointCount + 8 * linkCount.
    std::int64_t expectedSize() const { return wellFormedSize(pointCount, linkCount); }
    /// The header's counts are sound and describe exactly the bytes of the file.
    bool sizeMatches() const;
    std::span<const LinkRecord> linksOf(const ImagePoint& point) const {
        return std::span<const LinkRecord>(links).subspan(point.firstLink, point.completeLinks);
    }
};

WaypointImage parseWaypointImage(std::span<const std::uint8_t> bytes);

enum class FindingLevel { Error, Warning };

enum class FindingKind {
    // errors
    ShortHeader,          ///< fewer than 8 bytes
    PointCountOutOfRange, ///< negative or above 32767
    PointsPastEnd,        ///< the point table runs past the end of the file
    LinksPastEnd,         ///< a point's links run past the end of the file
    SizeMismatch,         ///< bytes left over after the last link
    TargetOutOfRange,     ///< a link target that is no point of the file
    // warnings
    XBelowPrevious,
    LinkCountsDiffer,
    CoordinateNotFinite,
    DistanceNotFinite,
    DistanceMismatch,
    DuplicateNp,
};

struct Finding {
    FindingLevel level = FindingLevel::Error;
    FindingKind kind = FindingKind::ShortHeader;
    std::int32_t point = -1;    ///< -1 for the file as a whole
    std::optional<int> linkRow; ///< the link's row in its point's group
    std::string message;        ///< what is wrong, in English
};

/// Which rules a check applies.
enum class CheckScope {
    Everything,
    /// Only the faults that lie at a place on a map: targets outside the file,
    /// coordinates that are not numbers, x below the previous point's.
    PlacedFaults,
};

/// Every finding, file-wide ones first, then point by point in file order.
std::vector<Finding> checkWaypointImage(const WaypointImage& image,
                                        CheckScope scope = CheckScope::Everything);

bool hasErrors(const std::vector<Finding>& findings);

/// "error point 12 link 3: target 40 is outside 0..39"; "error file: ..." for
/// findings about the file as a whole.
std::string formatFinding(const Finding& finding);

} // namespace trovela
