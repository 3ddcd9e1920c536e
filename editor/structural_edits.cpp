// Deleting points, adding and deleting links, moving a point: each reads the document
// once, makes the edit in memory and replaces the file in one step through the commit
// path, recorded for undo as Add is; the route being built follows its previous point,
// or ends where the edit took that point away or changed its links.

#include "editor/editor.h"
#include "lang/ui_texts.h"
#include "waypoint/commit.h"
#include "waypoint/file_access.h"
#include "waypoint/selection_edits.h"

#include <algorithm>

namespace trovela {

namespace {

StructuralOutcome failed(StructuralStatus status) {
    return {status, std::nullopt, 0, 0};
}

/// What the window is told when the document could not be read for the edit.
StructuralOutcome readFailure(const Error& error) {
    switch (error.code) {
    case ErrorCode::NoDocument:
        return failed(StructuralStatus::NoDocument);
    case ErrorCode::FileChanged:
        return failed(StructuralStatus::FileChanged);
    default:
        return failed(isOpenFailure(error.code) ? StructuralStatus::Unwritable
                                                : StructuralStatus::Unreadable);
    }
}

StructuralOutcome refused(const Refusal& refusal) {
    return {StructuralStatus::Refused, refusal, 0, 0};
}

} // namespace

Result<std::vector<std::uint8_t>> Editor::readDocumentForRewrite(std::size_t headroom) {
    // The rename that commits the new file would replace a read-only document too: one
    // that may not be written is refused here, as the saves refuse it. The handle is
    // closed again before the new file is prepared: on Windows an open document would
    // block the rename.
    auto file = openDocumentForWriting();
    if (!file) {
        return file.error(); // gone, read-only, or changed by another program
    }
    auto bytes = readWholeFile(file->handle(), headroom);
    if (bytes && (bytes->size() < static_cast<std::size_t>(layout::headerSize) ||
                  loadInt32(bytes->data() + layout::pointCountOffset) != m_seen.pointCount)) {
        // A new count behind a fingerprint that did not change.
        reread(*file);
        return Error{ErrorCode::FileChanged};
    }
    return bytes;
}

std::optional<DeletionPreview> Editor::previewDeletion() {
    const Announcement announcement(*this);
    if (!showsPoint() || m_pointCount <= 1) {
        return std::nullopt;
    }
    auto image = readDocumentForRewrite(0);
    if (!image) {
        return std::nullopt;
    }
    auto links = linksInto(*image, m_pointCount, m_currentPoint, openSlot());
    if (!links) {
        return std::nullopt;
    }
    return DeletionPreview{m_currentPoint, *links};
}

StructuralOutcome Editor::deletePoint(std::int32_t index) {
    const Announcement announcement(*this);
    if (!m_hasDocument) {
        return failed(StructuralStatus::NoDocument);
    }
    auto image = readDocumentForRewrite(0);
    if (!image) {
        return readFailure(image.error());
    }
    auto edit = trovela::deletePoint(std::move(*image), m_pointCount, index, openSlot());
    if (!edit) {
        return refused(edit.error());
    }
    const std::int32_t show = std::min(index, edit->pointCount - 1);
    return commitStructuralEdit(EditKind::DeletePoint, index, std::move(*edit), show);
}

StructuralOutcome Editor::addLink(std::int32_t from, std::int32_t to, bool bothWays,
                                  Feedback& feedback) {
    const Announcement announcement(*this);
    if (!m_hasDocument) {
        return failed(StructuralStatus::NoDocument);
    }
    const std::size_t growth = 2 * layout::linkRecordSize;
    auto image = readDocumentForRewrite(growth);
    if (!image) {
        return readFailure(image.error());
    }
    auto edit = trovela::addLink(std::move(*image), m_pointCount, from, to, bothWays, openSlot());
    if (!edit) {
        const Refusal why = edit.error();
        tellRefusal(why, from, feedback);
        return refused(why);
    }
    return commitStructuralEdit(EditKind::AddLink, from, std::move(*edit), from);
}

StructuralOutcome Editor::deleteLink(std::int32_t row) {
    const Announcement announcement(*this);
    // Only a row that the grid shows as a link stands for a link of the point on show.
    if (!showsPoint()) {
        return failed(StructuralStatus::NoDocument);
    }
    if (row < 0 || row >= m_shownLinkRows) {
        return refused({EditRefusal::NoSuchLink, m_currentPoint});
    }
    return deleteLinkOfPointOnShow(row);
}

StructuralOutcome Editor::deleteLinkAt(std::int32_t row) {
    const Announcement announcement(*this);
    if (!showsPoint()) {
        return failed(StructuralStatus::NoDocument);
    }
    if (row < 0 || (row == 0 && openSlot() == m_currentPoint)) {
        return refused({EditRefusal::NoSuchLink, m_currentPoint});
    }
    return deleteLinkOfPointOnShow(row);
}

StructuralOutcome Editor::deleteLinkOfPointOnShow(std::int32_t row) {
    const std::int32_t point = m_currentPoint;
    auto image = readDocumentForRewrite(0);
    if (!image) {
        return readFailure(image.error());
    }
    auto edit = deleteLinkRow(std::move(*image), m_pointCount, point, row);
    if (!edit) {
        return refused(edit.error());
    }
    return commitStructuralEdit(EditKind::DeleteLink, point, std::move(*edit), point);
}

StructuralOutcome Editor::deleteLinksBetween(std::int32_t from, std::int32_t to, bool bothWays,
                                             Feedback& feedback) {
    const Announcement announcement(*this);
    if (!m_hasDocument) {
        return failed(StructuralStatus::NoDocument);
    }
    auto image = readDocumentForRewrite(0);
    if (!image) {
        return readFailure(image.error());
    }
    auto edit =
        trovela::deleteLinksBetween(std::move(*image), m_pointCount, from, to, bothWays, openSlot());
    if (!edit) {
        const Refusal why = edit.error();
        if (why.why == EditRefusal::NoSuchLink) {
            const ExplainedText text = explanationText(
                bothWays ? Explanation::NoLinkBetween : Explanation::NoLinkFrom, m_languageCode,
                {from, to});
            feedback.message(text.caption, text.body);
        } else {
            tellRefusal(why, from, feedback);
        }
        return refused(why);
    }
    return commitStructuralEdit(EditKind::DeleteLink, from, std::move(*edit), from);
}

StructuralOutcome Editor::endRoute() {
    const Announcement announcement(*this);
    if (!routeOpen()) {
        return failed(StructuralStatus::NoDocument);
    }
    const std::int32_t point = m_route.prevIndex;
    auto image = readDocumentForRewrite(0);
    if (!image) {
        return readFailure(image.error());
    }
    auto edit = deleteLinkRow(std::move(*image), m_pointCount, point, 0);
    if (!edit) {
        return refused(edit.error());
    }
    return commitStructuralEdit(EditKind::EndRoute, point, std::move(*edit), point);
}

void Editor::tellRefusal(const Refusal& why, std::int32_t from, Feedback& feedback) {
    ExplainedText text;
    const char code = m_languageCode;
    switch (why.why) {
    case EditRefusal::LinksFull:
        text = {std::string(messageText(Message::LinkLimitCaption, code)),
                messageText(Message::LinkLimitBody, code, {why.point})};
        break;
    case EditRefusal::SamePoint:
        text = explanationText(Explanation::LinkToItself, code, {why.point});
        break;
    case EditRefusal::LinkExists:
        // Refused on the way back: the link asked for is new, the one back is not.
        text = explanationText(why.point == from ? Explanation::LinkExists
                                                 : Explanation::LinkBackExists,
                               code, {why.point == from ? why.point : why.other,
                                      why.point == from ? why.other : why.point});
        break;
    case EditRefusal::NoSuchPoint:
        text = explanationText(Explanation::NoSuchPoint, code, {why.point, m_pointCount - 1});
        break;
    case EditRefusal::DistanceNotFloat32:
        text = explanationText(Explanation::NoDistance, code, {why.point, why.other});
        break;
    default:
        return; // a file whose counts do not fit it: quiet, as a failed read is
    }
    feedback.message(text.caption, text.body);
}

StructuralOutcome Editor::commitStructuralEdit(EditKind kind, std::int32_t point,
                                               StructuralEdit edit, std::int32_t show) {
    if (const auto status = replaceDocument(edit.image, edit.pointCount);
        status != StructuralStatus::Done) {
        return failed(status);
    }
    const RouteSnapshot before = routeSnapshot();
    const std::int32_t countBefore = m_pointCount;
    m_pointCount = edit.pointCount;
    // Links moved in the file, and a deletion renumbers the targets past it.
    noteRewritten(countBefore);
    m_change.pointToShow = show;
    followStructuralEdit(kind, edit);
    m_history.record({kind, point, ByteChange{{}, std::move(edit.delta)}, before, routeSnapshot()});
    showAfterRewrite(show);
    return {StructuralStatus::Done, std::nullopt, m_pointCount, show};
}

StructuralStatus Editor::replaceDocument(const std::vector<std::uint8_t>& image,
                                         std::int32_t pointCount) {
    auto prepared = PreparedReplacement::prepare(m_documentPath, image);
    if (!prepared) {
        return StructuralStatus::Unwritable;
    }
    auto committed =
        commitReplacement(m_documentPath, std::move(*prepared), m_seen, pointCount, m_backups);
    if (!committed) {
        if (committed.error().code == ErrorCode::FileChanged) {
            rereadFromDisk();
            return StructuralStatus::FileChanged;
        }
        tellIfLocked(committed.error());
        return StructuralStatus::Unwritable;
    }
    m_seen = *committed;
    return StructuralStatus::Done;
}

void Editor::showAfterRewrite(std::int32_t show) {
    // The point to show next; its links are found when it is shown.
    m_currentPoint = show;
    m_currentPointOffset = pointOffset(show);
    m_currentFirstLinkOffset = -1;
    m_shownLinkRows = 0;
    m_shownRecord.reset();
}

void Editor::followStructuralEdit(EditKind kind, const StructuralEdit& edit) {
    if (m_routeOptions.startEnabled) {
        return; // no route is open: the Start step that must come next sets it afresh
    }
    if (kind == EditKind::EndRoute || kind == EditKind::JoinRoute) {
        m_routeOptions = RouteOptions::ready(); // chosen, so not told
        return;
    }
    const std::int32_t previous = m_route.prevIndex;
    const auto now = edit.indexAfter(previous);
    if (!now || *now < 0 || *now >= edit.pointCount) {
        m_routeOptions = RouteOptions::ready();
        explain(Explanation::RouteEndedDeleted, {previous});
        return;
    }
    // A deletion keeps the open slot, the first of the point's links: the next step can
    // still fill it. A link added to the point or deleted from it ends the route, so
    // that a step never writes over a link the user just made or kept.
    if (!edit.deletedPoint && edit.changedLinksOf(previous)) {
        m_routeOptions = RouteOptions::ready();
        explain(edit.newRows.empty() ? Explanation::RouteEndedLinkDeleted
                                     : Explanation::RouteEndedLinkAdded,
                {previous});
        return;
    }
    m_route.prevIndex = *now;
    m_route.prevFirstLinkOffset =
        static_cast<std::int32_t>(firstLinkOffsetIn(edit.image, edit.pointCount, *now));
}

OpenSlot Editor::openSlot() const {
    if (!routeOpen()) {
        return std::nullopt;
    }
    return m_route.prevIndex;
}

void Editor::explain(Explanation explanation, std::initializer_list<std::int64_t> numbers) {
    if (m_noticeFeedback) {
        const ExplainedText text = explanationText(explanation, m_languageCode, numbers);
        m_noticeFeedback->message(text.caption, text.body);
    }
}

std::optional<PointRecord> Editor::pointToMove() {
    const Announcement announcement(*this);
    auto file = openForPointOnShow();
    if (!file) {
        return std::nullopt;
    }
    auto record = file->readPoint(m_currentPoint);
    if (!record) {
        return std::nullopt;
    }
    return *record;
}

StructuralOutcome Editor::movePoint(const MoveRequest& request) {
    return moveReading(request, false);
}

StructuralOutcome Editor::movePointOnGround(std::int32_t point, double x, double z) {
    return moveReading({point, x, 0, z, false}, true);
}

StructuralOutcome Editor::moveReading(MoveRequest request, bool storedY) {
    const Announcement announcement(*this);
    if (!m_hasDocument) {
        return failed(StructuralStatus::NoDocument);
    }
    // The record and its links go in at their new place before they leave the old one.
    auto image = readDocumentForRewrite(moveGrowth);
    if (!image) {
        return readFailure(image.error());
    }
    // The Y of the record as this read finds it; a point the file does not hold is
    // refused by the move itself.
    const auto at = pointOffset(request.point);
    if (storedY && request.point >= 0 && request.point < m_pointCount &&
        static_cast<std::size_t>(at + layout::pointRecordSize) <= image->size()) {
        request.y = decodePoint(std::span<const std::uint8_t>(*image)
                                    .subspan(static_cast<std::size_t>(at))
                                    .first<layout::pointRecordSize>())
                        .y;
    }
    // The open slot keeps its distance and the route follows its previous point.
    const auto route = m_routeOptions.startEnabled ? std::nullopt : std::optional(m_route);
    auto move = trovela::movePoint(std::move(*image), m_pointCount, request, route);
    if (!move) {
        return refused(move.error());
    }
    if (const auto status = replaceDocument(move->image, m_pointCount);
        status != StructuralStatus::Done) {
        return failed(status);
    }
    const RouteSnapshot before = routeSnapshot();
    // Every record and link between the two places moved, and their targets with them.
    noteRewritten(m_pointCount);
    m_change.pointToShow = move->to;
    if (move->route) {
        m_route = *move->route;
    }
    m_history.record({EditKind::MovePoint, move->from, ByteChange{{}, std::move(move->delta)},
                      before, routeSnapshot()});
    showAfterRewrite(move->to);
    return {StructuralStatus::Done, std::nullopt, m_pointCount, move->to};
}

std::optional<std::int64_t> Editor::routeOpenSlot() const {
    if (m_routeOptions.startEnabled || m_route.prevIndex < 0 || m_route.prevIndex >= m_pointCount) {
        return std::nullopt;
    }
    return m_route.prevFirstLinkOffset;
}

namespace {

/// The selection edit on image, as the pure edits make it.
StructuralResult selectionEdit(SelectionEdit edit, std::vector<std::uint8_t> image,
                               std::int32_t pointCount, std::span<const std::int32_t> points,
                               std::optional<std::int64_t> openSlot) {
    switch (edit) {
    case SelectionEdit::DeletePoints:
        return deletePoints(std::move(image), pointCount, points, openSlot);
    case SelectionEdit::DeleteLinksAmong:
        return deleteLinksAmong(std::move(image), pointCount, points, openSlot);
    case SelectionEdit::MakeTwoWay:
        break;
    }
    return makeLinksTwoWay(std::move(image), pointCount, points, openSlot);
}

EditKind kindOf(SelectionEdit edit) {
    switch (edit) {
    case SelectionEdit::DeletePoints:
        return EditKind::DeletePoints;
    case SelectionEdit::DeleteLinksAmong:
        return EditKind::DeleteLinksAmong;
    case SelectionEdit::MakeTwoWay:
        break;
    }
    return EditKind::LinksTwoWay;
}

} // namespace

std::optional<SelectionPreview> Editor::previewSelectionEdit(SelectionEdit edit,
                                                             std::span<const std::int32_t> points) {
    const Announcement announcement(*this);
    if (!m_hasDocument) {
        return std::nullopt;
    }
    auto image = readDocumentForRewrite(0);
    if (!image) {
        return std::nullopt;
    }
    auto made = selectionEdit(edit, std::move(*image), m_pointCount, points, routeOpenSlot());
    if (!made) {
        return std::nullopt;
    }
    SelectionPreview preview;
    std::vector<std::int32_t> named(points.begin(), points.end());
    std::sort(named.begin(), named.end());
    preview.points =
        static_cast<std::int32_t>(std::unique(named.begin(), named.end()) - named.begin());
    preview.links =
        edit == SelectionEdit::MakeTwoWay
            ? static_cast<std::int32_t>((made->image.size() - made->delta.sizeBefore()) /
                                        layout::linkRecordSize)
            : made->removedLinks;
    return preview;
}

StructuralOutcome Editor::editSelection(SelectionEdit edit, std::span<const std::int32_t> points) {
    const Announcement announcement(*this);
    if (!m_hasDocument) {
        return failed(StructuralStatus::NoDocument);
    }
    // Room for the back links, so that the image grows in place.
    auto image = readDocumentForRewrite(
        edit == SelectionEdit::MakeTwoWay ? points.size() * 4 * layout::linkRecordSize : 0);
    if (!image) {
        return readFailure(image.error());
    }
    auto made = selectionEdit(edit, std::move(*image), m_pointCount, points, routeOpenSlot());
    if (!made) {
        return refused(made.error());
    }
    std::int32_t show = m_currentPoint;
    const std::int32_t first = *std::min_element(points.begin(), points.end());
    if (edit == SelectionEdit::DeletePoints) {
        show = std::min(first, made->pointCount - 1);
    }
    return commitStructuralEdit(kindOf(edit), first, std::move(*made), show);
}

StructuralOutcome Editor::setSelectionY(std::span<const std::int32_t> points, YChange change) {
    const Announcement announcement(*this);
    if (!m_hasDocument) {
        return failed(StructuralStatus::NoDocument);
    }
    auto image = readDocumentForRewrite(0);
    if (!image) {
        return readFailure(image.error());
    }
    auto made = setPointsY(std::move(*image), m_pointCount, points, change);
    if (!made) {
        return refused(made.error());
    }
    const std::int32_t first = *std::min_element(points.begin(), points.end());
    return commitStructuralEdit(EditKind::PointsY, first, std::move(*made), m_currentPoint);
}

} // namespace trovela
