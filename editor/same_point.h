#pragma once

// Where the point on show went when another program changed the file: the record that
// holds the same bytes nearest its old index, else the old index itself.

#include "waypoint/waypoint_file.h"

#include <cstdint>
#include <span>

namespace trovela {

enum class SamePointFound {
    Kept,  ///< the record at the old index still holds the same bytes
    Moved, ///< the same bytes stand at another index, the nearest one
    Lost,  ///< no record holds them: the old index, or the last point when the file shrank
};

struct SamePoint {
    std::int32_t index = 0;
    SamePointFound found = SamePointFound::Lost;

    bool operator==(const SamePoint&) const = default;
};

/// The point to show in place of point before, whose record was shown, in a file whose
/// pointCount point records stand one after another in records (as many of them as it
/// holds whole). Of two records with the shown bytes at the same distance the one
/// before wins: a point taken out in front of it moves it down.
SamePoint findSamePoint(const PointBytes& shown, std::int32_t before,
                        std::span<const std::uint8_t> records, std::int32_t pointCount);

} // namespace trovela
