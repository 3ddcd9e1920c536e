/*
 * Edits a whole selection of points in one go: deletes them, sets or shifts their Y, and counts,
 * cuts or completes the links among them. The functions begin with selectionOf, which checks the
 * file's links and the given points and yields link starts, sorted points and a membership table.
 * Refusals are settled before the image is moved into an ImageRecorder (or handed to cutLinks),
 * whose finish gives the new image and its delta. Counts are stepped as a series of single edits
 * would step them. The open slot, where one is given, is not treated as a link.
 */
#include "waypoint/selection_edits.h"

#include "waypoint/numbers.h"

#include <algorithm>
#include <array>

namespace trovela {

namespace {

// The stored count is one byte, so a 256th link would wrap it to 0.
constexpr int maxLinks = 255;

/// The points ascending, each once; NoSuchPoint for the first that is no point of the
/// file, or for an empty list.
Result<std::vector<std::int32_t>, Refusal> sortedPoints(std::span<const std::int32_t> points,
                                                        std::int32_t pointCount) {
    if (points.empty()) {
        return Refusal{EditRefusal::NoSuchPoint};
    }
    for (const std::int32_t k : points) {
        if (k < 0 || k >= pointCount) {
            return Refusal{EditRefusal::NoSuchPoint, k};
        }
    }
    // std::unique drops neighbouring equals only, hence the sort first: 5, 2, 5 becomes 2, 5.
    // Later steps rely on both the order and the absence of repeats.
    std::vector<std::int32_t> sorted(points.begin(), points.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

/// Which points the list holds, by index.
std::vector<bool> membership(const std::vector<std::int32_t>& sorted, std::int32_t pointCount) {
    // The indices are used unchecked here, so the list must have passed sortedPoints with the same
    // pointCount.
    std::vector<bool> member(static_cast<std::size_t>(pointCount), false);
    for (const std::int32_t k : sorted) {
        member[static_cast<std::size_t>(k)] = true;
    }
    return member;
}

/// The starts of the file's links and its points, ascending, once both are sound.
struct Selection {
    LinkStarts starts;
    std::vector<std::int32_t> sorted;
    std::vector<bool> member;

    // Takes any number, because link targets read from the file may be negative or past the last
    // point; those are simply not held.
    bool holds(std::int32_t k) const {
        return k >= 0 && k < static_cast<std::int32_t>(member.size()) &&
               member[static_cast<std::size_t>(k)];
    }
};

// The links are checked before the points, so a file with unsound links is refused for that even
// when the list is bad too.
Result<Selection, Refusal> selectionOf(std::span<const std::uint8_t> image, std::int32_t pointCount,
                                       std::span<const std::int32_t> points) {
    auto starts = linkStarts(image, pointCount);
    if (!starts) {
        return starts.error();
    }
    auto sorted = sortedPoints(points, pointCount);
    if (!sorted) {
        return sorted.error();
    }
    auto member = membership(*sorted, pointCount);
    return Selection{std::move(*starts), std::move(*sorted), std::move(member)};
}

// slot is a byte offset into the image, not a link's number; the target comes back signed and
// unchecked.
std::int16_t targetAt(std::span<const std::uint8_t> image, std::int64_t slot) {
    return loadInt16(image.data() + slot + layout::linkTarget);
}

PointRecord pointAt(std::span<const std::uint8_t> image, std::int32_t k) {
    return decodePoint(
        image.subspan(static_cast<std::size_t>(pointOffset(k))).first<layout::pointRecordSize>());
}

// The two counts are written together as two bytes from here, linkCount first.
std::int64_t countsOffset(std::int32_t k) {
    return pointOffset(k) + layout::pointLinkCount;
}

/// linkCount and linkCount2 after the point's links change by change, one at a time as
/// the single edits make them: linkCount2 follows linkCount while the two are equal.
std::array<std::uint8_t, 2> countsAfterSteps(std::uint8_t links, std::uint8_t links2,
                                             std::span<const int> changes) {
    // The steps matter, not just their sum. From counts 3 and 2, changes -1, -1 give 2 and 2, then
    // 1 and 1; a single change of -2 would give 1 and 2.
    for (const int change : changes) {
        const auto next = static_cast<std::uint8_t>(links + change);
        links2 = links2 == links ? next : links2;
        links = next;
    }
    return {links, links2};
}

/// The slots of the selected points that lead to selected points, ascending, with
/// their owners; the open slot is none.
std::vector<OwnedSlot> slotsAmong(std::span<const std::uint8_t> image, const Selection& selection,
                                  std::optional<std::int64_t> openSlot) {
    std::vector<OwnedSlot> slots;
    for (const std::int32_t owner : selection.sorted) {
        const auto end = selection.starts[static_cast<std::size_t>(owner) + 1];
        for (auto slot = selection.starts[static_cast<std::size_t>(owner)]; slot < end;
             slot += layout::linkRecordSize) {
            // Without an open slot the comparison with the empty optional is unequal for every
            // slot, so none is skipped.
            if (slot != openSlot && selection.holds(targetAt(image, slot))) {
                slots.push_back({owner, slot});
            }
        }
    }
    return slots;
}

} // namespace

// Walks all link slots once and cuts, keeps or renumbers each, collecting the links that staying
// points lose; the counts of those points are put right afterwards, in one pass over the collected
// list.
StructuralResult deletePoints(std::vector<std::uint8_t> image, std::int32_t pointCount,
                              std::span<const std::int32_t> points,
                              std::optional<std::int64_t> openSlot) {
    auto found = selectionOf(image, pointCount, points);
    if (!found) {
        return found.error();
    }
    const Selection& selection = *found;
    const auto deleted = static_cast<std::int32_t>(selection.sorted.size());
    // Repeats are already gone, so equal numbers mean that no point would be left.
    if (deleted == pointCount) {
        return Refusal{EditRefusal::OnlyPoint, selection.sorted.front()};
    }
    // below[t]: the deleted points under index t. A target t that stays goes down by
    // that many whichever order the points go in; so does a target of a slot that is no
    // link (the open slot, whole slots past the last owned link), even one that names a
    // deleted point, which one by one stays while its own point goes and comes down
    // with every lower one.
    std::vector<std::int32_t> below(static_cast<std::size_t>(pointCount) + 1, 0);
    // With 5 points and 1 and 3 deleted, below is 0, 0, 1, 1, 2, 2: target 2 becomes 1 and target
    // 4 becomes 2. The extra last entry serves targets at or past pointCount, so 7 becomes 5.
    for (std::int32_t t = 1, d = 0; t <= pointCount; ++t) {
        d += selection.holds(t - 1);
        below[static_cast<std::size_t>(t)] = d;
    }
    const auto lowered = [&](std::int32_t t) {
        return t <= 0 ? t : t - below[static_cast<std::size_t>(std::min(t, pointCount))];
    };

    StructuralEdit result;
    result.pointCount = pointCount - deleted;
    result.deletedPoints = selection.sorted;
    ImageRecorder cutter(std::move(image));
    // From here on, reads and edits use the offsets and indices of the image as it came in,
    // whatever has been cut already; that keeps starts usable to the end.
    const std::span<const std::uint8_t> bytes = cutter.bytes();
    for (const std::int32_t d : selection.sorted) {
        cutter.cut(pointOffset(d), layout::pointRecordSize);
    }
    // The links lost by the points that stay, as (owner, target), owners ascending.
    std::vector<std::pair<std::int32_t, std::int32_t>> lost;
    const auto size = static_cast<std::int64_t>(bytes.size());
    const LinkStarts& starts = selection.starts;
    std::int32_t owner = 0;
    // Runs to the end of the image rather than to the last owned link, so whole slots past it are
    // renumbered too. A tail shorter than a slot is left as it is.
    for (std::int64_t slot = starts.front(); slot + layout::linkRecordSize <= size;
         slot += layout::linkRecordSize) {
        // A loop, not a single step, because points without links have equal starts and must be
        // passed over together.
        while (owner < pointCount && slot >= starts[static_cast<std::size_t>(owner) + 1]) {
            ++owner;
        }
        const bool owned = owner < pointCount;
        // A deleted point takes all its slots along, the open one included. They are not added to
        // lost, since its counts go with its record.
        if (owned && selection.holds(owner)) {
            cutter.cut(slot, layout::linkRecordSize);
            continue;
        }
        const std::int16_t target = targetAt(bytes, slot);
        // An open slot of a staying point survives even when it names a deleted point; just its
        // number is lowered below.
        if (owned && slot != openSlot && selection.holds(target)) {
            cutter.cut(slot, layout::linkRecordSize);
            lost.emplace_back(owner, target);
            continue;
        }
        if (const std::int32_t now = lowered(target); now != target) {
            cutter.overwrite16(slot + layout::linkTarget, static_cast<std::int16_t>(now));
        }
    }
    // One by one, the highest deleted point goes first: each owner's links leave in
    // groups by target, highest first, and its counts follow each group.
    std::vector<int> changes;
    // Slots were visited in ascending order, so the entries of one owner stand together and each
    // group is a single run.
    for (auto group = lost.begin(); group != lost.end();) {
        const std::int32_t k = group->first;
        auto end = std::find_if(group, lost.end(), [k](const auto& l) { return l.first != k; });
        std::vector<std::int32_t> targets;
        for (auto it = group; it != end; ++it) {
            targets.push_back(it->second);
        }
        std::sort(targets.rbegin(), targets.rend());
        changes.clear();
        // One entry per distinct target, holding minus its number of links: targets 7, 7, 4 give
        // changes -2, -1.
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (i == 0 || targets[i] != targets[i - 1]) {
                changes.push_back(0);
            }
            --changes.back();
        }
        // k is still the index from before the deletion, matching the offsets used here, and it
        // goes into changedPoints as such.
        const PointRecord record = pointAt(bytes, k);
        cutter.overwrite(countsOffset(k),
                         countsAfterSteps(record.linkCount, record.linkCount2, changes));
        result.changedPoints.push_back(k);
        result.removedLinks += static_cast<std::int32_t>(targets.size());
        group = end;
    }
    std::array<std::uint8_t, 4> count{};
    storeInt32(count.data(), result.pointCount);
    cutter.overwrite(layout::pointCountOffset, count);
    std::tie(result.image, result.delta) = std::move(cutter).finish();
    return result;
}

// Works out every new value before the first write, so one value beyond float32 refuses the whole
// edit. A point listed twice is shifted once, since the selection holds it once.
StructuralResult setPointsY(std::vector<std::uint8_t> image, std::int32_t pointCount,
                            std::span<const std::int32_t> points, YChange change) {
    auto found = selectionOf(image, pointCount, points);
    if (!found) {
        return found.error();
    }
    std::vector<std::array<std::uint8_t, 4>> values;
    for (const std::int32_t k : found->sorted) {
        // Widened to double so that a shift is added there and rounded to float32 a single time.
        const double old = loadFloat32(image.data() + pointOffset(k) + layout::pointY);
        const auto y = toFloat32(change.shift ? old + change.value : change.value);
        if (!y) {
            return Refusal{EditRefusal::NotFloat32, k};
        }
        storeFloat32(values.emplace_back().data(), *y);
    }
    StructuralEdit result;
    result.pointCount = pointCount;
    ImageRecorder edit(std::move(image));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // values was filled in the order of sorted, so the same index belongs to the same point.
        edit.overwrite(pointOffset(found->sorted[i]) + layout::pointY, values[i]);
    }
    std::tie(result.image, result.delta) = std::move(edit).finish();
    return result;
}

// Counts slots, not pairs of points: links both ways between two points make two, and repeated
// links count separately. It uses the same scan as deleteLinksAmong, so 0 here is the case refused
// there with NoSuchLink.
Result<std::int32_t, Refusal> linksAmong(std::span<const std::uint8_t> image,
                                         std::int32_t pointCount,
                                         std::span<const std::int32_t> points,
                                         std::optional<std::int64_t> openSlot) {
    auto found = selectionOf(image, pointCount, points);
    if (!found) {
        return found.error();
    }
    return static_cast<std::int32_t>(slotsAmong(image, *found, openSlot).size());
}

StructuralResult deleteLinksAmong(std::vector<std::uint8_t> image, std::int32_t pointCount,
                                  std::span<const std::int32_t> points,
                                  std::optional<std::int64_t> openSlot) {
    auto found = selectionOf(image, pointCount, points);
    if (!found) {
        return found.error();
    }
    std::vector<OwnedSlot> slots = slotsAmong(image, *found, openSlot);
    if (slots.empty()) {
        return Refusal{EditRefusal::NoSuchLink, found->sorted.front()};
    }
    return cutLinks(std::move(image), pointCount, slots);
}

// Gathers the back links that are missing, encodes them per owner with all refusals settled, then
// inserts them and raises the counts.
StructuralResult makeLinksTwoWay(std::vector<std::uint8_t> image, std::int32_t pointCount,
                                 std::span<const std::int32_t> points,
                                 std::optional<std::int64_t> openSlot) {
    auto found = selectionOf(image, pointCount, points);
    if (!found) {
        return found.error();
    }
    const Selection& selection = *found;
    // The open slot is passed over here as well, so a target left in it does not pass for an
    // existing back link.
    const auto leadsTo = [&](std::int32_t from, std::int32_t to) {
        const auto end = selection.starts[static_cast<std::size_t>(from) + 1];
        for (auto slot = selection.starts[static_cast<std::size_t>(from)]; slot < end;
             slot += layout::linkRecordSize) {
            if (slot != openSlot && targetAt(image, slot) == to) {
                return true;
            }
        }
        return false;
    };
    // The missing back links as (owner, target), in the order they go in.
    std::vector<std::pair<std::int32_t, std::int32_t>> missing;
    for (const OwnedSlot& s : slotsAmong(image, selection, openSlot)) {
        const std::int32_t target = targetAt(image, s.slot);
        // A link from a point to itself is its own way back and needs none.
        if (target != s.owner && !leadsTo(target, s.owner)) {
            missing.emplace_back(target, s.owner);
        }
    }
    // Sorting brings one owner's links together, as the grouping below needs. Removing repeats
    // matters when 2 links to 5 twice: 5 then gets one link back, not two.
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    if (missing.empty()) {
        return Refusal{EditRefusal::LinkExists, selection.sorted.front()};
    }

    // Each owner's new links, encoded one after another, and how many.
    struct NewLinks {
        std::int32_t owner = 0;
        std::vector<std::uint8_t> bytes;
        int count = 0;
    };
    std::vector<NewLinks> added;
    for (const auto& [owner, target] : missing) {
        const PointRecord from = pointAt(image, owner);
        if (added.empty() || added.back().owner != owner) {
            added.push_back({owner, {}, 0});
        }
        NewLinks& links = added.back();
        // Links already queued for this owner count too: with 254 stored, the first new one passes
        // and the second is refused.
        if (from.linkCount + links.count >= maxLinks) {
            return Refusal{EditRefusal::LinksFull, owner, target};
        }
        const auto distance = distanceBetween(from, pointAt(image, target));
        if (!distance) {
            return Refusal{EditRefusal::DistanceNotFloat32, owner, target};
        }
        // The new link takes its type from the point that owns it, not from the link it answers.
        const LinkBytes link =
            encodeLink({static_cast<std::int16_t>(target), from.type, *distance});
        links.bytes.insert(links.bytes.end(), link.begin(), link.end());
        ++links.count;
    }

    StructuralEdit result;
    result.pointCount = pointCount;
    ImageRecorder edit(std::move(image));
    // The last owner's links first, so that the earlier owners' offsets still hold.
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
        // The order also settles ties. If point 4 has no links, those of 3 and 4 go in at the same
        // offset; 4's go first and 3's then push them back into place.
        edit.insert(selection.starts[static_cast<std::size_t>(it->owner) + 1], it->bytes);
    }
    for (const NewLinks& links : added) {
        // The image has been moved from, so the record is read through the recorder. Point records
        // lie ahead of the links, so the insertions did not shift them.
        const PointRecord record = pointAt(edit.bytes(), links.owner);
        // One step of +1 per link, so that linkCount2 follows, or catches up, as it would with
        // links added singly.
        const std::vector<int> steps(static_cast<std::size_t>(links.count), 1);
        edit.overwrite(countsOffset(links.owner),
                       countsAfterSteps(record.linkCount, record.linkCount2, steps));
        result.changedPoints.push_back(links.owner);
    }
    std::tie(result.image, result.delta) = std::move(edit).finish();
    return result;
}

} // namespace trovela
