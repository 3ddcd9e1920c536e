#pragma once

// The canvas of the map window: the network from its cached layer (see map_layer.h),
// and over it the point on show, the probe, the named positions and the point under
// the cursor, each repainted alone when it changes, and the route being built. What the
// mouse, the wheel and the keys do on it is the business of its tool (map_tool.h),
// browsing until another is set.

#include "map/map_layer.h"
#include "map/map_tool.h"
#include "map/map_worker.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>

class QMenu;

namespace trovela {

class MapLegend;

class MapCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit MapCanvas(QWidget* parent = nullptr);

    /// The map to draw (null for none); the first one given is fitted in view.
    void setData(std::shared_ptr<const MapData> data);
    /// Reads the file in the background and shows its map once it is painted; fit: in
    /// the view that fits it, else in the view on show. The open slot of check is no
    /// link of the map.
    void loadInBackground(const std::filesystem::path& path, bool fit, CheckOptions check = {});
    /// The same after an edit of the file shown: its map is patched from what changed and
    /// the network repainted only there, where the worker can.
    void followInBackground(const std::filesystem::path& path, CheckOptions check = {});
    /// Whether a map is shown (it may have no points); false after a file that could not
    /// be read.
    bool hasData() const { return m_data != nullptr; }
    const MapData& data() const;
    /// Whether a load or a painting is under way in the background.
    bool isBusy() const { return m_loadAsked.has_value() || m_worker.isBusy(); }
    /// Whether the file is being read again in the background: until it is shown, the
    /// data on show may be that of the file before its last write.
    bool isReading() const { return m_reading; }

    /// The picture under the network; painted with it, so that a pan or a zoom costs
    /// what it costs without one.
    void setBackground(MapBackground background);
    const MapBackground& background() const { return m_background; }

    void setCurrentPoint(std::int32_t point);
    /// The typed X and Z and the square of the proximity search; none hides them.
    void setProbe(std::optional<QPointF> xz, std::optional<RangeSquare> square);
    void setMarkers(std::vector<MapMarker> markers);
    /// X and Z of the previous point of the route being built, ringed with a dashed
    /// line to the cursor; none while no route is being built.
    void setRoute(std::optional<QPointF> from);
    /// The language of the legend, the hover text and the menu.
    void setLanguage(char code);
    void setLegendShown(bool shown);
    bool legendShown() const { return m_legendShown; }
    /// The legend (map_legend.h): over the canvas's top left corner, unless a window
    /// takes it into its layout.
    MapLegend* legend() const { return m_legend; }

    /// Which types show (the others are neither drawn nor picked by any tool), how the
    /// points are coloured and whether unreached points are marked. Hiding a type takes
    /// its points out of the selection.
    void setShowOptions(const MapShowOptions& options);
    const MapShowOptions& showOptions() const { return m_show; }
    /// What the network is painted with for the map on show; null without one.
    const NetworkStyle* style() const { return m_style.get(); }

    /// Zooms and pans so that the whole network shows, with a margin.
    void fitAll();
    /// Pans so that point lies in the middle; a point off the map is left alone.
    void centreOn(std::int32_t point);
    const MapViewport& viewport() const { return m_viewport; }
    const MapOverlay& overlay() const { return m_overlay; }
    /// The named positions in view, and which of their labels show.
    const std::vector<PlacedMarker>& placedMarkers() const;
    /// The point drawn nearest to a position on the canvas, within a few pixels; a point
    /// of a hidden type is never found, so no tool picks it.
    std::optional<std::int32_t> pointAt(const QPointF& position) const;
    /// What the cursor at a position shows: the fields of the point under it, in the
    /// user's number format, and the names of the named positions there.
    QString hoverTextAt(const QPointF& position) const;
    /// The tool's menu of a right click at a position, owned by the caller; null for none.
    QMenu* menuAt(const QPointF& position);

    /// The points selected, ascending, each once; drawn over the map.
    const std::vector<std::int32_t>& selection() const { return m_selection; }
    void setSelection(std::vector<std::int32_t> points);
    /// The points drawn inside a rectangle on the canvas, ascending (hidden types left out).
    std::vector<std::int32_t> pointsIn(const QRectF& area) const;
    /// Every point the map draws, ascending (hidden types left out).
    std::vector<std::int32_t> shownPoints() const;

    /// The tool that takes the input from now on, in place of the one before.
    void setTool(std::unique_ptr<MapTool> tool);
    MapTool& tool() const { return *m_tool; }
    /// Where the tools' requests go; none (the default) for a map that serves no editor.
    void setRequests(MapRequests* requests) { m_requests = requests; }
    MapRequests* requests() const { return m_requests; }

    // ----- what tools do to the view
    /// Moves the map with the cursor by a distance on the screen; cursor is where it is now.
    void panBy(const QPointF& distance, const QPointF& cursor);
    /// Zooms by factor about a position on the canvas, which keeps its place on the ground.
    void zoomAt(const QPointF& position, double factor);
    /// Rings the point under the cursor; -1 for none.
    void setHovered(std::int32_t point);
    /// Where the cursor is, for the dashed line of the route being built; none off the map.
    void setCursorAt(std::optional<QPointF> at);
    /// Whether the dashed line of the route being built runs to the cursor even where the
    /// typed coordinates' cross is.
    void setRouteToCursor(bool toCursor);
    /// The Y of the finite point nearest in X and Z to a place on the ground.
    std::optional<double> nearestY(const QPointF& ground) const;
    char language() const { return m_language; }

    /// Whether the network on show is painted at the view's scale, not drawn scaled
    /// while the painting of a zoom is under way.
    bool networkSharp() const;
    /// How often the network was painted whole, and strips of it painted for pans.
    int networkPaints() const { return m_networkPaints; }
    /// The network's picture on show.
    const NetworkLayer& layer() const { return m_layer; }
    int stripPaints() const { return m_stripsBefore + m_layer.stripsPainted(); }

  signals:
    /// A map read in the background is now shown.
    void dataReplaced();
    /// The selection changed.
    void selectionChanged();
    /// The type filter, the colours or the marks changed.
    void showOptionsChanged();
    /// What the tool's next click does changed (see MapTool::status).
    void toolStatusChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    /// Makes the layer picture the view on show: shifted for a pan, painted afresh when
    /// it cannot be; at another scale it is asked for in the background.
    void bringLayerUpToDate();
    void adoptLayer(NetworkLayer layer);
    void adoptLoaded(std::shared_ptr<const MapData> data, NetworkLayer layer);
    void setLayer(NetworkLayer layer);
    void updateAround(std::int32_t point);
    void updateProbe();
    void placeLegend();
    /// The style, the legend and the links of the point on show for the map and the
    /// options on show.
    void restyle();
    void updateCurrentLinks();
    /// Drops the selection unless next holds the selected points where they were.
    void keepSelectionFor(const MapData* next);
    void paintSelection(QPainter& painter, const QRect& area) const;

    std::shared_ptr<const MapData> m_data;
    NetworkLayer m_layer;
    MapBackground m_background;
    MapOverlay m_overlay;
    // Placed when first asked for in a view.
    mutable std::vector<PlacedMarker> m_placed;
    mutable std::optional<MapViewport> m_placedFor; ///< the view the labels were placed in
    MapViewport m_viewport;
    bool m_fitted = false;     ///< a view has been chosen (fitted once at least)
    bool m_keepFitted = false; ///< the view is the fitted one, refitted when resized
    bool m_fitLoaded = false;  ///< the map being read is fitted in view when it comes
    std::optional<std::filesystem::path> m_loadAsked; ///< a load not yet begun
    bool m_followAsked = false; ///< and it may patch the map on show
    CheckOptions m_loadCheck;                         ///< and its open slot
    MapShowOptions m_show;
    std::shared_ptr<const NetworkStyle> m_style; ///< for m_data and m_show
    SegmentIndex m_segmentIndex;                 ///< of the map at m_segmentsIndexed
    std::weak_ptr<const MapData> m_segmentsIndexed;
    MapLegend* m_legend = nullptr;
    bool m_reading = false; ///< a load asked for and not yet shown
    char m_language = 'e';
    bool m_legendShown = true;
    int m_networkPaints = 0;
    int m_stripsBefore = 0; ///< strips of the layers replaced
    MapRequests* m_requests = nullptr;
    std::vector<std::int32_t> m_selection;
    mutable QPixmap m_selectionStamp; ///< the square drawn at each selected point
    std::unique_ptr<MapTool> m_tool;
    MapWorker m_worker; ///< last: its jobs end before the rest goes
};

} // namespace trovela
