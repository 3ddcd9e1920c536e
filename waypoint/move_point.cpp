#include "waypoint/move_point.h"

#include "waypoint/numbers.h"

#include <algorithm>
#include <array>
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

/// The route being built after the move: its previous point and that point's first slot
/// where the move put them, and the point's new coordinates when it is the one moved.
RouteState routeAfter(RouteState route, const LinkStarts& starts, const Renumbering& renumber,
                      const PointRecord& moved) {
    const std::int32_t p = route.prevIndex;
    if (p < 0 || p >= renumber.count) {
        return route;
    }
    const std::int32_t k = renumber.k;
    const std::int32_t j = renumber.j;
    const std::int64_t own = starts[at(k) + 1] - starts[at(k)];
    std::int64_t first = starts[at(p)];
    if (p == k) {
        first = k < j ? starts[at(j) + 1] - own : starts[at(j)];
    } else if (k < j && p > k && p <= j) {
        first -= own;
    } else if (j < k && p >= j && p < k) {
        first += own;
    }
    // The slot keeps its place among its point's links.
    route.prevFirstLinkOffset =
        static_cast<std::int32_t>(first + (route.prevFirstLinkOffset - starts[at(p)]));
    route.prevIndex = renumber(p);
    if (p == k) {
        route.prevX = moved.x;
        route.prevY = moved.y;
        route.prevZ = moved.z;
    }
    return route;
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
    const auto ownedEnd = starts.back();
    const auto size = static_cast<std::int64_t>(image.size());

    // One pass over the link block as it is: the new target of every slot that changes
    // and, for the links from and into the point, the distance of its new place.
    struct Change {
        std::int64_t slot = 0; ///< in the image as given
        std::int16_t target = 0;
        std::optional<float> distance;
    };
    std::vector<Change> changes;
    std::int32_t owner = 0;
    for (std::int64_t slot = starts.front(); slot + layout::linkRecordSize <= size;
         slot += layout::linkRecordSize) {
        while (owner < pointCount && slot >= starts[at(owner) + 1]) {
            ++owner;
        }
        const std::uint8_t* link = image.data() + slot;
        const std::int16_t target = loadInt16(link + layout::linkTarget);
        const auto renumbered = static_cast<std::int16_t>(renumber(target));
        const bool owned = slot < ownedEnd;
        const bool ofThePoint =
            owned && target >= 0 && target < pointCount && (owner == k || target == k);
        const bool open = slot == openSlot && loadInt16(link + layout::linkType) == openSlotType;
        Change change{slot, renumbered, std::nullopt};
        if (ofThePoint && !open && !request.keepDistances) {
            change.distance = distanceBetween(coordinatesOf(owner), coordinatesOf(target));
            if (!change.distance) {
                return Refusal{EditRefusal::DistanceNotFloat32, owner, target};
            }
        }
        // The point's own links are written afresh where they go; the rest only where
        // their target leaves or joins the point, or their distance changes.
        if ((owner == k && owned && j != k) || change.distance || target == k) {
            changes.push_back(change);
        }
    }

    PointMove result;
    result.from = k;
    result.to = j;
    if (openRoute) {
        result.route = routeAfter(*openRoute, starts, renumber, {*x, *y, *z});
    }

    PointRecord record =
        decodePoint(std::span(image).subspan(at(pointOffset(k))).first<layout::pointRecordSize>());
    record.x = *x;
    record.y = *y;
    record.z = *z;
    const std::int64_t ownStart = starts[at(k)];
    const std::int64_t ownSize = starts[at(k) + 1] - ownStart;

    ImageRecorder edit(std::move(image));
    // Where a slot of the image as given is once the record and the point's links went in
    // at their new places (their old copies go at the end).
    std::int64_t recordShift = 0;
    std::int64_t linksAt = 0; ///< the slot of the image as given the new links go before
    if (j != k) {
        recordShift = layout::pointRecordSize;
        linksAt = k < j ? starts[at(j) + 1] : starts[at(j)];
        const std::int64_t recordAt = pointOffset(k < j ? j + 1 : j);
        edit.insert(recordAt, encodePoint(record));
        std::vector<std::uint8_t> links;
        links.reserve(static_cast<std::size_t>(ownSize));
        for (const Change& c : changes) {
            if (c.slot >= ownStart && c.slot < ownStart + ownSize) {
                LinkRecord link = decodeLink(std::span(edit.bytes())
                                                 .subspan(at(c.slot + recordShift))
                                                 .first<layout::linkRecordSize>());
                link.target = c.target;
                if (c.distance) {
                    link.distance = *c.distance;
                }
                const auto bytes = encodeLink(link);
                links.insert(links.end(), bytes.begin(), bytes.end());
            }
        }
        edit.insert(linksAt + recordShift, links);
        const auto oldRecord = pointOffset(k) + (j < k ? layout::pointRecordSize : 0);
        edit.cut(oldRecord, layout::pointRecordSize);
        edit.cut(ownStart + recordShift + (j < k ? ownSize : 0), ownSize);
    }
    const auto now = [&](std::int64_t slot) {
        return slot + recordShift + (j != k && slot >= linksAt ? ownSize : 0);
    };

    // Every other target between the two places goes one down or up, in ascending order.
    if (j != k) {
        edit.reserveRenumbered(
            static_cast<std::size_t>((size - ownedEnd) / layout::linkRecordSize) +
            static_cast<std::size_t>((ownedEnd - starts.front()) / layout::linkRecordSize));
        const std::int16_t low = static_cast<std::int16_t>(std::min(k, j));
        const std::int16_t high = static_cast<std::int16_t>(std::max(k, j));
        for (std::int64_t slot = starts.front(); slot + layout::linkRecordSize <= size;
             slot += layout::linkRecordSize) {
            if (slot >= ownStart && slot < ownStart + ownSize) {
                slot = ownStart + ownSize - layout::linkRecordSize;
                continue; // the point's own links, written afresh
            }
            const std::int64_t offset = now(slot) + layout::linkTarget;
            const std::int16_t target = loadInt16(edit.bytes().data() + offset);
            if (target < low || target > high || target == k) {
                continue;
            }
            if (k < j) {
                edit.lower16(offset);
            } else {
                edit.raise16(offset);
            }
        }
    }

    // Then what is written in place: the targets that named the point, the distances,
    // and, where the record stays, its coordinates.
    for (const Change& c : changes) {
        if (j != k && c.slot >= ownStart && c.slot < ownStart + ownSize) {
            continue;
        }
        std::array<std::uint8_t, layout::linkRecordSize> link{};
        std::copy_n(edit.bytes().begin() + static_cast<std::ptrdiff_t>(now(c.slot)),
                    layout::linkRecordSize, link.begin());
        storeInt16(link.data() + layout::linkTarget, c.target);
        if (c.distance) {
            storeFloat32(link.data() + layout::linkDistance, *c.distance);
        }
        edit.overwrite(now(c.slot), link);
    }
    if (j == k) {
        std::array<std::uint8_t, 12> coordinates{};
        storeFloat32(coordinates.data() + layout::pointX, *x);
        storeFloat32(coordinates.data() + layout::pointY, *y);
        storeFloat32(coordinates.data() + layout::pointZ, *z);
        edit.overwrite(pointOffset(k), coordinates);
    }
    std::tie(result.image, result.delta) = std::move(edit).finish();
    return result;
}

} // namespace trovela
