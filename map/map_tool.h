#pragma once

// The map canvas hands the user's input to one tool at a time: the tool decides what a
// click, a drag, the wheel, a key or a right click means, may draw marks of its own over
// the map, and asks for edits and moves through MapRequests, the one way from the map to
// the editor. A new way of working on the map is one new subclass; BrowseTool
// (browse_tool.h) is the first.

#include "editor/editor.h"
#include "waypoint/checker.h"

#include <QPointF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPainter;
class QRect;
class QWheelEvent;

namespace trovela {

class MapCanvas;

/// What the Route tool needs to know of the editor and the main window for its next click.
struct RouteContext {
    bool document = false;  ///< a file is open
    bool routeOpen = false; ///< a route is being built: Middle or End comes next
    bool npChosen = false;  ///< the main window's type options have N.P. chosen
};

/// One click of the Route tool on the ground.
struct RouteClick {
    double x = 0, z = 0;
    std::optional<double> nearestY; ///< the Y of the point nearest in X and Z
    QString fixedY;                 ///< the Y typed in the tool's box; empty for none
    bool end = false;               ///< Shift: the route's End
};

/// What a tool on the map may ask of the editor and its main window.
class MapRequests {
  public:
    virtual ~MapRequests() = default;
    /// Puts point on show in the main window, as going to it there would.
    virtual void showPoint(std::int32_t point) = 0;
    /// Adds a link from the point on show to point.
    virtual void addLinkTo(std::int32_t point) = 0;
    /// Writes a place on the ground into the coordinates of Add; y, when there is one,
    /// is the Y of the point nearest in X and Z.
    virtual void useForAdd(double x, double z, std::optional<double> y) = 0;
    /// Makes edit on the points (ascending), after asking where points or links go.
    virtual void editSelection(SelectionEdit edit, const std::vector<std::int32_t>& points) = 0;
    /// Asks for a Y or a shift of Y and writes it to the points (ascending).
    virtual void changeSelectionY(const std::vector<std::int32_t>& points) = 0;
    /// Mends these findings of the checker in one step (see Editor::fix).
    virtual void fix(const std::vector<Finding>& findings) = 0;
    /// Moves point to X and Z on the ground, keeping its Y (see Editor::movePointOnGround).
    virtual void movePoint(std::int32_t point, double x, double z) = 0;
    /// Adds a link from point from to point to, and with bothWays one back, as Add link does.
    virtual void addLink(std::int32_t from, std::int32_t to, bool bothWays) = 0;
    /// Deletes every link from point from to point to, and with bothWays every one back.
    virtual void deleteLinks(std::int32_t from, std::int32_t to, bool bothWays) = 0;
    /// The state the Route tool's next click meets; nothing open when not asked for.
    virtual RouteContext routeContext() const { return {}; }
    /// Adds the route's next point at the click, as Add does once "Use these coordinates
    /// for Add" has filled its boxes there: Start when no route is open, else Middle, or
    /// End with click.end. Empty when a point was added, else why not.
    virtual QString addRoutePoint(const RouteClick& click) {
        (void)click;
        return {};
    }
    /// Joins the route being built to point (see Editor::joinRoute). Empty when joined,
    /// else why not.
    virtual QString joinRouteTo(std::int32_t point) {
        (void)point;
        return {};
    }
};

class MapTool {
  public:
    explicit MapTool(MapCanvas& canvas) : m_canvas(canvas) {}
    virtual ~MapTool() = default;
    MapTool(const MapTool&) = delete;
    MapTool& operator=(const MapTool&) = delete;

    // Each event comes as the canvas received it; one the tool leaves alone it ignores.
    virtual void mousePressed(QMouseEvent& event);
    virtual void mouseMoved(QMouseEvent& event);
    virtual void mouseReleased(QMouseEvent& event);
    virtual void wheelTurned(QWheelEvent& event);
    virtual void keyPressed(QKeyEvent& event);
    /// The cursor left the canvas.
    virtual void cursorLeft() {}
    /// The menu of a right click at a position on the canvas, owned by the caller;
    /// null for none.
    virtual QMenu* menuAt(const QPointF& position);
    /// Draws the tool's own marks over the map and its overlay, within area.
    virtual void paintOverlay(QPainter& painter, const QRect& area);
    /// What the next click does, in the canvas's language, where the tool's state decides
    /// it; empty for the tool's fixed text. The tool tells the canvas when it changes.
    virtual QString status() const;

  protected:
    MapCanvas& canvas() const { return m_canvas; }
    /// Where requests go; null while the map serves no editor (a map shown alone).
    MapRequests* requests() const;

  private:
    MapCanvas& m_canvas;
};

} // namespace trovela
