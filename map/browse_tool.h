#pragma once

// The map's first tool: a click on a point puts it on show, a drag pans, the wheel zooms
// about the cursor, the cursor names what lies under it, and a right click offers "Show"
// and "Add link from the point on show to here" on a point, "Use these coordinates for
// Add" on the ground. A tool that keeps panning and zooming derives from it.

#include "map/map_tool.h"

#include <optional>

namespace trovela {

class BrowseTool : public MapTool {
  public:
    using MapTool::MapTool;

    void mousePressed(QMouseEvent& event) override;
    void mouseMoved(QMouseEvent& event) override;
    void mouseReleased(QMouseEvent& event) override;
    void wheelTurned(QWheelEvent& event) override;
    void keyPressed(QKeyEvent& event) override;
    void cursorLeft() override;
    QMenu* menuAt(const QPointF& position) override;

  protected:
    /// How far the cursor may move between press and release for a click, in pixels.
    static constexpr int clickSlack = 3;
    /// A click (a press and release of the left button without a drag between): puts
    /// the point under it on show.
    virtual void clicked(const QPointF& position);

  private:
    /// Rings the point under the cursor and shows what lies there.
    void showHoverText(const QPointF& position, const QPoint& global);

    std::optional<QPointF> m_pressedAt; ///< where the left button went down
    QPointF m_lastDrag;
    QPointF m_panned; ///< how far the drag under way has moved the map
    bool m_dragged = false; ///< moved far enough since the press to be no click
};

} // namespace trovela
