/*
 * Lets the user drag a point to another place on the ground. A press on a point starts a drag that
 * remembers the point and the far ends of its drawn links, moves redraw a preview over the map,
 * and the release asks MapRequests to move the point. The map's data is not touched here. Without
 * a drag, events go to BrowseTool, so panning still works.
 */
#include "map/move_tool.h"

#include "map/map_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace trovela {

namespace {

const QColor dragColour(0, 110, 230);

} // namespace

std::optional<std::int32_t> MoveTool::dragged() const {
    if (!m_drag) {
        return std::nullopt;
    }
    return m_drag->point;
}

void MoveTool::mousePressed(QMouseEvent& event) {
    MapCanvas& map = canvas();
    // While the map reads the file again its indexes may be those before the last
    // write: a press then only pans.
    const auto k = event.button() == Qt::LeftButton && !map.isReading()
                       ? map.pointAt(event.position())
                       : std::nullopt;
    if (!k) {
        BrowseTool::mousePressed(event);
        return;
    }
    // Both positions start at the press and moved is false, so no preview is drawn until the
    // cursor has gone beyond the click slack.
    Drag drag{*k, event.position(), event.position(), false, {}};
    // Its links either way, each pair once: the segments from it and into it.
    const auto& points = map.data().points;
    for (const MapSegment& s : map.data().segments) {
        if (s.from == *k || s.to == *k) {
            const MapPoint& other = points[static_cast<std::size_t>(s.from == *k ? s.to : s.from)];
            if (map.showOptions().shows(other)) { // as the map draws its links
                // Kept as X and Z on the ground and turned into screen positions when drawn, so
                // they follow the view if it changes.
                drag.ends.emplace_back(other.x, other.z);
            }
        }
    }
    m_drag = std::move(drag);
    event.accept();
}

void MoveTool::mouseMoved(QMouseEvent& event) {
    if (!m_drag) {
        BrowseTool::mouseMoved(event);
        return;
    }
    if (!(event.buttons() & Qt::LeftButton)) {
        return;
    }
    // Taken before the cursor changes, so that the repaint covers the old preview as well as the
    // new one.
    const QRectF before = dragArea();
    m_drag->cursor = event.position();
    // The distance is the sum of both axes: 3 right and 2 down count as 5. Once set, moved stays
    // set, so coming back to the start is still a drag.
    if ((m_drag->cursor - m_drag->pressedAt).manhattanLength() > clickSlack) {
        m_drag->moved = true;
    }
    canvas().update(before.united(dragArea()).toAlignedRect().adjusted(-3, -3, 3, 3));
}

void MoveTool::mouseReleased(QMouseEvent& event) {
    if (!m_drag) {
        BrowseTool::mouseReleased(event);
        return;
    }
    if (event.button() != Qt::LeftButton) {
        return;
    }
    m_drag->cursor = event.position();
    // A copy, because dropDrag resets m_drag and the drag must be over before the click or the
    // request is handled.
    const Drag drag = *m_drag;
    dropDrag();
    if (!drag.moved) {
        // A click: the point goes on show, as when browsing; nothing is written.
        clicked(drag.pressedAt);
        return;
    }
    if (requests()) {
        const QPointF ground = canvas().viewport().toWorld(drag.cursor, canvas().size());
        requests()->movePoint(drag.point, ground.x(), ground.y());
    }
}

void MoveTool::keyPressed(QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape && m_drag) {
        dropDrag();
        event.accept();
        return;
    }
    BrowseTool::keyPressed(event);
}

void MoveTool::dropDrag() {
    // The area must be read before the reset, after which dragArea is empty.
    const QRectF area = dragArea();
    m_drag.reset();
    canvas().update(area.toAlignedRect().adjusted(-3, -3, 3, 3));
}

QRectF MoveTool::dragArea() const {
    if (!m_drag || !m_drag->moved) {
        return {};
    }
    const MapViewport& view = canvas().viewport();
    const QSizeF size = canvas().size();
    double left = m_drag->cursor.x(), right = left, top = m_drag->cursor.y(), bottom = top;
    for (const QPointF& end : m_drag->ends) {
        const QPointF at = view.toScreen(end.x(), end.y(), size);
        left = std::min(left, at.x());
        right = std::max(right, at.x());
        top = std::min(top, at.y());
        bottom = std::max(bottom, at.y());
    }
    // The ring around the point.
    return QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-7, -7, 7, 7);
}

void MoveTool::paintOverlay(QPainter& painter, const QRect& area) {
    if (!m_drag || !m_drag->moved || !area.intersects(dragArea().toAlignedRect())) {
        return;
    }
    const MapViewport& view = canvas().viewport();
    const QSizeF size = canvas().size();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(dragColour, 1.5));
    for (const QPointF& end : m_drag->ends) {
        painter.drawLine(m_drag->cursor, view.toScreen(end.x(), end.y(), size));
    }
    painter.setBrush(dragColour);
    painter.drawEllipse(m_drag->cursor, 3.5, 3.5);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(m_drag->cursor, 6, 6);
    painter.restore();
}

} // namespace trovela
