// Joining the route being built to a point of the file: the map's Route tool asks for it
// with a click on the point. One rewrite of the file and one step of the history, as
// every structural edit.

#include "editor/editor.h"
#include "waypoint/insertion.h"
#include "waypoint/route_join.h"

namespace trovela {

StructuralOutcome Editor::joinRoute(std::int32_t point, PointKind kind) {
    const Announcement announcement(*this);
    if (!routeOpen()) {
        return {StructuralStatus::NoDocument, std::nullopt, 0, 0};
    }
    const std::int32_t previous = m_route.prevIndex;
    // A route has no N.P. links: the type chosen gives the route's link type.
    if (kind == PointKind::Np) {
        return {StructuralStatus::Refused, Refusal{EditRefusal::NoSuchLink, previous, point}, 0,
                0};
    }
    auto image = readDocumentForRewrite(layout::linkRecordSize);
    if (!image) {
        const auto code = image.error().code;
        const auto status = code == ErrorCode::FileChanged ? StructuralStatus::FileChanged
                            : isOpenFailure(code)          ? StructuralStatus::Unwritable
                                                           : StructuralStatus::Unreadable;
        return {status, std::nullopt, 0, 0};
    }
    auto edit =
        trovela::joinRoute(std::move(*image), m_pointCount, previous, point, routeLinkType(kind));
    if (!edit) {
        return {StructuralStatus::Refused, edit.error(), 0, 0};
    }
    return commitStructuralEdit(EditKind::JoinRoute, point, std::move(*edit), point);
}

} // namespace trovela
