#include "map/map_patch.h"

#include <algorithm>
#include <cstring>

namespace trovela {

namespace {

/// The bytes of a record that the map draws: X, Y, Z, the type and N.P.
constexpr std::size_t drawnBytes = layout::pointNen1;
/// Beyond this many points changed, building afresh costs less than patching.
constexpr std::int32_t mostPatched = 512;

/// A well-formed image: where each point's links begin, and their end.
struct ImageLinks {
    std::span<const std::uint8_t> bytes;
    std::int32_t count = 0;
    std::vector<std::int64_t> offsets; ///< count + 1 of them
    /// The open route's slot, which is no link: its target reads as none.
    std::int32_t openPoint = -1;
    std::int32_t openRow = -1;

    const std::uint8_t* record(std::int32_t k) const { return bytes.data() + pointOffset(k); }
    std::span<const std::uint8_t> links(std::int32_t k) const {
        const auto at = static_cast<std::size_t>(offsets[static_cast<std::size_t>(k)]);
        const auto end = static_cast<std::size_t>(offsets[static_cast<std::size_t>(k) + 1]);
        return bytes.subspan(at, end - at);
    }
    std::int32_t linkCount(std::int32_t k) const {
        return static_cast<std::int32_t>(links(k).size() / layout::linkRecordSize);
    }
    bool isOpenSlot(std::int32_t k, std::int32_t row) const {
        return k == openPoint && row == openRow;
    }
    std::int16_t target(std::int32_t k, std::int32_t row) const {
        if (isOpenSlot(k, row)) {
            return -1;
        }
        return loadInt16(links(k).data() + layout::linkRecordSize * row + layout::linkTarget);
    }
};

/// The links of an image whose header, point table and links describe exactly its bytes;
/// nothing for any other (its map is built afresh, with what can be read).
std::optional<ImageLinks> wellFormed(std::span<const std::uint8_t> bytes,
                                     const CheckOptions& check) {
    const ImageHeader header = readImageHeader(bytes);
    if (!header.headerComplete || header.pointCount < 0 ||
        header.pointCount > layout::maxBrowsablePoints ||
        header.pointsInFile != header.pointCount) {
        return std::nullopt;
    }
    ImageLinks image{bytes, header.pointCount, {}};
    image.offsets.resize(static_cast<std::size_t>(header.pointCount) + 1);
    std::int64_t offset = header.linkBlock();
    for (std::int32_t k = 0; k < header.pointCount; ++k) {
        image.offsets[static_cast<std::size_t>(k)] = offset;
        offset += layout::linkRecordSize * image.record(k)[layout::pointLinkCount];
    }
    image.offsets.back() = offset;
    if (offset != header.fileSize) {
        return std::nullopt;
    }
    if (check.openSlot) {
        image.openPoint = check.openSlot->point;
        image.openRow = check.openSlot->row;
    }
    return image;
}

bool sameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

/// Whether the links a and b lead to the same points, a's targets taken to the points
/// they are now by renumbered.
template <typename Renumbered>
bool sameTargets(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                 Renumbered&& renumbered) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t at = layout::linkTarget; at < a.size(); at += layout::linkRecordSize) {
        if (renumbered(loadInt16(a.data() + at)) != loadInt16(b.data() + at)) {
            return false;
        }
    }
    return true;
}

/// The segments point from draws and its links that lead to no point, as buildMapData
/// makes them: a two-way pair from its lower index, a link to itself or a second link to
/// the same target drawing nothing.
void segmentsOf(const ImageLinks& image, std::int32_t from, std::vector<MapSegment>& segments,
                std::vector<std::pair<std::int32_t, std::int32_t>>& dangling) {
    const std::int32_t rows = image.linkCount(from);
    for (std::int32_t row = 0; row < rows; ++row) {
        const std::int32_t to = image.target(from, row);
        if (to < 0 || to >= image.count) {
            if (!image.isOpenSlot(from, row)) {
                dangling.emplace_back(from, row);
            }
            continue;
        }
        bool again = to == from;
        for (std::int32_t earlier = 0; earlier < row && !again; ++earlier) {
            again = image.target(from, earlier) == to;
        }
        if (again) {
            continue;
        }
        bool linksBack = false;
        const std::int32_t back = image.linkCount(to);
        for (std::int32_t r = 0; r < back && !linksBack; ++r) {
            linksBack = image.target(to, r) == static_cast<std::int16_t>(from);
        }
        if (to > from || !linksBack) {
            segments.push_back({from, to, !linksBack});
        }
    }
}

} // namespace

std::optional<MapPatch> patchMapData(const MapData& map, std::span<const std::uint8_t> before,
                                     std::span<const std::uint8_t> after,
                                     const CheckOptions& beforeCheck,
                                     const CheckOptions& afterCheck) {
    const auto old = wellFormed(before, beforeCheck);
    const auto now = wellFormed(after, afterCheck);
    if (!old || !now || now->count < old->count ||
        map.points.size() != static_cast<std::size_t>(old->count) ||
        std::memcmp(before.data(), after.data(), layout::pointCountOffset) != 0) {
        return std::nullopt;
    }
    const std::int32_t count = now->count;
    // One point more is a point inserted where the drawn records first differ (Add puts
    // a point in its place in the X order): the points after it are the old ones,
    // renumbered, and so are the links to them. Any other change keeps the numbers.
    std::int32_t inserted = -1;
    if (count == old->count + 1) {
        inserted = 0;
        while (inserted < old->count &&
               std::memcmp(old->record(inserted), now->record(inserted), drawnBytes) == 0) {
            ++inserted;
        }
    }
    auto oldOf = [&](std::int32_t k) -> std::int32_t {
        if (inserted >= 0) {
            return k < inserted ? k : k == inserted ? -1 : k - 1;
        }
        return k < old->count ? k : -1;
    };
    auto newOf = [&](std::int32_t k) { return inserted >= 0 && k >= inserted ? k + 1 : k; };
    // As Add raises them: every target from the new point's index up, those that lead to
    // no point as well.
    auto renumbered = [&](std::int16_t target) {
        return inserted >= 0 && target >= inserted ? static_cast<std::int16_t>(target + 1)
                                                   : target;
    };

    // Which points differ: in what is drawn, in their links' targets, and in anything the
    // checker reads (every byte but the seven fields it never looks at).
    std::vector<bool> moved(static_cast<std::size_t>(count)), relinked(moved);
    std::int32_t changed = 0;
    bool checked = now->count != old->count;
    const auto tableBytes = static_cast<std::size_t>(pointOffset(old->count) - layout::headerSize);
    const bool sameTable =
        inserted < 0 && std::memcmp(old->record(0), now->record(0), tableBytes) == 0;
    const auto oldLinks = before.subspan(static_cast<std::size_t>(old->offsets.front()));
    const bool sameLinks =
        sameTable && sameBytes(oldLinks, after.subspan(static_cast<std::size_t>(
                                                           now->offsets.front()),
                                                       oldLinks.size()));
    for (std::int32_t k = 0; k < count; ++k) {
        const auto at = static_cast<std::size_t>(k);
        const std::int32_t o = oldOf(k);
        if (o < 0) {
            moved[at] = relinked[at] = true;
        } else if (!sameLinks) {
            const std::uint8_t* a = old->record(o);
            const std::uint8_t* b = now->record(k);
            moved[at] = std::memcmp(a, b, drawnBytes) != 0;
            checked = checked || moved[at] || a[layout::pointLinkCount] != b[layout::pointLinkCount] ||
                      a[layout::pointLinkCount2] != b[layout::pointLinkCount2];
            if (inserted >= 0 || !sameBytes(old->links(o), now->links(k))) {
                checked = true;
                relinked[at] = !sameTargets(old->links(o), now->links(k), renumbered);
            }
        }
        changed += moved[at] || relinked[at];
    }
    // A route's open slot that moved, came or went changes what its points draw and
    // what the checker reports, whether or not their bytes changed.
    if (old->openPoint != now->openPoint || old->openRow != now->openRow) {
        checked = true;
        for (const std::int32_t k : {old->openPoint < 0 ? -1 : newOf(old->openPoint),
                                     now->openPoint}) {
            if (k >= 0 && k < count && !relinked[static_cast<std::size_t>(k)]) {
                changed += !moved[static_cast<std::size_t>(k)];
                relinked[static_cast<std::size_t>(k)] = true;
            }
        }
    }
    MapPatch patch;
    if (!checked) {
        patch.unchanged = true;
        return patch;
    }
    if (changed > std::max(mostPatched, count / 16)) {
        return std::nullopt;
    }

    MapData& data = patch.data;
    data.points.resize(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t o = oldOf(k);
        data.points[static_cast<std::size_t>(k)] =
            moved[static_cast<std::size_t>(k)]
                ? mapPointOf(decodePoint(std::span<const std::uint8_t, layout::pointRecordSize>(
                      now->record(k), layout::pointRecordSize)))
                : map.points[static_cast<std::size_t>(o)];
    }

    // A point's segments depend on its own links and on whether their targets link
    // back: they are made anew for the points relinked and for those linking to one.
    std::vector<bool> redrawn = relinked;
    bool anyRelinked = false;
    for (std::int32_t k = 0; k < count && !anyRelinked; ++k) {
        anyRelinked = relinked[static_cast<std::size_t>(k)];
    }
    if (anyRelinked) {
        for (std::int32_t from = 0; from < count; ++from) {
            const std::int32_t rows = now->linkCount(from);
            for (std::int32_t row = 0; row < rows; ++row) {
                const std::int32_t to = now->target(from, row);
                if (to >= 0 && to < count && relinked[static_cast<std::size_t>(to)]) {
                    redrawn[static_cast<std::size_t>(from)] = true;
                    break;
                }
            }
        }
    }

    // The segments of the other points are kept, renumbered.
    const std::vector<std::int32_t>& oldStart = map.grid.segmentStart();
    std::vector<std::int32_t> segmentStart(static_cast<std::size_t>(count) + 1);
    data.segments.reserve(map.segments.size() + 16);
    data.danglingLinks.reserve(map.danglingLinks.size());
    MapDelta& delta = patch.delta;
    auto oldDangling = map.danglingLinks.begin();
    for (std::int32_t from = 0; from < count; ++from) {
        const std::int32_t o = oldOf(from);
        const auto first = data.segments.size();
        segmentStart[static_cast<std::size_t>(from)] = static_cast<std::int32_t>(first);
        const auto oldBegin = o < 0 ? map.segments.end()
                                    : map.segments.begin() + oldStart[static_cast<std::size_t>(o)];
        const auto oldEnd = o < 0 ? map.segments.end()
                                  : map.segments.begin() + oldStart[static_cast<std::size_t>(o) + 1];
        auto danglingEnd = oldDangling;
        while (o >= 0 && danglingEnd != map.danglingLinks.end() && danglingEnd->first == o) {
            ++danglingEnd;
        }
        if (redrawn[static_cast<std::size_t>(from)]) {
            delta.removed.insert(delta.removed.end(), oldBegin, oldEnd);
            segmentsOf(*now, from, data.segments, data.danglingLinks);
            delta.added.insert(delta.added.end(),
                               data.segments.begin() + static_cast<std::ptrdiff_t>(first),
                               data.segments.end());
        } else {
            for (auto s = oldBegin; s != oldEnd; ++s) {
                data.segments.push_back({from, newOf(s->to), s->oneWay});
            }
            for (auto d = oldDangling; d != danglingEnd; ++d) {
                data.danglingLinks.emplace_back(from, d->second);
            }
        }
        oldDangling = danglingEnd;
    }
    segmentStart.back() = static_cast<std::int32_t>(data.segments.size());

    takeFindings(data, checkWaypointBytes(after, afterCheck));
    data.grid.build(data.points, data.segments, segmentStart, data.bounds);

    // What looks otherwise besides: the points moved or added, those ringed or no longer,
    // and the segments kept that end at a point moved; the points as numbered before and
    // after.
    std::vector<std::int32_t> wasRinged;
    for (const std::int32_t k : map.faultyPoints) {
        wasRinged.push_back(newOf(k));
    }
    std::vector<std::int32_t> ringed;
    std::set_symmetric_difference(wasRinged.begin(), wasRinged.end(), data.faultyPoints.begin(),
                                  data.faultyPoints.end(), std::back_inserter(ringed));
    bool oldMoved = false;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t o = oldOf(k);
        const bool isMoved = moved[static_cast<std::size_t>(k)];
        oldMoved = oldMoved || (isMoved && o >= 0);
        if (isMoved || std::binary_search(ringed.begin(), ringed.end(), k)) {
            delta.points.push_back(k);
            if (o >= 0) {
                delta.pointsBefore.push_back(o);
            }
        }
    }
    if (oldMoved) {
        auto touched = [&](std::int32_t from, std::int32_t to) {
            return !redrawn[static_cast<std::size_t>(from)] &&
                   (moved[static_cast<std::size_t>(from)] || moved[static_cast<std::size_t>(to)]);
        };
        for (const MapSegment& s : map.segments) {
            if (touched(newOf(s.from), newOf(s.to))) {
                delta.removed.push_back(s);
            }
        }
        for (const MapSegment& s : data.segments) {
            if (touched(s.from, s.to)) {
                delta.added.push_back(s);
            }
        }
    }
    return patch;
}

} // namespace trovela
