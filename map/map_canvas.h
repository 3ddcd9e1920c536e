#pragma once

// The canvas of the map window: paints the map in its viewport, zooms with the wheel
// about the cursor, pans by dragging, shows a point's fields under the cursor and
// reports a click on a point.

#include "map/map_painter.h"

#include <QWidget>

namespace trovela {

class MapCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit MapCanvas(QWidget* parent = nullptr);

    /// The map to draw, owned by the caller; the first one given is fitted in view.
    void setData(const MapData* data);
    void setOverlay(const MapOverlay& overlay);
    /// The language of the legend and the hover text.
    void setLanguage(char code) { m_language = code; }
    /// Zooms and pans so that every point shows, with a margin.
    void fitAll();
    /// Pans so that point lies in the middle; a point off the map is left alone.
    void centreOn(std::int32_t point);
    const MapViewport& viewport() const { return m_viewport; }
    /// The point drawn nearest to a position on the canvas, within a few pixels.
    std::optional<std::int32_t> pointAt(const QPointF& position) const;

  signals:
    /// A click (not a drag) on a point.
    void pointClicked(std::int32_t point);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    const MapData* m_data = nullptr;
    MapOverlay m_overlay;
    MapViewport m_viewport;
    bool m_fitted = false;
    char m_language = 'e';
    std::optional<QPointF> m_pressedAt;
    QPointF m_lastDrag;
    bool m_dragged = false;
};

} // namespace trovela
