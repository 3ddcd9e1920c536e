#pragma once

// The tool of placing a picture under the map: a click on the picture gives a pixel, the
// click after it on a point of the file the place that pixel shows; panning and zooming
// go on as in browsing. It marks each pair: a cross on the picture's pixel, a ring on
// its place, a line between.

#include "map/browse_tool.h"
#include "map/picture_fit.h"

#include <functional>
#include <optional>
#include <vector>

namespace trovela {

/// A pair while it is being made: either half may be missing.
struct PairInMaking {
    std::optional<QPointF> pixel; ///< u, v on the picture
    std::optional<QPointF> place; ///< X, Z on the ground
};

class PlacePictureTool : public BrowseTool {
  public:
    /// pixelPicked gets u and v of a click on the picture; placePicked X and Z of the
    /// point of the file clicked after it.
    PlacePictureTool(MapCanvas& canvas, std::function<void(QPointF)> pixelPicked,
                     std::function<void(QPointF)> placePicked);

    /// Whether the next click names a pixel (else a place).
    bool awaitsPixel() const { return m_awaitsPixel; }
    void setAwaitsPixel(bool pixel) { m_awaitsPixel = pixel; }
    /// The pairs to mark.
    void setPairs(std::vector<PairInMaking> pairs);

    void paintOverlay(QPainter& painter, const QRect& area) override;
    QMenu* menuAt(const QPointF& position) override;

  protected:
    void clicked(const QPointF& position) override;

  private:
    std::function<void(QPointF)> m_pixelPicked, m_placePicked;
    std::vector<PairInMaking> m_pairs;
    bool m_awaitsPixel = true;
};

} // namespace trovela
