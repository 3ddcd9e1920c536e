#include "map/map_worker.h"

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
        auto read = loadMapData(path, check);
        std::shared_ptr<const MapData> data =
            read ? std::make_shared<const MapData>(std::move(*read)) : nullptr;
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
