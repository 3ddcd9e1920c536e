#pragma once

// What the map draws, built from one read of the whole check.bin: every point, the
// links as segments (a two-way pair once, a one-way link with its direction), and a
// grid over the points and segments so that painting touches only what is visible.

#include "waypoint/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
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
    bool contains(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
};

/// A uniform grid over the map's bounds; each cell lists the points in it and the
/// segments whose bounding box touches it.
class MapGrid {
public:
    void build(const std::vector<MapPoint>& points, const std::vector<MapSegment>& segments,
               const MapRect& bounds);
    /// Points and segments that may lie inside rect (each once).
    void query(const MapRect& rect, std::vector<std::int32_t>& points,
               std::vector<std::int32_t>& segments) const;

private:
    int cellOf(float value, float min, float size, int count) const;
    MapRect m_bounds;
    int m_columns = 0, m_rows = 0;
    float m_cellWidth = 1, m_cellHeight = 1;
    std::vector<std::int32_t> m_pointStart, m_pointItems;     // per cell: a range of point indexes
    std::vector<std::int32_t> m_segmentStart, m_segmentItems; // per cell: a range of segments
    std::vector<std::int32_t> m_longSegments; // span too many cells: checked by every query
    mutable std::vector<std::uint32_t> m_seen;                // last query a segment was seen in
    mutable std::uint32_t m_query = 0;
};

struct MapData {
    std::vector<MapPoint> points;
    std::vector<MapSegment> segments;
    /// Links whose target is no point of the file, as (point, row).
    std::vector<std::pair<std::int32_t, std::int32_t>> danglingLinks;
    MapRect bounds; ///< of the finite points
    MapGrid grid;
};

/// Builds the map of a file image. A malformed image gives what can be read: the
/// points whose records exist and the links that lie inside the file.
MapData buildMapData(std::span<const std::uint8_t> image);

/// Reads the file once and builds its map.
Result<MapData> loadMapData(const std::filesystem::path& path);

} // namespace trovela
