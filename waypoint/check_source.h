#pragma once

// The two forms a check reads a file in: an image already decoded (the map and the
// fixes have one), or the file's own bytes, read in place (trovela-cli check, which
// then needs no second copy of the file in memory). Both give the same fields by the
// same indices: point k's record, and link i of the one run of links in the file.

#include "waypoint/checker.h"

#include <cstdint>
#include <vector>

namespace trovela::check {

class ImageSource {
  public:
    explicit ImageSource(const WaypointImage& image) : m_image(image) {}

    /// The counts and sizes of the file; its points and links are read below.
    const WaypointImage& outline() const { return m_image; }
    /// The point records inside the file.
    std::size_t size() const { return m_image.points.size(); }

    float x(std::size_t k) const { return record(k).x; }
    float y(std::size_t k) const { return record(k).y; }
    float z(std::size_t k) const { return record(k).z; }
    std::int16_t type(std::size_t k) const { return record(k).type; }
    std::int16_t np(std::size_t k) const { return record(k).np; }
    std::uint8_t linkCount(std::size_t k) const { return record(k).linkCount; }
    std::uint8_t linkCount2(std::size_t k) const { return record(k).linkCount2; }
    /// Point k's first link in the run, and how many of its links lie in the file.
    std::size_t firstLink(std::size_t k) const { return m_image.points[k].firstLink; }
    std::size_t linksInFile(std::size_t k) const {
        return m_image.linksOf(m_image.points[k]).size();
    }

    std::int16_t target(std::size_t i) const { return m_image.links[i].target; }
    std::int16_t linkType(std::size_t i) const { return m_image.links[i].linkType; }
    float distance(std::size_t i) const { return m_image.links[i].distance; }

  private:
    const PointRecord& record(std::size_t k) const { return m_image.points[k].record; }

    const WaypointImage& m_image;
};

class ByteSource {
  public:
    explicit ByteSource(std::span<const std::uint8_t> bytes);

    const WaypointImage& outline() const { return m_outline; }
    std::size_t size() const { return m_start.empty() ? 0 : m_start.size() - 1; }

    float x(std::size_t k) const { return loadFloat32(point(k) + layout::pointX); }
    float y(std::size_t k) const { return loadFloat32(point(k) + layout::pointY); }
    float z(std::size_t k) const { return loadFloat32(point(k) + layout::pointZ); }
    std::int16_t type(std::size_t k) const { return loadInt16(point(k) + layout::pointType); }
    std::int16_t np(std::size_t k) const { return loadInt16(point(k) + layout::pointNp); }
    std::uint8_t linkCount(std::size_t k) const { return point(k)[layout::pointLinkCount]; }
    std::uint8_t linkCount2(std::size_t k) const { return point(k)[layout::pointLinkCount2]; }
    std::size_t firstLink(std::size_t k) const { return m_start[k]; }
    std::size_t linksInFile(std::size_t k) const { return m_start[k + 1] - m_start[k]; }

    std::int16_t target(std::size_t i) const { return loadInt16(link(i) + layout::linkTarget); }
    std::int16_t linkType(std::size_t i) const { return loadInt16(link(i) + layout::linkType); }
    float distance(std::size_t i) const { return loadFloat32(link(i) + layout::linkDistance); }

  private:
    const std::uint8_t* point(std::size_t k) const {
        return m_points + k * layout::pointRecordSize;
    }
    const std::uint8_t* link(std::size_t i) const { return m_links + i * layout::linkRecordSize; }

    WaypointImage m_outline; ///< its points and links stay empty
    const std::uint8_t* m_points = nullptr;
    const std::uint8_t* m_links = nullptr;
    /// Where each point's links start in the run, and past the last point where the
    /// run ends: the links a point has inside the file lie from m_start[k] to m_start[k + 1].
    std::vector<std::uint32_t> m_start;
};

} // namespace trovela::check
