#include "editor/editor.h"
#include "waypoint/numbers.h"

#include <algorithm>

namespace trovela {

void Editor::resetRouteOptions() {
    const Announcement announcement(*this);
    m_routeOptions = RouteOptions::ready();
}

OpenOutcome Editor::open(const std::filesystem::path& path) {
    const Announcement announcement(*this);
    auto file = WaypointFile::open(path, Access::Read);
    if (!file) {
        return {};
    }
    auto count = file->readPointCount();
    if (!count) {
        return {};
    }
    // The same file opened again, untouched since (same identity and fingerprint, the
    // same count), keeps its history: its steps still fit its bytes.
    const bool reopened = m_hasDocument && file->handle().fingerprintAtOpen() == m_seen.file &&
                          *count == m_seen.pointCount;
    m_documentPath = path;
    m_seen = {file->handle().fingerprintAtOpen(), *count};
    if (!reopened) {
        m_history.clear();
    }
    m_pointCount = *count;
    m_currentPoint = 0;
    m_shownLinkRows = 0;
    m_hasDocument = *count >= 1 && *count <= layout::maxBrowsablePoints;
    if (!m_hasDocument) {
        noteDocument(DocumentEvent::Closed, *count);
        return {OpenStatus::NotBrowsable, *count, {}};
    }
    noteDocument(DocumentEvent::Opened, *count);
    // Point 0 is shown next in any case: read it while the file is open.
    OpenOutcome outcome{OpenStatus::Opened, *count, showPointOf(*file, 0)};
    m_change.pointShown = outcome.first;
    return outcome;
}

PointView Editor::showIndex(std::int32_t index) {
    const Announcement announcement(*this);
    PointView view = readPoint(index);
    m_change.pointShown = view;
    return view;
}

PointView Editor::readPoint(std::int32_t index) {
    const bool isPoint = m_hasDocument && index >= 0 && index < m_pointCount;
    auto file =
        isPoint ? openDocument(Access::Read) : Result<WaypointFile>(Error{ErrorCode::NoDocument});
    if (!file) {
        return moveTo(index);
    }
    if (index >= m_pointCount) {
        // Read again with fewer points: the point the re-read kept instead.
        index = m_currentPoint;
    }
    return showPointOf(*file, index);
}

PointView Editor::moveTo(std::int32_t index) {
    // Until the point's links are found, no offset describes them: a write there fails.
    m_currentFirstLinkOffset = -1;
    m_shownLinkRows = 0;
    m_shownRecord.reset();
    m_currentPoint = index;
    m_currentPointOffset = pointOffset(m_currentPoint);
    return {m_currentPoint, std::nullopt, {}};
}

PointView Editor::showPointOf(const WaypointFile& file, std::int32_t index) {
    PointView view = moveTo(index);
    if (!showsPoint()) {
        return view;
    }
    // One read from point 0 up to the point on show gives both its record and the
    // sum of the link counts before it.
    auto position_ = file.firstLinkOffset(m_currentPoint, m_pointCount);
    if (!position_) {
        return view;
    }
    m_buffers.pointBuffer = position_->point;
    m_shownRecord = encodePoint(position_->point);
    m_currentFirstLinkOffset = position_->firstLinkOffset;
    view.point = position_->point;

    // Every link is read, so that linkBuffer ends holding the last one (Add's placeholder
    // takes its distance); the grid shows the first 16.
    const int links = position_->point.linkCount;
    if (links == 0) {
        return view;
    }
    auto bytes = file.handle().readUpTo(m_currentFirstLinkOffset,
                                        static_cast<std::size_t>(links) * layout::linkRecordSize);
    if (!bytes) {
        return view;
    }
    const auto whole = static_cast<int>(bytes->size() / layout::linkRecordSize);
    const int rows = std::min(whole, linkGridRows);
    view.links.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < whole; ++r) {
        m_buffers.linkBuffer = decodeLink(std::span<const std::uint8_t, layout::linkRecordSize>(
            bytes->data() + r * layout::linkRecordSize, layout::linkRecordSize));
        if (r < rows) {
            view.links.push_back(m_buffers.linkBuffer);
        }
    }
    m_shownLinkRows = rows;
    return view;
}

std::optional<std::int32_t> Editor::indexOfValue(std::optional<double> value) const {
    if (!m_hasDocument || !value) {
        return std::nullopt;
    }
    // value + 1 is rounded half to even, not value itself: 0.5 names point 1 and 1.5
    // point 2 (rounding value alone would make 0.5 point 0).
    const auto onePast = toInt32(*value + 1);
    if (!onePast || *onePast < 1 || *onePast > m_pointCount) {
        return std::nullopt;
    }
    return *onePast - 1;
}

} // namespace trovela
