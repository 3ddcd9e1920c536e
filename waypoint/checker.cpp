#include "waypoint/checker.h"

#include "waypoint/number_text.h"
#include "waypoint/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace trovela {

bool WaypointImage::sizeMatches() const {
    return headerComplete && pointCount >= 0 && pointsComplete && firstShortPoint < 0 &&
           fileSize == expectedSize();
}

ImageHeader readImageHeader(std::span<const std::uint8_t> bytes) {
    ImageHeader header;
    header.fileSize = static_cast<std::int64_t>(bytes.size());
    if (header.fileSize < layout::headerSize) {
        return header;
    }
    header.headerComplete = true;
    header.pointCount = loadInt32(bytes.data() + layout::pointCountOffset);
    const std::int64_t inFile = (header.fileSize - layout::headerSize) / layout::pointRecordSize;
    header.pointsInFile =
        std::min<std::int64_t>(std::max<std::int32_t>(header.pointCount, 0), inFile);
    return header;
}

WaypointImage parseWaypointImage(std::span<const std::uint8_t> bytes) {
    const ImageHeader header = readImageHeader(bytes);
    WaypointImage image;
    image.fileSize = header.fileSize;
    image.headerComplete = header.headerComplete;
    image.pointCount = header.pointCount;
    if (!header.headerComplete) {
        return image;
    }
    image.pointsComplete = header.pointsInFile == std::max<std::int32_t>(header.pointCount, 0);
    image.points.reserve(static_cast<std::size_t>(header.pointsInFile));
    image.links.reserve(
        static_cast<std::size_t>(std::min(header.linksInFile(), header.pointsInFile * 255)));
    forEachImagePoint(
        bytes, header,
        [&](std::int32_t k, const PointRecord& record, std::int64_t,
            std::span<const std::uint8_t> linkBytes) {
            ImagePoint& p = image.points.emplace_back();
            p.record = record;
            p.firstLink = image.links.size();
            for (std::size_t at = 0; at < linkBytes.size(); at += layout::linkRecordSize) {
                image.links.push_back(
                    decodeLink(linkBytes.subspan(at).first<layout::linkRecordSize>()));
            }
            image.linkCount += record.linkCount;
            if (linkBytes.size() / layout::linkRecordSize < record.linkCount &&
                image.firstShortPoint < 0) {
                image.firstShortPoint = k;
            }
        });
    return image;
}

namespace {

/// A length computed in double, in the digits a float32 field would hold it with (as
/// the dump prints the file's floats): the double's own digits say more than a field
/// can keep. Beyond float32's range, where no field could hold it, the double itself.
std::string lengthText(double value) {
    const auto stored = toFloat32(value);
    return stored ? floatText(*stored) : doubleText(value);
}

std::string num(std::int64_t value) {
    return std::to_string(value);
}

constexpr std::pair<FindingKind, std::string_view> templates[] = {
    {FindingKind::ShortHeader, "the file is %1 bytes long, shorter than its 8-byte header"},
    {FindingKind::PointCountOutOfRange, "pointCount %1 is outside 0..32767"},
    {FindingKind::PointsPastEnd,
     "the records of %1 points end at offset %2, past the end of the file (%3 bytes)"},
    {FindingKind::LinksPastEnd,
     "its %1 links end at offset %2, past the end of the file (%3 bytes)"},
    {FindingKind::SizeMismatch, "the file is %1 bytes long, but 8 + 30 * %2 + 8 * %3 = %4"},
    {FindingKind::TargetOutOfRange, "target %1 is outside 0..%2"},
    {FindingKind::XBelowPrevious, "x %1 is below the previous point's x %2"},
    {FindingKind::XAboveNext, "x %1 is above the next point's x %2"},
    {FindingKind::LinkCountsDiffer, "linkCount %1 differs from linkCount2 %2"},
    {FindingKind::CoordinateNotFinite, "%1 is %2"},
    {FindingKind::FarFromBulk,
     "x %1, z %2 lie far outside the bulk of the points (x %3..%4, z %5..%6)"},
    {FindingKind::DistanceNotFinite, "distance is %1"},
    {FindingKind::DistanceMismatch,
     "distance %1 differs from the straight-line distance %2 to point %3"},
    {FindingKind::DuplicateNp, "N.P. number %1 is also held by point %2"},
    {FindingKind::SelfLink, "target %1 is the point itself"},
    {FindingKind::DuplicateLink, "target %1 is also the target of link %2"},
    {FindingKind::IsolatedPoint, "no link leaves it and no link leads to it"},
    {FindingKind::MissingBackLink, "point %1 has no link back to it"},
    {FindingKind::RoutePlaceholder,
     "link type 255 is the placeholder an unfinished route leaves (target %1)"},
    {FindingKind::IslandSummary,
     "the %1 linked points of type %2 fall into %3 groups that no link joins; the largest "
     "holds %4"},
    {FindingKind::IslandGroup,
     "it is the lowest point of a group of type %2 that no link joins to the rest of that "
     "type (%1 in the group)"},
    {FindingKind::IslandsNotNamed,
     "type %1 has %2 more groups of fewer than 10 % of its linked points, not named here"},
};

constexpr std::pair<FindingKind, std::string_view> kindNameTable[] = {
    {FindingKind::ShortHeader, "short-header"},
    {FindingKind::PointCountOutOfRange, "point-count-out-of-range"},
    {FindingKind::PointsPastEnd, "points-past-end"},
    {FindingKind::LinksPastEnd, "links-past-end"},
    {FindingKind::SizeMismatch, "size-mismatch"},
    {FindingKind::TargetOutOfRange, "target-out-of-range"},
    {FindingKind::XBelowPrevious, "x-order"},
    {FindingKind::XAboveNext, "x-order"},
    {FindingKind::LinkCountsDiffer, "link-counts-differ"},
    {FindingKind::CoordinateNotFinite, "coordinate-not-finite"},
    {FindingKind::FarFromBulk, "far-from-bulk"},
    {FindingKind::DistanceNotFinite, "distance-not-finite"},
    {FindingKind::DistanceMismatch, "distance-mismatch"},
    {FindingKind::DuplicateNp, "duplicate-np"},
    {FindingKind::SelfLink, "self-link"},
    {FindingKind::DuplicateLink, "duplicate-link"},
    {FindingKind::IsolatedPoint, "isolated-point"},
    {FindingKind::MissingBackLink, "missing-back-link"},
    {FindingKind::RoutePlaceholder, "route-placeholder"},
    {FindingKind::IslandSummary, "island"},
    {FindingKind::IslandGroup, "island"},
    {FindingKind::IslandsNotNamed, "island"},
};

/// The placeholder's link type: Add writes it into the slots a route has yet to fill.
constexpr std::int16_t placeholderLinkType = 255;

/// The points to blame for steps down in X (x below the previous point's, compared as
/// floats, so a NaN makes no step): when exactly one point can be taken out to put the
/// order right, that point; otherwise the later point of each step. One removal mends
/// at most one step, so only a file with a single step has a candidate.
std::vector<std::pair<std::int32_t, FindingKind>>
xOrderBlame(const std::vector<ImagePoint>& points) {
    const auto n = static_cast<std::int32_t>(points.size());
    auto x = [&](std::int32_t k) { return points[static_cast<std::size_t>(k)].record.x; };
    std::vector<std::pair<std::int32_t, FindingKind>> blamed;
    for (std::int32_t k = 1; k < n; ++k) {
        if (x(k) < x(k - 1)) {
            blamed.emplace_back(k, FindingKind::XBelowPrevious);
        }
    }
    if (blamed.size() == 1) {
        const std::int32_t later = blamed[0].first;
        const std::int32_t earlier = later - 1;
        const bool withoutEarlier = earlier == 0 || !(x(later) < x(earlier - 1));
        const bool withoutLater = later == n - 1 || !(x(later + 1) < x(earlier));
        if (withoutEarlier && !withoutLater) {
            blamed[0] = {earlier, FindingKind::XAboveNext};
        }
    }
    return blamed;
}

/// Whether a straight-line distance can be stored as a link's float32.
bool fitsFloat32(double distance) {
    return std::isfinite(distance) && distance <= std::numeric_limits<float>::max();
}

/// Groups of points joined by links, with the lowest index and size of each.
class UnionFind {
  public:
    explicit UnionFind(std::size_t n) : m_parent(n), m_size(n, 1) {
        for (std::size_t i = 0; i < n; ++i) {
            m_parent[i] = static_cast<std::int32_t>(i);
        }
    }
    std::int32_t find(std::int32_t k) {
        while (m_parent[static_cast<std::size_t>(k)] != k) {
            auto& parent = m_parent[static_cast<std::size_t>(k)];
            parent = m_parent[static_cast<std::size_t>(parent)]; // halve the path
            k = parent;
        }
        return k;
    }
    void join(std::int32_t a, std::int32_t b) {
        a = find(a);
        b = find(b);
        if (a == b) {
            return;
        }
        if (m_size[static_cast<std::size_t>(a)] < m_size[static_cast<std::size_t>(b)]) {
            std::swap(a, b);
        }
        m_parent[static_cast<std::size_t>(b)] = a;
        m_size[static_cast<std::size_t>(a)] += m_size[static_cast<std::size_t>(b)];
    }
    std::int32_t sizeOf(std::int32_t root) const { return m_size[static_cast<std::size_t>(root)]; }

  private:
    std::vector<std::int32_t> m_parent;
    std::vector<std::int32_t> m_size;
};

class Checker {
  public:
    Checker(const WaypointImage& image, const CheckOptions& options)
        : m_image(image) {
        if (options.openSlot && options.openSlot->point >= 0 && options.openSlot->row >= 0) {
            m_openPoint = options.openSlot->point;
            m_openRow = static_cast<std::size_t>(options.openSlot->row);
        }
    }

    std::vector<Finding> run() {
        checkFile();
        if (m_image.headerComplete) {
            m_sound = m_image.pointCount >= 1 &&
                      m_image.pointCount <= layout::maxBrowsablePoints && m_image.pointsComplete &&
                      m_image.firstShortPoint < 0;
            m_xOrder = xOrderBlame(m_image.points);
            m_bulk = bulkBox(m_image.points);
            findTies();
            for (std::size_t k = 0; k < m_image.points.size(); ++k) {
                checkPoint(static_cast<std::int32_t>(k));
            }
            if (m_image.pointsComplete) {
                // Else the links are read from where a longer point table would end.
                checkIslands();
            }
        }
        // File-wide findings are all errors: a stable partition by level keeps them first.
        std::stable_partition(m_findings.begin(), m_findings.end(),
                              [](const Finding& f) { return f.level == FindingLevel::Error; });
        return std::move(m_findings);
    }

  private:
    void add(FindingLevel level, FindingKind kind, std::int32_t point, std::optional<int> row,
             std::vector<std::string> arguments, bool fixable) {
        std::string message = fillTemplate(findingTemplate(kind), arguments);
        m_findings.push_back(
            {level, kind, point, row, std::move(arguments), std::move(message), fixable});
    }
    void error(FindingKind kind, std::int32_t point, std::optional<int> row,
               std::vector<std::string> arguments, bool fixable = false) {
        add(FindingLevel::Error, kind, point, row, std::move(arguments), fixable);
    }
    void warning(FindingKind kind, std::int32_t point, std::optional<int> row,
                 std::vector<std::string> arguments, bool fixable = false) {
        add(FindingLevel::Warning, kind, point, row, std::move(arguments), fixable);
    }

    const ImagePoint& at(std::int32_t k) const { return m_image.points[static_cast<std::size_t>(k)]; }
    bool isOpenSlot(std::int32_t k, std::size_t row) const {
        return k == m_openPoint && row == m_openRow;
    }
    /// A link that joins two points of the file: no placeholder, not the open slot, no
    /// link to itself, and a target whose record lies in the file.
    bool joins(std::int32_t k, std::size_t row, const LinkRecord& link) const {
        return link.linkType != placeholderLinkType && !isOpenSlot(k, row) && link.target != k &&
               link.target >= 0 && static_cast<std::size_t>(link.target) < m_image.points.size();
    }
    /// Which points a joining link reaches, for isolated points, and the groups of each
    /// type, for islands.
    void findTies() {
        const std::size_t n = m_image.points.size();
        m_reached.assign(n, 0);
        m_leaves.assign(n, 0);
        // The targets of the joining links, packed, -1 for the others: the look-ups of
        // links back jump about the file, and these stay in the processor's cache.
        m_joinTarget.assign(m_image.links.size(), -1);
        // The types packed as well, for the look-ups of each link's target.
        m_types.resize(n);
        m_positions.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const PointRecord& p = m_image.points[k].record;
            m_types[k] = p.type;
            m_positions[k] = {p.x, p.y, p.z};
        }
        m_groups = std::make_unique<UnionFind>(n);
        for (std::size_t k = 0; k < n; ++k) {
            const auto from = static_cast<std::int32_t>(k);
            const std::size_t first = m_image.points[k].firstLink;
            const auto links = m_image.linksOf(m_image.points[k]);
            const std::int16_t type = m_types[k];
            bool leaves = false;
            for (std::size_t row = 0; row < links.size(); ++row) {
                if (!joins(from, row, links[row])) {
                    continue;
                }
                const auto to = static_cast<std::size_t>(links[row].target);
                m_joinTarget[first + row] = static_cast<std::int16_t>(to);
                leaves = true;
                m_reached[to] = 1;
                if (m_types[to] == type) {
                    m_groups->join(from, links[row].target);
                }
            }
            m_leaves[k] = leaves;
        }
        findLinksBack();
    }

    /// Which joining links between two points of the types that get links both ways
    /// have a joining link back (the others are never asked). Each such link looks
    /// through its target's few packed targets: with 16 bits per link and 32 per point
    /// the arrays stay in the processor's cache however the links jump about the file.
    void findLinksBack() {
        const std::size_t n = m_image.points.size();
        m_hasBack.assign(m_image.links.size(), 0);
        // The image's links are one run: point k's are those from start[k] to start[k + 1].
        std::vector<std::uint32_t> start(n + 1, 0);
        std::vector<std::uint8_t> road(n);
        for (std::size_t k = 0; k < n; ++k) {
            const ImagePoint& p = m_image.points[k];
            start[k] = static_cast<std::uint32_t>(p.firstLink);
            start[k + 1] = static_cast<std::uint32_t>(p.firstLink + m_image.linksOf(p).size());
            road[k] = isRoadType(m_types[k]);
        }
        for (std::size_t k = 0; k < n; ++k) {
            if (!road[k]) {
                continue;
            }
            const auto self = static_cast<std::int16_t>(k);
            for (std::uint32_t i = start[k]; i < start[k + 1]; ++i) {
                const std::int16_t t = m_joinTarget[i];
                if (t < 0 || !road[static_cast<std::size_t>(t)]) {
                    continue;
                }
                const std::uint32_t end = start[static_cast<std::size_t>(t) + 1];
                for (std::uint32_t j = start[static_cast<std::size_t>(t)]; j < end; ++j) {
                    if (m_joinTarget[j] == self) {
                        m_hasBack[i] = 1;
                        break;
                    }
                }
            }
        }
    }

    void checkFile() {
        const WaypointImage& im = m_image;
        if (!im.headerComplete) {
            error(FindingKind::ShortHeader, -1, {}, {num(im.fileSize)});
            return;
        }
        if (im.pointCount < 0 || im.pointCount > layout::maxBrowsablePoints) {
            error(FindingKind::PointCountOutOfRange, -1, {}, {num(im.pointCount)});
        }
        if (!im.pointsComplete) {
            error(FindingKind::PointsPastEnd, -1, {},
                  {num(im.pointCount), num(linkBlockOffset(im.pointCount)), num(im.fileSize)});
        } else if (im.pointCount >= 0 && im.firstShortPoint < 0 &&
                   im.fileSize != im.expectedSize()) {
            // Only a file longer than its counts gets here: the bytes after the last
            // link can go, when the point count is one the editor can open.
            error(FindingKind::SizeMismatch, -1, {},
                  {num(im.fileSize), num(im.pointCount), num(im.linkCount),
                   num(im.expectedSize())},
                  im.pointCount >= 1 && im.pointCount <= layout::maxBrowsablePoints);
        }
    }

    void checkXOrder(std::int32_t k) {
        const auto blamed = std::lower_bound(m_xOrder.begin(), m_xOrder.end(), k,
                                             [](const std::pair<std::int32_t, FindingKind>& b,
                                                std::int32_t p) { return b.first < p; });
        if (blamed == m_xOrder.end() || blamed->first != k) {
            return;
        }
        const std::int32_t other = blamed->second == FindingKind::XAboveNext ? k + 1 : k - 1;
        warning(blamed->second, k, {},
                {floatText(at(k).record.x), floatText(at(other).record.x)}, m_sound);
    }

    void checkCoordinates(std::int32_t k, const PointRecord& p) {
        const std::pair<const char*, float> coordinates[] = {{"x", p.x}, {"y", p.y}, {"z", p.z}};
        for (const auto& [name, value] : coordinates) {
            if (!std::isfinite(value)) {
                warning(FindingKind::CoordinateNotFinite, k, {}, {name, floatText(value)});
            }
        }
        if (m_bulk && std::isfinite(p.x) && std::isfinite(p.z) && !m_bulk->contains(p.x, p.z)) {
            warning(FindingKind::FarFromBulk, k, {},
                    {floatText(p.x), floatText(p.z), floatText(m_bulk->minX),
                     floatText(m_bulk->maxX), floatText(m_bulk->minZ), floatText(m_bulk->maxZ)});
        }
    }

    void checkPoint(std::int32_t k) {
        const ImagePoint& ip = at(k);
        const PointRecord& p = ip.record;
        checkXOrder(k);
        if (p.linkCount != p.linkCount2) {
            warning(FindingKind::LinkCountsDiffer, k, {}, {num(p.linkCount), num(p.linkCount2)},
                    m_sound);
        }
        checkCoordinates(k, p);
        if (p.np != 0) {
            std::int32_t& holder = m_npHolders[static_cast<std::uint16_t>(p.np)];
            if (holder >= 0) {
                // Only positive numbers are renumbered: the free ones are 1 to 32767.
                warning(FindingKind::DuplicateNp, k, {}, {num(p.np), num(holder)},
                        m_sound && p.np > 0);
            } else {
                holder = k;
            }
        }
        // With the point table cut short, the link block lies past the end as a whole,
        // which the file-wide error already says.
        if (k == m_image.firstShortPoint && m_image.pointsComplete) {
            error(FindingKind::LinksPastEnd, k, {},
                  {num(p.linkCount),
                   num(linkBlockOffset(m_image.pointCount) +
                       layout::linkRecordSize * (std::int64_t(ip.firstLink) + p.linkCount)),
                   num(m_image.fileSize)});
        }
        if (m_image.pointsComplete && p.type != npPointType && isolated(k)) {
            warning(FindingKind::IsolatedPoint, k, {}, {});
        }
        const auto links = m_image.linksOf(ip);
        // The first row of each target among the point's real links, by the target's 16
        // bits: a later real copy, or a placeholder copy, is a duplicate. A point with few
        // links looks through them instead.
        m_fewLinks = links.size() <= fewLinks;
        // Most points hold no target twice: one look over their targets says so.
        m_anyTwice = !m_fewLinks;
        for (std::size_t r = 1; m_fewLinks && r < links.size() && !m_anyTwice; ++r) {
            for (std::size_t q = 0; q < r; ++q) {
                m_anyTwice |= links[q].target == links[r].target;
            }
        }
        const auto stamp = static_cast<std::uint32_t>(k) + 1;
        if (!m_fewLinks && m_firstRowStamp.empty()) {
            // Made on the first point that needs them: most files have none.
            m_firstRowStamp.assign(65536, 0);
            m_firstRow.assign(65536, 0);
        }
        for (std::size_t row = 0; !m_fewLinks && row < links.size(); ++row) {
            const auto target = static_cast<std::uint16_t>(links[row].target);
            if (links[row].linkType != placeholderLinkType && !isOpenSlot(k, row) &&
                m_firstRowStamp[target] != stamp) {
                m_firstRowStamp[target] = stamp;
                m_firstRow[target] = static_cast<std::int32_t>(row);
            }
        }
        for (std::size_t row = 0; row < links.size(); ++row) {
            if (!isOpenSlot(k, row)) {
                checkLink(k, row, links[row]);
            }
        }
    }

    /// The row of the real link that a later or placeholder copy duplicates, if any.
    std::optional<std::int32_t> duplicatedRow(std::int32_t k, std::size_t row,
                                              const LinkRecord& link) const {
        if (!m_anyTwice) {
            return std::nullopt;
        }
        if (m_fewLinks) {
            const auto links = m_image.linksOf(at(k));
            for (std::size_t r = 0; r < links.size(); ++r) {
                if (links[r].target == link.target && r != row &&
                    links[r].linkType != placeholderLinkType && !isOpenSlot(k, r)) {
                    // The first real copy is the original.
                    return r < row || link.linkType == placeholderLinkType
                               ? std::optional<std::int32_t>(static_cast<std::int32_t>(r))
                               : std::nullopt;
                }
            }
            return std::nullopt;
        }
        const auto target = static_cast<std::uint16_t>(link.target);
        if (m_firstRowStamp[target] != static_cast<std::uint32_t>(k) + 1 ||
            m_firstRow[target] == static_cast<std::int32_t>(row)) {
            return std::nullopt;
        }
        return m_firstRow[target];
    }

    void checkLink(std::int32_t k, std::size_t index, const LinkRecord& link) {
        const int row = static_cast<int>(index);
        const bool inRange = link.target >= 0 && link.target < m_image.pointCount;
        if (!inRange) {
            // Also for a placeholder: following it would leave the file.
            error(FindingKind::TargetOutOfRange, k, row,
                  {num(link.target), num(std::int64_t{m_image.pointCount} - 1)}, m_sound);
        }
        if (link.linkType == placeholderLinkType) {
            warning(FindingKind::RoutePlaceholder, k, row, {num(link.target)}, m_sound);
            if (const auto original = duplicatedRow(k, index, link)) {
                warning(FindingKind::DuplicateLink, k, row, {num(link.target), num(*original)},
                        m_sound);
            }
            return;
        }
        if (!inRange) {
            return;
        }
        if (link.target == k) {
            warning(FindingKind::SelfLink, k, row, {num(link.target)}, m_sound);
            return;
        }
        if (const auto original = duplicatedRow(k, index, link)) {
            warning(FindingKind::DuplicateLink, k, row, {num(link.target), num(*original)},
                    m_sound);
            return;
        }
        if (static_cast<std::size_t>(link.target) >= m_image.points.size()) {
            return; // the target's record lies past the end of the file
        }
        const auto target = static_cast<std::size_t>(link.target);
        const Position& a = m_positions[static_cast<std::size_t>(k)];
        const Position& b = m_positions[target];
        const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
        const double straight = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!std::isfinite(link.distance)) {
            warning(FindingKind::DistanceNotFinite, k, row, {floatText(link.distance)},
                    m_sound && fitsFloat32(straight));
        } else if (std::isfinite(straight)) {
            // A coordinate that is not finite has its own warning.
            const double difference = std::fabs(double(link.distance) - straight);
            if (difference > 0.01 * straight && difference > 0.01) {
                warning(FindingKind::DistanceMismatch, k, row,
                        {floatText(link.distance), lengthText(straight), num(link.target)},
                        m_sound && fitsFloat32(straight));
            }
        }
        if (m_image.pointsComplete && isRoadType(m_types[static_cast<std::size_t>(k)]) &&
            isRoadType(m_types[target]) && !m_hasBack[at(k).firstLink + index]) {
            // Add link writes the link back after the target's last one.
            warning(FindingKind::MissingBackLink, k, row, {num(link.target)},
                    m_sound && at(link.target).record.linkCount < 255 && fitsFloat32(straight));
        }
    }

    struct Group {
        std::int32_t lowest = 0;
        std::int32_t size = 0;
    };

    /// Whether point k has no joining link either way.
    bool isolated(std::int32_t k) const {
        return !m_leaves[static_cast<std::size_t>(k)] && !m_reached[static_cast<std::size_t>(k)];
    }

    /// The groups of linked points of each type that links join (N.P. points, and points
    /// without any link, which are told of as isolated, left out): a type in more than
    /// one group is told, with its small groups named by their lowest point.
    void checkIslands() {
        std::vector<std::int16_t> types;
        std::vector<std::vector<Group>> groupsOf;
        std::vector<std::int32_t> pointsOf;
        std::vector<std::int32_t> typeSlot(65536, -1);
        std::vector<std::uint8_t> counted(m_image.points.size(), 0);
        for (std::size_t k = 0; k < m_image.points.size(); ++k) {
            const std::int16_t type = m_image.points[k].record.type;
            if (type == npPointType || isolated(static_cast<std::int32_t>(k))) {
                continue;
            }
            std::int32_t& slot = typeSlot[static_cast<std::uint16_t>(type)];
            if (slot < 0) {
                slot = static_cast<std::int32_t>(types.size());
                types.push_back(type);
                groupsOf.emplace_back();
                pointsOf.push_back(0);
            }
            ++pointsOf[static_cast<std::size_t>(slot)];
            const std::int32_t root = m_groups->find(static_cast<std::int32_t>(k));
            if (!counted[static_cast<std::size_t>(root)]) {
                counted[static_cast<std::size_t>(root)] = 1;
                groupsOf[static_cast<std::size_t>(slot)].push_back(
                    {static_cast<std::int32_t>(k), m_groups->sizeOf(root)});
            }
        }
        std::vector<std::size_t> order(types.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return types[a] < types[b]; });
        for (const std::size_t t : order) {
            islandsOf(types[t], pointsOf[t], groupsOf[t]);
        }
    }

    void islandsOf(std::int16_t type, std::int32_t points, const std::vector<Group>& groups) {
        if (groups.size() < 2) {
            return;
        }
        // The first of the largest groups, by lowest index, is the type's network.
        const auto largest =
            std::max_element(groups.begin(), groups.end(),
                             [](const Group& a, const Group& b) { return a.size < b.size; });
        warning(FindingKind::IslandSummary, -1, {},
                {num(points), num(type), num(std::int64_t(groups.size())), num(largest->size)});
        int named = 0;
        int unnamed = 0;
        for (auto g = groups.begin(); g != groups.end(); ++g) {
            if (g == largest ||
                std::int64_t{g->size} * 100 >= std::int64_t{points} * islandNamedPercent) {
                continue;
            }
            if (named < islandsNamedPerType) {
                warning(FindingKind::IslandGroup, g->lowest, {}, {num(g->size), num(type)});
                ++named;
            } else {
                ++unnamed;
            }
        }
        if (unnamed > 0) {
            warning(FindingKind::IslandsNotNamed, -1, {}, {num(type), num(unnamed)});
        }
    }

    const WaypointImage& m_image;
    /// The file's counts describe records that all lie in it: the fixes can rewrite it.
    bool m_sound = false;
    std::vector<Finding> m_findings;
    std::vector<std::pair<std::int32_t, FindingKind>> m_xOrder;
    std::optional<GroundBox> m_bulk;
    /// The first point holding each N.P. number (by its 16 bits), or -1.
    std::vector<std::int32_t> m_npHolders = std::vector<std::int32_t>(65536, -1);
    /// The open slot's point and row, or none that any link has.
    std::int32_t m_openPoint = -1;
    std::size_t m_openRow = 0;
    /// Bytes, not bits: they are read and written once per link.
    std::vector<std::uint8_t> m_reached, m_leaves;
    std::vector<std::int16_t> m_joinTarget;
    std::vector<std::uint8_t> m_hasBack; ///< per link of the image
    std::vector<std::int16_t> m_types;
    /// The coordinates packed, for the straight line of each link to its target.
    struct Position {
        float x = 0, y = 0, z = 0;
    };
    std::vector<Position> m_positions;
    /// Points with no more links than this look for duplicates among them.
    static constexpr std::size_t fewLinks = 24;
    bool m_fewLinks = true; ///< of the point being checked
    bool m_anyTwice = true; ///< the point being checked has a target twice among its links
    std::unique_ptr<UnionFind> m_groups;
    /// Per target's 16 bits: the point (index + 1) whose first real row m_firstRow holds.
    std::vector<std::uint32_t> m_firstRowStamp;
    std::vector<std::int32_t> m_firstRow;
};

/// The values at ranks low and high (0-based, low <= high) of values, which it reorders.
std::pair<float, float> valuesAtRanks(std::vector<float>& values, std::size_t low,
                                      std::size_t high) {
    const auto at = [&](std::size_t rank) { return values.begin() + std::ptrdiff_t(rank); };
    std::nth_element(values.begin(), at(low), values.end());
    const float lowValue = values[low];
    if (high > low) {
        // What follows the low rank is no less than it: the high rank lies among those.
        std::nth_element(at(low + 1), at(high), values.end());
    }
    return {lowValue, values[high]};
}

/// A bound as a float; beyond float's range it becomes infinite, which takes in every
/// float on its side.
float toFloatBound(double value) {
    constexpr double limit = std::numeric_limits<float>::max();
    return value > limit    ? std::numeric_limits<float>::infinity()
           : value < -limit ? -std::numeric_limits<float>::infinity()
                            : static_cast<float>(value);
}

} // namespace

std::string_view findingTemplate(FindingKind kind) {
    for (const auto& [k, text] : templates) {
        if (k == kind) {
            return text;
        }
    }
    return {};
}

std::string fillTemplate(std::string_view text, const std::vector<std::string>& arguments) {
    std::string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t n = i + 1 < text.size() ? std::size_t(text[i + 1] - '0') : 0;
        if (text[i] == '%' && n >= 1 && n <= 9 && n <= arguments.size()) {
            filled += arguments[n - 1];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

std::optional<GroundBox> bulkBox(const std::vector<ImagePoint>& points) {
    const auto finite = [](const ImagePoint& p) {
        return std::isfinite(p.record.x) && std::isfinite(p.record.z);
    };
    const auto count =
        static_cast<std::size_t>(std::count_if(points.begin(), points.end(), finite));
    if (count == 0) {
        return std::nullopt;
    }
    // Nearest ranks, rounded outwards: below 200 points they are the least and the
    // greatest value.
    const std::size_t last = count - 1;
    const auto low = static_cast<std::size_t>(std::floor(0.005 * double(last)));
    const auto high = static_cast<std::size_t>(std::ceil(0.995 * double(last)));
    // One buffer serves both axes, in turn.
    std::vector<float> values;
    values.reserve(count);
    const auto ranks = [&](float PointRecord::*axis) {
        values.clear();
        for (const ImagePoint& p : points) {
            if (finite(p)) {
                values.push_back(p.record.*axis);
            }
        }
        return valuesAtRanks(values, low, high);
    };
    const auto [minX, maxX] = ranks(&PointRecord::x);
    const auto [minZ, maxZ] = ranks(&PointRecord::z);
    const double margin = std::max(0.1 * std::max(double(maxX) - minX, double(maxZ) - minZ), 1.0);
    return GroundBox{toFloatBound(minX - margin), toFloatBound(maxX + margin),
                     toFloatBound(minZ - margin), toFloatBound(maxZ + margin)};
}

std::vector<Finding> checkWaypointImage(const WaypointImage& image, const CheckOptions& options) {
    return Checker(image, options).run();
}

std::string_view kindName(FindingKind kind) {
    for (const auto& [k, name] : kindNameTable) {
        if (k == kind) {
            return name;
        }
    }
    return {};
}

std::vector<FindingKind> kindsNamed(std::string_view name) {
    std::vector<FindingKind> kinds;
    for (const auto& [k, n] : kindNameTable) {
        if (n == name) {
            kinds.push_back(k);
        }
    }
    return kinds;
}

std::vector<std::string_view> kindNames() {
    std::vector<std::string_view> names;
    for (const auto& [k, n] : kindNameTable) {
        if (std::find(names.begin(), names.end(), n) == names.end()) {
            names.push_back(n);
        }
    }
    return names;
}

bool fixNeedsNaming(FindingKind kind) {
    return kind == FindingKind::DuplicateNp || kind == FindingKind::SizeMismatch;
}

bool kindHasFix(FindingKind kind) {
    switch (kind) {
    case FindingKind::SizeMismatch:
    case FindingKind::TargetOutOfRange:
    case FindingKind::XBelowPrevious:
    case FindingKind::XAboveNext:
    case FindingKind::LinkCountsDiffer:
    case FindingKind::DistanceNotFinite:
    case FindingKind::DistanceMismatch:
    case FindingKind::DuplicateNp:
    case FindingKind::SelfLink:
    case FindingKind::DuplicateLink:
    case FindingKind::MissingBackLink:
    case FindingKind::RoutePlaceholder:
        return true;
    default:
        return false;
    }
}

bool isRoadType(std::int16_t type) {
    return type == 1 || type == 2 || type == 4;
}

bool hasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.level == FindingLevel::Error; });
}

std::string formatFinding(const Finding& f) {
    std::string text = f.level == FindingLevel::Error ? "error " : "warning ";
    if (f.point < 0) {
        text += "file";
    } else {
        text += "point " + num(f.point);
        if (f.linkRow) {
            text += " link " + num(*f.linkRow);
        }
    }
    return text + ": " + f.message;
}

} // namespace trovela
