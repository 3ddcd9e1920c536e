/*
 * Turns the open first slot of one point into a link to an existing point and gives that point the
 * link back, both with the same type and distance. Whatever can refuse is decided first, on the
 * untouched image; then an ImageRecorder takes the image over and the changes go through it, the
 * insertion before the two overwrites. Offsets taken from the old image must allow for that
 * insertion.
 */
#include "waypoint/route_join.h"

#include "waypoint/numbers.h"

#include <algorithm>
#include <array>

namespace trovela {

namespace {

// The stored count is one byte, so a 256th link would wrap it to 0.
constexpr int maxLinks = 255;

PointRecord pointAt(std::span<const std::uint8_t> image, std::int32_t k) {
    return decodePoint(
        image.subspan(static_cast<std::size_t>(pointOffset(k))).first<layout::pointRecordSize>());
}

} // namespace

StructuralResult joinRoute(std::vector<std::uint8_t> image, std::int32_t pointCount,
                           std::int32_t previous, std::int32_t to, std::int16_t linkType) {
    auto found = linkStarts(image, pointCount);
    if (!found) {
        return found.error();
    }
    const LinkStarts& starts = *found;
    // Both indices are checked before either is used to look into starts or the image.
    for (const std::int32_t k : {previous, to}) {
        if (k < 0 || k >= pointCount) {
            return Refusal{EditRefusal::NoSuchPoint, k, k == to ? previous : to};
        }
    }
    if (to == previous) {
        return Refusal{EditRefusal::SamePoint, previous, to};
    }
    const auto open = starts[static_cast<std::size_t>(previous)];
    const auto openEnd = starts[static_cast<std::size_t>(previous) + 1];
    if (open == openEnd) {
        return Refusal{EditRefusal::NoSuchLink, previous, to};
    }
    // Begins one slot in: the first slot is about to be overwritten, so the target it holds now
    // does not count.
    for (auto slot = open + layout::linkRecordSize; slot < openEnd; slot += layout::linkRecordSize) {
        if (loadInt16(image.data() + slot + layout::linkTarget) == to) {
            return Refusal{EditRefusal::LinkExists, previous, to};
        }
    }
    const PointRecord target = pointAt(image, to);
    if (target.linkCount >= maxLinks) {
        return Refusal{EditRefusal::LinksFull, to, previous};
    }
    const auto distance = distanceBetween(pointAt(image, previous), target);
    if (!distance) {
        return Refusal{EditRefusal::DistanceNotFloat32, previous, to};
    }

    StructuralEdit result;
    result.pointCount = pointCount;
    result.changedPoints = {std::min(previous, to), std::max(previous, to)};
    result.newRows = {0, target.linkCount};
    ImageRecorder edit(std::move(image));
    // The link back goes in first; the open slot lies 8 bytes later when it came before it.
    const auto back = starts[static_cast<std::size_t>(to) + 1];
    edit.insert(back, encodeLink({static_cast<std::int16_t>(previous), linkType, *distance}));
    // Equal offsets count as before: with to 4 and previous 5, back and open coincide, and the
    // insertion pushes the open slot on.
    edit.overwrite(back <= open ? open + layout::linkRecordSize : open,
                   encodeLink({static_cast<std::int16_t>(to), linkType, *distance}));
    const auto links = static_cast<std::uint8_t>(target.linkCount + 1);
    const std::array<std::uint8_t, 2> counts{
        links, target.linkCount2 == target.linkCount ? links : target.linkCount2};
    edit.overwrite(pointOffset(to) + layout::pointLinkCount, counts);
    std::tie(result.image, result.delta) = std::move(edit).finish();
    return result;
}

} // namespace trovela
