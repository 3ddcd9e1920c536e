#pragma once

// The map's Link tool: a click on point A chooses it, a click on point B then adds the
// link A -> B as Add link writes it (Shift+click: both ways). Ctrl+click within a few
// pixels of a link's line deletes every link from the line's nearer end to its other
// end (Ctrl+Shift+click: both directions). The chosen point is ringed until the next
// click on a point uses it or Esc drops it. A drag pans, the wheel zooms, as when
// browsing.

#include "map/browse_tool.h"

#include <optional>
#include <utility>

namespace trovela {

class LinkTool : public BrowseTool {
  public:
    using BrowseTool::BrowseTool;

    /// How near a Ctrl+click must come to a link's line, in pixels.
    static constexpr double lineReach = 4;

    void mouseReleased(QMouseEvent& event) override;
    void keyPressed(QKeyEvent& event) override;
    void paintOverlay(QPainter& painter, const QRect& area) override;
    QString status() const override;

    /// Point A, chosen by the first click; none before it.
    std::optional<std::int32_t> chosen() const { return m_chosen; }
    /// The line drawn nearest to a position on the canvas, within lineReach, as its end
    /// nearer to the position and its other end; none when no line comes that near.
    std::optional<std::pair<std::int32_t, std::int32_t>> lineAt(const QPointF& position) const;

  protected:
    void clicked(const QPointF& position) override;

  private:
    void choose(std::optional<std::int32_t> point);

    std::optional<std::int32_t> m_chosen;
    Qt::KeyboardModifiers m_modifiers; ///< of the release that ends a click
};

} // namespace trovela
