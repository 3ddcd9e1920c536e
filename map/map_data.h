#pragma once

// What the map draws, built from one read of the whole check.bin: every point, the
// links as segments (a two-way pair once, a one-way link with its direction), and a
// grid over the points and segments so that painting touches only what is visible.

#include "waypoint/checker.h"
#include "waypoint/result.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trovela {

/// Colour classes of points, by the low byte of the type code.
enum class PointClass : std::uint8_t { Pedestrian, AiTraffic, Rail, TramStop, Special, Other };
inline constexpr int pointClassCount = 6;

PointClass classifyType(std::int16_t type);

struct MapPoint {
    float x = 0, y = 0, z = 0;
    std::int16_t type = 0;
    std::int16_t np = 0;
    PointClass pointClass = PointClass::Other;
    bool finite = true; ///< x and z are finite numbers (others are not drawn)
};

struct MapSegment {
    std::int32_t from = 0;
    std::int32_t to = 0;
    bool oneWay = false; ///< no link leads back from `to` to `from`
};

struct MapRect {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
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

  private:
    /// A segment whose ends lie this many cells apart or more, across or up, is long:
    /// it is kept aside and checked by every query. Any other one is found from the
    /// cells around the view that its first point may lie in.
    static constexpr int segmentReach = 4;
    static constexpr std::uint16_t noColumn = 0xFFFF; ///< the point is not drawn

    struct Cell {
        std::uint16_t column = noColumn, row = 0;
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

/// Faults of a file that the map can show at a place.
enum class MapFault { DanglingLink, NotFinite, OutOfXOrder };

struct MapFinding {
    MapFault fault = MapFault::DanglingLink;
    std::int32_t point = -1;
    std::optional<int> linkRow;

    bool operator==(const MapFinding&) const = default;
};

struct MapData {
    std::vector<MapPoint> points;
    std::vector<MapFinding> findings;
    std::vector<MapSegment> segments;
    /// Links whose target is no point of the file, as (point, row).
    std::vector<std::pair<std::int32_t, std::int32_t>> danglingLinks;
    MapRect bounds; ///< of the finite points
    MapGrid grid;
};

/// The checker's findings that the map can show at a place: links to points that do
/// not exist, coordinates that are not numbers, points out of X order.
std::vector<MapFinding> mapFindings(const std::vector<Finding>& findings);

/// "point 12, link 3: link to a missing point", in the interface language (UTF-8).
std::string describe(const MapFinding& finding, char languageCode);

/// Builds the map of a file image. A malformed image gives what can be read: the
/// points whose records exist and the links that lie inside the file.
MapData buildMapData(std::span<const std::uint8_t> bytes);

/// Reads the file once and builds its map.
Result<MapData> loadMapData(const std::filesystem::path& path);

} // namespace trovela
