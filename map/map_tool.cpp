/*
 * Gives a map tool defaults that do nothing: each event handler only marks its event ignored,
 * there is no menu, mark or status text, and requests() asks the canvas afresh on each call, so
 * its answer may change.
 */
#include "map/map_tool.h"

#include "map/map_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace trovela {

void MapTool::mousePressed(QMouseEvent& event) {
    event.ignore();
}

void MapTool::mouseMoved(QMouseEvent& event) {
    event.ignore();
}

void MapTool::mouseReleased(QMouseEvent& event) {
    event.ignore();
}

void MapTool::wheelTurned(QWheelEvent& event) {
    event.ignore();
}

void MapTool::keyPressed(QKeyEvent& event) {
    event.ignore();
}

QMenu* MapTool::menuAt(const QPointF&) {
    return nullptr;
}

void MapTool::paintOverlay(QPainter&, const QRect&) {}

QString MapTool::status() const {
    return {};
}

MapRequests* MapTool::requests() const {
    return m_canvas.requests();
}

} // namespace trovela
