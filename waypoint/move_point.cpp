#include "waypoint/move_point.h"

#include "waypoint/numbers.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace trovela {

namespace {

/// The link type Add leaves in the route's open slot until the next step fills it.
constexpr std::int16_t openSlotType = 255;

/// The new index of every index of a file whose point k goes to index j: the points
/// between the two close up behind it or make room for it; indexes that are no point
/// of the file stay.
struct Renumbering {
    std::int32_t k = 0;
    std::int32_t j = 0;
    std::int32_t count = 0;

    std::int32_t operator()(std::int32_t i) const {
        if (i < 0 || i >= count) {
            return i;
        }
        if (i == k) {
            return j;
        }
        if (k < j && i > k && i <= j) {
            return i - 1;
        }
        if (j < k && i >= j && i < k) {
            return i + 1;
        }
        return i;
    }

    /// The old index of the point that takes index q: the moved point at j, the others
    /// in their order around it.
    std::int32_t oldIndexOf(std::int32_t q) const {
        if (q == j) {
            return k;
        }
        const std::int32_t other = q < j ? q : q - 1;
        return other < k ? other : other + 1;
    }
};

std::size_t at(std::int64_t offset) {
    return static_cast<std::size_t>(offset);
}

/// The image that took the place of before, recorded as the bytes that differ: a move
/// keeps the size and most of a large file's bytes where they are.
std::pair<std::vector<std::uint8_t>, ImageDelta>
overwritten(std::vector<std::uint8_t> before, const std::vector<std::uint8_t>& after) {
    // Two changes this close are one run: a run costs a few bytes of its own.
    constexpr std::size_t join = 4;
    const std::size_t size = after.size();
    ImageEditor edit(std::move(before));
    const std::uint8_t* old = edit.bytes().data();
    std::size_t i = 0;
    while (i < size) {
        const auto differs = std::mismatch(old + i, old + size, after.data() + i);
        i = static_cast<std::size_t>(differs.first - old);
        if (i == size) {
            break;
        }
        const std::size_t start = i;
        std::size_t end = i + 1;
        for (std::size_t probe = end; probe < size && probe < end + join; ++probe) {
            if (old[probe] != after[probe]) {
                end = probe + 1;
            }
        }
        edit.overwrite(static_cast<std::int64_t>(start),
                       std::span(after).subspan(start, end - start));
        i = end;
    }
    return std::move(edit).finish();
}

} // namespace

std::int32_t PointMove::indexAfter(std::int32_t before) const {
    return Renumbering{from, to, std::numeric_limits<std::int32_t>::max()}(before);
}

std::int32_t placeAmongOthers(std::span<const std::uint8_t> image, std::int32_t pointCount,
                              std::int32_t k, float x) {
    std::int32_t place = 0;
    for (std::int32_t i = 0; i < pointCount; ++i) {
        if (i == k) {
            continue;
        }
        if (x < loadFloat32(image.data() + pointOffset(i) + layout::pointX)) {
            return place;
        }
        ++place;
    }
    return place;
}

MoveResult movePoint(std::vector<std::uint8_t> image, std::int32_t pointCount,
                     const MoveRequest& request, const std::optional<RouteState>& openRoute) {
    auto found = linkStarts(image, pointCount);
    if (!found) {
        return found.error();
    }
    const LinkStarts& starts = *found;
    const std::int32_t k = request.point;
    if (k < 0 || k >= pointCount) {
        return Refusal{EditRefusal::NoSuchPoint, k};
    }
    const auto x = toFloat32(request.x);
    const auto y = toFloat32(request.y);
    const auto z = toFloat32(request.z);
    if (!x || !y || !z) {
        return Refusal{EditRefusal::NotFloat32, k};
    }
    const std::int32_t j = placeAmongOthers(image, pointCount, k, *x);
    const Renumbering renumber{k, j, pointCount};

    const auto coordinatesOf = [&](std::int32_t i) {
        if (i == k) {
            return PointRecord{*x, *y, *z};
        }
        const std::uint8_t* record = image.data() + pointOffset(i);
        return PointRecord{loadFloat32(record + layout::pointX),
                           loadFloat32(record + layout::pointY),
                           loadFloat32(record + layout::pointZ)};
    };
    const std::int64_t openSlot = openRoute ? openRoute->prevFirstLinkOffset : -1;

    // The new file in one pass: the header, the records in their new order, then each
    // point's links in that order, then whatever follows the last owned link.
    const auto size = static_cast<std::int64_t>(image.size());
    std::vector<std::uint8_t> next(image.size());
    std::copy_n(image.begin(), layout::headerSize, next.begin());
    LinkStarts newStarts(starts.size());
    std::int64_t out = starts.front();
    for (std::int32_t q = 0; q < pointCount; ++q) {
        const std::int32_t p = renumber.oldIndexOf(q);
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(pointOffset(p)),
                    layout::pointRecordSize,
                    next.begin() + static_cast<std::ptrdiff_t>(pointOffset(q)));
        if (p == k) {
            std::uint8_t* record = next.data() + pointOffset(q);
            storeFloat32(record + layout::pointX, *x);
            storeFloat32(record + layout::pointY, *y);
            storeFloat32(record + layout::pointZ, *z);
        }
        newStarts[at(q)] = out;
        for (std::int64_t slot = starts[at(p)]; slot < starts[at(p) + 1];
             slot += layout::linkRecordSize, out += layout::linkRecordSize) {
            std::uint8_t* link = next.data() + out;
            std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(slot), layout::linkRecordSize,
                        link);
            const std::int16_t target = loadInt16(link + layout::linkTarget);
            storeInt16(link + layout::linkTarget, static_cast<std::int16_t>(renumber(target)));
            const bool ofThePoint = target >= 0 && target < pointCount && (p == k || target == k);
            const bool open =
                slot == openSlot && loadInt16(link + layout::linkType) == openSlotType;
            if (request.keepDistances || !ofThePoint || open) {
                continue;
            }
            const auto distance = distanceBetween(coordinatesOf(p), coordinatesOf(target));
            if (!distance) {
                return Refusal{EditRefusal::DistanceNotFloat32, p, target};
            }
            storeFloat32(link + layout::linkDistance, *distance);
        }
    }
    newStarts.back() = out;
    // Whole slots after the last owned link are renumbered in place; a partial slot stays.
    for (; out + layout::linkRecordSize <= size; out += layout::linkRecordSize) {
        std::uint8_t* link = next.data() + out;
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(out), layout::linkRecordSize, link);
        storeInt16(link + layout::linkTarget,
                   static_cast<std::int16_t>(renumber(loadInt16(link + layout::linkTarget))));
    }
    std::copy(image.begin() + static_cast<std::ptrdiff_t>(out), image.end(),
              next.begin() + static_cast<std::ptrdiff_t>(out));

    PointMove result;
    result.from = k;
    result.to = j;
    if (openRoute) {
        RouteState route = *openRoute;
        const std::int32_t p = route.prevIndex;
        if (p >= 0 && p < pointCount) {
            // The slot keeps its place among its point's links.
            route.prevIndex = renumber(p);
            route.prevFirstLinkOffset = static_cast<std::int32_t>(
                newStarts[at(route.prevIndex)] + (route.prevFirstLinkOffset - starts[at(p)]));
            if (p == k) {
                route.prevX = *x;
                route.prevY = *y;
                route.prevZ = *z;
            }
        }
        result.route = route;
    }
    std::tie(result.image, result.delta) = overwritten(std::move(image), next);
    return result;
}

} // namespace trovela
