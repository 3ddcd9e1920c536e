/*
 * Turns clicks on the map into requests to add or delete links. A release stores its modifiers and
 * then goes to the base class; clicked() reads them to tell a deletion, which needs a line under
 * the cursor, from the two-step adding, which holds its first point in m_chosen. Nothing here
 * edits the map's data: requests() gets the point indexes, and without it a click asks for
 * nothing.
 */
#include "map/link_tool.h"

#include "lang/ui_texts.h"
#include "map/map_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace trovela {

namespace {

const QColor chosenColour(0, 110, 230);

/// The distance from p to the segment from a to b, on the canvas.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    // Projects p onto the line through a and b and clamps the result to the segment. With a = (0,
    // 0), b = (10, 0) and p = (14, 3), t is 1.4, clamped to 1, and the distance is that to b: 5.
    // When a and b coincide, t is 0, which avoids a division by zero.
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t =
        length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

} // namespace

void LinkTool::mouseReleased(QMouseEvent& event) {
    // Stored before the base class handles the release, because clicked() is handed only a
    // position.
    m_modifiers = event.modifiers();
    BrowseTool::mouseReleased(event);
}

void LinkTool::clicked(const QPointF& position) {
    MapCanvas& map = canvas();
    // While the map reads the file again its indexes may be those before the last write.
    if (map.isReading()) {
        return;
    }
    const bool bothWays = m_modifiers & Qt::ShiftModifier;
    if (m_modifiers & Qt::ControlModifier) {
        // A Ctrl+click ends here even when it meets no line, so it never chooses a point, and one
        // chosen before stays chosen.
        if (const auto line = lineAt(position); line && requests()) {
            requests()->deleteLinks(line->first, line->second, bothWays);
        }
        return;
    }
    const auto k = map.pointAt(position);
    if (!k) {
        return;
    }
    if (!m_chosen) {
        choose(k);
        return;
    }
    // Copied first, since choose() empties m_chosen.
    const std::int32_t from = *m_chosen;
    choose(std::nullopt);
    if (requests()) {
        requests()->addLink(from, *k, bothWays);
    }
}

void LinkTool::keyPressed(QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier && m_chosen) {
        choose(std::nullopt);
        event.accept();
        return;
    }
    BrowseTool::keyPressed(event);
}

void LinkTool::choose(std::optional<std::int32_t> point) {
    if (point == m_chosen) {
        return;
    }
    m_chosen = point;
    canvas().update();
    emit canvas().toolStatusChanged();
}

std::optional<std::pair<std::int32_t, std::int32_t>>
LinkTool::lineAt(const QPointF& position) const {
    const MapCanvas& map = canvas();
    if (!map.hasData()) {
        return std::nullopt;
    }
    const MapData& data = map.data();
    const MapViewport& view = map.viewport();
    const QSizeF size = map.size();
    std::vector<std::int32_t> points, found;
    const QPointF reach(lineReach, lineReach);
    // The grid only narrows the search to what lies near the square around the position; the exact
    // distance is measured below.
    data.grid.query(view.worldRect(QRectF(position - reach, position + reach), size),
                    data.segments, points, found);
    std::optional<std::pair<std::int32_t, std::int32_t>> best;
    double bestDistance = lineReach;
    for (const std::int32_t s : found) {
        const MapSegment& segment = data.segments[static_cast<std::size_t>(s)];
        const MapPoint& a = data.points[static_cast<std::size_t>(segment.from)];
        const MapPoint& b = data.points[static_cast<std::size_t>(segment.to)];
        // A link into a hidden point is not drawn, so it cannot be picked either.
        if (segment.from == segment.to || !map.showOptions().shows(a) ||
            !map.showOptions().shows(b)) {
            continue;
        }
        const QPointF atA = view.toScreen(a.x, a.z, size);
        const QPointF atB = view.toScreen(b.x, b.z, size);
        const double distance = distanceToSegment(position, atA, atB);
        // Starting from lineReach, this takes a line exactly that far away too, and of lines
        // equally near the last one found.
        if (distance <= bestDistance) {
            bestDistance = distance;
            const QPointF toA = position - atA, toB = position - atB;
            const bool nearerA = std::hypot(toA.x(), toA.y()) <= std::hypot(toB.x(), toB.y());
            best = nearerA ? std::pair(segment.from, segment.to)
                           : std::pair(segment.to, segment.from);
        }
    }
    return best;
}

void LinkTool::paintOverlay(QPainter& painter, const QRect& area) {
    (void)area;
    // The data may have been replaced since the click, so the index is checked again before it is
    // used.
    if (!m_chosen || *m_chosen < 0 ||
        *m_chosen >= static_cast<std::int32_t>(canvas().data().points.size())) {
        return;
    }
    const MapPoint& p = canvas().data().points[static_cast<std::size_t>(*m_chosen)];
    if (!p.finite) {
        return;
    }
    const QPointF at = canvas().viewport().toScreen(p.x, p.z, canvas().size());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(chosenColour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, 7, 7);
    painter.restore();
}

QString LinkTool::status() const {
    const char code = canvas().language();
    if (m_chosen) {
        return QString::fromUtf8(mapText(MapText::StatusLinkSecond, code)).arg(*m_chosen);
    }
    return QString::fromUtf8(mapText(MapText::StatusLinkFirst, code));
}

} // namespace trovela
