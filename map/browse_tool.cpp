/*
 * Turns mouse, wheel and key events on the map canvas into panning, zooming, hover text, point
 * clicks and a context menu. A left press starts a gesture by setting m_pressedAt; moves pan the
 * canvas while it is set, and release or Esc clears it. Requests about points leave through
 * requests(), which is tested for null before each use.
 */
#include "map/browse_tool.h"

#include "lang/numbered_texts.h"
#include "lang/ui_texts.h"
#include "map/map_canvas.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

namespace trovela {

void BrowseTool::mousePressed(QMouseEvent& event) {
    if (event.button() == Qt::LeftButton) {
        m_pressedAt = event.position();
        m_lastDrag = event.position();
        m_panned = {};
        m_dragged = false;
    }
}

void BrowseTool::mouseMoved(QMouseEvent& event) {
    if (m_pressedAt && (event.buttons() & Qt::LeftButton)) {
        const QPointF d = event.position() - m_lastDrag;
        m_lastDrag = event.position();
        // Measured from the press, not from the last move, so many tiny steps still add up: 3
        // right then 4 down compares 7 with clickSlack. Once set, m_dragged stays set even if the
        // cursor returns to its start.
        if ((event.position() - *m_pressedAt).manhattanLength() > clickSlack) {
            m_dragged = true;
        }
        m_panned += d;
        canvas().panBy(d, event.position());
        return;
    }
    canvas().setCursorAt(event.position());
    showHoverText(event.position(), event.globalPosition().toPoint());
}

void BrowseTool::mouseReleased(QMouseEvent& event) {
    if (event.button() != Qt::LeftButton || !m_pressedAt) {
        return;
    }
    m_pressedAt.reset();
    if (!m_dragged) {
        clicked(event.position());
    }
}

void BrowseTool::clicked(const QPointF& position) {
    if (auto k = canvas().pointAt(position); k && requests()) {
        requests()->showPoint(*k);
    }
}

void BrowseTool::wheelTurned(QWheelEvent& event) {
    // Exponents add, so opposite turns cancel: a delta of 120 zooms by about 1.197, and -120 by
    // about 0.835.
    canvas().zoomAt(event.position(), std::pow(1.0015, event.angleDelta().y()));
    event.accept();
}

void BrowseTool::keyPressed(QKeyEvent& event) {
    if (event.key() != Qt::Key_Escape || event.modifiers() != Qt::NoModifier || !m_pressedAt) {
        event.ignore();
        return;
    }
    // Esc takes the drag under way back: the map returns to where it lay, and the
    // release that follows is no click.
    canvas().panBy(-m_panned, m_lastDrag);
    m_pressedAt.reset();
    m_panned = {};
    event.accept();
}

void BrowseTool::cursorLeft() {
    canvas().setHovered(-1);
    canvas().setCursorAt(std::nullopt);
}

void BrowseTool::showHoverText(const QPointF& position, const QPoint& global) {
    canvas().setHovered(canvas().pointAt(position).value_or(-1));
    const QString shown = canvas().hoverTextAt(position);
    if (shown.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(global, shown, &canvas());
    }
}

// The menu is returned unshown, with the canvas as its parent. Its actions capture their point or
// position now, so later cursor moves don't change their target; they also capture this, so the
// tool must outlive the menu.
QMenu* BrowseTool::menuAt(const QPointF& position) {
    MapCanvas& map = canvas();
    const char code = map.language();
    auto* menu = new QMenu(&map);
    if (const auto point = map.pointAt(position)) {
        QAction* show = menu->addAction(
            QString::fromStdString(mapMenuText(MapMenuText::ShowPoint, code, *point)));
        show->setObjectName("mapShowPoint");
        QObject::connect(show, &QAction::triggered, menu, [this, k = *point] {
            if (requests()) {
                requests()->showPoint(k);
            }
        });
        // The current point only fills the label; addLinkTo receives just the target.
        const std::int32_t from = map.overlay().currentPoint;
        QAction* link = menu->addAction(
            QString::fromStdString(mapMenuText(MapMenuText::AddLinkHere, code, from, *point)));
        link->setObjectName("mapAddLink");
        QObject::connect(link, &QAction::triggered, menu, [this, k = *point] {
            if (requests()) {
                requests()->addLinkTo(k);
            }
        });
    } else {
        QAction* use = menu->addAction(QString::fromUtf8(mapText(MapText::UseForAdd, code)));
        use->setObjectName("mapUseForAdd");
        // The y of this point is the world's Z; the height is taken separately from nearestY while
        // the menu is built.
        const QPointF ground = map.viewport().toWorld(position, map.size());
        QObject::connect(use, &QAction::triggered, menu, [this, ground, y = map.nearestY(ground)] {
            if (requests()) {
                requests()->useForAdd(ground.x(), ground.y(), y);
            }
        });
    }
    return menu;
}

} // namespace trovela
