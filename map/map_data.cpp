#include "map/map_data.h"

#include "lang/ui_texts.h"
#include "waypoint/checker.h"
#include "waypoint/file_access.h"
#include "waypoint/waypoint_file.h"

#include <algorithm>
#include <cmath>

namespace trovela {

PointClass classifyType(std::int16_t type) {
    switch (static_cast<std::uint16_t>(type) & 0xFF) {
    case 0x01:
        return PointClass::Pedestrian;
    case 0x02:
        return PointClass::AiTraffic;
    case 0x04:
        return PointClass::Rail;
    case 0x08:
        return PointClass::TramStop;
    case 0x10:
        return PointClass::Special;
    default:
        return PointClass::Other;
    }
}

MapData buildMapData(std::span<const std::uint8_t> bytes) {
    // One decoding of the file serves both the drawing and the checker.
    const WaypointImage image = parseWaypointImage(bytes);
    MapData map;
    const auto count = static_cast<std::int32_t>(
        std::min<std::size_t>(image.points.size(), layout::maxBrowsablePoints));

    map.points.reserve(static_cast<std::size_t>(count));
    bool anyFinite = false;
    for (std::int32_t k = 0; k < count; ++k) {
        const PointRecord& record = image.points[static_cast<std::size_t>(k)].record;
        MapPoint p;
        p.x = record.x;
        p.y = record.y;
        p.z = record.z;
        p.type = record.type;
        p.np = record.np;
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
    }

    // A link is one-way unless the point it leads to links back; a two-way pair is
    // drawn once, from its lower index. A point's links are few, so looking through
    // them beats any index.
    auto linksOf = [&](std::int32_t k) {
        return image.linksOf(image.points[static_cast<std::size_t>(k)]);
    };
    auto leadsTo = [](std::span<const LinkRecord> links, std::int32_t target) {
        return std::any_of(links.begin(), links.end(),
                           [&](const LinkRecord& l) { return l.target == target; });
    };
    for (std::int32_t from = 0; from < count; ++from) {
        const auto links = linksOf(from);
        for (std::size_t row = 0; row < links.size(); ++row) {
            const std::int32_t to = links[row].target;
            if (to < 0 || to >= count) {
                map.danglingLinks.emplace_back(from, static_cast<std::int32_t>(row));
                continue;
            }
            if (to == from || leadsTo(links.first(row), to)) {
                continue; // a link to itself or a duplicate draws nothing new
            }
            const bool back = leadsTo(linksOf(to), from);
            if (back && from > to) {
                continue; // drawn with its pair
            }
            map.segments.push_back({from, to, !back});
        }
    }

    map.grid.build(map.points, map.segments, map.bounds);
    map.findings = mapFindings(image);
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

    // Each point's cell, worked out once; a segment's cells lie between its ends'.
    struct Cell {
        std::uint16_t column, row;
    };
    std::vector<Cell> cellOfPoint(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].finite) {
            cellOfPoint[i] = {
                static_cast<std::uint16_t>(
                    cellOf(points[i].x, bounds.minX, m_cellWidth, m_columns)),
                static_cast<std::uint16_t>(cellOf(points[i].z, bounds.minZ, m_cellHeight, m_rows))};
        }
    }
    auto cellIndex = [&](const Cell& c) {
        return static_cast<std::size_t>(c.row) * static_cast<std::size_t>(m_columns) + c.column;
    };

    // Counting sort of the points into cells.
    m_pointStart.assign(cells + 1, 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].finite) {
            ++m_pointStart[cellIndex(cellOfPoint[i]) + 1];
        }
    }
    for (std::size_t c = 0; c < cells; ++c) {
        m_pointStart[c + 1] += m_pointStart[c];
    }
    m_pointItems.assign(static_cast<std::size_t>(m_pointStart[cells]), 0);
    std::vector<std::int32_t> fill(m_pointStart.begin(), m_pointStart.end() - 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].finite) {
            m_pointItems[static_cast<std::size_t>(fill[cellIndex(cellOfPoint[i])]++)] =
                static_cast<std::int32_t>(i);
        }
    }

    // Segments go into every cell their bounding box touches; one that spans many
    // cells (a link across the map) is kept aside so it cannot blow up the grid.
    constexpr int maxCellsPerSegment = 64;
    struct Span {
        Cell low, high;
        bool inGrid;
    };
    std::vector<Span> spans(segments.size());
    m_longSegments.clear();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto a = static_cast<std::size_t>(segments[i].from);
        const auto b = static_cast<std::size_t>(segments[i].to);
        if (!points[a].finite || !points[b].finite) {
            spans[i].inGrid = false;
            continue;
        }
        const Cell& p = cellOfPoint[a];
        const Cell& q = cellOfPoint[b];
        spans[i] = {{std::min(p.column, q.column), std::min(p.row, q.row)},
                    {std::max(p.column, q.column), std::max(p.row, q.row)},
                    true};
        const int area = (spans[i].high.column - spans[i].low.column + 1) *
                         (spans[i].high.row - spans[i].low.row + 1);
        if (area > maxCellsPerSegment) {
            spans[i].inGrid = false;
            m_longSegments.push_back(static_cast<std::int32_t>(i));
        }
    }
    auto forEachCell = [&](const Span& span, auto&& visit) {
        if (!span.inGrid) {
            return;
        }
        for (int r = span.low.row; r <= span.high.row; ++r) {
            for (int c = span.low.column; c <= span.high.column; ++c) {
                visit(static_cast<std::size_t>(r) * m_columns + static_cast<std::size_t>(c));
            }
        }
    };
    m_segmentStart.assign(cells + 1, 0);
    for (const auto& span : spans) {
        forEachCell(span, [&](std::size_t cell) { ++m_segmentStart[cell + 1]; });
    }
    for (std::size_t c = 0; c < cells; ++c) {
        m_segmentStart[c + 1] += m_segmentStart[c];
    }
    m_segmentItems.assign(static_cast<std::size_t>(m_segmentStart[cells]), 0);
    fill.assign(m_segmentStart.begin(), m_segmentStart.end() - 1);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        forEachCell(spans[i], [&](std::size_t cell) {
            m_segmentItems[static_cast<std::size_t>(fill[cell]++)] = static_cast<std::int32_t>(i);
        });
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

std::vector<MapFinding> mapFindings(const WaypointImage& image) {
    std::vector<MapFinding> found;
    for (const Finding& finding : checkWaypointImage(image, CheckScope::PlacedFaults)) {
        MapFault fault;
        switch (finding.kind) {
        case FindingKind::TargetOutOfRange:
            fault = MapFault::DanglingLink;
            break;
        case FindingKind::CoordinateNotFinite:
            fault = MapFault::NotFinite;
            break;
        case FindingKind::XBelowPrevious:
            fault = MapFault::OutOfXOrder;
            break;
        default:
            continue;
        }
        found.push_back({fault, finding.point, finding.linkRow});
    }
    return found;
}

std::string describe(const MapFinding& finding, char languageCode) {
    const MapText what = finding.fault == MapFault::DanglingLink ? MapText::DanglingLink
                         : finding.fault == MapFault::NotFinite  ? MapText::NotFinite
                                                                 : MapText::OutOfXOrder;
    std::string text = std::string(mapText(MapText::PointWord, languageCode)) + " " +
                       std::to_string(finding.point);
    if (finding.linkRow) {
        text += ", " + std::string(mapText(MapText::LinkWord, languageCode)) + " " +
                std::to_string(*finding.linkRow);
    }
    return text + ": " + std::string(mapText(what, languageCode));
}

} // namespace trovela
