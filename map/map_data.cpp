#include "map/map_data.h"

#include "waypoint/file_access.h"
#include "waypoint/waypoint_file.h"

#include <algorithm>
#include <cmath>

namespace trovela {

PointClass classifyType(std::int16_t type) {
    switch (static_cast<std::uint16_t>(type) & 0xFF) {
    case 0x01: return PointClass::Pedestrian;
    case 0x02: return PointClass::AiTraffic;
    case 0x04: return PointClass::Rail;
    case 0x08: return PointClass::TramStop;
    case 0x10: return PointClass::Special;
    default: return PointClass::Other;
    }
}

MapData buildMapData(std::span<const std::uint8_t> image) {
    MapData map;
    const auto size = static_cast<std::int64_t>(image.size());
    if (size < layout::headerSize) {
        return map;
    }
    const std::int64_t claimed = loadInt32(image.data() + layout::pointCountOffset);
    const std::int64_t present = std::clamp<std::int64_t>(
        (size - layout::headerSize) / layout::pointRecordSize, 0, std::max<std::int64_t>(claimed, 0));
    const std::int64_t count = std::min<std::int64_t>(present, layout::maxBrowsablePoints);

    map.points.reserve(static_cast<std::size_t>(count));
    std::vector<std::uint8_t> linkCounts;
    linkCounts.reserve(static_cast<std::size_t>(count));
    bool anyFinite = false;
    for (std::int64_t k = 0; k < count; ++k) {
        const std::uint8_t* record = image.data() + pointOffset(k);
        MapPoint p;
        p.x = loadFloat32(record + layout::pointX);
        p.y = loadFloat32(record + layout::pointY);
        p.z = loadFloat32(record + layout::pointZ);
        p.type = loadInt16(record + layout::pointType);
        p.np = loadInt16(record + layout::pointNp);
        p.pointClass = classifyType(p.type);
        p.finite = std::isfinite(p.x) && std::isfinite(p.z);
        if (p.finite) {
            if (!anyFinite) {
                map.bounds = {p.x, p.z, p.x, p.z};
                anyFinite = true;
            }
            map.bounds.minX = std::min(map.bounds.minX, p.x);
            map.bounds.maxX = std::max(map.bounds.maxX, p.x);
            map.bounds.minZ = std::min(map.bounds.minZ, p.z);
            map.bounds.maxZ = std::max(map.bounds.maxZ, p.z);
        }
        map.points.push_back(p);
        linkCounts.push_back(record[layout::pointLinkCount]);
    }

    // Links are addressed from the block after all the points the header claims.
    struct Link {
        std::int32_t from, to, row;
    };
    std::vector<Link> links;
    std::int64_t offset = linkBlockOffset(std::max<std::int64_t>(claimed, 0));
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(count); ++k) {
        for (std::int32_t r = 0; r < linkCounts[static_cast<std::size_t>(k)];
             ++r, offset += layout::linkRecordSize) {
            if (offset + layout::linkRecordSize > size) {
                break;
            }
            const std::int32_t target = loadInt16(image.data() + offset + layout::linkTarget);
            if (target < 0 || target >= count) {
                map.danglingLinks.emplace_back(k, r);
                continue;
            }
            links.push_back({k, target, r});
        }
    }

    // A link is one-way unless its reverse exists; a two-way pair is drawn once.
    std::vector<std::uint32_t> keys;
    keys.reserve(links.size());
    for (const auto& l : links) {
        keys.push_back(static_cast<std::uint32_t>(l.from) << 16 | static_cast<std::uint32_t>(l.to));
    }
    std::sort(keys.begin(), keys.end());
    auto exists = [&](std::int32_t from, std::int32_t to) {
        auto key = static_cast<std::uint32_t>(from) << 16 | static_cast<std::uint32_t>(to);
        return std::binary_search(keys.begin(), keys.end(), key);
    };
    std::uint32_t previous = 0xFFFFFFFF;
    for (std::uint32_t key : keys) {
        if (key == previous) {
            continue; // a duplicate link draws nothing new
        }
        previous = key;
        const auto from = static_cast<std::int32_t>(key >> 16);
        const auto to = static_cast<std::int32_t>(key & 0xFFFF);
        if (from == to) {
            continue;
        }
        const bool back = exists(to, from);
        if (back && from > to) {
            continue; // drawn with its pair
        }
        map.segments.push_back({from, to, !back});
    }

    map.grid.build(map.points, map.segments, map.bounds);
    return map;
}

Result<MapData> loadMapData(const std::filesystem::path& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        return bytes.error();
    }
    return buildMapData(*bytes);
}

int MapGrid::cellOf(float value, float min, float size, int count) const {
    const float cell = (value - min) / size;
    if (!(cell >= 0)) {
        return 0;
    }
    return cell >= static_cast<float>(count) ? count - 1 : static_cast<int>(cell);
}

void MapGrid::build(const std::vector<MapPoint>& points, const std::vector<MapSegment>& segments,
                    const MapRect& bounds) {
    m_bounds = bounds;
    // About 16 points a cell, at most 256 x 256 cells.
    const int side = std::clamp(static_cast<int>(std::sqrt(points.size() / 16.0)) + 1, 1, 256);
    m_columns = m_rows = side;
    m_cellWidth = std::max((bounds.maxX - bounds.minX) / side, 1e-3f);
    m_cellHeight = std::max((bounds.maxZ - bounds.minZ) / side, 1e-3f);
    const std::size_t cells = static_cast<std::size_t>(m_columns) * m_rows;

    auto cellIndex = [&](float x, float z) {
        return static_cast<std::size_t>(cellOf(z, bounds.minZ, m_cellHeight, m_rows)) * m_columns +
               static_cast<std::size_t>(cellOf(x, bounds.minX, m_cellWidth, m_columns));
    };

    // Counting sort of the points into cells.
    m_pointStart.assign(cells + 1, 0);
    for (const auto& p : points) {
        if (p.finite) {
            ++m_pointStart[cellIndex(p.x, p.z) + 1];
        }
    }
    for (std::size_t c = 0; c < cells; ++c) {
        m_pointStart[c + 1] += m_pointStart[c];
    }
    m_pointItems.assign(static_cast<std::size_t>(m_pointStart[cells]), 0);
    std::vector<std::int32_t> fill(m_pointStart.begin(), m_pointStart.end() - 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].finite) {
            m_pointItems[static_cast<std::size_t>(fill[cellIndex(points[i].x, points[i].z)]++)] =
                static_cast<std::int32_t>(i);
        }
    }

    // Segments go into every cell their bounding box touches; one that spans many
    // cells (a link across the map) is kept aside so it cannot blow up the grid.
    constexpr int maxCellsPerSegment = 64;
    auto cellSpan = [&](const MapSegment& s) {
        const auto& a = points[static_cast<std::size_t>(s.from)];
        const auto& b = points[static_cast<std::size_t>(s.to)];
        const int columns = cellOf(std::max(a.x, b.x), bounds.minX, m_cellWidth, m_columns) -
                            cellOf(std::min(a.x, b.x), bounds.minX, m_cellWidth, m_columns) + 1;
        const int rows = cellOf(std::max(a.z, b.z), bounds.minZ, m_cellHeight, m_rows) -
                         cellOf(std::min(a.z, b.z), bounds.minZ, m_cellHeight, m_rows) + 1;
        return columns * rows;
    };
    auto forEachCell = [&](const MapSegment& s, auto&& visit) {
        const auto& a = points[static_cast<std::size_t>(s.from)];
        const auto& b = points[static_cast<std::size_t>(s.to)];
        if (!a.finite || !b.finite || cellSpan(s) > maxCellsPerSegment) {
            return;
        }
        const int c0 = cellOf(std::min(a.x, b.x), bounds.minX, m_cellWidth, m_columns);
        const int c1 = cellOf(std::max(a.x, b.x), bounds.minX, m_cellWidth, m_columns);
        const int r0 = cellOf(std::min(a.z, b.z), bounds.minZ, m_cellHeight, m_rows);
        const int r1 = cellOf(std::max(a.z, b.z), bounds.minZ, m_cellHeight, m_rows);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                visit(static_cast<std::size_t>(r) * m_columns + static_cast<std::size_t>(c));
            }
        }
    };
    m_segmentStart.assign(cells + 1, 0);
    for (const auto& s : segments) {
        forEachCell(s, [&](std::size_t cell) { ++m_segmentStart[cell + 1]; });
    }
    for (std::size_t c = 0; c < cells; ++c) {
        m_segmentStart[c + 1] += m_segmentStart[c];
    }
    m_segmentItems.assign(static_cast<std::size_t>(m_segmentStart[cells]), 0);
    fill.assign(m_segmentStart.begin(), m_segmentStart.end() - 1);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        forEachCell(segments[i], [&](std::size_t cell) {
            m_segmentItems[static_cast<std::size_t>(fill[cell]++)] = static_cast<std::int32_t>(i);
        });
    }
    m_longSegments.clear();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& a = points[static_cast<std::size_t>(segments[i].from)];
        const auto& b = points[static_cast<std::size_t>(segments[i].to)];
        if (a.finite && b.finite && cellSpan(segments[i]) > maxCellsPerSegment) {
            m_longSegments.push_back(static_cast<std::int32_t>(i));
        }
    }
    m_seen.assign(segments.size(), 0);
    m_query = 0;
}

void MapGrid::query(const MapRect& rect, std::vector<std::int32_t>& points,
                    std::vector<std::int32_t>& segments) const {
    points.clear();
    segments.clear();
    if (m_columns == 0 || rect.maxX < m_bounds.minX || rect.minX > m_bounds.maxX ||
        rect.maxZ < m_bounds.minZ || rect.minZ > m_bounds.maxZ) {
        return;
    }
    if (++m_query == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    segments = m_longSegments;
    const int c0 = cellOf(rect.minX, m_bounds.minX, m_cellWidth, m_columns);
    const int c1 = cellOf(rect.maxX, m_bounds.minX, m_cellWidth, m_columns);
    const int r0 = cellOf(rect.minZ, m_bounds.minZ, m_cellHeight, m_rows);
    const int r1 = cellOf(rect.maxZ, m_bounds.minZ, m_cellHeight, m_rows);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const auto cell = static_cast<std::size_t>(r) * m_columns + static_cast<std::size_t>(c);
            for (auto i = m_pointStart[cell]; i < m_pointStart[cell + 1]; ++i) {
                points.push_back(m_pointItems[static_cast<std::size_t>(i)]);
            }
            for (auto i = m_segmentStart[cell]; i < m_segmentStart[cell + 1]; ++i) {
                const auto s = m_segmentItems[static_cast<std::size_t>(i)];
                if (m_seen[static_cast<std::size_t>(s)] != m_query) {
                    m_seen[static_cast<std::size_t>(s)] = m_query;
                    segments.push_back(s);
                }
            }
        }
    }
}

} // namespace trovela
