// Undo and redo: a step of the history written back through the same commit path as
// the write it records, once the file is found to hold exactly what that write left.

#include "editor/editor.h"
#include "lang/ui_texts.h"

#include <algorithm>

namespace trovela {

namespace {

/// True when the file holds, at each patch's offset, the bytes the patch expects there.
bool holdsBefore(const WaypointFile& file, std::span<const Patch> patches) {
    std::vector<std::uint8_t> held;
    for (const Patch& patch : patches) {
        held.resize(patch.before.size());
        if (!file.handle().readAt(patch.offset, held) || held != patch.before) {
            return false;
        }
    }
    return true;
}

} // namespace

HistoryOutcome Editor::undo() {
    const Announcement announcement(*this);
    return refusalTold(HistoryDirection::Undo);
}

HistoryOutcome Editor::redo() {
    const Announcement announcement(*this);
    return refusalTold(HistoryDirection::Redo);
}

HistoryOutcome Editor::refusalTold(HistoryDirection direction) {
    // A step refused because another program changed the file says so once, naming the
    // step that was not taken, instead of the re-read's own notice.
    const bool back = direction == HistoryDirection::Undo;
    const HistoryStep* step = back ? m_history.undoStep() : m_history.redoStep();
    const bool hadStep = step != nullptr;
    const bool endsRoute = step && step->kind != EditKind::EndRoute;
    const bool routeWasOpen = routeOpen();
    m_steppingHistory = true;
    const HistoryOutcome outcome = stepThroughHistory(direction);
    m_steppingHistory = false;
    if (outcome.done && back && endsRoute && routeWasOpen && !routeOpen()) {
        explain(Explanation::RouteEndedUndo); // the route's Start taken back
    }
    if (!outcome.done && hadStep) {
        if (m_change.document == DocumentEvent::Reread) {
            explain(back ? Explanation::UndoRefused : Explanation::RedoRefused);
        }
    }
    return outcome;
}

HistoryOutcome Editor::stepThroughHistory(HistoryDirection direction) {
    const bool back = direction == HistoryDirection::Undo;
    const HistoryStep* step = back ? m_history.undoStep() : m_history.redoStep();
    if (!step) {
        return {};
    }
    const RouteSnapshot& target = back ? step->before : step->after;
    Result<DocumentStamp> committed = Error{ErrorCode::NoDocument};
    {
        auto file = openDocumentForWriting();
        if (!file) {
            if (file.error().code == ErrorCode::NotFound) {
                // Gone: nothing is left to take back into.
                m_history.clear();
                if (m_noticeFeedback) {
                    m_noticeFeedback->message(
                        messageText(Message::FileChangedCaption, m_languageCode),
                        messageText(Message::FileGoneBody, m_languageCode));
                }
            }
            return {}; // changed: read again, history cleared, told; or not there at all
        }
        if (!step->change.patches.empty()) {
            const auto patches =
                back ? reversedPatches(step->change.patches) : step->change.patches;
            if (!holdsBefore(*file, patches)) {
                reread(*file);
                return {};
            }
            committed = commitInPlace(m_documentPath, file->handle(), m_seen, patches, m_backups);
        } else if (const auto& delta = step->change.image) {
            // What the step adds to the file: an undone deletion grows it, a redone Add too.
            const std::int64_t change = delta->sizeAfter() - delta->sizeBefore();
            const auto growth =
                static_cast<std::size_t>(std::max<std::int64_t>(0, back ? -change : change));
            auto image = readWholeFile(file->handle(), growth);
            if (!image) {
                return {};
            }
            const bool counted =
                image->size() >= static_cast<std::size_t>(layout::headerSize) &&
                loadInt32(image->data() + layout::pointCountOffset) == m_seen.pointCount;
            if (!counted || !(back ? delta->revert(*image) : delta->apply(*image))) {
                reread(*file);
                return {};
            }
            // As Add writes: prepared with no handle open, compared again at the commit.
            file = Error{ErrorCode::NoDocument};
            auto prepared = PreparedReplacement::prepare(m_documentPath, *image);
            if (!prepared) {
                return {};
            }
            committed = commitReplacement(m_documentPath, std::move(*prepared), m_seen,
                                          target.pointCount, m_backups);
        }
    }
    if (!committed) {
        if (committed.error().code == ErrorCode::FileChanged) {
            rereadFromDisk();
        }
        tellIfLocked(committed.error());
        return {};
    }
    m_seen = *committed;
    m_route = target.route;
    m_routeOptions = target.options;
    const std::int32_t countBefore = m_pointCount;
    m_pointCount = target.pointCount;
    // Undo of an Add shows the point that was on show before it; every other step shows
    // the point it touched.
    const std::int32_t touched =
        back && step->kind == EditKind::Add ? step->before.shownPoint : step->point;
    const std::int32_t point = std::clamp(touched, 0, m_pointCount - 1);
    if (step->change.patches.empty()) {
        noteRewritten(countBefore);
    } else {
        noteWritten(point, point, false);
    }
    m_change.pointToShow = point;
    // The point to show next; its links are found when it is shown.
    m_currentPoint = point;
    m_currentPointOffset = pointOffset(point);
    m_currentFirstLinkOffset = -1;
    m_shownLinkRows = 0;
    m_shownRecord.reset();
    if (back) {
        m_history.undone();
    } else {
        m_history.redone();
    }
    return {true, m_pointCount, point};
}

} // namespace trovela
