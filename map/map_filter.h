#pragma once

// How the map shows its network beyond the data itself: which type categories are
// hidden (neither drawn nor picked by any tool), whether points take their colour from
// their type or from their height, and whether the points that no link reaches and the
// points with no link at all are marked. The parts worked out from the data (the
// height scale, the marks) are computed once for a map and kept in a NetworkStyle.

#include "map/map_data.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace trovela {

static_assert(typeCategoryCount <= 32, "the hidden categories are the bits of a 32-bit word");

struct MapShowOptions {
    std::uint32_t hiddenCategories = 0; ///< bit c hides category c (see typeCategory)
    bool colourByHeight = false;
    bool marks = false;

    bool hides(int category) const { return (hiddenCategories >> category) & 1u; }
    void setHidden(int category, bool hidden);
    /// Whether the map draws p and lets tools pick it.
    bool shows(const MapPoint& p) const { return p.finite && !hides(p.category); }
    bool operator==(const MapShowOptions&) const = default;
};

/// The categories of the points data holds, ascending, each once.
std::vector<int> categoriesIn(const MapData& data);

/// The lowest and the highest Y of the points drawn, which colouring by height spreads
/// its colours between.
struct HeightScale {
    float low = 0, high = 0;
    /// Where y lies on the scale, 0 at low to 1 at high (0 when both are the same).
    double position(float y) const;
    bool operator==(const HeightScale&) const = default;
};
/// The scale of the points that options show whose Y is a finite number; none when
/// there is none.
std::optional<HeightScale> heightScale(const MapData& data, const MapShowOptions& options);

/// What a point is marked with when marks are asked for.
enum class PointMark : std::uint8_t {
    None,
    Unreached, ///< it links to other points, but no link leads to it
    Unlinked,  ///< no link leads to it or from it
};
/// The mark of each point of data, in the order of its points. The links counted are
/// the ones the map draws: a link to the point itself, to no point of the file or the
/// open slot of a route being built is none. N.P. points (type 16) have no links by
/// design and are never marked.
std::vector<PointMark> pointMarks(const MapData& data);

/// The options and what they need worked out from one map, for painting it.
struct NetworkStyle {
    MapShowOptions options;
    std::optional<HeightScale> heights; ///< while colouring by height
    std::vector<PointMark> marks;       ///< while marks are asked for, else empty
    PointMark markOf(std::int32_t point) const {
        return static_cast<std::size_t>(point) < marks.size()
                   ? marks[static_cast<std::size_t>(point)]
                   : PointMark::None;
    }
};
std::shared_ptr<const NetworkStyle> makeNetworkStyle(const MapData& data,
                                                     const MapShowOptions& options);

/// The segments that touch each point of a map, found without looking through them all.
class SegmentIndex {
  public:
    SegmentIndex() = default;
    explicit SegmentIndex(const MapData& data);
    /// The segments of data that lead into or out of point, as indexes into
    /// data.segments, ascending; the ones whose other end options hide are left out, and
    /// all of them when point is hidden itself. data is the map the index was made of.
    std::vector<std::int32_t> segmentsOf(const MapData& data, std::int32_t point,
                                         const MapShowOptions& options) const;

  private:
    std::vector<std::int32_t> m_start; ///< per point, where its segments begin in m_items
    std::vector<std::int32_t> m_items;
};

} // namespace trovela
