#pragma once

// Reads a whole check.bin image without trusting any of its counts, and checks it:
// the faults that break the editor (errors) and the ones that only look wrong
// (warnings). The command-line tool prints the findings; the map lists the same ones.

#include "waypoint/waypoint_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trovela {

/// One point record found in an image and where its links are. Kept small: a check
/// holds one for every point of the file.
struct ImagePoint {
    PointRecord record;
    /// Its first link in the image's links. The links inside the file are one run, so
    /// its own are those from here up to linkCount of them, fewer at the end of the run.
    std::size_t firstLink = 0;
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
    /// The links of point that lie inside the file.
    std::span<const LinkRecord> linksOf(const ImagePoint& point) const {
        const std::size_t available = links.size() - point.firstLink;
        return std::span<const LinkRecord>(links).subspan(
            point.firstLink, std::min<std::size_t>(point.record.linkCount, available));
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
    XBelowPrevious, ///< the later point of a step down in X
    XAboveNext,     ///< the one point whose removal would put X in order
    LinkCountsDiffer,
    CoordinateNotFinite,
    FarFromBulk, ///< X or Z far outside the bulk of the points (see bulkBox)
    DistanceNotFinite,
    DistanceMismatch,
    DuplicateNp,
    SelfLink,
    DuplicateLink,   ///< a later copy of a target among one point's links, or a 255 copy
    IsolatedPoint,   ///< no link leaves it and none leads to it
    MissingBackLink, ///< a route link between road points with no link back
    RoutePlaceholder, ///< a link of linkType 255, the slot an unfinished route leaves
    IslandSummary,    ///< a type whose points fall into separate groups
    IslandGroup,      ///< one small group of such a type, named by its lowest point
    IslandsNotNamed,  ///< the small groups of a type beyond those named
};

/// Every kind, in declaration order.
inline constexpr FindingKind allFindingKinds[] = {
    FindingKind::ShortHeader,      FindingKind::PointCountOutOfRange,
    FindingKind::PointsPastEnd,    FindingKind::LinksPastEnd,
    FindingKind::SizeMismatch,     FindingKind::TargetOutOfRange,
    FindingKind::XBelowPrevious,   FindingKind::XAboveNext,
    FindingKind::LinkCountsDiffer, FindingKind::CoordinateNotFinite,
    FindingKind::FarFromBulk,      FindingKind::DistanceNotFinite,
    FindingKind::DistanceMismatch, FindingKind::DuplicateNp,
    FindingKind::SelfLink,         FindingKind::DuplicateLink,
    FindingKind::IsolatedPoint,    FindingKind::MissingBackLink,
    FindingKind::RoutePlaceholder, FindingKind::IslandSummary,
    FindingKind::IslandGroup,      FindingKind::IslandsNotNamed,
};

/// The stable name of a kind, as scripts and the command line name it: "x-order" for
/// both kinds of a step down in X, "island" for the three kinds of islands.
std::string_view kindName(FindingKind kind);
/// The kinds a name stands for; empty for a name that is none.
std::vector<FindingKind> kindsNamed(std::string_view name);
/// Every name, each once, in the order of the kinds.
std::vector<std::string_view> kindNames();
/// Kinds whose fix is made only when asked for by name or for one finding: renumbering
/// N.P. points changes what missions refer to, and cutting bytes off the end would cut a
/// real link when a linkCount is one too low.
bool fixNeedsNaming(FindingKind kind);
/// Whether findings of this kind can ever be fixed.
bool kindHasFix(FindingKind kind);

/// A link slot: the point it belongs to and its row among that point's links.
struct LinkSlot {
    std::int32_t point = 0;
    std::int32_t row = 0;
    bool operator==(const LinkSlot&) const = default;
};

struct CheckOptions {
    /// The first slot of the previous point of a route being built in the editor: the
    /// next step of the route fills it, so it is no fault and takes no fix.
    std::optional<LinkSlot> openSlot;
};

/// The point types whose routes the editor writes both ways: bars, pedestrian, techno.
bool isRoadType(std::int16_t type);
/// The type of N.P. points, which have no links by design.
inline constexpr std::int16_t npPointType = 16;
/// A group of fewer than this share of its type's points is named by an island finding.
inline constexpr int islandNamedPercent = 10;
/// At most this many small groups of one type are named; the rest are counted.
inline constexpr int islandsNamedPerType = 50;

struct Finding {
    FindingLevel level = FindingLevel::Error;
    FindingKind kind = FindingKind::ShortHeader;
    std::int32_t point = -1;    ///< -1 for the file as a whole
    std::optional<int> linkRow; ///< the link's row in its point's group
    /// The values the message names, as text, in the order of the kind's template.
    std::vector<std::string> arguments;
    std::string message; ///< what is wrong, in English: the template filled in
    bool fixable = false; ///< a fix exists for this finding (see waypoint/fixes.h)

    bool operator==(const Finding&) const = default;
};

/// The English text of a kind's message, with %1, %2, ... standing for its arguments.
std::string_view findingTemplate(FindingKind kind);

/// A template with each %n replaced by arguments[n - 1]; a %n without an argument stays.
std::string fillTemplate(std::string_view text, const std::vector<std::string>& arguments);

/// A box on the ground (X and Z), bounds included.
struct GroundBox {
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;

    bool contains(float x, float z) const {
        return x >= minX && x <= maxX && z >= minZ && z <= maxZ;
    }
};

/// Where the bulk of the points lies: from the 0.5th to the 99.5th percentile of the
/// finite X and of the finite Z, each widened on both sides by a tenth of the larger
/// of the two spans (at least 1). A point outside it lies far from the rest, most
/// likely by a slip of the keyboard; with 200 points or fewer none does. Nothing when
/// no point has finite X and Z; points with either not finite are left out.
std::optional<GroundBox> bulkBox(const std::vector<ImagePoint>& points);

/// Every finding in the order a reader fixes them: the ones about the file as a whole
/// first, then the errors, then the warnings, each point by point in file order.
std::vector<Finding> checkWaypointImage(const WaypointImage& image,
                                        const CheckOptions& options = {});
/// The same findings for the bytes of a file, read where they lie: no decoded copy of
/// its points and links is made, which a program that only checks the file can spare.
std::vector<Finding> checkWaypointBytes(std::span<const std::uint8_t> bytes,
                                        const CheckOptions& options = {});

bool hasErrors(const std::vector<Finding>& findings);

/// "error point 12 link 3: target 40 is outside 0..39"; "error file: ..." for
/// findings about the file as a whole.
std::string formatFinding(const Finding& finding);

} // namespace trovela
