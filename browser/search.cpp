#include "browser/editor.h"
#include "lang/ui_texts.h"

namespace trovela {

namespace {

struct ScanOutcome {
    std::optional<std::int32_t> found; ///< index of the first match
    bool complete = false;             ///< every record up to the last point was read
};

/// Scans the records of points first to pointCount - 1 in file order, read in a few
/// bulk reads, for the first whose raw record matches. pointBuffer ends holding the
/// match, or after a miss the last record read, as a record-by-record scan leaves it.
template <typename Matches>
ScanOutcome scanPoints(const std::filesystem::path& path, std::int32_t first,
                       std::int32_t pointCount, PointRecord& pointBuffer, Matches matches) {
    ScanOutcome outcome;
    auto file = WaypointFile::open(path, Access::Read);
    if (!file) {
        return outcome;
    }
    if (first >= pointCount) {
        outcome.complete = true;
        return outcome;
    }
    const std::int32_t count = pointCount - first;
    // A file shorter than its count is scanned as far as it holds whole records; the
    // scan then ends as a failed read would, without a result.
    auto scan = file->scanPoints(first, count,
                                 [&](std::int32_t, auto record) { return matches(record.data()); });
    if (!scan) {
        return outcome;
    }
    if (scan->visited > 0) {
        pointBuffer = decodePoint(scan->last);
    }
    if (scan->stopped) {
        outcome.found = first + scan->visited - 1;
        return outcome;
    }
    outcome.complete = scan->visited == count;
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
    auto outcome = scanPoints(
        m_documentPath, first, m_pointCount, m_buffers.pointBuffer,
        [value](const std::uint8_t* p) { return loadInt16(p + layout::pointNp) == value; });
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
    auto outcome =
        scanPoints(m_documentPath, m_currentPoint + 1, m_pointCount, m_buffers.pointBuffer,
                   [code](const std::uint8_t* p) {
                       return static_cast<std::uint16_t>(loadInt16(p + layout::pointType)) == code;
                   });
    if (outcome.found) {
        return *outcome.found + 1;
    }
    return std::nullopt;
}

} // namespace trovela
