#pragma once

// The editor's state between actions and every action the window offers. Each action
// opens the check.bin by its path, does its work, closes it, and returns what the
// window must show or where the browser must move next. The window only shows and
// forwards; nothing here knows about widgets.

#include "editor/editor_events.h"
#include "editor/feedback.h"
#include "editor/history.h"
#include "lang/explanations.h"
#include "location/location_file.h"
#include "waypoint/checker.h"
#include "location/proximity.h"
#include "waypoint/backup.h"
#include "waypoint/commit.h"
#include "waypoint/move_point.h"
#include "waypoint/result.h"
#include "waypoint/route_state.h"
#include "waypoint/selection_edits.h"
#include "waypoint/structural_edits.h"
#include "waypoint/waypoint_file.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace trovela {

/// The shared record buffers: each holds whatever record was read or prepared last.
struct RecordBuffers {
    PointRecord pointBuffer;
    LinkRecord linkBuffer;
    PointRecord scanBuffer; ///< only the N.P. uniqueness scan reads into it
};

enum class OpenStatus {
    Failed,       ///< the file could not be read: the previous document stays
    Opened,       ///< point 0 can be shown
    NotBrowsable, ///< the count is shown, but no point: no document is open now
};

struct OpenOutcome {
    OpenStatus status = OpenStatus::Failed;
    std::int32_t pointCount = 0; ///< for Opened and NotBrowsable
    /// For an open that gives Opened: point 0, shown as showIndex(0) shows it, read
    /// through the open's own handle.
    PointView first;
};

/// What Undo or Redo did.
struct HistoryOutcome {
    bool done = false;
    std::int32_t pointCount = 0; ///< the count now
    std::int32_t point = 0;      ///< index of the point the step touched, or of the last one left
};

/// The seven nen fields as typed, in window order.
struct NenInput {
    double nen1 = 0, nen2 = 0, nen31 = 0, nen32 = 0, nen4 = 0, nen5 = 0, nen6 = 0;
};

/// The inputs of Add. A coordinate is nothing when its box is empty or not a number.
struct AddInput {
    std::optional<double> x, y, z;
    PointKind kind = PointKind::Bars;
    RoutePosition position = RoutePosition::Start;
};

/// Why Add inserted nothing.
enum class AddRefusal {
    None,
    NoDocument,         ///< no document with points is open
    NoInput,            ///< a coordinate box that holds no number
    NotFloat32,         ///< a coordinate that a float32 cannot hold
    Full,               ///< the file already holds the most points the editor can reach
    Unwritable,         ///< the document could not be opened for writing, or not replaced
    Unreadable,         ///< the document could not be read
    Malformed,          ///< the file's counts run past its end
    TargetTooLarge,     ///< a link target would pass 32767
    RouteStepDisabled,  ///< the route position asked for is not enabled now
    NoPreviousPoint,    ///< Middle or End while the route's previous point is no point
    DistanceNotFloat32, ///< the distance to the route's previous point does not fit a float32
    FileChanged,        ///< another program changed the file: it was read again, nothing added
};

struct AddOutcome {
    bool inserted = false;
    AddRefusal refusal = AddRefusal::None;
    std::int32_t newIndex = 0;   ///< index of the new point
    std::int32_t pointCount = 0; ///< the count after the insertion

    static AddOutcome refused(AddRefusal why) { return {false, why}; }
};

/// What a structural edit (deleting a point, adding or deleting a link) did.
enum class StructuralStatus {
    Done,
    NoDocument,  ///< no document is open, or no point of it is on show
    Refused,     ///< the file cannot take the edit: see the refusal
    Unwritable,  ///< the document could not be opened for writing, or not replaced
    Unreadable,  ///< the document could not be read
    FileChanged, ///< another program changed the file: it was read again, nothing written
};

struct StructuralOutcome {
    StructuralStatus status = StructuralStatus::NoDocument;
    std::optional<Refusal> refusal; ///< why, for Refused
    std::int32_t pointCount = 0;    ///< the count after the edit
    std::int32_t point = 0;         ///< index of the point to show next

    bool done() const { return status == StructuralStatus::Done; }
};

/// One link of the point on show and its row among the point's links.
struct ListedLink {
    std::int32_t row = 0;
    LinkRecord link;
};

/// What deleting the point on show takes with it.
struct DeletionPreview {
    std::int32_t point = 0;
    std::int32_t linksInto = 0; ///< links of other points into it, deleted with it
};

/// An edit on several points at once, the map's selection.
enum class SelectionEdit {
    DeletePoints,     ///< delete them with every link into them
    DeleteLinksAmong, ///< delete every link from one of them to one of them
    MakeTwoWay,       ///< add the missing back link of every link among them
};

/// What an edit on several points would take away or add, for its confirmation.
struct SelectionPreview {
    std::int32_t points = 0; ///< the points named, each once
    /// Deleting points: the links of other points into them; the links among them
    /// deleted; the back links added.
    std::int32_t links = 0;
};

/// After each action that changed anything, the editor tells every listener once what
/// changed (see editor_events.h).
///
/// Points are counted by index, from 0, in every call and every outcome; the window
/// alone turns an index into its scroll bar's value and back.
class Editor {
  public:
    // ----- the views that follow the editor; each must outlive its subscription
    void addListener(EditorListener& listener);
    void removeListener(EditorListener& listener);

    // ----- state
    bool hasDocument() const { return m_hasDocument; }
    const std::filesystem::path& documentPath() const { return m_documentPath; }
    std::int32_t pointCount() const { return m_pointCount; }
    std::int32_t currentPoint() const { return m_currentPoint; }
    std::int64_t currentPointOffset() const { return m_currentPointOffset; }
    std::int64_t currentFirstLinkOffset() const { return m_currentFirstLinkOffset; }
    const RecordBuffers& buffers() const { return m_buffers; }
    const RouteState& routeState() const { return m_route; }
    const RouteOptions& routeOptions() const { return m_routeOptions; }
    std::int32_t editedLinkRow() const { return m_editedLinkRow; }
    char languageCode() const { return m_languageCode; }
    void setLanguageCode(char code) { m_languageCode = code; }
    LocationList& locations() { return m_locations; }
    const LocationList& locations() const { return m_locations; }

    // ----- opening and browsing
    /// First step of every open, also when its dialog is then cancelled.
    void resetRouteOptions();
    /// Makes path the document, reads its point count and shows point 0; the window
    /// then moves its browser to point 0 and fills in what the outcome holds.
    OpenOutcome open(const std::filesystem::path& path);
    /// Shows the point at index and remembers its offsets.
    PointView showIndex(std::int32_t index);
    /// The index a typed number (go to) or a link's target (follow link) names: the
    /// value rounded half to even, or nothing when it is no point of the file.
    std::optional<std::int32_t> indexOfValue(std::optional<double> value) const;

    // ----- editing point fields; a coordinate of nothing keeps the stored value
    Status saveY(std::optional<double> y);
    Status saveZ(std::optional<double> z);
    Status saveNp(double value, Feedback& feedback);
    Status saveNen(const NenInput& values);

    // ----- editing links
    void beginLinkEdit(std::int32_t row) { m_editedLinkRow = row; }
    /// The dialog's OK: new target for row editedLinkRow; distance nothing keeps the stored one.
    Status acceptLinkEdit(double target, std::optional<double> distance);
    /// Row save: target, the point's type as link type, and the distance.
    Status saveLinkRow(std::int32_t row, std::optional<double> distance, double target,
                       double type);

    // ----- searching; each returns the index of the point found, to move the browser to
    std::optional<std::int32_t> findNpIndex(double value, bool startAfterCurrent,
                                            Feedback& feedback);
    std::optional<std::int32_t> findNextTypeIndex(std::int32_t comboIndex);
    std::optional<std::int32_t> findNearbyIndex(const ProximityInput& input, Feedback& feedback);

    // ----- adding points and routes
    AddOutcome add(const AddInput& input, Feedback& feedback);

    // ----- deleting points, adding and deleting links, each in one rewrite of the file
    /// What deleting the point on show would take with it. Nothing when no point is on
    /// show, when it is the file's only point, or when the file cannot be read and
    /// written as the deletion needs (another program's change is then told).
    std::optional<DeletionPreview> previewDeletion();
    /// Deletes point index with every link into it. The point now at index is shown
    /// next, the one before it when index was the last.
    StructuralOutcome deletePoint(std::int32_t index);
    /// Adds a link from point from to point to, and with bothWays one back from to to
    /// from; from is shown next. Every refusal is told through feedback, with its
    /// reason; so is the end of the route when the link leaves its previous point.
    StructuralOutcome addLink(std::int32_t from, std::int32_t to, bool bothWays,
                              Feedback& feedback);
    /// Deletes the link in row of the grid of the point on show, which is shown next.
    StructuralOutcome deleteLink(std::int32_t row);
    /// Every link of the point on show in row order, the rows past the grid's too; the
    /// route's open slot, which is no link, left out. Nothing when no point is on show or
    /// its links cannot be read.
    std::optional<std::vector<ListedLink>> linksOfPointOnShow();
    /// Deletes link row (from 0, any of the point's rows) of the point on show as Delete
    /// link of a grid row deletes it; refused (NoSuchLink) for a row it lacks and for the
    /// route's open slot.
    StructuralOutcome deleteLinkAt(std::int32_t row);
    /// Deletes every link from point from to point to, and with bothWays every one from
    /// to to from, as trovela-cli unlink does; the route's open slot is none of them.
    /// from is shown next. A refusal is told through feedback.
    StructuralOutcome deleteLinksBetween(std::int32_t from, std::int32_t to, bool bothWays,
                                         Feedback& feedback);
    /// Ends the route being built at its previous point: the open slot is removed as
    /// Delete link of that slot removes it, and the route options go to Ready; one step
    /// of the history. NoDocument when no route is open.
    StructuralOutcome endRoute();
    /// Ends the route being built on point, a point of the file, instead of on a new End
    /// point: the open slot leads to point with the link type of kind, point gets the link
    /// back (see joinRoute in route_join.h), and the route options go to Ready; one step of
    /// the history, point shown next. NoDocument when no route is open; Refused, nothing
    /// written, for an N.P. kind (NoSuchLink), the previous point itself, a point the
    /// previous one already links to, a point with 255 links.
    StructuralOutcome joinRoute(std::int32_t point, PointKind kind);
    /// Whether a route is being built, and so whether endRoute can end it.
    bool routeOpen() const { return m_hasDocument && !m_routeOptions.startEnabled; }

    // ----- edits on several points at once, each one rewrite and one undo step; the
    // route's open slot is no link to any of them
    /// What edit would change, or nothing when it would be refused or the document
    /// cannot be read as the edit needs.
    std::optional<SelectionPreview> previewSelectionEdit(SelectionEdit edit,
                                                         std::span<const std::int32_t> points);
    /// Makes edit on the points. After a deletion the point now at the lowest deleted
    /// index is shown (the last one when none is left there), else the point on show stays.
    StructuralOutcome editSelection(SelectionEdit edit, std::span<const std::int32_t> points);
    /// Sets or shifts the Y of the points, as the Y save writes Y.
    StructuralOutcome setSelectionY(std::span<const std::int32_t> points, YChange change);
    // ----- moving a point, in one rewrite of the file
    /// The record of the point on show as the file holds it now, for the move's dialog;
    /// nothing when no point is on show or it cannot be read.
    std::optional<PointRecord> pointToMove();
    /// Moves a point to new coordinates and its place in X order (see movePoint); the
    /// route being built goes on. The point is shown next at its new index.
    StructuralOutcome movePoint(const MoveRequest& request);
    /// Moves point to x and z on the ground with the Y the file holds for it: movePoint
    /// with its stored Y, read in the same read as the move's.
    StructuralOutcome movePointOnGround(std::int32_t point, double x, double z);

    // ----- the checker's fixes
    /// What the checker finds in the document as the editor sees it: the first slot of
    /// the point a route being built ends at is the route's, no fault.
    CheckOptions checkOptions() const;
    /// Mends those of chosen that a check of the file as it is now still finds, in one
    /// rewrite and one undo step; the route being built follows its point. Refused
    /// (NoSuchLink) when none of them is left to mend. The point on show stays, where
    /// the X order moved it.
    StructuralOutcome fix(const std::vector<Finding>& chosen);

    // ----- undo and redo of every write, through the same commit path
    const History& history() const { return m_history; }
    /// Takes the last write back: the file gets exactly the bytes it held before it, the
    /// route state and options become what they were. Refused, with the history cleared,
    /// when the file no longer holds what the write left.
    HistoryOutcome undo();
    /// Makes the last undone write again, bytes and route state as it left them.
    HistoryOutcome redo();

    // ----- another program's changes and the run's backups
    /// Where the editor says that another program changed the document; nowhere if null.
    void setNoticeFeedback(Feedback* feedback) { m_noticeFeedback = feedback; }
    RunBackups& backups() { return m_backups; }

  private:
    /// Held by every action while it runs: when the outermost one ends, what it changed
    /// is told to the listeners.
    class Announcement {
      public:
        explicit Announcement(Editor& editor);
        ~Announcement();
        Announcement(const Announcement&) = delete;
        Announcement& operator=(const Announcement&) = delete;

      private:
        Editor& m_editor;
    };
    void noteDocument(DocumentEvent event, std::optional<std::int32_t> pointCount);
    void noteWritten(std::int32_t first, std::int32_t last, bool countChanged);
    /// Every point of the file as it is now, after a write that rewrote it.
    void noteRewritten(std::int32_t countBefore);
    void announce();

    /// Opens the document for an action and compares it with what the editor last saw:
    /// identity, size and modification time from the open's own check. When another
    /// program changed it, the document is read again through this handle as an open
    /// reads it and the change is told; an action that reads goes on with the handle,
    /// one that writes gets FileChanged and writes nothing.
    Result<WaypointFile> openDocument(Access access);
    /// The document opened to read the point on show; nothing when none is on show, or
    /// the document is gone or was read again with fewer points.
    std::optional<WaypointFile> openForPointOnShow();
    /// showIndex without telling the listeners.
    PointView readPoint(std::int32_t index);
    /// showIndex's reading, on a handle already compared with what was last seen.
    PointView showPointOf(const WaypointFile& file, std::int32_t index);
    /// Makes index the point on show, nothing of it read yet: its view, empty.
    PointView moveTo(std::int32_t index);
    Result<WaypointFile> openDocumentForWriting() { return openDocument(Access::ReadWrite); }
    /// Reads the changed document again through file: its count, the route options to
    /// Ready, the point on show kept when it still exists; the history is cleared.
    void reread(const WaypointFile& file);
    /// After a re-read: the point on show becomes the record with the bytes last shown,
    /// nearest the index it had, else that index (the last point when the file has no
    /// more); returns the sentence that says which, empty when no record was shown.
    std::string keepPointOnShow(const WaypointFile& file);
    /// reread, opening the document afresh.
    void rereadFromDisk();
    /// Says so when a write failed because another writer held the document's lock.
    void tellIfLocked(const Error& error);
    /// The whole document for an edit that rewrites it, read through a handle opened for
    /// writing (its open compares the file with what the editor saw), with headroom
    /// bytes to grow; FileChanged, the document read again, when its header counts other
    /// points than the editor saw.
    Result<std::vector<std::uint8_t>> readDocumentForRewrite(std::size_t headroom);
    /// Commits the image of a structural edit in place of the document, records it as
    /// kind at point and puts index show next on show.
    StructuralOutcome commitStructuralEdit(EditKind kind, std::int32_t point, StructuralEdit edit,
                                           std::int32_t show);
    /// The first slot of the route's previous point while the route waits for its next
    /// step: a placeholder, no link.
    std::optional<std::int64_t> routeOpenSlot() const;
    /// Puts image, whose header counts pointCount points, in place of the document
    /// through the commit path, and remembers what it then is. Done, or why nothing was
    /// written (the document read again when another program changed it).
    StructuralStatus replaceDocument(const std::vector<std::uint8_t>& image,
                                     std::int32_t pointCount);
    /// After a rewrite: index show goes on show, its links found when it is shown.
    void showAfterRewrite(std::int32_t show);
    /// The route being built after a structural edit: it ends when its previous point
    /// went or gained or lost links, else it follows that point to its new place.
    void followStructuralEdit(EditKind kind, const StructuralEdit& edit);
    /// Deletes link row of the point on show, one the caller found it has.
    StructuralOutcome deleteLinkOfPointOnShow(std::int32_t row);
    /// Reads the document, makes the move of request on it (with storedY, at the Y the
    /// file holds for the point), commits it and records it.
    StructuralOutcome moveReading(MoveRequest request, bool storedY);
    /// Tells that the file can take no more points.
    void tellFull(Feedback& feedback);
    /// Tells why Add link was refused.
    void tellRefusal(const Refusal& why, std::int32_t from, Feedback& feedback);
    /// Writes patch, an edit of the point on show, through the commit path and records it.
    Status commitEdit(WaypointFile& file, EditKind kind, Patch patch);
    /// Undo or redo.
    HistoryOutcome stepThroughHistory(HistoryDirection direction);
    /// stepThroughHistory, telling why when another program's change refused the step.
    HistoryOutcome refusalTold(HistoryDirection direction);
    RouteSnapshot routeSnapshot() const {
        return {m_route, m_routeOptions, m_pointCount, m_currentPoint};
    }
    /// The route's open slot while a route is open (see OpenSlot).
    OpenSlot openSlot() const;
    /// Says through the notice feedback why nothing was done, or what else an edit did.
    void explain(Explanation explanation, std::initializer_list<std::int64_t> numbers = {});
    /// A document is open and the point on show is one of its points.
    bool showsPoint() const {
        return m_hasDocument && m_currentPoint >= 0 && m_currentPoint < m_pointCount;
    }
    /// Offset of the link that row of the grid shows. NoDocument without a document,
    /// Refused for a row that shows no link read from the file.
    Result<std::int64_t> shownLinkOffset(std::int32_t row) const;
    /// saveY and saveZ: the typed value into that coordinate of the point on show.
    Status saveCoordinate(float PointRecord::*coordinate, std::optional<double> typed);

    std::filesystem::path m_documentPath;
    bool m_hasDocument = false;
    std::int32_t m_pointCount = 0;
    /// What the editor last saw of the document: after the open, and after each of its
    /// own writes.
    DocumentStamp m_seen;
    History m_history;
    RunBackups m_backups;
    std::vector<EditorListener*> m_listeners;
    /// What the action under way has changed so far, and how deep actions are nested.
    EditorChange m_change;
    int m_actionDepth = 0;
    RouteState m_routeBefore;
    RouteOptions m_routeOptionsBefore;
    Feedback* m_noticeFeedback = nullptr;
    /// Undo or Redo under way: it tells its own refusals, the re-read's notice and a
    /// write's "file gone" are not said.
    bool m_steppingHistory = false;
    RecordBuffers m_buffers;
    std::int32_t m_currentPoint = 0;
    std::int64_t m_currentPointOffset = 0;
    std::int64_t m_currentFirstLinkOffset = 0;
    /// The bytes of the point on show as last read or written; nothing before it is read.
    std::optional<PointBytes> m_shownRecord;
    RouteState m_route;
    RouteOptions m_routeOptions;
    std::int32_t m_editedLinkRow = 0;
    /// Rows of the grid that show a link read from the file; only they can be saved.
    std::int32_t m_shownLinkRows = 0;
    char m_languageCode = 'e';
    LocationList m_locations;
};

} // namespace trovela
