#include "map/map_data.h"

#include "lang/ui_texts.h"
#include "waypoint/checker.h"
#include "waypoint/file_access.h"
#include "waypoint/waypoint_file.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TROVELA_MAP_SSE2 1
#endif

namespace trovela {

namespace {

/// Targets are looked through this many at a time.
constexpr std::size_t targetBlock = 8;

/// Whether one of the n values from `values` equals wanted. It reads whole blocks, so
/// up to targetBlock - 1 values past the n must be readable.
bool contains(const std::int16_t* values, std::size_t n, std::int16_t wanted) {
    // Measured: the map's build takes 2.2x its floor with it, 3x to 4x with a loop or find.
#ifdef TROVELA_MAP_SSE2
    // One compare of eight values and one mask of the lanes that are among the n.
    const __m128i each = _mm_set1_epi16(wanted);
    for (std::size_t base = 0; base < n; base += targetBlock) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + base));
        auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, each)));
        const std::size_t left = n - base;
        hits &= left >= targetBlock ? 0xFFFFu : (1u << (2 * left)) - 1;
        if (hits != 0) {
            return true;
        }
    }
    return false;
#else
    return std::find(values, values + n, wanted) != values + n;
#endif
}

// A point's class by the low byte of its type; a table, as types come in no order a
// branch could guess.
constexpr std::array<PointClass, 256> classOfLowByte = [] {
    std::array<PointClass, 256> classes{};
    classes.fill(PointClass::Other);
    classes[0x01] = PointClass::Pedestrian;
    classes[0x02] = PointClass::AiTraffic;
    classes[0x04] = PointClass::Rail;
    classes[0x08] = PointClass::TramStop;
    classes[0x10] = PointClass::Special;
    return classes;
}();

} // namespace

PointClass classifyType(std::int16_t type) {
    return classOfLowByte[static_cast<std::uint16_t>(type) & 0xFF];
}

MapData buildMapData(std::span<const std::uint8_t> bytes) {
    // One walk over the file copies the points, packs the links' targets and applies
    // the checker's rules for faults at a place; nothing else of the file is kept.
    // The look-ups for links back below jump about the file, and the packed targets
    // are small enough to stay in the processor's cache while they do.
    const ImageHeader header = readImageHeader(bytes);
    MapData map;
    const auto count = static_cast<std::int32_t>(
        std::min<std::int64_t>(header.pointsInFile, layout::maxBrowsablePoints));
    map.points.resize(static_cast<std::size_t>(count));
    std::vector<std::uint32_t> firstTarget(static_cast<std::size_t>(count) + 1);
    std::vector<std::int16_t> targets;
    // Room for every link inside the file; cut to the ones kept after the walk.
    targets.resize(
        static_cast<std::size_t>(std::min<std::int64_t>(header.linksInFile(), count * 255)));
    std::size_t stored = 0;
    std::vector<Finding> found;
    PointRecord previous;
    bool anyFinite = false;
    forEachImagePoint(
        bytes, header,
        [&](std::int32_t k, const PointRecord& record, std::int64_t,
            std::span<const std::uint8_t> linkBytes) {
            checkXOrder(k, record, k > 0 ? &previous : nullptr, found);
            checkCoordinates(k, record, found);
            previous = record;
            const bool drawn = k < count;
            if (drawn) {
                MapPoint& p = map.points[static_cast<std::size_t>(k)];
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
                firstTarget[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(stored);
            }
            for (std::size_t at = 0, row = 0; at < linkBytes.size();
                 at += layout::linkRecordSize, ++row) {
                const std::int16_t target = loadInt16(linkBytes.data() + at + layout::linkTarget);
                checkTarget(k, static_cast<int>(row), target, header.pointCount, found);
                if (drawn) {
                    targets[stored++] = target;
                }
            }
        });
    targets.resize(stored);
    firstTarget[static_cast<std::size_t>(count)] = static_cast<std::uint32_t>(stored);
    map.findings = mapFindings(found);

    // A link is one-way unless the point it leads to links back; a two-way pair is
    // drawn once, from its lower index. Every link looks up its link back: a point's
    // links are few, so looking through them beats any index, and spare entries after
    // the last point's targets let a look-up read whole blocks. Each link's segment is
    // written and then kept or not, without a branch: whether a link leads up or down
    // is as good as random, and guessing it wrong would cost more than the write.
    targets.resize(targets.size() + targetBlock, -1);
    // lastFrom[t] - 1 is the last point seen linking to t: a second link to the same
    // target draws nothing new.
    std::vector<std::uint16_t> lastFrom(static_cast<std::size_t>(count));
    map.segments.resize(targets.size()); // one more than any number of segments
    MapSegment* next = map.segments.data();
    // Where each point's segments begin; the grid finds a point's segments by it.
    std::vector<std::int32_t> segmentStart(static_cast<std::size_t>(count) + 1);
    for (std::int32_t from = 0; from < count; ++from) {
        segmentStart[static_cast<std::size_t>(from)] =
            static_cast<std::int32_t>(next - map.segments.data());
        const std::size_t first = firstTarget[static_cast<std::size_t>(from)];
        const std::size_t n = firstTarget[static_cast<std::size_t>(from) + 1] - first;
        const auto stamp = static_cast<std::uint16_t>(from + 1);
        for (std::size_t row = 0; row < n; ++row) {
            const std::int32_t to = targets[first + row];
            if (to < 0 || to >= count) {
                map.danglingLinks.emplace_back(from, static_cast<std::int32_t>(row));
                continue;
            }
            std::uint16_t& seen = lastFrom[static_cast<std::size_t>(to)];
            if (to == from || seen == stamp) {
                continue; // a link to itself or a duplicate draws nothing new
            }
            seen = stamp;
            const std::size_t toFirst = firstTarget[static_cast<std::size_t>(to)];
            const bool linksBack = contains(targets.data() + toFirst,
                                            firstTarget[static_cast<std::size_t>(to) + 1] - toFirst,
                                            static_cast<std::int16_t>(from));
            *next = {from, to, !linksBack};
            // Kept unless the pair is drawn from `to`.
            next += static_cast<std::ptrdiff_t>(to > from || !linksBack);
        }
    }
    map.segments.resize(static_cast<std::size_t>(next - map.segments.data()));
    segmentStart[static_cast<std::size_t>(count)] = static_cast<std::int32_t>(map.segments.size());

    map.grid.build(map.points, map.segments, std::move(segmentStart), map.bounds);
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
                    std::vector<std::int32_t> segmentStart, const MapRect& bounds) {
    m_bounds = bounds;
    // About 16 points a cell, at most 256 x 256 cells.
    const int side = std::clamp(static_cast<int>(std::sqrt(points.size() / 16.0)) + 1, 1, 256);
    m_columns = m_rows = side;
    m_cellWidth = std::max((bounds.maxX - bounds.minX) / side, 1e-3f);
    m_cellHeight = std::max((bounds.maxZ - bounds.minZ) / side, 1e-3f);
    const std::size_t cells = static_cast<std::size_t>(m_columns) * m_rows;

    // Each point's cell, worked out once; points that are not drawn get none.
    m_cellOfPoint.assign(points.size(), Cell{});
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].finite) {
            m_cellOfPoint[i] = {
                static_cast<std::uint16_t>(
                    cellOf(points[i].x, bounds.minX, m_cellWidth, m_columns)),
                static_cast<std::uint16_t>(cellOf(points[i].z, bounds.minZ, m_cellHeight, m_rows))};
        }
    }

    // Counting sort of the points into cells.
    m_pointStart.assign(cells + 1, 0);
    for (const Cell& cell : m_cellOfPoint) {
        if (cell.column != noColumn) {
            ++m_pointStart[cellAt(cell.column, cell.row) + 1];
        }
    }
    for (std::size_t c = 0; c < cells; ++c) {
        m_pointStart[c + 1] += m_pointStart[c];
    }
    m_pointItems.resize(static_cast<std::size_t>(m_pointStart[cells]));
    std::vector<std::int32_t> fill(m_pointStart.begin(), m_pointStart.end() - 1);
    for (std::size_t i = 0; i < m_cellOfPoint.size(); ++i) {
        const Cell cell = m_cellOfPoint[i];
        if (cell.column != noColumn) {
            m_pointItems[static_cast<std::size_t>(fill[cellAt(cell.column, cell.row)]++)] =
                static_cast<std::int32_t>(i);
        }
    }

    // Each point's segments follow one another; the long ones are also kept aside.
    m_segmentStart = std::move(segmentStart);
    m_longSegments.clear();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Cell a = m_cellOfPoint[static_cast<std::size_t>(segments[i].from)];
        const Cell b = m_cellOfPoint[static_cast<std::size_t>(segments[i].to)];
        if (a.column != noColumn && b.column != noColumn && isLong(a, b)) {
            m_longSegments.push_back(static_cast<std::int32_t>(i));
        }
    }
}

std::optional<MapGrid::CellRange> MapGrid::cellsOf(const MapRect& rect) const {
    if (m_columns == 0 || rect.maxX < m_bounds.minX || rect.minX > m_bounds.maxX ||
        rect.maxZ < m_bounds.minZ || rect.minZ > m_bounds.maxZ) {
        return std::nullopt;
    }
    return CellRange{cellOf(rect.minX, m_bounds.minX, m_cellWidth, m_columns),
                     cellOf(rect.maxX, m_bounds.minX, m_cellWidth, m_columns),
                     cellOf(rect.minZ, m_bounds.minZ, m_cellHeight, m_rows),
                     cellOf(rect.maxZ, m_bounds.minZ, m_cellHeight, m_rows)};
}

std::span<const std::int32_t> MapGrid::pointsIn(int column, int row) const {
    const auto cell = cellAt(column, row);
    return std::span<const std::int32_t>(m_pointItems)
        .subspan(static_cast<std::size_t>(m_pointStart[cell]),
                 static_cast<std::size_t>(m_pointStart[cell + 1] - m_pointStart[cell]));
}

void MapGrid::queryPoints(const MapRect& rect, std::vector<std::int32_t>& points) const {
    points.clear();
    const auto cells = cellsOf(rect);
    if (!cells) {
        return;
    }
    for (int r = cells->r0; r <= cells->r1; ++r) {
        for (int c = cells->c0; c <= cells->c1; ++c) {
            const auto inCell = pointsIn(c, r);
            points.insert(points.end(), inCell.begin(), inCell.end());
        }
    }
}

void MapGrid::query(const MapRect& rect, const std::vector<MapSegment>& segments,
                    std::vector<std::int32_t>& points, std::vector<std::int32_t>& found) const {
    queryPoints(rect, points);
    found.clear();
    const auto cells = cellsOf(rect);
    if (!cells) {
        return;
    }
    const auto [c0, c1, r0, r1] = *cells;
    found = m_longSegments;
    // A segment that is not long starts within segmentReach - 1 cells of any cell it
    // touches; it is taken once, from its first point, when its box meets the view.
    const int reach = segmentReach - 1;
    for (int r = std::max(0, r0 - reach); r <= std::min(m_rows - 1, r1 + reach); ++r) {
        for (int c = std::max(0, c0 - reach); c <= std::min(m_columns - 1, c1 + reach); ++c) {
            for (const std::int32_t k : pointsIn(c, r)) {
                const Cell a = m_cellOfPoint[static_cast<std::size_t>(k)];
                for (auto s = m_segmentStart[static_cast<std::size_t>(k)];
                     s < m_segmentStart[static_cast<std::size_t>(k) + 1]; ++s) {
                    const Cell b = m_cellOfPoint[static_cast<std::size_t>(
                        segments[static_cast<std::size_t>(s)].to)];
                    if (b.column != noColumn && !isLong(a, b) &&
                        std::min(a.column, b.column) <= c1 && std::max(a.column, b.column) >= c0 &&
                        std::min(a.row, b.row) <= r1 && std::max(a.row, b.row) >= r0) {
                        found.push_back(s);
                    }
                }
            }
        }
    }
}

std::vector<MapFinding> mapFindings(const std::vector<Finding>& findings) {
    std::vector<MapFinding> found;
    for (const Finding& finding : findings) {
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
