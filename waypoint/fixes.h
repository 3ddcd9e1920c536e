#pragma once

// The checker's fixes: each finding that has one is mended by a pure edit of the file's
// image, and any set of findings of one check is mended in one rewrite. No fix adds or
// removes a point; only the x-order fix moves points, and it comes last, so every other
// fix reads the indexes the findings name.

#include "waypoint/checker.h"
#include "waypoint/image_delta.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace trovela {

/// One change a fix made, as trovela-cli fix prints it: "self-link point 4 link 1: link
/// deleted".
struct FixChange {
    FindingKind kind = FindingKind::ShortHeader;
    std::int32_t point = -1; ///< -1 for the file as a whole; an index before the fix
    std::optional<int> linkRow;
    std::string what; ///< what was done, in English

    /// The line trovela-cli fix prints.
    std::string line() const;
};

struct FixResult {
    std::vector<std::uint8_t> image; ///< the whole file after the fixes
    std::vector<FixChange> changes;  ///< in the order of the findings chosen
    /// For each index before the fix, the index after it: the identity unless the
    /// points were put in X order.
    std::vector<std::int32_t> newIndex;

    bool changed() const { return !changes.empty(); }
};

/// Mends the chosen findings of image, found by a check of it; findings without a fix
/// are passed over, and so is a fix that the fixes before it left nothing to do for (a
/// link already deleted, a back link already added). The changes are listed deletions
/// first, then the other fixes in the order chosen, then the N.P. numbers, the counts
/// and the X order:
/// - links deleted (target-out-of-range, self-link, duplicate-link, route-placeholder)
///   as Delete link deletes them, their points' linkCount going down (linkCount2 too
///   where it equalled linkCount);
/// - a distance (distance-mismatch, distance-not-finite) set to the straight line between
///   the stored coordinates, in double, stored as float32;
/// - linkCount2 set to linkCount (link-counts-differ), after the links deleted and added;
/// - for a positive N.P. number held before (duplicate-np), in file order, the smallest
///   number from 1 to 32767 that no point holds;
/// - a missing link back added as Add link adds it: after the target's last link, with
///   the target's type and the straight-line distance;
/// - the bytes after the last link cut off (size-mismatch), whole slots included;
/// - the points put in ascending X (x-order), stable for equal X, -0 equal to +0, NaN
///   after +Infinity; each point's links move with it and every target that is a point
///   of the file, in the slots after the last link too, follows its point.
FixResult fixFindings(std::span<const std::uint8_t> image, std::span<const Finding> chosen);

/// The record that takes after back to before, for undo of a fix that rewrote the file:
/// the bytes that differ, and those added or cut at the end.
ImageDelta replacementDelta(std::vector<std::uint8_t> before, std::span<const std::uint8_t> after);

/// The points of a file in ascending X as the x-order fix puts them: for each new index
/// the old one.
std::vector<std::int32_t> xOrder(std::span<const ImagePoint> points);

} // namespace trovela
