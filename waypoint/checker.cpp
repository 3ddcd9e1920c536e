#include "waypoint/checker.h"

#include "waypoint/check_source.h"
#include "waypoint/finding_list.h"
#include "waypoint/network_shape.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace trovela {

// linkCount sums only the records read, so expectedSize means something only once pointsComplete
// holds. The sign needs its own test, because a negative count asks for no records and so passes
// as complete.
bool WaypointImage::sizeMatches() const {
    return headerComplete && pointCount >= 0 && pointsComplete && firstShortPoint < 0 &&
           fileSize == expectedSize();
}

ImageHeader readImageHeader(std::span<const std::uint8_t> bytes) {
    ImageHeader header;
    header.fileSize = static_cast<std::int64_t>(bytes.size());
    // Too short for the count to be loaded: the count and pointsInFile stay 0, so nothing further
    // is read from bytes.
    if (header.fileSize < layout::headerSize) {
        return header;
    }
    header.headerComplete = true;
    header.pointCount = loadInt32(bytes.data() + layout::pointCountOffset);
    // Whole records only, by integer division: a 100-byte file has 92 bytes after the 8-byte
    // header, room for 3 records of 30. A header that claims 5 points then gets pointsInFile 3.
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

using check::FindingList;
using check::num;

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
template <class Source>
std::vector<std::pair<std::int32_t, FindingKind>> xOrderBlame(const Source& points) {
    const auto n = static_cast<std::int32_t>(points.size());
    auto x = [&](std::int32_t k) { return points.x(static_cast<std::size_t>(k)); };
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

/// Whether a distance lies surely within 1 % of the straight line whose square is
/// squared (computed in float), told without a square root: 0.99 s <= d <= 1.01 s is
/// d^2 between 0.9801 and 1.0201 times s^2, here narrowed by a ten-thousandth, far more
/// than float's rounding of the differences, squares and sums (a few parts in ten
/// million), so that every link it passes passes the exact test in double too. A square
/// so small that it could have lost digits below float's normal range is refused, as
/// are values not finite: the exact test decides those links.
bool surelyCloseInFloat(float distance, float squared) {
    constexpr float low = float(0.9801 * (1 + 1e-4));
    constexpr float high = float(1.0201 * (1 - 1e-4));
    return distance >= 0 && squared >= 1e-30f && distance * distance >= low * squared &&
           distance * distance <= high * squared;
}

/// The value at one rank of values offered one at a time, keeping only the rank + 1
/// values nearest that end: Before orders the end (std::less: the rank from the
/// lowest). Most values are turned away by one comparison.
template <class Before> class RankValue {
  public:
    explicit RankValue(std::size_t rank) : m_keep(rank + 1) { m_heap.reserve(m_keep); }
    void offer(float value) {
        if (m_full && !Before()(value, m_top)) {
            return;
        }
        take(value);
    }
    float value() const { return m_top; }

  private:
    void take(float value) {
        if (m_heap.size() == m_keep) {
            std::pop_heap(m_heap.begin(), m_heap.end(), Before());
            m_heap.back() = value;
        } else {
            m_heap.push_back(value);
        }
        std::push_heap(m_heap.begin(), m_heap.end(), Before());
        m_top = m_heap.front();
        m_full = m_heap.size() == m_keep;
    }

    std::size_t m_keep;
    std::vector<float> m_heap; ///< the nearest m_keep values, the farthest on top
    float m_top = 0;
    bool m_full = false;
};

/// A bound as a float; beyond float's range it becomes infinite, which takes in every
/// float on its side.
float toFloatBound(double value) {
    // Compared before the cast, because converting a double beyond float's range to float is
    // undefined behaviour.
    constexpr double limit = std::numeric_limits<float>::max();
    return value > limit    ? std::numeric_limits<float>::infinity()
           : value < -limit ? -std::numeric_limits<float>::infinity()
                            : static_cast<float>(value);
}

/// bulkBox over any points with size(), x(k) and z(k).
template <class Points> std::optional<GroundBox> bulkBoxOf(const Points& points) {
    const std::size_t n = points.size();
    const auto finite = [&](std::size_t k) {
        return std::isfinite(points.x(k)) && std::isfinite(points.z(k));
    };
    // The ranks are first taken as if every point counted, as in nearly every file,
    // and taken again only when some point turns out to have X or Z not finite.
    for (std::size_t count = n;;) {
        if (count == 0) {
            return std::nullopt;
        }
        // Nearest ranks, rounded outwards: below 200 points they are the least and the
        // greatest value.
        const std::size_t last = count - 1;
        const auto low = static_cast<std::size_t>(std::floor(0.005 * double(last)));
        const auto high = static_cast<std::size_t>(std::ceil(0.995 * double(last)));
        RankValue<std::less<float>> minX(low), minZ(low);
        RankValue<std::greater<float>> maxX(last - high), maxZ(last - high);
        std::size_t counted = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (finite(k)) {
                ++counted;
                minX.offer(points.x(k));
                minZ.offer(points.z(k));
                maxZ.offer(points.z(k));
            }
        }
        if (counted != count) {
            count = counted;
            continue;
        }
        // Backwards for the greatest X: the points mostly come in ascending X, so that
        // its first values are the ones it keeps.
        for (std::size_t k = n; k-- > 0;) {
            if (finite(k)) {
                maxX.offer(points.x(k));
            }
        }
        const double margin = std::max(0.1 * std::max(double(maxX.value()) - minX.value(),
                                                      double(maxZ.value()) - minZ.value()),
                                       1.0);
        return GroundBox{toFloatBound(minX.value() - margin), toFloatBound(maxX.value() + margin),
                         toFloatBound(minZ.value() - margin), toFloatBound(maxZ.value() + margin)};
    }
}

/// The later holders of an N.P. number, each with the first holder, in file order.
template <class Source>
std::vector<std::pair<std::int32_t, std::int32_t>> laterNpHolders(const Source& points) {
    std::vector<std::pair<std::int16_t, std::int32_t>> holders; // number, point
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (points.np(k) != 0) {
            holders.emplace_back(points.np(k), static_cast<std::int32_t>(k));
        }
    }
    std::sort(holders.begin(), holders.end());
    std::vector<std::pair<std::int32_t, std::int32_t>> later;
    for (std::size_t i = 1; i < holders.size(); ++i) {
        std::size_t first = i - 1;
        while (i < holders.size() && holders[i].first == holders[first].first) {
            later.emplace_back(holders[i].second, holders[first].second);
            ++i;
        }
    }
    std::sort(later.begin(), later.end());
    return later;
}

template <class Source> class Checker {
  public:
    Checker(const Source& source, const CheckOptions& options)
        : m_source(source), m_image(source.outline()), m_n(source.size()),
          m_complete(m_image.pointsComplete), m_ties(source.size()),
          m_groups(m_image.pointsComplete ? source.size() : 0) {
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
            m_xOrder = xOrderBlame(m_source);
            m_bulk = bulkBoxOf(m_source);
            m_npTwice = laterNpHolders(m_source);
            for (std::size_t k = 0; k < m_source.size(); ++k) {
                checkPoint(static_cast<std::int32_t>(k));
            }
            if (m_image.pointsComplete) {
                // Else the links are read from where a longer point table would end.
                checkIslands();
            }
        }
        return m_findings.take();
    }

  private:
    bool isOpenSlot(std::size_t k, std::size_t row) const {
        return static_cast<std::int64_t>(k) == m_openPoint && row == m_openRow;
    }

    /// Marks every point that a joining link reaches: no placeholder, not the open
    /// slot, no link to itself, and a target whose record lies in the file. Done only
    /// when a point with no joining link of its own asks, which few do.
    TROVELA_RARELY_CALLED void markReached() {
        m_reachedKnown = true;
        const std::size_t n = m_source.size();
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t first = m_source.firstLink(k);
            const std::size_t count = m_source.linksInFile(k);
            for (std::size_t row = 0; row < count; ++row) {
                const auto to = static_cast<std::size_t>(m_source.target(first + row));
                if (to < n && to != k && m_source.linkType(first + row) != placeholderLinkType &&
                    !isOpenSlot(k, row)) {
                    m_ties.setReached(to);
                }
            }
        }
    }
    /// Whether point k has no joining link either way.
    bool isolated(std::size_t k) {
        if (m_ties.hasLeaving(k)) {
            return false;
        }
        if (!m_reachedKnown) {
            markReached();
        }
        return m_ties.isolated(k);
    }

    void checkFile() {
        const WaypointImage& im = m_image;
        if (!im.headerComplete) {
            m_findings.error(FindingKind::ShortHeader, -1, {}, {num(im.fileSize)});
            return;
        }
        if (im.pointCount < 0 || im.pointCount > layout::maxBrowsablePoints) {
            m_findings.error(FindingKind::PointCountOutOfRange, -1, {}, {num(im.pointCount)});
        }
        if (!im.pointsComplete) {
            m_findings.error(
                FindingKind::PointsPastEnd, -1, {},
                {num(im.pointCount), num(linkBlockOffset(im.pointCount)), num(im.fileSize)});
        } else if (im.pointCount >= 0 && im.firstShortPoint < 0 &&
                   im.fileSize != im.expectedSize()) {
            // Only a file longer than its counts gets here: the bytes after the last
            // link can go, when the point count is one the editor can open.
            m_findings.error(FindingKind::SizeMismatch, -1, {},
                             {num(im.fileSize), num(im.pointCount), num(im.linkCount),
                              num(im.expectedSize())},
                             im.pointCount >= 1 && im.pointCount <= layout::maxBrowsablePoints);
        }
    }

    void checkXOrder(std::int32_t k) {
        if (m_xAt >= m_xOrder.size() || m_xOrder[m_xAt].first != k) {
            return;
        }
        const FindingKind kind = m_xOrder[m_xAt++].second;
        const std::int32_t other = kind == FindingKind::XAboveNext ? k + 1 : k - 1;
        m_findings.warning(kind, k, {},
                           {floatText(m_source.x(static_cast<std::size_t>(k))),
                            floatText(m_source.x(static_cast<std::size_t>(other)))},
                           m_sound);
    }

    void checkCoordinates(std::int32_t k) {
        const auto at = static_cast<std::size_t>(k);
        const float x = m_source.x(at), y = m_source.y(at), z = m_source.z(at);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            const std::pair<const char*, float> coordinates[] = {{"x", x}, {"y", y}, {"z", z}};
            for (const auto& [name, value] : coordinates) {
                if (!std::isfinite(value)) {
                    m_findings.warning(FindingKind::CoordinateNotFinite, k, {},
                                       {name, floatText(value)});
                }
            }
        }
        if (m_bulk && std::isfinite(x) && std::isfinite(z) && !m_bulk->contains(x, z)) {
            m_findings.warning(FindingKind::FarFromBulk, k, {},
                               {floatText(x), floatText(z), floatText(m_bulk->minX),
                                floatText(m_bulk->maxX), floatText(m_bulk->minZ),
                                floatText(m_bulk->maxZ)});
        }
    }

    void checkPoint(std::int32_t k) {
        const auto at = static_cast<std::size_t>(k);
        const std::size_t n = m_n;
        checkXOrder(k);
        const std::uint8_t linkCount = m_source.linkCount(at);
        if (linkCount != m_source.linkCount2(at)) {
            m_findings.warning(FindingKind::LinkCountsDiffer, k, {},
                               {num(linkCount), num(m_source.linkCount2(at))}, m_sound);
        }
        checkCoordinates(k);
        if (m_npAt < m_npTwice.size() && m_npTwice[m_npAt].first == k) {
            // Only positive numbers are renumbered: the free ones are 1 to 32767.
            const std::int16_t np = m_source.np(at);
            m_findings.warning(FindingKind::DuplicateNp, k, {},
                               {num(np), num(m_npTwice[m_npAt++].second)}, m_sound && np > 0);
        }
        const std::size_t first = m_source.firstLink(at);
        const std::size_t count = m_source.linksInFile(at);
        // With the point table cut short, the link block lies past the end as a whole,
        // which the file-wide error already says.
        if (k == m_image.firstShortPoint && m_image.pointsComplete) {
            m_findings.error(
                FindingKind::LinksPastEnd, k, {},
                {num(linkCount),
                 num(linkBlockOffset(m_image.pointCount) +
                     layout::linkRecordSize * (std::int64_t(first) + linkCount)),
                 num(m_image.fileSize)});
        }
        // A link that joins this point to another of the file: no placeholder, not the
        // open slot, no target outside the records or the point itself.
        const std::size_t openRow = static_cast<std::int64_t>(at) == m_openPoint ? m_openRow : count;
        const auto joins = [&](std::size_t row) {
            const auto target = static_cast<std::size_t>(m_source.target(first + row));
            return m_source.linkType(first + row) != placeholderLinkType && row != openRow &&
                   target < n && target != at;
        };
        if (count > 0 && count <= check::DuplicateTargets::fewLinks && joins(0)) {
            // Nearly every point: links that join it to other points, none twice. They
            // take only the rules left for such links, up to the first that is not one.
            m_ties.setLeaves(at);
            std::size_t row = 0;
            for (; row < count; ++row) {
                const std::int16_t target = m_source.target(first + row);
                if (row > 0 && (!joins(row) || heldBefore(first, row, target))) {
                    break;
                }
                checkJoiningLink(k, static_cast<int>(row), first + row,
                                 static_cast<std::size_t>(target));
            }
            if (row < count) {
                checkEveryLink(k, first, count, row);
            }
            return;
        }
        bool leaves = false;
        for (std::size_t row = 0; row < count && !leaves; ++row) {
            leaves = joins(row);
        }
        if (leaves) {
            m_ties.setLeaves(at);
        }
        if (m_complete && m_source.type(at) != npPointType && isolated(at)) {
            m_findings.warning(FindingKind::IsolatedPoint, k, {}, {});
        }
        checkEveryLink(k, first, count, 0);
    }

    /// Whether one of the rows before row holds target.
    bool heldBefore(std::size_t first, std::size_t row, std::int16_t target) const {
        bool held = false;
        for (std::size_t q = 0; q < row; ++q) {
            held |= m_source.target(first + q) == target;
        }
        return held;
    }

    /// Every rule of the links of a point from row `from` on, the copies of a target
    /// found among all of its links.
    TROVELA_RARELY_CALLED void checkEveryLink(std::int32_t k, std::size_t first,
                                              std::size_t count, std::size_t from) {
        const auto at = static_cast<std::size_t>(k);
        for (std::size_t row = 0; row < count; ++row) {
            m_rowTargets[row] = m_source.target(first + row);
            m_rowReal[row] =
                m_source.linkType(first + row) != placeholderLinkType && !isOpenSlot(at, row);
        }
        m_duplicates.load(std::span(m_rowTargets).first(count), std::span(m_rowReal).first(count));
        for (std::size_t row = from; row < count; ++row) {
            if (!isOpenSlot(at, row)) {
                checkLink(k, row, first + row);
            }
        }
    }

    /// Every rule of one link, for the points whose links are not all plain joins.
    TROVELA_RARELY_CALLED void checkLink(std::int32_t k, std::size_t index, std::size_t link) {
        const int row = static_cast<int>(index);
        const std::int16_t target = m_source.target(link);
        const bool inRange = target >= 0 && target < m_image.pointCount;
        if (!inRange) {
            // Also for a placeholder: following it would leave the file.
            m_findings.error(FindingKind::TargetOutOfRange, k, row,
                             {num(target), num(std::int64_t{m_image.pointCount} - 1)}, m_sound);
        }
        const auto original = m_duplicates.originalOf(index);
        if (m_source.linkType(link) == placeholderLinkType) {
            m_findings.warning(FindingKind::RoutePlaceholder, k, row, {num(target)}, m_sound);
            if (original) {
                m_findings.warning(FindingKind::DuplicateLink, k, row,
                                   {num(target), num(*original)}, m_sound);
            }
            return;
        }
        if (!inRange) {
            return;
        }
        if (target == k) {
            m_findings.warning(FindingKind::SelfLink, k, row, {num(target)}, m_sound);
            return;
        }
        if (original) {
            m_findings.warning(FindingKind::DuplicateLink, k, row, {num(target), num(*original)},
                               m_sound);
            return;
        }
        const auto to = static_cast<std::size_t>(target);
        if (to >= m_n) {
            return; // the target's record lies past the end of the file
        }
        checkJoiningLink(k, row, link, to);
    }

    /// The rules of a link that joins point k to another point of the file, to. Run
    /// for nearly every link: what it finds is told by the functions after it.
    TROVELA_INLINE void checkJoiningLink(std::int32_t k, int row, std::size_t link, std::size_t to) {
        const auto from = static_cast<std::size_t>(k);
        const std::int16_t fromType = m_source.type(from);
        const std::int16_t toType = m_source.type(to);
        if (m_complete && fromType == toType) {
            m_groups.join(k, static_cast<std::int32_t>(to));
        }
        const float distance = m_source.distance(link);
        const float dx = m_source.x(from) - m_source.x(to);
        const float dy = m_source.y(from) - m_source.y(to);
        const float dz = m_source.z(from) - m_source.z(to);
        if (!surelyCloseInFloat(distance, dx * dx + dy * dy + dz * dz)) {
            checkDistance(k, row, to, distance, squaredDistance(from, to));
        }
        if (m_complete && isRoadType(fromType) && isRoadType(toType) &&
            !check::hasLinkBack(m_source, from, to, m_openPoint, m_openRow)) {
            missingBackLink(k, row, to, squaredDistance(from, to));
        }
    }

    /// The square of the straight line between two points, in double.
    double squaredDistance(std::size_t from, std::size_t to) const {
        const double dx = double(m_source.x(from)) - m_source.x(to);
        const double dy = double(m_source.y(from)) - m_source.y(to);
        const double dz = double(m_source.z(from)) - m_source.z(to);
        return dx * dx + dy * dy + dz * dz;
    }

    TROVELA_RARELY_CALLED void checkDistance(std::int32_t k, int row, std::size_t to, float distance, double squared) {
        if (!std::isfinite(distance)) {
            m_findings.warning(FindingKind::DistanceNotFinite, k, row, {floatText(distance)},
                               m_sound && fitsFloat32(std::sqrt(squared)));
        } else if (std::isfinite(squared)) {
            // A coordinate that is not finite has its own warning.
            const double straight = std::sqrt(squared);
            const double difference = std::fabs(double(distance) - straight);
            if (difference > 0.01 * straight && difference > 0.01) {
                m_findings.warning(FindingKind::DistanceMismatch, k, row,
                                   {floatText(distance), check::lengthText(straight),
                                    num(static_cast<std::int64_t>(to))},
                                   m_sound && fitsFloat32(straight));
            }
        }
    }

    TROVELA_RARELY_CALLED void missingBackLink(std::int32_t k, int row, std::size_t to, double squared) {
        // Add link writes the link back after the target's last one.
        m_findings.warning(FindingKind::MissingBackLink, k, row,
                           {num(static_cast<std::int64_t>(to))},
                           m_sound && m_source.linkCount(to) < 255 &&
                               fitsFloat32(std::sqrt(squared)));
    }

    /// The groups of linked points of each type that links join (N.P. points, and points
    /// without any link, which are told of as isolated, left out).
    void checkIslands() {
        check::IslandCount islands;
        for (std::size_t k = 0; k < m_source.size(); ++k) {
            const std::int16_t type = m_source.type(k);
            if (type == npPointType || isolated(k)) {
                continue;
            }
            const std::int32_t root = m_groups.find(static_cast<std::int32_t>(k));
            islands.add(type, static_cast<std::int32_t>(k),
                        !m_ties.countOnce(static_cast<std::size_t>(root)), m_groups.sizeOf(root));
        }
        islands.report(m_findings);
    }

    const Source& m_source;
    const WaypointImage& m_image; ///< the counts and sizes of the file
    const std::size_t m_n; ///< the point records in the file
    const bool m_complete; ///< every point record the header counts lies in the file
    /// The file's counts describe records that all lie in it: the fixes can rewrite it.
    bool m_sound = false;
    FindingList m_findings;
    std::vector<std::pair<std::int32_t, FindingKind>> m_xOrder;
    std::size_t m_xAt = 0; ///< the next of m_xOrder, as the points go by
    std::optional<GroundBox> m_bulk;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_npTwice;
    std::size_t m_npAt = 0;
    /// The open slot's point and row, or none that any link has.
    std::int64_t m_openPoint = -1;
    std::size_t m_openRow = 0;
    check::PointTies m_ties;
    bool m_reachedKnown = false;
    check::PointGroups m_groups; ///< only for a file whose point table is whole
    /// The links of the point being checked.
    std::array<std::int16_t, 255> m_rowTargets{};
    std::array<bool, 255> m_rowReal{};
    check::DuplicateTargets m_duplicates;
};

/// The points of bulkBox's argument, as the box reads them.
struct ImagePoints {
    const std::vector<ImagePoint>& points;
    std::size_t size() const { return points.size(); }
    float x(std::size_t k) const { return points[k].record.x; }
    float z(std::size_t k) const { return points[k].record.z; }
};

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
    std::size_t length = text.size();
    for (const std::string& argument : arguments) {
        length += argument.size();
    }
    std::string filled;
    filled.reserve(length);
    // The text between the %n is copied in runs, each argument in one piece.
    std::size_t from = 0;
    for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 1)) {
        const std::size_t n = i + 1 < text.size() ? std::size_t(text[i + 1] - '0') : 0;
        if (n >= 1 && n <= 9 && n <= arguments.size()) {
            filled.append(text.substr(from, i - from));
            filled.append(arguments[n - 1]);
            from = i + 2;
            ++i;
        }
    }
    filled.append(text.substr(from));
    return filled;
}

std::optional<GroundBox> bulkBox(const std::vector<ImagePoint>& points) {
    return bulkBoxOf(ImagePoints{points});
}

std::vector<Finding> checkWaypointImage(const WaypointImage& image, const CheckOptions& options) {
    const check::ImageSource source(image);
    return Checker(source, options).run();
}

std::vector<Finding> checkWaypointBytes(std::span<const std::uint8_t> bytes,
                                        const CheckOptions& options) {
    const check::ByteSource source(bytes);
    return Checker(source, options).run();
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

// False for an empty list and for one that holds only warnings.
bool hasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.level == FindingLevel::Error; });
}

std::string formatFinding(const Finding& f) {
    // "warning point 32767 link 254: " and the message: one buffer, the numbers
    // written into it.
    char where[48];
    char* end = where;
    const auto put = [&](std::string_view piece) {
        end = std::copy(piece.begin(), piece.end(), end);
    };
    put(f.level == FindingLevel::Error ? "error " : "warning ");
    if (f.point < 0) {
        put("file");
    } else {
        put("point ");
        end = std::to_chars(end, where + sizeof where, f.point).ptr;
        if (f.linkRow) {
            put(" link ");
            end = std::to_chars(end, where + sizeof where, *f.linkRow).ptr;
        }
    }
    put(": ");
    std::string text;
    text.reserve(static_cast<std::size_t>(end - where) + f.message.size());
    text.append(where, end);
    text.append(f.message);
    return text;
}

} // namespace trovela
