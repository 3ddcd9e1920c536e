// The checker's fixes in the editor: one rewrite of the document through the commit path,
// recorded as one undo step.

#include "editor/editor.h"
#include "waypoint/file_access.h"
#include "waypoint/fixes.h"

#include <algorithm>

namespace trovela {

CheckOptions Editor::checkOptions() const {
    CheckOptions options;
    if (m_hasDocument && !m_routeOptions.startEnabled) {
        options.openSlot = LinkSlot{m_route.prevIndex, 0};
    }
    return options;
}

StructuralOutcome Editor::fix(const std::vector<Finding>& chosen) {
    const Announcement announcement(*this);
    if (!m_hasDocument) {
        return {StructuralStatus::NoDocument, std::nullopt, 0, 0};
    }
    auto image = readDocumentForRewrite(0);
    if (!image) {
        const auto code = image.error().code;
        return {code == ErrorCode::FileChanged ? StructuralStatus::FileChanged
                : isOpenFailure(code)          ? StructuralStatus::Unwritable
                                               : StructuralStatus::Unreadable,
                std::nullopt, 0, 0};
    }
    // Only what the file still holds: the list the window shows may be a step behind.
    std::vector<Finding> current;
    for (const Finding& f : checkWaypointBytes(*image, checkOptions())) {
        if (std::find(chosen.begin(), chosen.end(), f) != chosen.end()) {
            current.push_back(f);
        }
    }
    FixResult fixed = fixFindings(*image, current);
    if (!fixed.changed()) {
        return {StructuralStatus::Refused, Refusal{EditRefusal::NoSuchLink, m_currentPoint}, 0, 0};
    }
    auto prepared = PreparedReplacement::prepare(m_documentPath, fixed.image);
    if (!prepared) {
        return {StructuralStatus::Unwritable, std::nullopt, 0, 0};
    }
    auto committed =
        commitReplacement(m_documentPath, std::move(*prepared), m_seen, m_pointCount, m_backups);
    if (!committed) {
        if (committed.error().code == ErrorCode::FileChanged) {
            rereadFromDisk();
            return {StructuralStatus::FileChanged, std::nullopt, 0, 0};
        }
        return {StructuralStatus::Unwritable, std::nullopt, 0, 0};
    }
    const RouteSnapshot before = routeSnapshot();
    m_seen = *committed;
    const auto moved = [&](std::int32_t k) {
        return k >= 0 && static_cast<std::size_t>(k) < fixed.newIndex.size()
                   ? fixed.newIndex[static_cast<std::size_t>(k)]
                   : k;
    };
    if (!m_routeOptions.startEnabled) {
        // No fix touches the route's open slot; the X order moves it with its point.
        m_route.prevIndex = moved(m_route.prevIndex);
        m_route.prevFirstLinkOffset = static_cast<std::int32_t>(
            firstLinkOffsetIn(fixed.image, m_pointCount, m_route.prevIndex));
    }
    const std::int32_t shown = moved(m_currentPoint);
    // Links moved in the file, and the X order renumbers the points.
    noteRewritten(m_pointCount);
    m_change.pointToShow = shown;
    const std::int32_t point = current.front().point >= 0 ? moved(current.front().point) : shown;
    m_history.record({EditKind::Fix, point,
                      ByteChange{{}, replacementDelta(std::move(*image), fixed.image)}, before,
                      routeSnapshot()});
    m_currentPoint = shown;
    m_currentPointOffset = pointOffset(shown);
    m_currentFirstLinkOffset = -1;
    m_shownLinkRows = 0;
    return {StructuralStatus::Done, std::nullopt, m_pointCount, shown};
}

} // namespace trovela
