/*
 * Works out from a map's points and segments what the display needs: the categories present, the
 * height range, the marks and the segments at a point. makeNetworkStyle copies the options and
 * runs heightScale and pointMarks only when they are asked for. SegmentIndex is built once from a
 * map and then answers segmentsOf for single points. Segment ends serve directly as indexes into
 * the points, so both must name an existing point.
 */
#include "map/map_filter.h"

#include <algorithm>
#include <cmath>

namespace trovela {

namespace {

constexpr std::int16_t npType = 16;

} // namespace

// category must lie in 0 to 31, the bits of the word. Hiding category 2 sets the bit of value 4;
// hiding it twice changes nothing.
void MapShowOptions::setHidden(int category, bool hidden) {
    const std::uint32_t bit = 1u << category;
    hiddenCategories = hidden ? hiddenCategories | bit : hiddenCategories & ~bit;
}

std::vector<int> categoriesIn(const MapData& data) {
    // Duplicates merge into one bit, and reading the bits from 0 up gives the ascending order.
    // Hidden and non-finite points count too.
    std::uint32_t present = 0;
    for (const MapPoint& p : data.points) {
        present |= 1u << p.category;
    }
    std::vector<int> categories;
    for (int c = 0; c < typeCategoryCount; ++c) {
        if ((present >> c) & 1u) {
            categories.push_back(c);
        }
    }
    return categories;
}

double HeightScale::position(float y) const {
    // Keeps the division below from dividing by zero, and catches a NaN bound too. With low 10 and
    // high 30, a y of 15 gives 5 / 20 = 0.25.
    if (!(high > low)) {
        return 0;
    }
    return std::clamp((double(y) - low) / (double(high) - low), 0.0, 1.0);
}

std::optional<HeightScale> heightScale(const MapData& data, const MapShowOptions& options) {
    std::optional<HeightScale> scale;
    for (const MapPoint& p : data.points) {
        if (!options.shows(p) || !std::isfinite(p.y)) {
            continue;
        }
        // The first point that counts seeds both bounds; starting from the default 0 would stretch
        // a range of 50 to 80 down to 0.
        if (!scale) {
            scale = HeightScale{p.y, p.y};
        }
        scale->low = std::min(scale->low, p.y);
        scale->high = std::max(scale->high, p.y);
    }
    return scale;
}

std::vector<PointMark> pointMarks(const MapData& data) {
    // A segment is one link from `from` to `to`, or a link each way when it is two-way.
    constexpr std::uint8_t linksOut = 1, linksIn = 2;
    std::vector<std::uint8_t> seen(data.points.size());
    for (const MapSegment& s : data.segments) {
        // A one-way segment from 0 to 1 gives point 0 only linksOut and point 1 only linksIn, so 0
        // may become Unreached while 1 stays unmarked.
        const std::uint8_t both = s.oneWay ? 0 : linksOut | linksIn;
        seen[static_cast<std::size_t>(s.from)] |= linksOut | both;
        seen[static_cast<std::size_t>(s.to)] |= linksIn | both;
    }
    std::vector<PointMark> marks(data.points.size(), PointMark::None);
    for (std::size_t k = 0; k < marks.size(); ++k) {
        if (data.points[k].type == npType || (seen[k] & linksIn)) {
            continue;
        }
        marks[k] = seen[k] & linksOut ? PointMark::Unreached : PointMark::Unlinked;
    }
    return marks;
}

std::shared_ptr<const NetworkStyle> makeNetworkStyle(const MapData& data,
                                                     const MapShowOptions& options) {
    // A new object on each call: NetworkLayer::fits compares styles by address, so a layer painted
    // in an earlier style no longer fits, even with equal options.
    auto style = std::make_shared<NetworkStyle>();
    style->options = options;
    if (options.colourByHeight) {
        style->heights = heightScale(data, options);
    }
    if (options.marks) {
        style->marks = pointMarks(data);
    }
    return style;
}

SegmentIndex::SegmentIndex(const MapData& data) : m_start(data.points.size() + 1, 0) {
    // A counting sort of the segments by each of their two ends.
    for (const MapSegment& s : data.segments) {
        // Counted one slot up so that the running sum yields starts: three points with segments
        // 0-1 and 1-2 turn 0, 1, 2, 1 into 0, 1, 3, 4.
        ++m_start[static_cast<std::size_t>(s.from) + 1];
        ++m_start[static_cast<std::size_t>(s.to) + 1];
    }
    for (std::size_t k = 1; k < m_start.size(); ++k) {
        m_start[k] += m_start[k - 1];
    }
    m_items.resize(static_cast<std::size_t>(m_start.back()));
    // Write positions that advance while m_start stays intact for lookups. Placing segments by
    // rising index keeps each point's list ascending.
    std::vector<std::int32_t> fill(m_start.begin(), m_start.end() - 1);
    for (std::size_t i = 0; i < data.segments.size(); ++i) {
        const MapSegment& s = data.segments[i];
        m_items[static_cast<std::size_t>(fill[static_cast<std::size_t>(s.from)]++)] =
            static_cast<std::int32_t>(i);
        m_items[static_cast<std::size_t>(fill[static_cast<std::size_t>(s.to)]++)] =
            static_cast<std::int32_t>(i);
    }
}

std::vector<std::int32_t> SegmentIndex::segmentsOf(const MapData& data, std::int32_t point,
                                                   const MapShowOptions& options) const {
    std::vector<std::int32_t> found;
    const auto shown = [&](std::int32_t k) {
        return k >= 0 && k < std::int32_t(data.points.size()) &&
               options.shows(data.points[static_cast<std::size_t>(k)]);
    };
    // The second test also covers a default-constructed index, whose m_start is empty.
    if (!shown(point) || static_cast<std::size_t>(point) + 1 >= m_start.size()) {
        return found;
    }
    for (auto i = m_start[static_cast<std::size_t>(point)];
         i < m_start[static_cast<std::size_t>(point) + 1]; ++i) {
        const std::int32_t s = m_items[static_cast<std::size_t>(i)];
        const MapSegment& segment = data.segments[static_cast<std::size_t>(s)];
        if (shown(segment.from == point ? segment.to : segment.from)) {
            found.push_back(s);
        }
    }
    return found;
}

} // namespace trovela
