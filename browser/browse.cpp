#include "browser/editor.h"
#include "waypoint/numbers.h"

#include <algorithm>

namespace trovela {

OpenOutcome Editor::open(const std::filesystem::path& path) {
    auto file = WaypointFile::open(path, Access::Read);
    if (!file) {
        return {};
    }
    auto count = file->readPointCount();
    if (!count) {
        return {};
    }
    m_documentPath = path;
    m_knownSize = file->sizeAtOpen();
    m_pointCount = *count;
    m_currentPoint = 0;
    m_shownLinkRows = 0;
    m_hasDocument = *count >= 1 && *count <= layout::maxBrowsablePoints;
    return {m_hasDocument ? OpenStatus::Opened : OpenStatus::NotBrowsable, *count};
}

PointView Editor::showPoint(std::int32_t position) {
    PointView view;
    m_currentPoint = position - 1;
    m_currentPointOffset = pointOffset(m_currentPoint);
    // Until the point's links are found, no offset describes them: a write there fails.
    m_currentFirstLinkOffset = -1;
    m_shownLinkRows = 0;
    view.index = m_currentPoint;
    if (!showsPoint()) {
        return view;
    }
    auto file = WaypointFile::open(m_documentPath, Access::Read);
    if (!file) {
        return view;
    }
    m_knownSize = file->sizeAtOpen();
    // One read from point 0 up to the point on show gives both its record and the
    // sum of the link counts before it.
    auto position_ = file->firstLinkOffset(m_currentPoint, m_pointCount);
    if (!position_) {
        return view;
    }
    m_buffers.pointBuffer = position_->point;
    m_currentFirstLinkOffset = position_->firstLinkOffset;
    view.point = position_->point;

    // Every link is read, so that linkBuffer ends holding the last one (Add's placeholder
    // takes its distance); the grid shows the first 16.
    const int links = position_->point.linkCount;
    if (links == 0) {
        return view;
    }
    auto bytes = file->handle().readUpTo(m_currentFirstLinkOffset,
                                         static_cast<std::size_t>(links) * layout::linkRecordSize);
    if (!bytes) {
        return view;
    }
    const auto whole = static_cast<int>(bytes->size() / layout::linkRecordSize);
    const int rows = std::min(whole, layout::linkGridRows);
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

Result<WaypointFile> Editor::openDocumentForWriting() const {
    if (!m_hasDocument) {
        return Error{ErrorCode::NoDocument};
    }
    auto file = WaypointFile::open(m_documentPath, Access::ReadWrite);
    if (!file) {
        return file.error();
    }
    if (file->sizeAtOpen() < m_knownSize) {
        return Error{ErrorCode::Malformed, file->sizeAtOpen()};
    }
    return file;
}

std::optional<std::int32_t> Editor::positionForIndex(std::optional<double> value) const {
    if (!m_hasDocument || !value) {
        return std::nullopt;
    }
    auto position = toInt32(*value + 1);
    if (!position || *position < 1 || *position > m_pointCount) {
        return std::nullopt;
    }
    return position;
}

} // namespace trovela
