#pragma once

// The scan under the searches of the browser: from a given point to the last, in file
// order, for the first record that matches.

#include "waypoint/waypoint_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace trovela {

struct SearchOutcome {
    std::optional<std::int32_t> found; ///< index of the first match
    bool complete = false;             ///< every record up to the last point was read
};

/// Scans the records of points first to pointCount - 1 of file in file order, read in a few
/// bulk reads, for the first whose raw record matches. pointBuffer ends holding the
/// match, or after a miss the last record read, as a record-by-record scan leaves it.
/// mayMatch(record) is a cheap first test that holds for every record that matches:
/// it runs alone over the records, and matches(record) only where it holds.
template <typename MayMatch, typename Matches>
SearchOutcome searchPoints(const WaypointFile& file, std::int32_t first, std::int32_t pointCount,
                           PointRecord& pointBuffer, MayMatch mayMatch, Matches matches) {
    SearchOutcome outcome;
    if (first >= pointCount) {
        outcome.complete = true;
        return outcome;
    }
    const std::int32_t count = pointCount - first;
    // A file shorter than its count is scanned as far as it holds whole records; the
    // scan then ends as a failed read would, without a result.
    auto scan = file.scanPoints(
        first, count, [&](auto record) { return mayMatch(record.data()); },
        [&](std::int32_t, auto record) { return matches(record.data()); });
    if (!scan) {
        return outcome;
    }
    if (scan->visited > 0) {
        pointBuffer = decodePoint(scan->last);
    }
    if (scan->stopped) {
        outcome.found = first + scan->visited - 1;
        return outcome;
    }
    outcome.complete = scan->visited == count;
    return outcome;
}

/// searchPoints with no first test: matches runs on every record.
template <typename Matches>
SearchOutcome searchPoints(const WaypointFile& file, std::int32_t first, std::int32_t pointCount,
                           PointRecord& pointBuffer, Matches matches) {
    return searchPoints(
        file, first, pointCount, pointBuffer, [](const std::uint8_t*) { return true; }, matches);
}

} // namespace trovela
