#include "map/map_worker.h"

#include "waypoint/file_access.h"

namespace trovela {

MapWorker::MapWorker(Loaded loaded, Painted painted)
    : m_loaded(std::move(loaded)), m_painted(std::move(painted)) {
    // One job at a time: a newer one finds the older one's result stale anyway.
    m_pool.setMaxThreadCount(1);
}

MapWorker::~MapWorker() {
    m_pool.clear();
    m_pool.waitForDone();
}

void MapWorker::run(std::function<std::function<void()>()> job) {
    ++m_pending;
    m_pool.start([this, job = std::move(job)] {
        auto deliver = job();
        // Queued to this object, which outlives the job (the destructor waits for it);
        // an event still queued when it dies is dropped with it.
        QMetaObject::invokeMethod(
            this,
            [this, deliver = std::move(deliver)] {
                --m_pending;
                if (deliver) {
                    deliver();
                }
            },
            Qt::QueuedConnection);
    });
}

void MapWorker::load(std::filesystem::path path, ViewFor viewFor, QSize size, qreal dpr,
                     MapBackground background, CheckOptions check, MapShowOptions show) {
    const auto ticket = ++m_loads;
    ++m_paints; // a paint asked before shows the old map
    run([this, path = std::move(path), viewFor = std::move(viewFor), size, dpr,
         background = std::move(background), check, show, ticket]() -> std::function<void()> {
        if (ticket != m_loads) {
            return {};
        }
        bool patched = false;
        MapDelta delta;
        m_bytes.clear(); // another file, or the same read whole again
        m_read.reset();
        std::shared_ptr<const MapData> data = read(path, check, patched, delta);
        NetworkLayer layer;
        if (data && ticket == m_loads) {
            layer = NetworkLayer::render(data, viewFor(*data), size, dpr, background,
                                         makeNetworkStyle(*data, show));
        }
        return [this, ticket, data, layer] {
            if (ticket == m_loads) {
                m_loaded(data, layer);
            }
        };
    });
}

std::shared_ptr<const MapData> MapWorker::read(const std::filesystem::path& path,
                                               const CheckOptions& check, bool& patched,
                                               MapDelta& delta) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        m_bytes.clear();
        m_read.reset();
        return nullptr;
    }
    std::shared_ptr<const MapData> data;
    if (m_read) {
        if (auto patch = patchMapData(*m_read, m_bytes, *bytes, m_readCheck, check)) {
            patched = true;
            if (patch->unchanged) {
                data = m_read;
            } else {
                data = std::make_shared<const MapData>(std::move(patch->data));
                delta = std::move(patch->delta);
            }
        }
    }
    if (!data) {
        data = std::make_shared<const MapData>(buildMapData(*bytes, check));
    }
    m_bytes = std::move(*bytes);
    m_read = data;
    m_readCheck = check;
    return data;
}

void MapWorker::follow(std::filesystem::path path, NetworkLayer shown, MapViewport view,
                       QSize size, qreal dpr, MapBackground background, CheckOptions check,
                       MapShowOptions show) {
    const auto ticket = ++m_loads;
    ++m_paints;
    run([this, path = std::move(path), shown = std::move(shown), view, size, dpr,
         background = std::move(background), check, show,
         ticket]() mutable -> std::function<void()> {
        if (ticket != m_loads) {
            return {};
        }
        const std::shared_ptr<const MapData> before = m_read;
        bool patched = false;
        MapDelta delta;
        std::shared_ptr<const MapData> data = read(path, check, patched, delta);
        NetworkLayer layer;
        if (data && ticket == m_loads) {
            // The picture on show is kept where it shows the map patched, in the view, at
            // the size and in the look asked for; any other is painted afresh. Marks
            // belong to points by index, which an insertion renumbers, and a height
            // colour moves with the lowest and highest Y: with either changed the whole
            // picture looks otherwise.
            auto style = makeNetworkStyle(*data, show);
            const NetworkStyle* painted = shown.style().get();
            const bool sameLook = painted && painted->options == show && !show.marks &&
                                  painted->heights == style->heights;
            const bool current = patched && before && shown.data() == before &&
                                 shown.view() == view && sameLook &&
                                 shown.fits(before.get(), size, dpr, background, painted);
            if (current && (data == before || shown.repaint(data, delta))) {
                layer = std::move(shown);
            } else {
                layer = NetworkLayer::render(data, view, size, dpr, background, std::move(style));
            }
        }
        return [this, ticket, data, layer] {
            if (ticket == m_loads) {
                m_loaded(data, layer);
            }
        };
    });
}

void MapWorker::paint(std::shared_ptr<const MapData> data, MapViewport view, QSize size, qreal dpr,
                      MapBackground background, std::shared_ptr<const NetworkStyle> style) {
    const auto ticket = ++m_paints;
    run([this, data = std::move(data), view, size, dpr, background = std::move(background),
         style = std::move(style), ticket]() -> std::function<void()> {
        if (ticket != m_paints) {
            return {};
        }
        NetworkLayer layer = NetworkLayer::render(data, view, size, dpr, background, style);
        return [this, ticket, layer] {
            if (ticket == m_paints) {
                m_painted(layer);
            }
        };
    });
}

} // namespace trovela
