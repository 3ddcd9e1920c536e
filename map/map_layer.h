#pragma once

// The network as a picture: painted once for a view and kept, so that what lies over it
// (the point on show, the probe, the cursor) redraws without it. A pan shifts the
// picture and paints only the strips it uncovers; a zoom draws it scaled until it is
// painted again at the new scale. The picture under the map, when there is one, is
// painted into it beneath the network.

#include "map/map_patch.h"
#include "map/map_picture.h"

#include <QImage>
#include <QSize>
#include <memory>

namespace trovela {

class NetworkLayer {
  public:
    NetworkLayer() = default;

    /// The network of data as a canvas of size (logical pixels) at the device pixel ratio
    /// dpr shows it in view, over background, in style (see paintNetwork). Needs no GUI
    /// thread: the map paints it in the background.
    static NetworkLayer render(std::shared_ptr<const MapData> data, const MapViewport& view,
                               const QSize& size, qreal dpr, MapBackground background = {},
                               std::shared_ptr<const NetworkStyle> style = {});

    bool isNull() const { return m_image.isNull(); }
    /// Whether it pictures data over background in style for a canvas of this size and
    /// ratio.
    bool fits(const MapData* data, const QSize& size, qreal dpr,
              const MapBackground& background = {}, const NetworkStyle* style = nullptr) const;
    /// Whether it was painted at the scale of view.
    bool sameScale(const MapViewport& view) const { return view.scale == m_view.scale; }

    /// Moves the picture to view, at the same scale, by whole device pixels: it shifts
    /// and paints the strips it uncovered. view is set to the centre actually reached
    /// (it differs by less than half a pixel). False, and nothing done, for another
    /// scale or a move as large as the canvas.
    bool panTo(MapViewport& view);
    /// Draws the picture onto a canvas that shows view: in place, shifted, or scaled
    /// about the centre when view has another scale.
    void draw(QPainter& painter, const MapViewport& view) const;

    /// The same picture for data, a patch of the data pictured (see map_patch.h): only
    /// the places delta names are painted again. False, and nothing done, when that would
    /// not give what painting it whole gives (the dots' size changes with the points in
    /// view) or would cost about as much.
    bool repaint(std::shared_ptr<const MapData> data, const MapDelta& delta);

    const MapViewport& view() const { return m_view; }
    const QImage& image() const { return m_image; }
    const std::shared_ptr<const MapData>& data() const { return m_data; }
    const std::shared_ptr<const NetworkStyle>& style() const { return m_style; }
    /// Strips painted by pans since the picture was painted whole.
    int stripsPainted() const { return m_strips; }

  private:
    void paintStrip(const QRectF& strip);

    /// Paints area (logical pixels) whole: the ground, the picture, the network.
    void paintArea(QPainter& painter, const QRectF& area) const;

    std::shared_ptr<const MapData> m_data;
    std::shared_ptr<const NetworkStyle> m_style;
    MapBackground m_background;
    QImage m_image;
    MapViewport m_view;
    QSizeF m_size;
    double m_dot = 1.5; ///< kept while panning, so the dots keep their size
    int m_strips = 0;
};

} // namespace trovela
