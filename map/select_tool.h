#pragma once

// The map's Select tool: a click on a point selects it alone, Shift+click adds it to the
// selection or takes it out; a drag draws a rectangle that selects every point in it
// (Shift adds them); Ctrl+A selects every point the map draws; Esc drops a rectangle
// being drawn. The wheel zooms as when browsing. Selecting one point also puts it on
// show. A right click offers the edits on the selection.

#include "map/browse_tool.h"

#include <QRectF>
#include <optional>

namespace trovela {

class SelectTool : public BrowseTool {
  public:
    using BrowseTool::BrowseTool;

    void mousePressed(QMouseEvent& event) override;
    void mouseMoved(QMouseEvent& event) override;
    void mouseReleased(QMouseEvent& event) override;
    void keyPressed(QKeyEvent& event) override;
    QMenu* menuAt(const QPointF& position) override;
    void paintOverlay(QPainter& painter, const QRect& area) override;

    /// The rectangle being drawn, on the canvas; none between drags.
    std::optional<QRectF> rubberBand() const;

  private:
    /// Selects points, alone or, with adding, beside the selection.
    void select(std::vector<std::int32_t> points, bool adding);

    std::optional<QPointF> m_pressedAt;
    QPointF m_cursor;
    bool m_dragging = false;
};

} // namespace trovela
