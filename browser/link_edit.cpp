#include "browser/editor.h"
#include "waypoint/numbers.h"

namespace trovela {

namespace {

/// Reads the link at offset into linkBuffer, lets edit replace fields and writes it back.
template <typename Edit>
Status rewriteLink(Result<WaypointFile> file, std::int64_t offset, LinkRecord& linkBuffer,
                   Edit edit) {
    if (!file) {
        return file.error();
    }
    auto stored = file->readLink(offset);
    if (!stored) {
        return stored.error();
    }
    linkBuffer = *stored;
    edit(linkBuffer);
    return file->writeLink(offset, linkBuffer);
}

/// A typed distance as float32; nothing (the box unchanged) keeps the stored one.
Result<std::optional<float>> distanceValue(std::optional<double> value) {
    if (!value) {
        return std::optional<float>{};
    }
    auto converted = toFloat32(*value);
    if (!converted) {
        return Error{ErrorCode::InvalidInput};
    }
    return std::optional<float>{*converted};
}

} // namespace

Status Editor::acceptLinkEdit(double target, std::optional<double> distance) {
    if (!m_hasDocument) {
        return Error{ErrorCode::NoDocument};
    }
    // Only a row that the grid shows as a link stands for a record of this point.
    if (m_editedLinkRow < 0 || m_editedLinkRow >= m_shownLinkRows) {
        return Error{ErrorCode::Refused};
    }
    auto newTarget = toInt16(target);
    auto newDistance = distanceValue(distance);
    if (!newTarget || !newDistance) {
        return Error{ErrorCode::InvalidInput};
    }
    const std::int64_t offset = m_currentFirstLinkOffset + layout::linkRecordSize * m_editedLinkRow;
    return rewriteLink(openDocumentForWriting(), offset, m_buffers.linkBuffer,
                       [&](LinkRecord& link) {
                           link.target = *newTarget;
                           link.distance = newDistance->value_or(link.distance);
                       });
}

Status Editor::saveLinkRow(std::int32_t row, std::optional<double> distance, double target,
                           double type) {
    m_editedLinkRow = row;
    if (!m_hasDocument) {
        return Error{ErrorCode::NoDocument};
    }
    if (row < 0 || row >= m_shownLinkRows) {
        return Error{ErrorCode::Refused};
    }
    auto newDistance = distanceValue(distance);
    auto newTarget = toInt16(target);
    auto linkType = toInt16(type);
    if (!newDistance || !newTarget || !linkType) {
        return Error{ErrorCode::InvalidInput};
    }
    // The row save gives the link the type of the point it leaves, whatever it held.
    const std::int64_t offset = m_currentFirstLinkOffset + layout::linkRecordSize * row;
    return rewriteLink(openDocumentForWriting(), offset, m_buffers.linkBuffer,
                       [&](LinkRecord& link) {
                           link.target = *newTarget;
                           link.linkType = *linkType;
                           link.distance = newDistance->value_or(link.distance);
                       });
}

} // namespace trovela
