#pragma once

// The editor's state between actions and every action the window offers. Each action
// opens the check.bin by its path, does its work, closes it, and returns what the
// window must show or where the browser must move next. The window only shows and
// forwards; nothing here knows about widgets.

#include "browser/feedback.h"
#include "location/location_file.h"
#include "waypoint/result.h"
#include "waypoint/route_state.h"
#include "waypoint/waypoint_file.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace trovela {

/// The shared record buffers: each holds whatever record was read or prepared last.
struct RecordBuffers {
    PointRecord pointBuffer;
    LinkRecord linkBuffer;
    PointRecord scanBuffer; ///< only the N.P. uniqueness scan reads into it
};

/// What the browser shows for one point.
struct PointView {
    std::int32_t index = 0;
    /// The point's record; nothing when it could not be read (the boxes stay empty).
    std::optional<PointRecord> point;
    /// The links shown in the grid, at most 16, in row order.
    std::vector<LinkRecord> links;
};

enum class OpenStatus {
    Failed,       ///< the file could not be read: the previous document stays
    Opened,       ///< point 0 can be shown
    NotBrowsable, ///< the count is shown, but no point: no document is open now
};

struct OpenOutcome {
    OpenStatus status = OpenStatus::Failed;
    std::int32_t pointCount = 0; ///< for Opened and NotBrowsable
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
    NoInput,        ///< no document, or a coordinate box that holds no number
    NotFloat32,     ///< a coordinate that a float32 cannot hold
    Full,           ///< the file already holds the most points the editor can reach
    Unwritable,     ///< the document could not be opened for writing, or not replaced
    Unreadable,     ///< the document could not be read
    Malformed,      ///< the file's counts run past its end
    TargetTooLarge, ///< a link target would pass 32767
    RouteStep,      ///< the route cannot take this step (its distance does not fit a float32)
};

struct AddOutcome {
    bool inserted = false;
    AddRefusal refusal = AddRefusal::None;
    std::int32_t newIndex = 0;   ///< index of the new point
    std::int32_t pointCount = 0; ///< the count after the insertion

    static AddOutcome refused(AddRefusal why) { return {false, why}; }
};

/// The inputs of the proximity search. Each is nothing when its box is not a number.
struct ProximityInput {
    std::optional<double> x, z;
    std::optional<double> range;
};

class Editor {
  public:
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
    void resetRouteOptions() { m_routeOptions = RouteOptions::ready(); }
    /// Makes path the document and reads its point count. The window then sets the
    /// scroll bar to position 1, which shows point 0.
    OpenOutcome open(const std::filesystem::path& path);
    /// Shows the point at position (index + 1) and remembers its offsets.
    PointView showPoint(std::int32_t position);
    /// Position for a typed index (go to) or a link's target (follow link): value + 1
    /// rounded half to even, or nothing when it is no point of the file.
    std::optional<std::int32_t> positionForIndex(std::optional<double> value) const;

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

    // ----- searching; each returns the position to move the browser to
    std::optional<std::int32_t> findNp(double value, bool startAfterCurrent, Feedback& feedback);
    std::optional<std::int32_t> findNextType(std::int32_t comboIndex);
    std::optional<std::int32_t> findNearby(const ProximityInput& input, Feedback& feedback);

    // ----- adding points and routes
    AddOutcome add(const AddInput& input, Feedback& feedback);

  private:
    /// Opens the document for an action that writes. Refused without a document, and
    /// when another program has shortened the file since the editor last read its size:
    /// offsets computed before would no longer describe it.
    Result<WaypointFile> openDocumentForWriting() const;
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
    /// The file's size when the editor last read it (open, show, add).
    std::int64_t m_knownSize = 0;
    RecordBuffers m_buffers;
    std::int32_t m_currentPoint = 0;
    std::int64_t m_currentPointOffset = 0;
    std::int64_t m_currentFirstLinkOffset = 0;
    RouteState m_route;
    RouteOptions m_routeOptions;
    std::int32_t m_editedLinkRow = 0;
    /// Rows of the grid that show a link read from the file; only they can be saved.
    std::int32_t m_shownLinkRows = 0;
    char m_languageCode = 'e';
    LocationList m_locations;
};

} // namespace trovela
