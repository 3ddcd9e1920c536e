#pragma once

// The map's Route tool: each left click on the ground adds the next point of a route
// where it lands, as Add does with the coordinates of the click in its boxes (the first
// click the Start, the next ones Middle points, Shift+click the End); a click on a point
// of the file while a route is open joins the route to it. The Y of a new point is the
// Y typed in the tool's box, or the nearest point's. A dashed line runs from the route's
// last point to the cursor; a drag pans and the wheel zooms as when browsing.

#include "map/browse_tool.h"

#include <QString>
#include <deque>
#include <memory>

class QLineEdit;
class QTimer;

namespace trovela {

class RouteTool : public BrowseTool {
  public:
    /// fixedY is the tool's box of a fixed Y (null for none).
    RouteTool(MapCanvas& canvas, const QLineEdit* fixedY);
    ~RouteTool() override;

    void mouseMoved(QMouseEvent& event) override;
    void mouseReleased(QMouseEvent& event) override;

    /// Why the last click did nothing, if it did nothing, then what the next click does.
    QString status() const override;

  protected:
    void clicked(const QPointF& position) override;

  private:
    struct Click {
        QPointF ground; ///< X and Z
        bool shift = false;
    };
    /// Adds or joins at a place on the ground, the map up to date with the file.
    void step(const Click& click);
    /// Makes the clicks that waited for the map, one each time it is up to date again.
    void stepWhenReady();

    /// Tells the canvas when the status changed.
    void refreshStatus();

    const QLineEdit* m_fixedY;
    bool m_shift = false;  ///< the click under way is a Shift+click
    QString m_refusal;     ///< why the last click did nothing; empty when it did something
    QString m_shown;       ///< the status last shown
    /// Clicks made while the map was reading the file again after a write: their points'
    /// indexes and the nearest Y are the file's only once it is read. Dropped with the
    /// tool (Esc), nothing written.
    std::deque<Click> m_waiting;
    std::unique_ptr<QTimer> m_ready;
};

} // namespace trovela
