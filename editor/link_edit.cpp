#include "editor/editor.h"
#include "waypoint/numbers.h"

namespace trovela {

namespace {

/// Reads the link at offset into linkBuffer, lets edit replace fields and writes it back
/// through commit(file, patch).
template <typename Edit, typename Commit>
Status rewriteLink(Result<WaypointFile> file, std::int64_t offset, LinkRecord& linkBuffer,
                   Edit edit, Commit commit) {
    if (!file) {
        return file.error();
    }
    auto stored = file->readLink(offset);
    if (!stored) {
        return stored.error();
    }
    const LinkBytes before = encodeLink(*stored);
    linkBuffer = *stored;
    edit(linkBuffer);
    const LinkBytes after = encodeLink(linkBuffer);
    return commit(*file,
                  Patch{offset, {before.begin(), before.end()}, {after.begin(), after.end()}});
}

} // namespace

Result<std::int64_t> Editor::shownLinkOffset(std::int32_t row) const {
    if (!m_hasDocument) {
        return Error{ErrorCode::NoDocument};
    }
    // Only a row that the grid shows as a link stands for a record of this point.
    if (row < 0 || row >= m_shownLinkRows) {
        return Error{ErrorCode::Refused};
    }
    return m_currentFirstLinkOffset + layout::linkRecordSize * row;
}

Status Editor::acceptLinkEdit(double target, std::optional<double> distance) {
    const Announcement announcement(*this);
    const auto offset = shownLinkOffset(m_editedLinkRow);
    if (!offset) {
        return offset.error();
    }
    auto newTarget = toInt16(target);
    auto newDistance = editedFloat32(distance);
    if (!newTarget || !newDistance) {
        return Error{ErrorCode::InvalidInput};
    }
    return rewriteLink(
        openDocumentForWriting(), *offset, m_buffers.linkBuffer,
        [&](LinkRecord& link) {
            link.target = *newTarget;
            link.distance = newDistance->value_or(link.distance);
        },
        [&](WaypointFile& file, Patch patch) {
            return commitEdit(file, EditKind::LinkTarget, std::move(patch));
        });
}

Status Editor::saveLinkRow(std::int32_t row, std::optional<double> distance, double target,
                           double type) {
    const Announcement announcement(*this);
    m_editedLinkRow = row;
    const auto offset = shownLinkOffset(row);
    if (!offset) {
        return offset.error();
    }
    auto newDistance = editedFloat32(distance);
    auto newTarget = toInt16(target);
    auto linkType = toInt16(type);
    if (!newDistance || !newTarget || !linkType) {
        return Error{ErrorCode::InvalidInput};
    }
    // The row save gives the link the type of the point it leaves, whatever it held.
    return rewriteLink(
        openDocumentForWriting(), *offset, m_buffers.linkBuffer,
        [&](LinkRecord& link) {
            link.target = *newTarget;
            link.linkType = *linkType;
            link.distance = newDistance->value_or(link.distance);
        },
        [&](WaypointFile& file, Patch patch) {
            return commitEdit(file, EditKind::LinkRow, std::move(patch));
        });
}

} // namespace trovela
