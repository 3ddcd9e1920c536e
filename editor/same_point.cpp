/*
 * Compares raw record bytes at the old index first, then one step further out on both sides at a
 * time, so the first match is the nearest.
 */
#include "editor/same_point.h"

#include <algorithm>
#include <cstring>

namespace trovela {

SamePoint findSamePoint(const PointBytes& shown, std::int32_t before,
                        std::span<const std::uint8_t> records, std::int32_t pointCount) {
    const auto whole = static_cast<std::int32_t>(std::min<std::int64_t>(
        pointCount, static_cast<std::int64_t>(records.size()) / layout::pointRecordSize));
    const auto holdsShown = [&](std::int64_t k) {
        return k >= 0 && k < whole &&
               std::memcmp(records.data() + k * layout::pointRecordSize, shown.data(),
                           shown.size()) == 0;
    };
    if (holdsShown(before)) {
        return {before, SamePointFound::Kept};
    }
    // Far enough for the longer side: with before 2 of 10 records, a reach of 8 covers both index
    // 0 and index 9.
    const std::int64_t reach = std::max<std::int64_t>(before, whole - before);
    for (std::int64_t d = 1; d <= reach; ++d) {
        for (const std::int64_t k : {std::int64_t(before) - d, std::int64_t(before) + d}) {
            if (holdsShown(k)) {
                return {static_cast<std::int32_t>(k), SamePointFound::Moved};
            }
        }
    }
    // A count of 0 gives 0 here, which keeps the bounds of the clamp in order.
    const std::int32_t last = std::max(pointCount - 1, 0);
    return {std::clamp(before, 0, last), SamePointFound::Lost};
}

} // namespace trovela
