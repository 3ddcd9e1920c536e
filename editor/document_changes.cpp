// The editor's hold on its document between actions: the comparison every action makes
// on the handle it opens, the re-read after another program changed the file, and the
// commit of an edit of the point on show, recorded for undo.

#include "editor/editor.h"
#include "editor/same_point.h"
#include "lang/numbered_texts.h"
#include "lang/ui_texts.h"
#include "waypoint/document_lock.h"

#include <algorithm>

namespace trovela {

Result<WaypointFile> Editor::openDocument(Access access) {
    if (!m_hasDocument) {
        return Error{ErrorCode::NoDocument};
    }
    auto file = WaypointFile::open(m_documentPath, access);
    if (!file) {
        // A write into a file that is gone would otherwise fail looking like success (the
        // box keeps the value typed): it is told, and the document stays open, so that
        // the user can put the file back and go on. A read fails quietly.
        const ErrorCode code = file.error().code;
        if (access == Access::ReadWrite && !m_steppingHistory &&
            (code == ErrorCode::NotFound || code == ErrorCode::NotRegularFile)) {
            explain(Explanation::FileGone);
        }
        return file.error();
    }
    const FileFingerprint& now = file->handle().fingerprintAtOpen();
    if (now == m_seen.file) {
        return file;
    }
    // Only its times changed (a touch) and it still holds what the editor left there:
    // nothing to read again, the fingerprint is renewed.
    if (auto same = holdsWhatWasSeen(file->handle(), now, m_seen); same && *same) {
        m_seen.file = now;
        return file;
    }
    reread(*file);
    if (access == Access::ReadWrite) {
        return Error{ErrorCode::FileChanged};
    }
    return file;
}

void Editor::reread(const WaypointFile& file) {
    // As an open reads it, but the point on show stays where the file still has it, and
    // the route state stays: the Start step that must come next overwrites it.
    auto count = file.readPointCount();
    m_history.clear();
    m_routeOptions = RouteOptions::ready();
    m_currentFirstLinkOffset = -1;
    m_shownLinkRows = 0;
    if (count) {
        m_seen = {file.handle().fingerprintAtOpen(), *count};
        m_pointCount = *count;
        m_hasDocument = *count >= 1 && *count <= layout::maxBrowsablePoints;
        noteDocument(m_hasDocument ? DocumentEvent::Reread : DocumentEvent::Closed, *count);
    } else {
        m_hasDocument = false;
        noteDocument(DocumentEvent::Closed, std::nullopt);
    }
    const std::string whichPoint = keepPointOnShow(file);
    m_currentPointOffset = pointOffset(m_currentPoint);
    // Undo and Redo say themselves that they were refused by a file read again.
    if (m_noticeFeedback && !(m_steppingHistory && m_hasDocument)) {
        std::string body(
            messageText(m_hasDocument ? Message::FileChangedBody : Message::FileUnreadableBody,
                        m_languageCode));
        if (!whichPoint.empty()) {
            body += "\n\n" + whichPoint;
        }
        m_noticeFeedback->message(messageText(Message::FileChangedCaption, m_languageCode), body);
    }
}

std::string Editor::keepPointOnShow(const WaypointFile& file) {
    const std::int32_t before = m_currentPoint;
    const std::optional<PointBytes> shown = m_shownRecord;
    m_shownRecord.reset();
    if (!m_hasDocument) {
        m_currentPoint = 0;
        return {};
    }
    const std::int32_t last = m_pointCount - 1;
    if (!shown) {
        // Nothing of the point was read: its index is all that is known of it.
        m_currentPoint = std::clamp(before, 0, last);
        return {};
    }
    auto records = file.handle().readUpTo(
        pointOffset(0), static_cast<std::size_t>(m_pointCount) * layout::pointRecordSize);
    const SamePoint same =
        records ? findSamePoint(*shown, before, *records, m_pointCount)
                : SamePoint{std::clamp(before, 0, last), SamePointFound::Lost};
    m_currentPoint = same.index;
    const SamePointText text = same.found == SamePointFound::Kept    ? SamePointText::Kept
                               : same.found == SamePointFound::Moved ? SamePointText::Moved
                                                                     : SamePointText::Lost;
    return samePointText(text, m_languageCode, before, same.index);
}

void Editor::rereadFromDisk() {
    if (auto file = WaypointFile::open(m_documentPath, Access::Read)) {
        reread(*file);
        return;
    }
    // Gone since the comparison that found it changed: nothing is left to show.
    m_history.clear();
    m_hasDocument = false;
    noteDocument(DocumentEvent::Closed, std::nullopt);
    if (m_noticeFeedback) {
        m_noticeFeedback->message(messageText(Message::FileChangedCaption, m_languageCode),
                                  messageText(Message::FileUnreadableBody, m_languageCode));
    }
}

void Editor::tellIfLocked(const Error& error) {
    if (error.code == ErrorCode::Locked && m_noticeFeedback) {
        m_noticeFeedback->message(
            messageText(Message::FileLockedCaption, m_languageCode),
            messageText(Message::FileLockedBody, m_languageCode, {lockPatience.count() / 1000}));
    }
}

Status Editor::commitEdit(WaypointFile& file, EditKind kind, Patch patch) {
    auto stamp =
        commitInPlace(m_documentPath, file.handle(), m_seen, std::span(&patch, 1), m_backups);
    if (!stamp) {
        if (stamp.error().code == ErrorCode::FileChanged) {
            reread(file);
        }
        tellIfLocked(stamp.error());
        return stamp.error();
    }
    m_seen = *stamp;
    if (patch.offset == m_currentPointOffset && patch.after.size() == layout::pointRecordSize) {
        std::copy(patch.after.begin(), patch.after.end(), m_shownRecord.emplace().begin());
    }
    noteWritten(m_currentPoint, m_currentPoint, false);
    const RouteSnapshot state = routeSnapshot();
    m_history.record({kind, m_currentPoint, ByteChange{{std::move(patch)}, {}}, state, state});
    return success();
}

} // namespace trovela
