#pragma once

// A picture under the map: decoded once, away from the window's thread, and kept at
// levels of detail (the picture, then each level half as wide and high), so that a view
// draws from the level nearest its scale only the part it shows.

#include "map/map_painter.h"
#include "map/picture_fit.h"

#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace trovela {

/// Why a picture could not be shown.
enum class PictureFailure {
    Missing,        ///< no file at the path
    NotRegularFile, ///< a folder, a pipe, a device
    Unreadable,     ///< refused by the system, or not a picture any installed reader decodes
    TooLarge,       ///< more pixels than the map takes (see largestPicturePixels)
};

/// 32 768 by 32 768 pixels: 4 GiB decoded, past which the map takes no picture.
inline constexpr std::int64_t largestPicturePixels = std::int64_t(1) << 30;

class MapPicture {
  public:
    /// Levels from an image: the image itself, 32-bit, then halved until the longer side
    /// is at most smallestSide pixels. A null image gives none.
    explicit MapPicture(QImage image);

    /// Decodes the picture file at path (a regular file, never a pipe or device, which
    /// are refused without waiting on them) in whatever format an installed image reader
    /// takes, and builds its levels. progress is called now and then with the share done
    /// (0 to 1); once it returns false the decoding stops and the result is Unreadable.
    static Result<std::shared_ptr<const MapPicture>, PictureFailure>
    decode(const std::filesystem::path& path, const std::function<bool(double)>& progress = {});

    QSize size() const { return m_levels.empty() ? QSize() : m_levels.front().size(); }
    int levelCount() const { return static_cast<int>(m_levels.size()); }
    /// Level k is 2^k times smaller than the picture (rounded up).
    const QImage& level(int k) const { return m_levels[static_cast<std::size_t>(k)]; }
    /// The bytes all the levels hold.
    std::int64_t bytes() const;

    /// Below this the levels stop: a view that small shows the picture in a few tiles.
    static constexpr int smallestSide = 256;

  private:
    std::vector<QImage> m_levels;
};

/// The picture shown under the network, where and how.
struct MapBackground {
    std::shared_ptr<const MapPicture> picture; ///< null for none
    PicturePlacement placement;
    double opacity = 1; ///< 0 to 1
    bool shown = true;

    bool visible() const { return picture && shown && opacity > 0; }
    bool operator==(const MapBackground&) const = default;
};

/// The level a view draws from: the smallest whose pixels are still no smaller on
/// screen than one device pixel, so that it is never scaled down by half or more.
int levelFor(const MapPicture& picture, const PicturePlacement& placement,
             const MapViewport& viewport, qreal dpr);

/// Paints the part of the background that lies in area of a canvas of size, over what is
/// there; nothing when it is not visible.
void paintBackground(QPainter& painter, const QSizeF& size, const MapViewport& viewport,
                     const MapBackground& background, const QRectF& area);

/// Decodes pictures for the map one at a time in the background, telling how far it is.
class PictureLoader : public QObject {
    Q_OBJECT
  public:
    explicit PictureLoader(QObject* parent = nullptr);
    /// Stops the decoding under way and waits for it.
    ~PictureLoader() override;

    /// Decodes path; a later load, or cancel(), makes an earlier one give nothing.
    void load(std::filesystem::path path);
    void cancel();
    bool isBusy() const { return m_pending > 0; }

  signals:
    /// The share done, 0 to 100, each value once.
    void progressed(int percent);
    void loaded(std::shared_ptr<const MapPicture> picture);
    void failed(PictureFailure failure);

  private:
    QThreadPool m_pool;
    std::atomic<std::uint64_t> m_ticket{0};
    int m_pending = 0; ///< touched on this thread only
};

} // namespace trovela
