#include "browser/editor.h"
#include "lang/ui_texts.h"

#include <functional>

namespace trovela {

namespace {

struct ScanOutcome {
    std::optional<std::int32_t> found; ///< index of the first match
    bool complete = false;             ///< every record up to the last point was read
};

/// Scans the records of points first to pointCount - 1 in file order, read in one bulk
/// read, for the first that matches. Every record scanned passes through pointBuffer,
/// so after a miss it holds the last one, as a record-by-record scan would leave it.
ScanOutcome scanPoints(const std::filesystem::path& path, std::int32_t first,
                       std::int32_t pointCount, PointRecord& pointBuffer,
                       const std::function<bool(const PointRecord&)>& matches) {
    ScanOutcome outcome;
    auto file = WaypointFile::open(path, Access::Read);
    if (!file) {
        return outcome;
    }
    if (first >= pointCount) {
        outcome.complete = true;
        return outcome;
    }
    const auto count = static_cast<std::size_t>(pointCount - first);
    // A file shorter than its count is scanned as far as it holds whole records; the
    // scan then ends as a failed read would, without a result.
    auto bytes = file->handle().readUpTo(pointOffset(first), count * layout::pointRecordSize);
    if (!bytes) {
        return outcome;
    }
    const auto whole = bytes->size() / layout::pointRecordSize;
    for (std::size_t i = 0; i < whole; ++i) {
        pointBuffer = decodePoint(std::span<const std::uint8_t, layout::pointRecordSize>(
            bytes->data() + i * layout::pointRecordSize, layout::pointRecordSize));
        if (matches(pointBuffer)) {
            outcome.found = first + static_cast<std::int32_t>(i);
            return outcome;
        }
    }
    outcome.complete = whole == count;
    return outcome;
}

} // namespace

std::optional<std::int32_t> Editor::findNp(double value, bool startAfterCurrent,
                                           Feedback& feedback) {
    if (!m_hasDocument) {
        return std::nullopt;
    }
    // The number is compared, not the text: 00012 finds 12, and a value no int16 can
    // hold finds nothing.
    const std::int32_t first = startAfterCurrent ? m_currentPoint + 1 : 0;
    auto outcome = scanPoints(m_documentPath, first, m_pointCount, m_buffers.pointBuffer,
                              [value](const PointRecord& p) { return p.np == value; });
    if (outcome.found) {
        return *outcome.found + 1;
    }
    if (outcome.complete) {
        feedback.message(messageText(Message::NpNotFound, m_languageCode), {});
    }
    return std::nullopt;
}

std::optional<std::int32_t> Editor::findNextType(std::int32_t comboIndex) {
    if (!m_hasDocument || comboIndex < 0 ||
        comboIndex >= static_cast<std::int32_t>(typeSearchTable.size())) {
        return std::nullopt;
    }
    const std::uint16_t code = typeSearchTable[static_cast<std::size_t>(comboIndex)].code;
    auto outcome = scanPoints(
        m_documentPath, m_currentPoint + 1, m_pointCount, m_buffers.pointBuffer,
        [code](const PointRecord& p) { return static_cast<std::uint16_t>(p.type) == code; });
    if (outcome.found) {
        return *outcome.found + 1;
    }
    return std::nullopt;
}

} // namespace trovela
