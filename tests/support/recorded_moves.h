#pragma once

// A point's record moved from one index to another with its links, recorded through an
// ImageRecorder as an edit does it: both copies inserted, every target renumbered, the
// targets of the moved point rewritten, the old record and links cut. Tests use it to
// build records that cut, insert and renumber both ways, and the file it should give.

#include "support/fixtures.h"
#include "waypoint/image_delta.h"

#include <array>

namespace trovela::test {

/// The index point old has once point from moved to index to.
inline std::int16_t movedIndex(std::int32_t old, std::int32_t from, std::int32_t to) {
    if (old == from) {
        return static_cast<std::int16_t>(to);
    }
    if (from < to && old > from && old <= to) {
        return static_cast<std::int16_t>(old - 1);
    }
    if (to < from && old >= to && old < from) {
        return static_cast<std::int16_t>(old + 1);
    }
    return static_cast<std::int16_t>(old);
}

/// The file that moving point from to index to should give, made from its points.
inline Bytes movedFile(std::vector<FixturePoint> points, std::int32_t from, std::int32_t to) {
    for (auto& p : points) {
        for (auto& l : p.links) {
            l.target = movedIndex(l.target, from, to);
        }
    }
    const FixturePoint moved = points[static_cast<std::size_t>(from)];
    points.erase(points.begin() + from);
    points.insert(points.begin() + to, moved);
    return buildFile(points);
}

/// Records the move of point from to index to in a well-formed image of count points.
inline void recordMove(ImageRecorder& edit, std::int32_t count, std::int32_t from,
                       std::int32_t to) {
    const Bytes& image = edit.bytes();
    std::vector<std::int64_t> starts{linkBlockOffset(count)};
    for (std::int32_t k = 0; k < count; ++k) {
        starts.push_back(starts.back() +
                         layout::linkRecordSize * image[static_cast<std::size_t>(
                                                      pointOffset(k) + layout::pointLinkCount)]);
    }
    const auto at = [&](std::int64_t offset) { return image.begin() + offset; };
    const Bytes record(at(pointOffset(from)), at(pointOffset(from + 1)));
    const Bytes links(at(starts[static_cast<std::size_t>(from)]),
                      at(starts[static_cast<std::size_t>(from) + 1]));
    const bool down = from < to; // towards the end of the file
    const auto linkEnd = starts.back() + layout::pointRecordSize +
                         static_cast<std::int64_t>(links.size());
    edit.insert(pointOffset(down ? to + 1 : to), record);
    edit.insert(layout::pointRecordSize + starts[static_cast<std::size_t>(down ? to + 1 : to)],
                links);
    // Renumbered first, in file order; the links into the moved point are rewritten after.
    std::vector<std::int64_t> intoMoved;
    for (std::int64_t slot = linkBlockOffset(count + 1); slot < linkEnd;
         slot += layout::linkRecordSize) {
        const std::int16_t target = loadInt16(edit.bytes().data() + slot + layout::linkTarget);
        if (target == from) {
            intoMoved.push_back(slot);
        } else if (movedIndex(target, from, to) < target) {
            edit.lower16(slot + layout::linkTarget);
        } else if (movedIndex(target, from, to) > target) {
            edit.raise16(slot + layout::linkTarget);
        }
    }
    for (const std::int64_t slot : intoMoved) {
        std::array<std::uint8_t, 2> target{};
        storeInt16(target.data(), static_cast<std::int16_t>(to));
        edit.overwrite(slot + layout::linkTarget, target);
    }
    edit.cut(pointOffset(down ? from : from + 1), layout::pointRecordSize);
    edit.cut(layout::pointRecordSize + starts[static_cast<std::size_t>(from)] +
                 (down ? 0 : static_cast<std::int64_t>(links.size())),
             static_cast<std::int64_t>(links.size()));
}

} // namespace trovela::test
