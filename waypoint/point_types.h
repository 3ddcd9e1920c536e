#pragma once

// The point types the type search offers, by the record's type code: the order of the
// type list, and the categories of the map's colours and legend.

#include <array>
#include <cstddef>
#include <cstdint>

namespace trovela {

struct PointType {
    std::uint16_t code; ///< the record's type, compared in all 16 bits
    std::int16_t shown; ///< the same as the type box shows it (signed)
};

inline constexpr std::size_t pointTypeCount = 13;

/// The types in the order of the type list (index 0 to 12). The last two share a name
/// (two codes of mission points); four carry no name but their code's bytes.
inline constexpr std::array<PointType, pointTypeCount> pointTypeTable = {{
    {0x0001, 1},
    {0x0201, 513},
    {0x8001, -32767},
    {0x0002, 2},
    {0x8002, -32766},
    {0x0004, 4},
    {0x1004, 4100},
    {0x1804, 6148},
    {0x8004, -32764},
    {0x0008, 8},
    {0x1008, 4104},
    {0x0010, 16},
    {0x8010, -32752},
}};

} // namespace trovela
