#pragma once

// The check.bin layout: an 8-byte header, pointCount 30-byte point records from
// offset 8, then the 8-byte link records of every point, grouped by point in
// point order, to the end of the file. All numbers are little-endian.

#include "waypoint/file_access.h"
#include "waypoint/result.h"

#include <array>
#include <cstdint>
#include <span>

namespace trovela {

namespace layout {
inline constexpr std::int64_t signatureOffset = 0;
inline constexpr std::int64_t pointCountOffset = 4;
inline constexpr std::int64_t headerSize = 8;
inline constexpr std::int64_t pointRecordSize = 30;
inline constexpr std::int64_t linkRecordSize = 8;
inline constexpr std::uint32_t signature = 0x01ABCEDF;

// Field offsets inside a PointRecord.
inline constexpr int pointX = 0;
inline constexpr int pointY = 4;
inline constexpr int pointZ = 8;
inline constexpr int pointType = 12;
inline constexpr int pointNp = 14;
inline constexpr int pointNen1 = 16;
inline constexpr int pointNen2 = 18;
inline constexpr int pointNen31 = 20;
inline constexpr int pointNen32 = 21;
inline constexpr int pointNen4 = 22;
inline constexpr int pointNen5 = 24;
inline constexpr int pointNen6 = 26;
inline constexpr int pointLinkCount = 28;
inline constexpr int pointLinkCount2 = 29;

// Field offsets inside a LinkRecord.
inline constexpr int linkTarget = 0;
inline constexpr int linkType = 2;
inline constexpr int linkDistance = 4;

/// Link targets and the browser's position are 16-bit: no more points can be reached.
inline constexpr std::int32_t maxBrowsablePoints = 32767;
/// Rows of the link grid.
inline constexpr int linkGridRows = 16;
} // namespace layout

struct PointRecord {
    float x = 0, y = 0, z = 0;
    std::int16_t type = 0;
    std::int16_t np = 0;
    std::int16_t nen1 = 0, nen2 = 0;
    std::uint8_t nen31 = 0, nen32 = 0;
    std::int16_t nen4 = 0, nen5 = 0, nen6 = 0;
    std::uint8_t linkCount = 0;
    std::uint8_t linkCount2 = 0;

    bool operator==(const PointRecord&) const = default;
};

struct LinkRecord {
    std::int16_t target = 0;
    std::int16_t linkType = 0;
    float distance = 0;

    bool operator==(const LinkRecord&) const = default;
};

using PointBytes = std::array<std::uint8_t, layout::pointRecordSize>;
using LinkBytes = std::array<std::uint8_t, layout::linkRecordSize>;

PointBytes encodePoint(const PointRecord& point);
PointRecord decodePoint(std::span<const std::uint8_t, layout::pointRecordSize> bytes);
LinkBytes encodeLink(const LinkRecord& link);
LinkRecord decodeLink(std::span<const std::uint8_t, layout::linkRecordSize> bytes);

// Little-endian field access on raw bytes.
std::int16_t loadInt16(const std::uint8_t* bytes);
std::int32_t loadInt32(const std::uint8_t* bytes);
float loadFloat32(const std::uint8_t* bytes);
void storeInt16(std::uint8_t* bytes, std::int16_t value);
void storeInt32(std::uint8_t* bytes, std::int32_t value);
void storeFloat32(std::uint8_t* bytes, float value);

/// Offset of point k's record: 8 + 30k.
constexpr std::int64_t pointOffset(std::int64_t k) {
    return layout::headerSize + layout::pointRecordSize * k;
}
/// Index of the point whose record starts at offset p.
constexpr std::int64_t pointIndexAt(std::int64_t p) {
    return (p - layout::headerSize) / layout::pointRecordSize;
}
/// Offset of the link block: 8 + 30 * pointCount.
constexpr std::int64_t linkBlockOffset(std::int64_t pointCount) { return pointOffset(pointCount); }
/// Size of a well-formed file.
constexpr std::int64_t wellFormedSize(std::int64_t pointCount, std::int64_t linkCount) {
    return linkBlockOffset(pointCount) + layout::linkRecordSize * linkCount;
}

/// Where a point's links lie and the point's own record, read on the way.
struct LinkPosition {
    std::int64_t firstLinkOffset = 0;
    PointRecord point; ///< the record of the point itself, the last one read
};

/// The document opened for one action: record access at computed offsets.
/// Every read checks that its bytes exist; every write lands inside the file.
class WaypointFile {
public:
    static Result<WaypointFile> open(const std::filesystem::path& path, Access access);

    Result<std::int32_t> readPointCount() const;
    Status writePointCount(std::int32_t count);

    Result<PointRecord> readPoint(std::int32_t k) const;
    Status writePoint(std::int32_t k, const PointRecord& point);

    /// Reads count consecutive point records from point first in one read.
    Result<std::vector<PointRecord>> readPoints(std::int32_t first, std::int32_t count) const;

    Result<LinkRecord> readLink(std::int64_t offset) const;
    Status writeLink(std::int64_t offset, const LinkRecord& link);

    /// Offset of point k's first link: linkBlockOffset(pointCount) + 8 * (sum of linkCount
    /// of points 0..k-1), with points 0..k read in one bulk read.
    Result<LinkPosition> firstLinkOffset(std::int32_t k, std::int32_t pointCount) const;

    Result<std::int64_t> size() const { return m_file.size(); }
    std::int64_t sizeAtOpen() const { return m_file.sizeAtOpen(); }
    const FileHandle& handle() const { return m_file; }

private:
    explicit WaypointFile(FileHandle file) : m_file(std::move(file)) {}
    FileHandle m_file;
};

/// Inserts block at offset into image: the bytes before it stay, the block follows,
/// then the former bytes from offset on. Offset must lie within the image.
void insertBlock(std::vector<std::uint8_t>& image, std::int64_t offset,
                 std::span<const std::uint8_t> block);

} // namespace trovela
