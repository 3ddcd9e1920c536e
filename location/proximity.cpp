#include "browser/editor.h"
#include "lang/ui_texts.h"
#include "waypoint/numbers.h"

#include <cmath>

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

} // namespace

std::optional<std::int32_t> Editor::findNearby(const ProximityInput& input, Feedback& feedback) {
    if (!m_hasDocument) {
        return std::nullopt;
    }
    auto file = WaypointFile::open(m_documentPath, Access::Read);
    if (!file) {
        return std::nullopt;
    }
    const auto range = input.range ? toByte(*input.range) : std::nullopt;
    if (!range) {
        return std::nullopt;
    }
    const double r = *range;
    const std::int32_t first = m_currentPoint + 1;
    const std::int32_t count = m_pointCount - first;

    if (count > 0) {
        // The typed coordinates matter only once a point is examined.
        const auto x0 = roundedInput(input.x);
        const auto z0 = roundedInput(input.z);
        if (!x0 || !z0) {
            return std::nullopt;
        }
        // All candidates in one read; a file shorter than its count gives the
        // records that exist, and the search fails quietly after the last of them.
        auto bytes = file->handle().readUpTo(pointOffset(first), static_cast<std::size_t>(count) *
                                                                     layout::pointRecordSize);
        if (!bytes) {
            return std::nullopt;
        }
        const auto readable = static_cast<std::int32_t>(bytes->size() / layout::pointRecordSize);
        for (std::int32_t i = 0; i < readable; ++i) {
            m_buffers.pointBuffer =
                decodePoint(std::span<const std::uint8_t, layout::pointRecordSize>(
                    bytes->data() + static_cast<std::size_t>(i) * layout::pointRecordSize,
                    layout::pointRecordSize));
            const double xr = roundHalfEven(m_buffers.pointBuffer.x);
            const double zr = roundHalfEven(m_buffers.pointBuffer.z);
            if (within(xr, *x0, r) && within(zr, *z0, r)) {
                return first + i + 1;
            }
        }
        if (readable < count) {
            return std::nullopt;
        }
    }
    feedback.message(messageText(Message::PointNotFound, m_languageCode), "");
    return std::nullopt;
}

} // namespace trovela
