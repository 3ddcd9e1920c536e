#include "browser/editor.h"
#include "browser/point_search.h"
#include "lang/ui_texts.h"
#include "waypoint/numbers.h"

#include <cmath>
#include <limits>

namespace trovela {

namespace {

/// A coordinate typed by the user, rounded half to even; nothing when it is no number.
std::optional<double> roundedInput(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return roundHalfEven(*value);
}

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
    bool mayHold(float value) const { return value >= m_low && value <= m_high; }

  private:
    static float toFloat(double bound) {
        constexpr float limit = std::numeric_limits<float>::max();
        constexpr float infinity = std::numeric_limits<float>::infinity();
        return bound > limit ? infinity : bound < -limit ? -infinity : static_cast<float>(bound);
    }
    float m_low, m_high;
};

} // namespace

std::optional<std::int32_t> Editor::findNearby(const ProximityInput& input, Feedback& feedback) {
    if (!m_hasDocument) {
        return std::nullopt;
    }
    const auto range = input.range ? toByte(*input.range) : std::nullopt;
    if (!range) {
        return std::nullopt;
    }
    const double r = *range;
    const std::int32_t first = m_currentPoint + 1;
    // The typed coordinates matter only once a point is examined.
    const auto x0 = roundedInput(input.x);
    const auto z0 = roundedInput(input.z);
    if (first < m_pointCount && (!x0 || !z0)) {
        return std::nullopt;
    }
    // All candidates in a few bulk reads; a file shorter than its count gives the
    // records that exist, and the search fails quietly after the last of them.
    // A coordinate more than r + 1 away cannot round to within r: most records are
    // passed over on two float comparisons, without converting or rounding anything.
    // With no point left to examine the coordinates may be missing: the windows are
    // then never asked.
    const Window xWindow(x0.value_or(0), r + 1), zWindow(z0.value_or(0), r + 1);
    const auto outcome = searchPoints(
        m_documentPath, first, m_pointCount, m_buffers.pointBuffer,
        [&](const std::uint8_t* p) {
            return xWindow.mayHold(loadFloat32(p + layout::pointX)) &&
                   zWindow.mayHold(loadFloat32(p + layout::pointZ));
        },
        [&](const std::uint8_t* p) {
            return within(roundHalfEven(loadFloat32(p + layout::pointX)), *x0, r) &&
                   within(roundHalfEven(loadFloat32(p + layout::pointZ)), *z0, r);
        });
    if (outcome.found) {
        return *outcome.found + 1;
    }
    if (outcome.complete) {
        feedback.message(messageText(Message::PointNotFound, m_languageCode), "");
    }
    return std::nullopt;
}

} // namespace trovela
