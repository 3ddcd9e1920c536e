#pragma once

// Reads a whole check.bin image without trusting any of its counts, and checks it:
// the faults that break the editor (errors) and the ones that only look wrong
// (warnings). The command-line tool prints the findings; a map can draw them.

#include "waypoint/waypoint_file.h"

#include <algorithm>
#include <cmath>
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

/// The header of an image and how many point records lie wholly inside it.
struct ImageHeader {
    std::int64_t fileSize = 0;
    bool headerComplete = false;
    std::int32_t pointCount = 0;   ///< as the header says
    std::int64_t pointsInFile = 0; ///< records inside the file, at most pointCount

    /// Offset of the link block, from the header's count as the editor addresses it.
    std::int64_t linkBlock() const {
        return linkBlockOffset(std::max<std::int32_t>(pointCount, 0));
    }
    /// How many link records fit between the link block and the end of the file.
    std::int64_t linksInFile() const {
        return (fileSize - std::min(linkBlock(), fileSize)) / layout::linkRecordSize;
    }
};

ImageHeader readImageHeader(std::span<const std::uint8_t> bytes);

/// Walks the point records of an image in file order without keeping them:
/// visit(k, record, firstLinkOffset, linkBytes), where linkBytes holds the point's
/// links that lie wholly inside the file. Links are addressed from the header's
/// count, as the editor does, even when the point table itself is cut short.
template <typename Visit>
void forEachImagePoint(std::span<const std::uint8_t> bytes, const ImageHeader& header,
                       Visit&& visit) {
    std::int64_t offset = header.linkBlock();
    for (std::int64_t k = 0; k < header.pointsInFile; ++k) {
        const PointRecord record =
            decodePoint(std::span<const std::uint8_t, layout::pointRecordSize>(
                bytes.data() + pointOffset(k), layout::pointRecordSize));
        const std::int64_t inFile =
            offset < header.fileSize ? (header.fileSize - offset) / layout::linkRecordSize : 0;
        const std::int64_t complete = std::min<std::int64_t>(record.linkCount, inFile);
        const auto linkBytes =
            complete > 0
                ? bytes.subspan(static_cast<std::size_t>(offset),
                                static_cast<std::size_t>(complete * layout::linkRecordSize))
                : std::span<const std::uint8_t>();
        visit(static_cast<std::int32_t>(k), record, offset, linkBytes);
        offset += layout::linkRecordSize * record.linkCount;
    }
}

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

// The rules of CheckScope::PlacedFaults one at a time, for a caller that walks an
// image point by point (forEachImagePoint); checkWaypointImage applies the same ones.
// Each adds its finding, if any, to found. The tests are inline, as they run for every
// point or link; a finding is made out of line.
namespace detail {
void reportXOrder(std::int32_t k, float x, float previousX, std::vector<Finding>& found);
void reportCoordinates(std::int32_t k, const PointRecord& record, std::vector<Finding>& found);
void reportTarget(std::int32_t k, int row, std::int16_t target, std::int32_t pointCount,
                  std::vector<Finding>& found);
} // namespace detail

/// x below the previous point's; previous is null for the first point.
inline void checkXOrder(std::int32_t k, const PointRecord& record, const PointRecord* previous,
                        std::vector<Finding>& found) {
    if (previous && record.x < previous->x) {
        detail::reportXOrder(k, record.x, previous->x, found);
    }
}
/// Coordinates that are not finite numbers.
inline void checkCoordinates(std::int32_t k, const PointRecord& record,
                             std::vector<Finding>& found) {
    if (!std::isfinite(record.x) || !std::isfinite(record.y) || !std::isfinite(record.z)) {
        detail::reportCoordinates(k, record, found);
    }
}
/// A target that is no point of the file; false then.
inline bool checkTarget(std::int32_t k, int row, std::int16_t target, std::int32_t pointCount,
                        std::vector<Finding>& found) {
    if (target >= 0 && target < pointCount) {
        return true;
    }
    detail::reportTarget(k, row, target, pointCount, found);
    return false;
}

bool hasErrors(const std::vector<Finding>& findings);

/// "error point 12 link 3: target 40 is outside 0..39"; "error file: ..." for
/// findings about the file as a whole.
std::string formatFinding(const Finding& finding);

} // namespace trovela
