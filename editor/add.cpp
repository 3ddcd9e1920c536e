#include "editor/editor.h"
#include "lang/ui_texts.h"
#include "waypoint/commit.h"
#include "waypoint/file_access.h"
#include "waypoint/insertion.h"
#include "waypoint/numbers.h"

namespace trovela {

namespace {

AddRefusal refusalOf(InsertionRefusal why) {
    switch (why) {
    case InsertionRefusal::NoPoints:
        return AddRefusal::NoDocument;
    case InsertionRefusal::Full:
        return AddRefusal::Full;
    case InsertionRefusal::RouteStepDisabled:
        return AddRefusal::RouteStepDisabled;
    case InsertionRefusal::NoPreviousPoint:
        return AddRefusal::NoPreviousPoint;
    case InsertionRefusal::Malformed:
        return AddRefusal::Malformed;
    case InsertionRefusal::TargetTooLarge:
        return AddRefusal::TargetTooLarge;
    case InsertionRefusal::DistanceNotFloat32:
        return AddRefusal::DistanceNotFloat32;
    }
    return AddRefusal::Malformed;
}

} // namespace

void Editor::tellFull(Feedback& feedback) {
    // The beep stays, and the message says it: many machines sound no beep.
    feedback.beep();
    const ExplainedText text =
        explanationText(Explanation::FileFull, m_languageCode, {layout::maxBrowsablePoints});
    feedback.message(text.caption, text.body);
}

AddOutcome Editor::add(const AddInput& input, Feedback& feedback) {
    const Announcement announcement(*this);
    // The window's selection is the truth; keep it, so that an action that leaves the
    // route alone hands back the options as the user left them.
    if (m_routeOptions.isEnabled(input.position)) {
        m_routeOptions.selected = input.position;
    }
    if (!m_hasDocument || m_pointCount <= 0) {
        return AddOutcome::refused(AddRefusal::NoDocument);
    }
    if (!input.x || !input.y || !input.z) {
        return AddOutcome::refused(AddRefusal::NoInput);
    }
    const auto x = toFloat32(*input.x);
    const auto y = toFloat32(*input.y);
    const auto z = toFloat32(*input.z);
    if (!x || !y || !z) {
        return AddOutcome::refused(AddRefusal::NotFloat32);
    }
    if (m_pointCount >= layout::maxBrowsablePoints) {
        tellFull(feedback);
        return AddOutcome::refused(AddRefusal::Full);
    }

    // Every byte of the action is prepared in memory with no handle open.
    const RouteSnapshot before = routeSnapshot();
    auto image = readDocumentForRewrite(insertionGrowth);
    if (!image) {
        if (image.error().code == ErrorCode::FileChanged) {
            return AddOutcome::refused(AddRefusal::FileChanged);
        }
        return AddOutcome::refused(isOpenFailure(image.error().code) ? AddRefusal::Unwritable
                                                                     : AddRefusal::Unreadable);
    }
    InsertionInput request{m_pointCount, input.kind, input.position, *x,      *y,
                           *z,           *input.x,   *input.y,       *input.z};
    auto insertion =
        insertPoint(std::move(*image), request, {m_route, m_routeOptions, m_buffers.linkBuffer});
    if (!insertion) {
        const AddRefusal why = refusalOf(insertion.error().why);
        // A file that can take no more, as above.
        if (why == AddRefusal::TargetTooLarge || why == AddRefusal::Full) {
            tellFull(feedback);
        }
        return AddOutcome::refused(why);
    }
    // The new file is written out beside the document first: a full disk ends the action
    // here, before a beep or a message tells of a route step that never reached the file.
    auto prepared = PreparedReplacement::prepare(m_documentPath, insertion->image);
    if (!prepared) {
        return AddOutcome::refused(AddRefusal::Unwritable);
    }
    if (insertion->beep) {
        feedback.beep();
    }
    // The route's message shows while the file on disk is still the old one, and the
    // route options already stand as the ended route leaves them.
    const RouteOptions optionsBefore = m_routeOptions;
    if (insertion->routeCompleted) {
        m_routeOptions = insertion->state.options;
        feedback.message(messageText(Message::RouteCreated, m_languageCode), {});
    }
    // Time has passed in the message box: the file is compared again just before.
    auto committed = commitReplacement(m_documentPath, std::move(*prepared), m_seen,
                                       m_pointCount + 1, m_backups);
    if (!committed) {
        m_routeOptions = optionsBefore;
        if (committed.error().code == ErrorCode::FileChanged) {
            rereadFromDisk();
            return AddOutcome::refused(AddRefusal::FileChanged);
        }
        tellIfLocked(committed.error());
        return AddOutcome::refused(AddRefusal::Unwritable);
    }

    m_seen = *committed;
    m_pointCount += 1;
    // Targets past the new index were raised in every point's links.
    noteRewritten(m_pointCount - 1);
    m_change.pointToShow = insertion->newIndex;
    m_route = insertion->state.route;
    m_routeOptions = insertion->state.options;
    m_buffers.linkBuffer = insertion->state.linkBuffer;
    m_buffers.pointBuffer = insertion->record;
    m_history.record({EditKind::Add, insertion->newIndex,
                      ByteChange{{}, std::move(insertion->delta)}, before, routeSnapshot()});
    return {true, AddRefusal::None, insertion->newIndex, m_pointCount};
}

} // namespace trovela
