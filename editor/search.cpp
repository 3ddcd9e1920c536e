/*
 * Searches the document for a point by N.P. number, by type or by nearness to typed coordinates.
 * Each search opens the file for reading, hands a range of indexes ending at the point count to a
 * scan that uses the shared point buffer, and returns the index found or nothing. The current
 * point is only read, as the place to start after; showing the result is left to the caller.
 */
#include "editor/editor.h"
#include "lang/ui_texts.h"
#include "location/proximity.h"
#include "waypoint/numbers.h"
#include "waypoint/point_search.h"
#include "waypoint/point_types.h"

namespace trovela {

std::optional<std::int32_t> Editor::findNpIndex(double value, bool startAfterCurrent,
                                                Feedback& feedback) {
    const Announcement announcement(*this);
    auto file = openDocument(Access::Read);
    if (!file || !m_hasDocument) {
        return std::nullopt;
    }
    // The number is compared, not the text: 00012 finds 12, and a value no int16 can
    // hold finds nothing.
    const std::int32_t first = startAfterCurrent ? m_currentPoint + 1 : 0;
    auto outcome = searchPoints(
        *file, first, m_pointCount, m_buffers.pointBuffer,
        [value](const std::uint8_t* p) { return loadInt16(p + layout::pointNp) == value; });
    if (outcome.found) {
        return outcome.found;
    }
    // A scan that stopped early proves nothing about the points it did not reach, so only a
    // complete one reports the number as not found.
    if (outcome.complete) {
        feedback.message(messageText(Message::NpNotFound, m_languageCode), {});
    }
    return std::nullopt;
}

std::optional<std::int32_t> Editor::findNextTypeIndex(std::int32_t comboIndex) {
    const Announcement announcement(*this);
    if (!m_hasDocument || comboIndex < 0 ||
        comboIndex >= static_cast<std::int32_t>(pointTypeTable.size())) {
        return std::nullopt;
    }
    auto file = openDocument(Access::Read);
    if (!file || !m_hasDocument) {
        return std::nullopt;
    }
    const std::uint16_t code = pointTypeTable[static_cast<std::size_t>(comboIndex)].code;
    auto outcome = searchPoints(*file, m_currentPoint + 1, m_pointCount, m_buffers.pointBuffer,
                                [code](const std::uint8_t* p) {
                                    // Types are compared unsigned: a stored 0x8000 loads as -32768
                                    // and would not equal a code of 32768 without the cast.
                                    return static_cast<std::uint16_t>(
                                               loadInt16(p + layout::pointType)) == code;
                                });
    if (outcome.found) {
        return outcome.found;
    }
    return std::nullopt;
}

std::optional<std::int32_t> Editor::findNearbyIndex(const ProximityInput& input, Feedback& feedback) {
    const Announcement announcement(*this);
    if (!m_hasDocument) {
        return std::nullopt;
    }
    // A range that is missing or does not convert to a byte ends the search quietly, before the
    // file is opened.
    const auto range = input.range ? toByte(*input.range) : std::nullopt;
    if (!range) {
        return std::nullopt;
    }
    auto file = openDocument(Access::Read);
    if (!file || !m_hasDocument) {
        return std::nullopt;
    }
    const std::int32_t first = m_currentPoint + 1;
    // The typed coordinates matter only once a point is examined.
    const auto x0 = roundedCoordinate(input.x);
    const auto z0 = roundedCoordinate(input.z);
    // With the last point on show, say 9 of 10, first is 10 and the range is empty: bad
    // coordinates do not stop the search there, and a complete scan can still tell that no point
    // was found.
    if (first < m_pointCount && (!x0 || !z0)) {
        return std::nullopt;
    }
    const auto outcome =
        scanNearby(*file, first, m_pointCount, m_buffers.pointBuffer, x0, z0, *range);
    if (outcome.found) {
        return outcome.found;
    }
    if (outcome.complete) {
        feedback.message(messageText(Message::PointNotFound, m_languageCode), "");
    }
    return std::nullopt;
}

} // namespace trovela
