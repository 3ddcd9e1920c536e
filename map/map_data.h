#pragma once

// What the map draws, built from one read of the whole check.bin: every point, the
// links as segments (a two-way pair once, a one-way link with its direction), a grid
// over the points and segments so that painting touches only what is visible, and
// the checker's findings, which the map lists.

#include "location/proximity.h"
#include "waypoint/checker.h"
#include "waypoint/point_types.h"
#include "waypoint/result.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trovela {

/// The categories of the map's colours and legend: the entries of the type list
/// (pointTypeTable), in its order, and one more for every other code.
inline constexpr int typeCategoryCount = static_cast<int>(pointTypeCount) + 1;
inline constexpr int otherTypesCategory = typeCategoryCount - 1;

/// The category of a type code, compared in all 16 bits as the type search does.
int typeCategory(std::int16_t type);
/// The legend's text for a category in a language (UTF-8): the type list's text and
/// the code as the type box shows it, "Pedestrian point (1)"; "Other types" for the rest.
std::string typeCategoryLabel(int category, char languageCode);

struct MapPoint {
    float x = 0, y = 0, z = 0;
    std::int16_t type = 0;
    std::int16_t np = 0;
    std::uint8_t category = otherTypesCategory; ///< see typeCategory
    bool finite = true; ///< x and z are finite numbers (others are not drawn)
    bool operator==(const MapPoint&) const = default;
};

struct MapSegment {
    std::int32_t from = 0;
    std::int32_t to = 0;
    bool oneWay = false; ///< no link leads back from `to` to `from`
    bool operator==(const MapSegment&) const = default;
};

struct MapRect {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    bool operator==(const MapRect&) const = default;
};

/// A uniform grid over the map's bounds; each cell lists the points in it, and each
/// point's segments are found from it.
class MapGrid {
  public:
    /// segments are in the order of their `from` point, as buildMapData makes them;
    /// segmentStart[k] is where point k's begin, with their number at the end.
    void build(const std::vector<MapPoint>& points, const std::vector<MapSegment>& segments,
               std::vector<std::int32_t> segmentStart, const MapRect& bounds);
    /// Points and segments that may lie inside rect (each once); segments are the ones
    /// the grid was built over.
    void query(const MapRect& rect, const std::vector<MapSegment>& segments,
               std::vector<std::int32_t>& points, std::vector<std::int32_t>& found) const;

    /// Only the points that may lie inside rect, for a look-up that needs no segments.
    void queryPoints(const MapRect& rect, std::vector<std::int32_t>& points) const;

    /// Where each point's segments begin, as build was given it.
    const std::vector<std::int32_t>& segmentStart() const { return m_segmentStart; }

    bool operator==(const MapGrid&) const = default;

  private:
    /// A segment whose ends lie this many cells apart or more, across or up, is long:
    /// it is kept aside and checked by every query. Any other one is found from the
    /// cells around the view that its first point may lie in.
    static constexpr int segmentReach = 4;
    static constexpr std::uint16_t noColumn = 0xFFFF; ///< the point is not drawn

    struct Cell {
        std::uint16_t column = noColumn, row = 0;
        bool operator==(const Cell&) const = default;
    };
    struct CellRange {
        int c0 = 0, c1 = 0, r0 = 0, r1 = 0; ///< first and last column and row
    };
    int cellOf(float value, float min, float size, int count) const;
    /// The cells rect meets, or none when it lies outside the grid.
    std::optional<CellRange> cellsOf(const MapRect& rect) const;
    std::span<const std::int32_t> pointsIn(int column, int row) const;
    std::uint32_t cellAt(int column, int row) const {
        return static_cast<std::uint32_t>(row * m_columns + column);
    }
    bool isLong(const Cell& a, const Cell& b) const {
        return std::abs(a.column - b.column) >= segmentReach ||
               std::abs(a.row - b.row) >= segmentReach;
    }

    MapRect m_bounds;
    int m_columns = 0, m_rows = 0;
    float m_cellWidth = 1, m_cellHeight = 1;
    std::vector<Cell> m_cellOfPoint;
    std::vector<std::int32_t> m_pointStart, m_pointItems; // per cell: a range of point indexes
    std::vector<std::int32_t> m_segmentStart;             // per point: the range of its segments
    std::vector<std::int32_t> m_longSegments;
};

struct MapData {
    std::vector<MapPoint> points;
    /// What the checker finds in the file, in its order.
    std::vector<Finding> findings;
    /// The points of the file that findings name, each once, in order.
    std::vector<std::int32_t> faultyPoints;
    std::vector<MapSegment> segments;
    /// Links whose target is no point of the file, as (point, row).
    std::vector<std::pair<std::int32_t, std::int32_t>> danglingLinks;
    /// Of the finite points that lie within the bulk (bulkBox): what "Fit all" shows.
    MapRect bounds;
    MapGrid grid;

    bool operator==(const MapData&) const = default;
};

/// A point as the map draws it.
MapPoint mapPointOf(const PointRecord& record);
/// Takes the checker's findings into map, whose points are set: the points they name and
/// the bounds of the bulk.
void takeFindings(MapData& map, std::vector<Finding> findings);

/// A finding as the map lists it, in the interface language (UTF-8): in English the
/// line trovela-cli check prints, in the other languages the same with its words and
/// message translated.
std::string describeFinding(const Finding& finding, char languageCode);

/// The square of the proximity search around the typed X and Z, on the ground: a point
/// lies inside it exactly when the search would match it, for the search compares X
/// and Z rounded half to even, strictly within the range.
struct RangeSquare {
    double x0 = 0, z0 = 0; ///< the typed X and Z, rounded half to even
    int range = 1;         ///< 1 to 255

    /// Whether the search would match a point at (x, z).
    bool matches(float x, float z) const;
    /// The area of the points that match: x0 - range + 0.5 to x0 + range - 0.5, and the
    /// same for Z. A point exactly on an edge matches when its coordinate rounds inwards.
    MapRect area() const;
    bool operator==(const RangeSquare&) const = default;
};

/// The square of the search with these inputs; nothing when the search could match no
/// point (a box that is not a number, a range that is not a whole number from 1 to 255
/// once rounded).
std::optional<RangeSquare> rangeSquare(const ProximityInput& input);

/// Builds the map of a file image. A malformed image gives what can be read: the
/// points whose records exist and the links that lie inside the file. The open slot of
/// options (a route being built) is no link: it draws nothing, makes no link back, and
/// the checker passes over it.
MapData buildMapData(std::span<const std::uint8_t> bytes, const CheckOptions& options = {});

/// Reads the file once and builds its map.
Result<MapData> loadMapData(const std::filesystem::path& path, const CheckOptions& options = {});

} // namespace trovela
