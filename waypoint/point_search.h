#pragma once

// The scan under the searches of the browser: from a given point to the last, in file
// order, for the first record that matches.

#include "waypoint/waypoint_file.h"

#include <algorithm>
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
    // A file shorter than its count is scanned as far as it holds whole records; the
    // scan then ends as a failed read would, without a result.
    PointBytes last{};
    bool matched = false;
    const auto read = file.scanPointSlices(
        first, pointCount - first, [&](const PointSlice& slice) -> std::optional<std::size_t> {
            const std::size_t size = slice.size();
            for (std::size_t i = 0; i < size; ++i) {
                // Measured: one test a record made the proximity search 1.4x its floor, not 1.25x.
                while (i < size && !mayMatch(slice.record(i).data())) {
                    ++i;
                }
                if (i == size) {
                    break;
                }
                if (matches(slice.record(i).data())) {
                    matched = true;
                    std::copy(slice.record(i).begin(), slice.record(i).end(), last.begin());
                    return i;
                }
            }
            if (slice.size() > 0) {
                const auto record = slice.record(slice.size() - 1);
                std::copy(record.begin(), record.end(), last.begin());
            }
            return std::nullopt;
        });
    if (!read) {
        return outcome;
    }
    if (*read > 0) {
        pointBuffer = decodePoint(last);
    }
    if (matched) {
        outcome.found = first + *read - 1;
    } else {
        outcome.complete = *read == pointCount - first;
    }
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
