#include "location/proximity.h"

#include "waypoint/numbers.h"

#include <cmath>
#include <limits>

namespace trovela {

namespace {

/// Strictly within r of the centre, both taken as whole numbers.
bool within(double rounded, double centre, double r) {
    return centre - r < rounded && rounded < centre + r;
}

/// A window of doubles as floats: a float lies inside the window only if it passes
/// mayHold. Rounding is monotonic, so a bound turned into the nearest float never
/// shuts out a float the doubles let in; bounds beyond float's range become infinite.
class Window {
  public:
    Window(double centre, double halfWidth)
        : m_low(toFloat(centre - halfWidth)), m_high(toFloat(centre + halfWidth)) {}
    // Both bounds tested with no branch between them (measured: the search on the
    // largest file went from 1.59x its floor to 1.44x).
    bool mayHold(float value) const { return (value >= m_low) & (value <= m_high); }

  private:
    static float toFloat(double bound) {
        constexpr float limit = std::numeric_limits<float>::max();
        constexpr float infinity = std::numeric_limits<float>::infinity();
        return bound > limit ? infinity : bound < -limit ? -infinity : static_cast<float>(bound);
    }
    float m_low, m_high;
};

} // namespace

std::optional<double> roundedCoordinate(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return roundHalfEven(*value);
}

SearchOutcome scanNearby(const WaypointFile& file, std::int32_t first, std::int32_t pointCount,
                         PointRecord& pointBuffer, std::optional<double> x0,
                         std::optional<double> z0, double r) {
    // All candidates in a few bulk reads; a file shorter than its count gives the
    // records that exist, and the search fails quietly after the last of them.
    // A coordinate more than r + 1 away cannot round to within r: most records are
    // passed over on two float comparisons, without converting or rounding anything.
    // With no point left to examine the coordinates may be missing: the windows are
    // then never asked.
    const Window xWindow(x0.value_or(0), r + 1), zWindow(z0.value_or(0), r + 1);
    return searchPoints(
        file, first, pointCount, pointBuffer,
        [&](const std::uint8_t* p) {
            return xWindow.mayHold(loadFloat32(p + layout::pointX)) &&
                   zWindow.mayHold(loadFloat32(p + layout::pointZ));
        },
        [&](const std::uint8_t* p) {
            return within(roundHalfEven(loadFloat32(p + layout::pointX)), *x0, r) &&
                   within(roundHalfEven(loadFloat32(p + layout::pointZ)), *z0, r);
        });
}

} // namespace trovela
