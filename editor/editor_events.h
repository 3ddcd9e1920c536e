#pragma once

// What the editor tells its views after each action: once, when the action is over, one
// EditorChange that says everything the action changed. Views (the main window's
// controls, the map, the Edit menu) subscribe and bring themselves up to date from it,
// so that no action's handler has to refresh another view by hand.

#include "waypoint/waypoint_file.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace trovela {

/// Rows of the link grid: the links of the point on show that the editor shows, and the
/// only ones a row save or Delete link can reach.
inline constexpr int linkGridRows = 16;

/// What the browser shows for one point.
struct PointView {
    std::int32_t index = 0;
    /// The point's record; nothing when it could not be read (the boxes stay empty).
    std::optional<PointRecord> point;
    /// The links shown in the grid, at most 16, in row order.
    std::vector<LinkRecord> links;
};

/// What happened to the document as a whole.
enum class DocumentEvent {
    None,
    Opened, ///< another file was opened and can be browsed
    Reread, ///< another program changed the document, and it was read again
    Closed, ///< no document can be browsed any more (opened or read again without points)
};

/// Points whose records or links an action wrote: first to last, both included. The
/// range may take in points that kept their bytes, never leave out one that did not.
struct WrittenPoints {
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool countChanged = false; ///< the file gained or lost points

    bool operator==(const WrittenPoints&) const = default;
};

/// Everything one action changed.
struct EditorChange {
    DocumentEvent document = DocumentEvent::None;
    /// For a document event: the point count read, nothing when none could be read.
    std::optional<std::int32_t> pointCount;
    std::optional<WrittenPoints> written;
    /// The route being built or the route-position options changed.
    bool routeChanged = false;
    /// The point the action showed, as read.
    std::optional<PointView> pointShown;
    /// The point (index) the action put on show without reading it, after a write that
    /// moved points or their links: the browser brings it up.
    std::optional<std::int32_t> pointToShow;

    /// Undo and Redo have other steps to offer: every write and every document event
    /// changes the history.
    bool historyChanged() const { return document != DocumentEvent::None || written.has_value(); }
    bool empty() const { return !historyChanged() && !routeChanged && !pointShown && !pointToShow; }
};

/// A view of the editor. The editor calls it once after each action that changed
/// something; a listener may start another action from it, which is told of in turn.
class EditorListener {
  public:
    virtual ~EditorListener() = default;
    virtual void editorChanged(const EditorChange& change) = 0;
};

} // namespace trovela
