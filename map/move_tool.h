#pragma once

// The map's Move tool: a press on a point and a drag carry the point with the cursor,
// drawn there with its links while nothing is written; the release moves it to that
// place on the ground, X and Z from the cursor and its own Y, in one write and one undo
// step. Esc during the drag puts it back and writes nothing, and so does a release
// where the press was. A drag on the ground pans, the wheel zooms, as when browsing.

#include "map/browse_tool.h"

#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

namespace trovela {

class MoveTool : public BrowseTool {
  public:
    using BrowseTool::BrowseTool;

    void mousePressed(QMouseEvent& event) override;
    void mouseMoved(QMouseEvent& event) override;
    void mouseReleased(QMouseEvent& event) override;
    void keyPressed(QKeyEvent& event) override;
    void paintOverlay(QPainter& painter, const QRect& area) override;

    /// The point being dragged; none between drags.
    std::optional<std::int32_t> dragged() const;

  private:
    /// Where the dragged point and its links are drawn now, on the canvas.
    QRectF dragArea() const;
    /// Ends the drag without writing, the point drawn where it lies again.
    void dropDrag();

    struct Drag {
        std::int32_t point = 0;
        QPointF pressedAt; ///< where the press was, on the canvas
        QPointF cursor;    ///< where the point is drawn
        bool moved = false; ///< the cursor went farther than a click's slack
        /// The points its links lead to or come from, on the ground (X, Z).
        std::vector<QPointF> ends;
    };
    std::optional<Drag> m_drag;
};

} // namespace trovela
