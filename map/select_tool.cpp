/*
 * Turns presses, drags and keys into a new list of point indexes, which passes through select() to
 * the canvas; the canvas holds the selection, the tool just the gesture. m_pressedAt is set while
 * a left press is under way, and m_dragging tells a rectangle from a click. rubberBand() derives
 * the rectangle from these two and the cursor, so it has to be read before they are reset.
 */
#include "map/select_tool.h"

#include "lang/ui_texts.h"
#include "map/map_canvas.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace trovela {

void SelectTool::mousePressed(QMouseEvent& event) {
    if (event.button() == Qt::LeftButton) {
        m_pressedAt = event.position();
        m_cursor = event.position();
        m_dragging = false;
    }
}

void SelectTool::mouseMoved(QMouseEvent& event) {
    if (!m_pressedAt || !(event.buttons() & Qt::LeftButton)) {
        BrowseTool::mouseMoved(event); // the cursor's ring and hover text
        return;
    }
    const QRectF before = rubberBand().value_or(QRectF());
    m_cursor = event.position();
    // The distance is |dx| + |dy|, so 3 across and 2 down count as 5. Once past the slack the
    // gesture stays a drag, even if the cursor comes back to its start.
    if ((m_cursor - *m_pressedAt).manhattanLength() > clickSlack) {
        m_dragging = true;
    }
    // Repaints the old and the new rectangle together, or a shrinking one would leave traces; the
    // 2 pixels around them cover the outline.
    canvas().update(
        before.united(rubberBand().value_or(QRectF())).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void SelectTool::mouseReleased(QMouseEvent& event) {
    if (event.button() != Qt::LeftButton || !m_pressedAt) {
        return;
    }
    const bool adding = event.modifiers() & Qt::ShiftModifier;
    const auto band = rubberBand();
    m_pressedAt.reset();
    if (band) {
        m_dragging = false;
        canvas().update(band->toAlignedRect().adjusted(-2, -2, 2, 2));
        select(canvas().pointsIn(*band), adding);
        return;
    }
    const auto k = canvas().pointAt(event.position());
    if (!k) {
        // A plain click on empty ground clears the selection, while Shift keeps it, so that a
        // missed Shift+click loses nothing.
        if (!adding) {
            select({}, false);
        }
        return;
    }
    if (adding) {
        std::vector<std::int32_t> now = canvas().selection();
        // The search needs the canvas's selection in ascending order. With 2, 5, 9 selected,
        // Shift+click on 5 leaves 2, 9, and on 7 gives 2, 5, 7, 9.
        const auto at = std::lower_bound(now.begin(), now.end(), *k);
        if (at != now.end() && *at == *k) {
            now.erase(at); // Shift+click on a selected point takes it out
        } else {
            now.insert(at, *k);
        }
        // The list is already the whole new selection; with adding true, a point just taken out
        // would come back.
        select(std::move(now), false);
        return;
    }
    select({*k}, false);
}

void SelectTool::keyPressed(QKeyEvent& event) {
    if (event.matches(QKeySequence::SelectAll)) {
        select(canvas().shownPoints(), false);
        event.accept();
        return;
    }
    if (event.key() == Qt::Key_Escape && m_pressedAt) {
        const auto band = rubberBand();
        // With the press forgotten, the button's later release selects nothing.
        m_pressedAt.reset();
        m_dragging = false;
        if (band) {
            canvas().update(band->toAlignedRect().adjusted(-2, -2, 2, 2));
        }
        event.accept();
        return;
    }
    event.ignore();
}

std::optional<QRectF> SelectTool::rubberBand() const {
    if (!m_pressedAt || !m_dragging) {
        return std::nullopt;
    }
    return QRectF(*m_pressedAt, m_cursor).normalized();
}

void SelectTool::select(std::vector<std::int32_t> points, bool adding) {
    if (adding) {
        const auto& now = canvas().selection();
        // The joined list can repeat points and be out of order: 4, 7 added to 2, 4 gives 4, 7, 2,
        // 4. The test for a single point below therefore asks the canvas, not this list.
        points.insert(points.end(), now.begin(), now.end());
    }
    canvas().setSelection(std::move(points));
    if (canvas().selection().size() == 1 && requests()) {
        requests()->showPoint(canvas().selection().front());
    }
}

QMenu* SelectTool::menuAt(const QPointF& position) {
    (void)position;
    MapCanvas& map = canvas();
    const std::vector<std::int32_t> points = map.selection();
    if (points.empty()) {
        return nullptr;
    }
    const char code = map.language();
    auto* menu = new QMenu(&map);
    const auto item = [&](MapText text, const char* name, auto run) {
        QAction* action = menu->addAction(QString::fromUtf8(mapText(text, code)));
        action->setObjectName(QString::fromLatin1(name));
        // Captures copies, since the action fires after this function has returned; it works on
        // the points selected when the menu was made. The menu as context ends the connection with
        // it, and requests() is checked at the time of the click.
        QObject::connect(action, &QAction::triggered, menu, [this, points, run] {
            if (requests()) {
                run(*requests(), points);
            }
        });
    };
    item(MapText::DeleteSelected, "mapDeleteSelected",
         [](MapRequests& r, const auto& p) { r.editSelection(SelectionEdit::DeletePoints, p); });
    item(MapText::SetSelectedY, "mapSetSelectedY",
         [](MapRequests& r, const auto& p) { r.changeSelectionY(p); });
    item(MapText::DeleteLinksAmong, "mapDeleteLinksAmong", [](MapRequests& r, const auto& p) {
        r.editSelection(SelectionEdit::DeleteLinksAmong, p);
    });
    item(MapText::MakeTwoWay, "mapMakeTwoWay",
         [](MapRequests& r, const auto& p) { r.editSelection(SelectionEdit::MakeTwoWay, p); });
    return menu;
}

void SelectTool::paintOverlay(QPainter& painter, const QRect& area) {
    (void)area;
    if (const auto band = rubberBand()) {
        painter.save();
        painter.setPen(QPen(QColor(255, 200, 0), 1, Qt::DashLine));
        painter.setBrush(QColor(255, 200, 0, 40));
        painter.drawRect(*band);
        painter.restore();
    }
}

} // namespace trovela
