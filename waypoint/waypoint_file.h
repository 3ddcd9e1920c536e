#pragma once

// The check.bin layout: an 8-byte header, pointCount 30-byte point records from
// offset 8, then the 8-byte link records of every point, grouped by point in
// point order, to the end of the file. All numbers are little-endian.

#include "waypoint/file_access.h"
#include "waypoint/result.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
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

// Little-endian field access on raw bytes. The loads are inline: the scans over the
// whole point table test one field of every record.
inline std::int16_t loadInt16(const std::uint8_t* b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
}
inline std::int32_t loadInt32(const std::uint8_t* b) {
    std::uint32_t v = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) |
                      (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
    return static_cast<std::int32_t>(v);
}
inline float loadFloat32(const std::uint8_t* b) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(loadInt32(b)));
}
void storeInt16(std::uint8_t* bytes, std::int16_t value);
void storeInt32(std::uint8_t* bytes, std::int32_t value);
void storeFloat32(std::uint8_t* bytes, float value);

/// Offset of point k's record: 8 + 30k.
constexpr std::int64_t pointOffset(std::int64_t k) {
    return layout::headerSize + layout::pointRecordSize * k;
}
/// Offset of the link block: 8 + 30 * pointCount.
constexpr std::int64_t linkBlockOffset(std::int64_t pointCount) {
    return pointOffset(pointCount);
}
/// Size of a well-formed file.
constexpr std::int64_t wellFormedSize(std::int64_t pointCount, std::int64_t linkCount) {
    return linkBlockOffset(pointCount) + layout::linkRecordSize * linkCount;
}

/// Where a point's links lie and the point's own record, read on the way.
struct LinkPosition {
    std::int64_t firstLinkOffset = 0;
    PointRecord point; ///< the record of the point itself, the last one read
};

/// Consecutive point records as read from the file: those of points first() to
/// first() + size() - 1, 30 bytes each.
class PointSlice {
  public:
    PointSlice(std::int32_t first, std::span<const std::uint8_t> bytes)
        : m_first(first), m_bytes(bytes) {}
    std::int32_t first() const { return m_first; }
    /// The records held, as size_t: an int32 index made the type search 1.5x its floor, not 1.25x.
    std::size_t size() const { return m_bytes.size() / layout::pointRecordSize; }
    /// The record of point first() + i, for i below size().
    std::span<const std::uint8_t, layout::pointRecordSize> record(std::size_t i) const {
        return m_bytes.subspan(i * layout::pointRecordSize).first<layout::pointRecordSize>();
    }

  private:
    std::int32_t m_first = 0;
    std::span<const std::uint8_t> m_bytes;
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
    /// of points 0..k-1), with points 0..k read in a few bulk reads.
    Result<LinkPosition> firstLinkOffset(std::int32_t k, std::int32_t pointCount) const;

    /// Reads the records of points first to first + count - 1 in order, up to 8192 in
    /// one read call, and hands them to visit(slice) a PointSlice at a time. visit
    /// returns the index in its slice of the record at which the scan ends, or nothing
    /// to go on. Returns how many records were scanned: through that record, else count,
    /// or fewer where the file ends early (the last slice then holds the whole records
    /// before the end).
    template <typename Visit>
    Result<std::int32_t> scanPointSlices(std::int32_t first, std::int32_t count,
                                         Visit&& visit) const;

    Result<std::int64_t> size() const { return m_file.size(); }
    std::int64_t sizeAtOpen() const { return m_file.sizeAtOpen(); }
    const FileHandle& handle() const { return m_file; }
    FileHandle& handle() { return m_file; }

  private:
    explicit WaypointFile(FileHandle file) : m_file(std::move(file)) {}
    FileHandle m_file;
};

template <typename Visit>
Result<std::int32_t> WaypointFile::scanPointSlices(std::int32_t first, std::int32_t count,
                                                   Visit&& visit) const {
    if (first < 0) {
        return Error{ErrorCode::ShortRead, pointOffset(first)};
    }
    // Each slice starts at the same place within a page as the first (8192 x 30 bytes is
    // 60 pages), so the buffer suits every read.
    // Measured: one read of the whole table made the last point's show 1.4x its floor, not 1.1x.
    constexpr std::int32_t sliceRecords = 8192;
    constexpr auto size = static_cast<std::size_t>(layout::pointRecordSize);
    ReadBuffer buffer(pointOffset(first),
                      static_cast<std::size_t>(std::clamp(count, 0, sliceRecords)) * size);
    std::int32_t done = 0;
    while (done < count) {
        const std::int32_t records = std::min(sliceRecords, count - done);
        auto read = m_file.readSome(pointOffset(first + done),
                                    buffer.bytes().first(static_cast<std::size_t>(records) * size));
        if (!read) {
            return read.error();
        }
        const PointSlice slice(first + done, buffer.bytes().first(*read / size * size));
        if (const std::optional<std::size_t> end = visit(slice)) {
            return done + static_cast<std::int32_t>(*end) + 1;
        }
        done += static_cast<std::int32_t>(slice.size());
        if (slice.size() < static_cast<std::size_t>(records)) {
            break; // the file ends inside this slice
        }
    }
    return done;
}

/// Inserts block at offset into image: the bytes before it stay, the block follows,
/// then the former bytes from offset on. Offset must lie within the image.
void insertBlock(std::vector<std::uint8_t>& image, std::int64_t offset,
                 std::span<const std::uint8_t> block);

} // namespace trovela
