#pragma once

// Generates check.bin images that look like the game's own: points spread over a town
// of about 5 by 5 km in ascending X, joined mostly by two-way links between near
// neighbours that carry their true straight-line distances. Tests, benchmarks, fuzz
// seeds and the example file are made with it. The same options always give the same
// bytes, on every platform.

#include <cstdint>
#include <vector>

namespace trovela {

struct GeneratorOptions {
    std::uint64_t seed = 1;
    std::int32_t points = 300; ///< 0..32767
    /// Average number of links leaving a point; the total is points * linksPerPoint
    /// rounded to the nearest integer, unless totalLinks is given.
    double linksPerPoint = 4.0;
    /// Exact total number of links when not negative (overrides linksPerPoint).
    std::int64_t totalLinks = -1;
    /// Share of the links that are one-way; the rest come in pairs, one each way.
    double oneWayShare = 0.02;
    /// Most links one ordinary point may have (the editor's grid shows 16 rows).
    int maxLinksPerPoint = 16;
    /// Points that get more links than maxLinksPerPoint (heavyLinks each, at most 255).
    std::int32_t heavyPoints = 0;
    int heavyLinks = 24;
    /// Half the side of the square the points lie in (X and Z), in metres.
    double halfExtent = 2500.0;
};

/// A whole check.bin image: 8 + 30 * points + 8 * links bytes. Throws
/// std::invalid_argument when the options cannot be met (too many points, more links
/// than the per-point limits allow).
std::vector<std::uint8_t> generateCheckBin(const GeneratorOptions& options);

} // namespace trovela
