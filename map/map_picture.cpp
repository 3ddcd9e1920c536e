#include "map/map_picture.h"

#include "waypoint/file_access.h"

#include <QIODevice>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace trovela {

namespace {

/// The picture file through the project's own handle, which refuses pipes and devices
/// without blocking on them; its reads tell how far the decoder has come.
class PictureDevice : public QIODevice {
  public:
    PictureDevice(FileHandle file, const std::function<bool(double)>& progress)
        : m_file(std::move(file)), m_progress(progress) {
        // Unbuffered: pos() in readData is where the decoder reads, as in QBuffer.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file.sizeAtOpen(); }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_progress && size() > 0 &&
            !m_progress(std::min(1.0, double(pos()) / double(size())))) {
            return -1;
        }
        auto read = m_file.readSome(pos(), std::span(reinterpret_cast<std::uint8_t*>(data),
                                                     static_cast<std::size_t>(maxSize)));
        return read ? static_cast<qint64>(*read) : -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    FileHandle m_file;
    const std::function<bool(double)>& m_progress;
};

/// Half the image in each direction, each pixel the mean of the (up to) four it covers.
/// Premultiplied pixels average to the right colour.
QImage halved(const QImage& image) {
    const int w = image.width(), h = image.height();
    QImage half((w + 1) / 2, (h + 1) / 2, image.format());
    if (half.isNull()) {
        return half;
    }
    for (int y = 0; y < half.height(); ++y) {
        const auto* top = reinterpret_cast<const std::uint32_t*>(image.constScanLine(2 * y));
        const auto* bottom =
            reinterpret_cast<const std::uint32_t*>(image.constScanLine(std::min(2 * y + 1, h - 1)));
        auto* out = reinterpret_cast<std::uint32_t*>(half.scanLine(y));
        for (int x = 0; x < half.width(); ++x) {
            const int x0 = 2 * x, x1 = std::min(2 * x + 1, w - 1);
            const std::uint32_t p[4] = {top[x0], top[x1], bottom[x0], bottom[x1]};
            std::uint32_t mean = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                std::uint32_t sum = 2; // rounds to nearest
                for (auto q : p) {
                    sum += (q >> shift) & 0xFF;
                }
                mean |= (sum / 4) << shift;
            }
            out[x] = mean;
        }
    }
    return half;
}

/// 32 bits a pixel, premultiplied where there is alpha: what the painter draws fastest.
void makeDrawable(QImage& image) {
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied) {
        return;
    }
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
}

PictureFailure failureOf(const Error& error) {
    switch (error.code) {
    case ErrorCode::NotFound:
        return PictureFailure::Missing;
    case ErrorCode::NotRegularFile:
        return PictureFailure::NotRegularFile;
    default:
        return PictureFailure::Unreadable;
    }
}

} // namespace

MapPicture::MapPicture(QImage image) {
    if (image.isNull()) {
        return;
    }
    makeDrawable(image);
    if (image.isNull()) {
        return;
    }
    m_levels.push_back(std::move(image));
    while (std::max(m_levels.back().width(), m_levels.back().height()) > smallestSide) {
        QImage next = halved(m_levels.back());
        if (next.isNull()) {
            break;
        }
        m_levels.push_back(std::move(next));
    }
}

std::int64_t MapPicture::bytes() const {
    std::int64_t total = 0;
    for (const QImage& level : m_levels) {
        total += level.sizeInBytes();
    }
    return total;
}

Result<std::shared_ptr<const MapPicture>, PictureFailure>
MapPicture::decode(const std::filesystem::path& path, const std::function<bool(double)>& progress) {
    auto file = FileHandle::open(path, Access::Read);
    if (!file) {
        return failureOf(file.error());
    }
    // The decoding is most of the work; the levels the rest.
    constexpr double decoding = 0.85;
    const std::function<bool(double)> reading = [&](double done) {
        return !progress || progress(done * decoding);
    };
    PictureDevice device(std::move(*file), reading);
    QImageReader reader(&device);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        return PictureFailure::Unreadable;
    }
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    if (pixels > largestPicturePixels) {
        return PictureFailure::TooLarge;
    }
    // Qt refuses to decode more than 128 MB by default. For this reader only, allow the
    // picture its own size, at up to 8 bytes a pixel (16 bits a channel), and no more.
    reader.setAllocationLimit(static_cast<int>((pixels * 8 >> 20) + 1));
    QImage image = reader.read();
    if (image.isNull()) {
        return PictureFailure::Unreadable;
    }
    auto picture = std::make_shared<MapPicture>(std::move(image));
    if (picture->levelCount() == 0 || (progress && !progress(1))) {
        return PictureFailure::Unreadable;
    }
    return std::shared_ptr<const MapPicture>(std::move(picture));
}

int levelFor(const MapPicture& picture, const PicturePlacement& placement,
             const MapViewport& viewport, qreal dpr) {
    // Device pixels a pixel of the picture covers.
    const double zoom = placement.scale() * viewport.scale * dpr;
    if (!(zoom > 0) || zoom >= 1) {
        return 0;
    }
    const int level = static_cast<int>(std::floor(std::log2(1 / zoom)));
    return std::clamp(level, 0, picture.levelCount() - 1);
}

void paintBackground(QPainter& painter, const QSizeF& size, const MapViewport& viewport,
                     const MapBackground& background, const QRectF& area) {
    if (!background.visible() || background.picture->levelCount() == 0) {
        return;
    }
    const MapPicture& picture = *background.picture;
    const PicturePlacement& p = background.placement;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const int k = levelFor(picture, p, viewport, dpr);
    const QImage& level = picture.level(k);
    // A pixel of level k stands for 2^k of the picture, fewer at the right and bottom
    // edges where the halving rounded up: its own width over the picture's keeps the
    // edges in place.
    const double fx = double(picture.size().width()) / level.width();
    const double fy = double(picture.size().height()) / level.height();
    const double s = viewport.scale;
    // Screen from the picture's pixels, from (u, v) to (x, z) to the canvas.
    const QTransform toScreen(p.a * s, -p.b * s, p.b * s, p.a * s,
                              size.width() / 2 + (p.tx - viewport.centre.x()) * s,
                              size.height() / 2 - (p.tz - viewport.centre.y()) * s);
    const QTransform fromLevel = QTransform::fromScale(fx, fy) * toScreen;
    bool invertible = false;
    const QTransform toLevel = fromLevel.inverted(&invertible);
    if (!invertible) {
        return;
    }
    // Only the level's pixels under area, with one around them for the smoothing.
    const QRectF wanted = toLevel.mapRect(area).adjusted(-1, -1, 1, 1);
    const QRectF source = wanted.intersected(QRectF(QPointF(0, 0), QSizeF(level.size())));
    if (source.isEmpty()) {
        return;
    }
    const QRect pixels = source.toAlignedRect();
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setOpacity(painter.opacity() * std::clamp(background.opacity, 0.0, 1.0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(fromLevel, true);
    painter.drawImage(QPointF(pixels.topLeft()), level, QRectF(pixels));
    painter.restore();
}

PictureLoader::PictureLoader(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1);
}

PictureLoader::~PictureLoader() {
    cancel();
    m_pool.clear();
    m_pool.waitForDone();
}

void PictureLoader::cancel() {
    ++m_ticket;
}

void PictureLoader::load(std::filesystem::path path) {
    const auto ticket = ++m_ticket;
    ++m_pending;
    m_pool.start([this, path = std::move(path), ticket] {
        int shown = -1;
        const auto progress = [&](double done) {
            if (ticket != m_ticket) {
                return false;
            }
            const int percent = static_cast<int>(done * 100);
            if (percent != shown) {
                shown = percent;
                QMetaObject::invokeMethod(
                    this,
                    [this, ticket, percent] {
                        if (ticket == m_ticket) {
                            emit progressed(percent);
                        }
                    },
                    Qt::QueuedConnection);
            }
            return true;
        };
        auto decoded = MapPicture::decode(path, progress);
        // Queued to this object, which outlives the job (its destructor waits for it).
        QMetaObject::invokeMethod(
            this,
            [this, ticket, decoded = std::move(decoded)] {
                --m_pending;
                if (ticket != m_ticket) {
                    return;
                }
                if (decoded) {
                    emit loaded(*decoded);
                } else {
                    emit failed(decoded.error());
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace trovela
