#include "map/map_data.h"

#include "lang/ui_texts.h"
#include "location/proximity.h"
#include "waypoint/file_access.h"
#include "waypoint/numbers.h"
#include "waypoint/waypoint_file.h"

#include <algorithm>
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

/// The bounds of the finite points that lie within the bulk of them: those the checker
/// finds far from it are left out.
MapRect boundsWithinBulk(const std::vector<MapPoint>& points,
                         const std::vector<Finding>& findings) {
    std::vector<bool> far(points.size());
    for (const Finding& f : findings) {
        if (f.kind == FindingKind::FarFromBulk && f.point < std::int32_t(points.size())) {
            far[static_cast<std::size_t>(f.point)] = true;
        }
    }
    MapRect bounds;
    bool any = false;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const MapPoint& p = points[k];
        if (!p.finite || far[k]) {
            continue;
        }
        if (!any) {
            bounds = {p.x, p.z, p.x, p.z};
            any = true;
        }
        bounds.minX = std::min(bounds.minX, p.x);
        bounds.maxX = std::max(bounds.maxX, p.x);
        bounds.minZ = std::min(bounds.minZ, p.z);
        bounds.maxZ = std::max(bounds.maxZ, p.z);
    }
    return bounds;
}

} // namespace

int typeCategory(std::int16_t type) {
    const auto code = static_cast<std::uint16_t>(type);
    for (std::size_t k = 0; k < pointTypeTable.size(); ++k) {
        if (pointTypeTable[k].code == code) {
            return static_cast<int>(k);
        }
    }
    return otherTypesCategory;
}

std::string typeCategoryLabel(int category, char languageCode) {
    if (category < 0 || category >= static_cast<int>(pointTypeTable.size())) {
        return std::string(mapText(MapText::OtherTypes, languageCode));
    }
    const auto index = static_cast<std::size_t>(category);
    return std::string(typeSearchText(index, languageCode)) + " (" +
           std::to_string(pointTypeTable[index].shown) + ")";
}

MapPoint mapPointOf(const PointRecord& record) {
    MapPoint p;
    p.x = record.x;
    p.y = record.y;
    p.z = record.z;
    p.type = record.type;
    p.np = record.np;
    p.category = static_cast<std::uint8_t>(typeCategory(p.type));
    p.finite = std::isfinite(p.x) && std::isfinite(p.z);
    return p;
}

void takeFindings(MapData& map, std::vector<Finding> findings) {
    map.findings = std::move(findings);
    map.bounds = boundsWithinBulk(map.points, map.findings);
    const auto count = static_cast<std::int32_t>(map.points.size());
    map.faultyPoints.clear();
    for (const Finding& finding : map.findings) {
        if (finding.point >= 0 && finding.point < count) {
            map.faultyPoints.push_back(finding.point);
        }
    }
    std::sort(map.faultyPoints.begin(), map.faultyPoints.end());
    map.faultyPoints.erase(std::unique(map.faultyPoints.begin(), map.faultyPoints.end()),
                           map.faultyPoints.end());
}

MapData buildMapData(std::span<const std::uint8_t> bytes, const CheckOptions& options) {
    // The checker's reading of the file gives the findings and everything drawn: the
    // points and the links' targets, packed. The look-ups for links back below jump
    // about the file, and the packed targets are small enough to stay in the
    // processor's cache while they do.
    const WaypointImage image = parseWaypointImage(bytes);
    MapData map;
    auto findings = checkWaypointImage(image, options);
    const auto count = static_cast<std::int32_t>(
        std::min<std::size_t>(image.points.size(), layout::maxBrowsablePoints));
    map.points.resize(static_cast<std::size_t>(count));
    std::vector<std::uint32_t> firstTarget(static_cast<std::size_t>(count) + 1);
    std::vector<std::int16_t> targets;
    targets.reserve(image.links.size() + targetBlock);
    for (std::int32_t k = 0; k < count; ++k) {
        const ImagePoint& ip = image.points[static_cast<std::size_t>(k)];
        map.points[static_cast<std::size_t>(k)] = mapPointOf(ip.record);
        firstTarget[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(targets.size());
        for (const LinkRecord& link : image.linksOf(ip)) {
            targets.push_back(link.target);
        }
    }
    firstTarget[static_cast<std::size_t>(count)] = static_cast<std::uint32_t>(targets.size());
    // The open slot's target (a placeholder) becomes one that no link back matches; the
    // loop below passes over it where it would count it as leading nowhere.
    const std::int32_t openPoint = options.openSlot ? options.openSlot->point : -1;
    const std::int32_t openRow = options.openSlot ? options.openSlot->row : -1;
    if (openPoint >= 0 && openPoint < count && openRow >= 0 &&
        firstTarget[static_cast<std::size_t>(openPoint)] + static_cast<std::uint32_t>(openRow) <
            firstTarget[static_cast<std::size_t>(openPoint) + 1]) {
        targets[firstTarget[static_cast<std::size_t>(openPoint)] +
                static_cast<std::uint32_t>(openRow)] = -1;
    }
    takeFindings(map, std::move(findings));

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
                if (from == openPoint && static_cast<std::int32_t>(row) == openRow) {
                    continue;
                }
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

Result<MapData> loadMapData(const std::filesystem::path& path, const CheckOptions& options) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        return bytes.error();
    }
    return buildMapData(*bytes, options);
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
    // Points beyond the bounds (far from the bulk) lie in the edge cells, so a view
    // beyond an edge looks there.
    if (m_columns == 0 || !(rect.minX <= rect.maxX && rect.minZ <= rect.maxZ)) {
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

std::string describeFinding(const Finding& finding, char languageCode) {
    std::string text(
        mapText(finding.level == FindingLevel::Error ? MapText::ErrorWord : MapText::WarningWord,
                languageCode));
    auto word = [&](MapText t) {
        text += ' ';
        text += mapText(t, languageCode);
    };
    if (finding.point < 0) {
        word(MapText::FileWord);
    } else {
        word(MapText::PointWord);
        text += ' ';
        text += std::to_string(finding.point);
        if (finding.linkRow) {
            word(MapText::LinkWord);
            text += ' ';
            text += std::to_string(*finding.linkRow);
        }
    }
    text += ": ";
    const auto translated = findingText(finding.kind, languageCode);
    text += translated ? fillTemplate(*translated, finding.arguments) : finding.message;
    return text;
}

bool RangeSquare::matches(float x, float z) const {
    const double xr = roundHalfEven(x), zr = roundHalfEven(z);
    return x0 - range < xr && xr < x0 + range && z0 - range < zr && zr < z0 + range;
}

MapRect RangeSquare::area() const {
    const double half = range - 0.5;
    return {float(x0 - half), float(z0 - half), float(x0 + half), float(z0 + half)};
}

std::optional<RangeSquare> rangeSquare(const ProximityInput& input) {
    const auto range = input.range ? toByte(*input.range) : std::nullopt;
    const auto x0 = roundedCoordinate(input.x);
    const auto z0 = roundedCoordinate(input.z);
    if (!range || *range == 0 || !x0 || !z0) {
        return std::nullopt;
    }
    return RangeSquare{*x0, *z0, *range};
}

} // namespace trovela
