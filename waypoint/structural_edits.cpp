/*
 * Turns deletions of a point and additions or deletions of links into cuts, inserts and small
 * overwrites on an in-memory image, and returns the new image with a delta that undoes it. The
 * editing functions that can refuse first build the table from linkStarts, which checks that the
 * counts fit the image and gives the byte range of each point's links. They make all their
 * refusals before the image is moved into an ImageRecorder, so no refusal comes from a half-made
 * edit. Both link deletions gather slots and hand them to cutLinks. The offsets used are those of
 * the input image, which is why cuts run upwards and inserts downwards.
 */
#include "waypoint/structural_edits.h"

#include "waypoint/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace trovela {

namespace {

// A point's link count is stored in one byte, so a 256th link could not be counted.
constexpr int maxLinks = 255;

bool isPoint(std::int32_t k, std::int32_t pointCount) {
    return k >= 0 && k < pointCount;
}

/// The refusal of a link from point from to point to when either is no point of the file.
std::optional<Refusal> missingEnd(std::int32_t from, std::int32_t to, std::int32_t pointCount) {
    // The missing end goes first in the Refusal, so its point field names the bad index whichever
    // end that is. When both are missing, from is the one reported.
    if (!isPoint(from, pointCount)) {
        return Refusal{EditRefusal::NoSuchPoint, from, to};
    }
    if (!isPoint(to, pointCount)) {
        return Refusal{EditRefusal::NoSuchPoint, to, from};
    }
    return std::nullopt;
}

// The target is read as a signed 16-bit number, so a stored value of 0x8000 or more comes out
// negative and matches no point index.
std::int16_t targetAt(std::span<const std::uint8_t> image, std::int64_t slot) {
    return loadInt16(image.data() + slot + layout::linkTarget);
}

PointRecord pointAt(std::span<const std::uint8_t> image, std::int32_t k) {
    return decodePoint(
        image.subspan(static_cast<std::size_t>(pointOffset(k))).first<layout::pointRecordSize>());
}

/// linkCount and linkCount2 after a point gains (or, negative, loses) change links:
/// linkCount2 follows only where it equalled linkCount.
std::array<std::uint8_t, 2> countsAfter(const PointRecord& point, int change) {
    const auto links = static_cast<std::uint8_t>(point.linkCount + change);
    const auto links2 = point.linkCount2 == point.linkCount ? links : point.linkCount2;
    return {links, links2};
}

std::int64_t countsOffset(std::int32_t k) {
    return pointOffset(k) + layout::pointLinkCount;
}

/// Whether slot is the route's open slot: the first of its owner's links, where it has any.
bool isOpenSlot(const LinkStarts& starts, OpenSlot openSlot, std::int64_t slot) {
    // openSlot holds a point index here, not a byte offset. An index outside the table matches no
    // slot.
    if (!openSlot || *openSlot < 0 || static_cast<std::size_t>(*openSlot) + 1 >= starts.size()) {
        return false;
    }
    const auto owner = static_cast<std::size_t>(*openSlot);
    // A point without links has the same start as the point after it, so without the second test
    // the next point's first link would pass for the open slot.
    return slot == starts[owner] && starts[owner + 1] > starts[owner];
}

/// Why a link from from to to could not be added, or the link.
Result<LinkRecord, Refusal> newLink(std::span<const std::uint8_t> image, const LinkStarts& starts,
                                    std::int32_t from, std::int32_t to, OpenSlot openSlot) {
    const PointRecord a = pointAt(image, from);
    if (a.linkCount >= maxLinks) {
        return Refusal{EditRefusal::LinksFull, from, to};
    }
    // The search for an existing link skips the open slot, so a placeholder that happens to hold
    // this target does not block the new link. If the point has no links, first lies past the end
    // and the loop does not run.
    const auto first = starts[static_cast<std::size_t>(from)] +
                       (openSlot == from ? layout::linkRecordSize : 0);
    for (std::int64_t slot = first; slot < starts[static_cast<std::size_t>(from) + 1];
         slot += layout::linkRecordSize) {
        if (targetAt(image, slot) == to) {
            return Refusal{EditRefusal::LinkExists, from, to};
        }
    }
    const auto distance = distanceBetween(a, pointAt(image, to));
    if (!distance) {
        return Refusal{EditRefusal::DistanceNotFloat32, from, to};
    }
    // The cast cannot lose anything: callers have checked to against a pointCount that linkStarts
    // limits to 32767.
    return LinkRecord{static_cast<std::int16_t>(to), a.type, *distance};
}

} // namespace

// Nothing is checked here: the slots must already be valid, ascending and grouped by owner. The
// grouping matters because an owner is compared only with the last one recorded; scattered slots
// would list it twice and lower its count twice.
StructuralEdit cutLinks(std::vector<std::uint8_t> image, std::int32_t pointCount,
                        const std::vector<OwnedSlot>& slots) {
    StructuralEdit result;
    result.pointCount = pointCount;
    result.removedLinks = static_cast<std::int32_t>(slots.size());
    ImageRecorder cutter(std::move(image));
    for (const OwnedSlot& s : slots) {
        cutter.cut(s.slot, layout::linkRecordSize);
        if (result.changedPoints.empty() || result.changedPoints.back() != s.owner) {
            result.changedPoints.push_back(s.owner);
        }
    }
    for (const std::int32_t owner : result.changedPoints) {
        const auto removed = std::count_if(
            slots.begin(), slots.end(), [owner](const OwnedSlot& s) { return s.owner == owner; });
        // Point records lie before the link block, so cutting links does not move the counts
        // written here. Each owner is written once with its whole loss, since countsAfter works
        // from the stored count.
        cutter.overwrite(countsOffset(owner),
                         countsAfter(pointAt(cutter.bytes(), owner), -static_cast<int>(removed)));
    }
    std::tie(result.image, result.delta) = std::move(cutter).finish();
    return result;
}

// A running sum of the link counts gives the table, and the extra last entry lets point k's links
// be read as the range from entry k to entry k + 1. Two points with 2 and 1 links give 68, 84 and
// 92: the block begins at 8 + 30 * 2, and each link takes 8 bytes. Bytes after the last owned link
// are accepted.
Result<LinkStarts, Refusal> linkStarts(std::span<const std::uint8_t> image,
                                       std::int32_t pointCount) {
    if (pointCount < 1 || pointCount > layout::maxBrowsablePoints) {
        return Refusal{EditRefusal::PointCount};
    }
    const auto size = static_cast<std::int64_t>(image.size());
    // The point records must fit before their count bytes are read in the loop below.
    if (linkBlockOffset(pointCount) > size) {
        return Refusal{EditRefusal::Malformed};
    }
    LinkStarts starts(static_cast<std::size_t>(pointCount) + 1);
    std::int64_t at = linkBlockOffset(pointCount);
    for (std::int32_t k = 0; k < pointCount; ++k) {
        starts[static_cast<std::size_t>(k)] = at;
        at += layout::linkRecordSize *
              image[static_cast<std::size_t>(pointOffset(k)) + layout::pointLinkCount];
    }
    starts.back() = at;
    if (at > size) {
        return Refusal{EditRefusal::Malformed};
    }
    return starts;
}

std::optional<std::int32_t> StructuralEdit::indexAfter(std::int32_t before) const {
    if (!deletedPoints.empty()) {
        // The number of deleted indexes below before is how far the point moves down. With 2 and 5
        // deleted, 7 becomes 5, 3 becomes 2, and 5 itself gives nothing.
        const auto below = std::lower_bound(deletedPoints.begin(), deletedPoints.end(), before);
        if (below != deletedPoints.end() && *below == before) {
            return std::nullopt;
        }
        return before - static_cast<std::int32_t>(below - deletedPoints.begin());
    }
    // Reached when deletedPoints is empty, for a single deletion or an edit that deletes no point;
    // in the latter case indexes stay as they were.
    if (!deletedPoint || before < *deletedPoint) {
        return before;
    }
    if (before == *deletedPoint) {
        return std::nullopt;
    }
    return before - 1;
}

bool StructuralEdit::changedLinksOf(std::int32_t before) const {
    // The binary search relies on changedPoints being ascending, which is why addLink sorts it.
    return std::binary_search(changedPoints.begin(), changedPoints.end(), before);
}

Result<std::int32_t, Refusal> linksInto(std::span<const std::uint8_t> image,
                                        std::int32_t pointCount, std::int32_t j,
                                        OpenSlot openSlot) {
    auto starts = linkStarts(image, pointCount);
    if (!starts) {
        return starts.error();
    }
    if (!isPoint(j, pointCount)) {
        return Refusal{EditRefusal::NoSuchPoint, j};
    }
    std::int32_t links = 0;
    for (std::int32_t k = 0; k < pointCount; ++k) {
        // Links from j to itself are left out, because they go with j's own links. Several links
        // from one point into j count separately.
        if (k == j) {
            continue;
        }
        const auto end = (*starts)[static_cast<std::size_t>(k) + 1];
        for (auto slot = (*starts)[static_cast<std::size_t>(k)]; slot < end;
             slot += layout::linkRecordSize) {
            // The comparison adds 1 or 0.
            links += targetAt(image, slot) == j && !isOpenSlot(*starts, openSlot, slot);
        }
    }
    return links;
}

StructuralResult deletePoint(std::vector<std::uint8_t> image, std::int32_t pointCount,
                             std::int32_t j, OpenSlot openSlot) {
    auto found = linkStarts(image, pointCount);
    if (!found) {
        return found.error();
    }
    if (!isPoint(j, pointCount)) {
        return Refusal{EditRefusal::NoSuchPoint, j};
    }
    // Checked after the index, so a wrong index in a one-point file is reported as NoSuchPoint.
    if (pointCount == 1) {
        return Refusal{EditRefusal::OnlyPoint, j};
    }
    const LinkStarts& starts = *found;
    StructuralEdit result;
    result.deletedPoint = j;
    result.pointCount = pointCount - 1;
    // Losses are gathered by old point index and written after the pass, so each owner's counts
    // are rewritten once however many links it lost.
    std::vector<int> removed(static_cast<std::size_t>(pointCount), 0);

    ImageRecorder cutter(std::move(image));
    // This view is read with old offsets to the end of the function, even after cuts have been
    // requested. The code depends on the recorder leaving these bytes in place until finish().
    const std::span<const std::uint8_t> bytes = cutter.bytes();
    cutter.cut(pointOffset(j), layout::pointRecordSize);
    // One pass over the link block in file order: the deleted point's own links and the
    // links into it leave, the targets above it come down. Whole slots after the last
    // owned link are renumbered alike but stay; a partial slot at the end stays as it is.
    const auto size = static_cast<std::int64_t>(bytes.size());
    std::int32_t owner = 0;
    for (std::int64_t slot = starts.front(); slot + layout::linkRecordSize <= size;
         slot += layout::linkRecordSize) {
        // A loop rather than a single step, because points without links have empty ranges and
        // several may have to be passed at one slot. With starts 68, 68 and 84, slot 68 belongs to
        // point 1. Once owner reaches pointCount, the slot lies after the last owned link.
        while (owner < pointCount && slot >= starts[static_cast<std::size_t>(owner) + 1]) {
            ++owner;
        }
        const bool owned = owner < pointCount;
        // The deleted point's own links are cut without being counted in removed: its record goes
        // too, so there is no count to lower. This includes its open slot, if it has one.
        if (owned && owner == j) {
            cutter.cut(slot, layout::linkRecordSize);
            continue;
        }
        const std::int16_t target = targetAt(bytes, slot);
        // Only owned slots are cut, since a slot no point counts has no owner whose count could
        // follow.
        if (owned && target == j && !isOpenSlot(starts, openSlot, slot)) {
            cutter.cut(slot, layout::linkRecordSize);
            ++removed[static_cast<std::size_t>(owner)];
        } else if (target > j) {
            cutter.lower16(slot + layout::linkTarget);
        }
    }
    // Ascending k keeps changedPoints sorted for changedLinksOf. The indexes and count offsets are
    // the old ones, also for points above j.
    for (std::int32_t k = 0; k < pointCount; ++k) {
        if (const int lost = removed[static_cast<std::size_t>(k)]; lost > 0) {
            cutter.overwrite(countsOffset(k), countsAfter(pointAt(bytes, k), -lost));
            result.changedPoints.push_back(k);
            result.removedLinks += lost;
        }
    }
    std::array<std::uint8_t, 4> count{};
    storeInt32(count.data(), pointCount - 1);
    cutter.overwrite(layout::pointCountOffset, count);
    std::tie(result.image, result.delta) = std::move(cutter).finish();
    return result;
}

StructuralResult addLink(std::vector<std::uint8_t> image, std::int32_t pointCount,
                         std::int32_t from, std::int32_t to, bool bothWays, OpenSlot openSlot) {
    auto found = linkStarts(image, pointCount);
    if (!found) {
        return found.error();
    }
    if (auto missing = missingEnd(from, to, pointCount)) {
        return *missing;
    }
    if (from == to) {
        return Refusal{EditRefusal::SamePoint, from, to};
    }
    const LinkStarts& starts = *found;
    struct NewLink {
        std::int32_t owner;
        LinkRecord link;
    };
    std::vector<NewLink> links;
    // Both directions are checked against the untouched image before anything is inserted, so a
    // refusal of the way back also stops the way there. Without bothWays, the loop ends after from
    // to to.
    for (const auto& [a, b] : {std::pair(from, to), std::pair(to, from)}) {
        auto link = newLink(image, starts, a, b, openSlot);
        if (!link) {
            return link.error();
        }
        links.push_back({a, *link});
        if (!bothWays) {
            break;
        }
    }

    StructuralEdit result;
    result.pointCount = pointCount;
    for (const NewLink& l : links) {
        // The new link goes after the existing ones, so its row is the old linkCount: a point with
        // rows 0 to 2 gets row 3. This must be read before the image is moved into the recorder.
        result.newRows.push_back(pointAt(image, l.owner).linkCount);
        result.changedPoints.push_back(l.owner);
    }
    std::sort(result.changedPoints.begin(), result.changedPoints.end());
    ImageRecorder edit(std::move(image));
    // The later point's link first, so that the earlier one's offset still holds; with
    // no links between them both go in at one offset, the earlier point's first.
    std::vector<NewLink> byOwner = links;
    std::sort(byOwner.begin(), byOwner.end(),
              [](const NewLink& l, const NewLink& r) { return l.owner > r.owner; });
    for (const NewLink& l : byOwner) {
        // The start of the next point's links is the end of this owner's, so inserting there
        // appends to the owner's group.
        edit.insert(starts[static_cast<std::size_t>(l.owner) + 1], encodeLink(l.link));
    }
    // The inserts all lie after the point records, so the count offsets still hold. The two owners
    // differ, since from equal to to was refused, and each gains exactly one link.
    for (const NewLink& l : links) {
        edit.overwrite(countsOffset(l.owner), countsAfter(pointAt(edit.bytes(), l.owner), 1));
    }
    std::tie(result.image, result.delta) = std::move(edit).finish();
    return result;
}

StructuralResult deleteLinkRow(std::vector<std::uint8_t> image, std::int32_t pointCount,
                               std::int32_t point, std::int32_t row) {
    auto starts = linkStarts(image, pointCount);
    if (!starts) {
        return starts.error();
    }
    if (!isPoint(point, pointCount)) {
        return Refusal{EditRefusal::NoSuchPoint, point};
    }
    // The row is checked against linkCount, so the slot computed below stays inside this point's
    // range. With links starting at 68, row 2 is slot 84.
    if (row < 0 || row >= pointAt(image, point).linkCount) {
        return Refusal{EditRefusal::NoSuchLink, point};
    }
    const std::int64_t slot =
        (*starts)[static_cast<std::size_t>(point)] + layout::linkRecordSize * row;
    return cutLinks(std::move(image), pointCount, {{point, slot}});
}

StructuralResult deleteLinksBetween(std::vector<std::uint8_t> image, std::int32_t pointCount,
                                    std::int32_t from, std::int32_t to, bool bothWays,
                                    OpenSlot openSlot) {
    auto found = linkStarts(image, pointCount);
    if (!found) {
        return found.error();
    }
    if (auto missing = missingEnd(from, to, pointCount)) {
        return *missing;
    }
    const LinkStarts& starts = *found;
    // The owners in file order, so that the slots to cut ascend.
    std::vector<std::pair<std::int32_t, std::int32_t>> directions{{from, to}};
    // When from equals to, the reverse direction is the same one; adding it would collect every
    // self-link twice.
    if (bothWays && to != from) {
        directions.emplace_back(to, from);
    }
    std::sort(directions.begin(), directions.end());
    std::vector<OwnedSlot> slots;
    for (const auto& [owner, target] : directions) {
        const auto end = starts[static_cast<std::size_t>(owner) + 1];
        for (auto slot = starts[static_cast<std::size_t>(owner)]; slot < end;
             slot += layout::linkRecordSize) {
            // Duplicate links to the same target are all collected, not just the first.
            if (targetAt(image, slot) == target && !isOpenSlot(starts, openSlot, slot)) {
                slots.push_back({owner, slot});
            }
        }
    }
    if (slots.empty()) {
        return Refusal{EditRefusal::NoSuchLink, from, to};
    }
    return cutLinks(std::move(image), pointCount, slots);
}

// Differences of float32 values, squared and summed, stay far within double's range, so a large
// intermediate result cannot overflow before toFloat32 judges the final distance.
std::optional<float> distanceBetween(const PointRecord& a, const PointRecord& b) {
    const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
    const double dy = static_cast<double>(a.y) - static_cast<double>(b.y);
    const double dz = static_cast<double>(a.z) - static_cast<double>(b.z);
    return toFloat32(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Sums the link counts of the points before k without building the whole table. With counts 2 and
// 1, point 1's links start at 68 + 8 * 2 = 84, and k = 0 gives the start of the link block.
std::int64_t firstLinkOffsetIn(std::span<const std::uint8_t> image, std::int32_t pointCount,
                               std::int32_t k) {
    std::int64_t links = 0;
    // The bound tests the end of record i, so no count byte is read past a short image. The sum
    // then stops early, and the result is exact only when the counts fit the image.
    for (std::int32_t i = 0; i < k && pointOffset(i + 1) <= static_cast<std::int64_t>(image.size());
         ++i) {
        links += image[static_cast<std::size_t>(countsOffset(i))];
    }
    return linkBlockOffset(pointCount) + layout::linkRecordSize * links;
}

} // namespace trovela
