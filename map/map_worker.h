#pragma once

// Reads the file and paints the network away from the window's thread, so that an
// edit, which makes the map read the file again, shows in the main window as soon as
// it is written; the map shows the new network once it is painted.

#include "map/map_layer.h"

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace trovela {

class MapWorker : public QObject {
  public:
    /// The map of a file (null when it could not be read) and its network painted.
    using Loaded = std::function<void(std::shared_ptr<const MapData>, NetworkLayer)>;
    using Painted = std::function<void(NetworkLayer)>;
    /// Where to paint a map just read; called in the background.
    using ViewFor = std::function<MapViewport(const MapData&)>;

    /// loaded and painted are called on the thread that made the worker.
    MapWorker(Loaded loaded, Painted painted);
    /// Waits for the work under way; what was asked and not begun is dropped.
    ~MapWorker() override;
    MapWorker(const MapWorker&) = delete;
    MapWorker& operator=(const MapWorker&) = delete;

    /// Reads path, builds its map (leaving out the open slot of check) and paints it for
    /// a canvas of size at ratio dpr in the view viewFor gives, over background, as show
    /// asks (the layer delivered holds the style made for it). A later load makes an
    /// earlier one give nothing.
    void load(std::filesystem::path path, ViewFor viewFor, QSize size, qreal dpr,
              MapBackground background = {}, CheckOptions check = {}, MapShowOptions show = {});
    /// Reads path again after an edit and shows what changed: the map last read is
    /// patched (see map_patch.h) and shown, shown is the picture on show, repainted where
    /// the map changed and its look allows; what cannot be patched is read and painted
    /// as load does, in view. Delivered as a load is.
    void follow(std::filesystem::path path, NetworkLayer shown, MapViewport view, QSize size,
                qreal dpr, MapBackground background = {}, CheckOptions check = {},
                MapShowOptions show = {});
    /// Paints data's network in view over background in style. A later paint, or load,
    /// makes it give nothing.
    void paint(std::shared_ptr<const MapData> data, MapViewport view, QSize size, qreal dpr,
               MapBackground background = {}, std::shared_ptr<const NetworkStyle> style = {});
    /// Whether something asked is not yet delivered.
    bool isBusy() const { return m_pending > 0; }

  private:
    /// Runs job in the background and then delivers its result on this thread.
    void run(std::function<std::function<void()>()> job);

    /// Reads path and makes its map, patched from the last one read where it can be;
    /// on the worker's thread only. patched tells whether delta holds what changed.
    std::shared_ptr<const MapData> read(const std::filesystem::path& path,
                                        const CheckOptions& check, bool& patched,
                                        MapDelta& delta);

    Loaded m_loaded;
    // The bytes last read and their map, kept by the worker's thread for the next patch.
    std::vector<std::uint8_t> m_bytes;
    std::shared_ptr<const MapData> m_read;
    CheckOptions m_readCheck; ///< the open slot m_read was built without
    Painted m_painted;
    QThreadPool m_pool;
    std::atomic<std::uint64_t> m_loads{0}, m_paints{0};
    int m_pending = 0; ///< touched on this thread only
};

} // namespace trovela
