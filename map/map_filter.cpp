#include "map/map_filter.h"

#include <algorithm>
#include <cmath>

namespace trovela {

namespace {

constexpr std::int16_t npType = 16;

} // namespace

void MapShowOptions::setHidden(int category, bool hidden) {
    const std::uint32_t bit = 1u << category;
    hiddenCategories = hidden ? hiddenCategories | bit : hiddenCategories & ~bit;
}

std::vector<int> categoriesIn(const MapData& data) {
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

std::vector<std::int32_t> segmentsOf(const MapData& data, std::int32_t point,
                                     const MapShowOptions& options) {
    std::vector<std::int32_t> found;
    const auto shown = [&](std::int32_t k) {
        return k >= 0 && k < std::int32_t(data.points.size()) &&
               options.shows(data.points[static_cast<std::size_t>(k)]);
    };
    if (!shown(point)) {
        return found;
    }
    for (std::size_t s = 0; s < data.segments.size(); ++s) {
        const MapSegment& segment = data.segments[s];
        if ((segment.from == point && shown(segment.to)) ||
            (segment.to == point && shown(segment.from))) {
            found.push_back(static_cast<std::int32_t>(s));
        }
    }
    return found;
}

} // namespace trovela
