#include "waypoint/checker.h"

#include "waypoint/number_text.h"
#include "waypoint/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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
};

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

class Checker {
  public:
    explicit Checker(const WaypointImage& image) : m_image(image) {}

    std::vector<Finding> run() {
        checkFile();
        if (m_image.headerComplete) {
            m_xOrder = xOrderBlame(m_image.points);
            m_bulk = bulkBox(m_image.points);
            for (std::size_t k = 0; k < m_image.points.size(); ++k) {
                checkPoint(static_cast<std::int32_t>(k));
            }
        }
        // File-wide findings are all errors: a stable partition by level keeps them first.
        std::stable_partition(m_findings.begin(), m_findings.end(),
                              [](const Finding& f) { return f.level == FindingLevel::Error; });
        return std::move(m_findings);
    }

  private:
    void add(FindingLevel level, FindingKind kind, std::int32_t point, std::optional<int> row,
             std::vector<std::string> arguments) {
        std::string message = fillTemplate(findingTemplate(kind), arguments);
        m_findings.push_back({level, kind, point, row, std::move(arguments), std::move(message)});
    }
    void error(FindingKind kind, std::int32_t point, std::optional<int> row,
               std::vector<std::string> arguments) {
        add(FindingLevel::Error, kind, point, row, std::move(arguments));
    }
    void warning(FindingKind kind, std::int32_t point, std::optional<int> row,
                 std::vector<std::string> arguments) {
        add(FindingLevel::Warning, kind, point, row, std::move(arguments));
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
            error(
                FindingKind::SizeMismatch, -1, {},
                {num(im.fileSize), num(im.pointCount), num(im.linkCount), num(im.expectedSize())});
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
                {floatText(m_image.points[static_cast<std::size_t>(k)].record.x),
                 floatText(m_image.points[static_cast<std::size_t>(other)].record.x)});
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
        const ImagePoint& ip = m_image.points[static_cast<std::size_t>(k)];
        const PointRecord& p = ip.record;
        checkXOrder(k);
        if (p.linkCount != p.linkCount2) {
            warning(FindingKind::LinkCountsDiffer, k, {}, {num(p.linkCount), num(p.linkCount2)});
        }
        checkCoordinates(k, p);
        if (p.np != 0) {
            std::int32_t& holder = m_npHolders[static_cast<std::uint16_t>(p.np)];
            if (holder >= 0) {
                warning(FindingKind::DuplicateNp, k, {}, {num(p.np), num(holder)});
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
        const auto links = m_image.linksOf(ip);
        for (std::size_t row = 0; row < links.size(); ++row) {
            checkLink(k, static_cast<int>(row), links[row]);
        }
    }

    void checkLink(std::int32_t k, int row, const LinkRecord& link) {
        if (link.target < 0 || link.target >= m_image.pointCount) {
            error(FindingKind::TargetOutOfRange, k, row,
                  {num(link.target), num(std::int64_t{m_image.pointCount} - 1)});
            return;
        }
        if (!std::isfinite(link.distance)) {
            warning(FindingKind::DistanceNotFinite, k, row, {floatText(link.distance)});
            return;
        }
        if (static_cast<std::size_t>(link.target) >= m_image.points.size()) {
            return; // the target's record lies past the end of the file
        }
        const PointRecord& a = m_image.points[static_cast<std::size_t>(k)].record;
        const PointRecord& b = m_image.points[static_cast<std::size_t>(link.target)].record;
        const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
        const double straight = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!std::isfinite(straight)) {
            return; // a coordinate is not finite, which has its own warning
        }
        const double difference = std::fabs(double(link.distance) - straight);
        if (difference > 0.01 * straight && difference > 0.01) {
            warning(FindingKind::DistanceMismatch, k, row,
                    {floatText(link.distance), lengthText(straight), num(link.target)});
        }
    }

    const WaypointImage& m_image;
    std::vector<Finding> m_findings;
    std::vector<std::pair<std::int32_t, FindingKind>> m_xOrder;
    std::optional<GroundBox> m_bulk;
    /// The first point holding each N.P. number (by its 16 bits), or -1.
    std::vector<std::int32_t> m_npHolders = std::vector<std::int32_t>(65536, -1);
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

std::vector<Finding> checkWaypointImage(const WaypointImage& image) {
    return Checker(image).run();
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
