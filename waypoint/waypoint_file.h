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

/// What a slice visitor of readPointSlices did with its slice.
struct SliceVisit {
    std::size_t taken = 0; ///< records of the slice visited
    bool stop = false;     ///< the scan ends after them
};

/// How a scan of point records ended.
struct PointScan {
    std::int32_t visited = 0; ///< records read and handed to the visitor
    bool stopped = false;     ///< the visitor asked to stop at the last one visited
    PointBytes last{};        ///< the last record visited (all zero when none was)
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

    /// Reads the records of points first to first + count - 1 in order and hands each
    /// to visit(index, bytes) until visit returns true. The records come in a few large
    /// reads through one cache-sized buffer, never one read per record. A file that
    /// ends early ends the scan after its last whole record (visited < count).
    template <typename Visit>
    Result<PointScan> scanPoints(std::int32_t first, std::int32_t count, Visit&& visit) const;
    /// scanPoints for a test with a cheap first step: mayMatch(bytes) must hold for every
    /// record that matches; it runs alone over the records, and matches(index, bytes)
    /// only where it holds.
    template <typename MayMatch, typename Matches>
    Result<PointScan> scanPoints(std::int32_t first, std::int32_t count, MayMatch&& mayMatch,
                                 Matches&& matches) const;
    /// The reads under scanPoints: hands each slice of whole records to
    /// visitSlice(firstIndex, bytes), which returns a SliceVisit: how many records it
    /// took, and whether the scan stops there. Returns the number of records taken.
    template <typename VisitSlice>
    Result<std::int32_t> readPointSlices(std::int32_t first, std::int32_t count,
                                         VisitSlice&& visitSlice) const;

    Result<std::int64_t> size() const { return m_file.size(); }
    std::int64_t sizeAtOpen() const { return m_file.sizeAtOpen(); }
    const FileHandle& handle() const { return m_file; }
    FileHandle& handle() { return m_file; }

private:
    explicit WaypointFile(FileHandle file) : m_file(std::move(file)) {}
    FileHandle m_file;
};

template <typename VisitSlice>
Result<std::int32_t> WaypointFile::readPointSlices(std::int32_t first, std::int32_t count,
                                                   VisitSlice&& visitSlice) const {
    if (first < 0) {
        return Error{ErrorCode::ShortRead, pointOffset(first)};
    }
    if (count <= 0) {
        return 0;
    }
    // 8192 records: the slice stays in the cache while it is visited, and every slice
    // starts at the same offset within a page as the first.
    constexpr std::int64_t sliceRecords = 8192;
    constexpr auto size = static_cast<std::size_t>(layout::pointRecordSize);
    ReadBuffer slice(pointOffset(first),
                     static_cast<std::size_t>(std::min<std::int64_t>(sliceRecords, count)) * size);
    std::int64_t done = 0;
    while (done < count) {
        const auto records = static_cast<std::size_t>(std::min(sliceRecords, count - done));
        auto bytes = slice.bytes().first(records * size);
        auto read = m_file.readSome(pointOffset(first + done), bytes);
        if (!read) {
            return read.error();
        }
        const std::size_t whole = *read / size;
        const SliceVisit visit =
            visitSlice(static_cast<std::int32_t>(first + done),
                       std::span<const std::uint8_t>(bytes.first(whole * size)));
        done += static_cast<std::int64_t>(visit.taken);
        if (visit.stop || whole < records) {
            break; // the visitor stopped, or the file ends inside this slice
        }
    }
    return static_cast<std::int32_t>(done);
}

template <typename Visit>
Result<PointScan> WaypointFile::scanPoints(std::int32_t first, std::int32_t count,
                                           Visit&& visit) const {
    return scanPoints(
        first, count, [](std::span<const std::uint8_t, layout::pointRecordSize>) { return true; },
        std::forward<Visit>(visit));
}

template <typename MayMatch, typename Matches>
Result<PointScan> WaypointFile::scanPoints(std::int32_t first, std::int32_t count,
                                           MayMatch&& mayMatch, Matches&& matches) const {
    PointScan scan;
    constexpr auto size = static_cast<std::size_t>(layout::pointRecordSize);
    auto visited = readPointSlices(
        first, count, [&](std::int32_t sliceFirst, std::span<const std::uint8_t> bytes) {
            const std::size_t whole = bytes.size() / size;
            const auto recordAt = [&](std::size_t i) {
                return bytes.subspan(i * size).template first<layout::pointRecordSize>();
            };
            for (std::size_t i = 0; i < whole; ++i) {
                // A loop of its own: with no call in it, nothing the cheap test needs is
                // reloaded for every record.
                while (i < whole && !mayMatch(recordAt(i))) {
                    ++i;
                }
                if (i == whole) {
                    break;
                }
                if (matches(sliceFirst + static_cast<std::int32_t>(i), recordAt(i))) {
                    scan.stopped = true;
                    std::copy(recordAt(i).begin(), recordAt(i).end(), scan.last.begin());
                    return SliceVisit{i + 1, true};
                }
            }
            if (whole > 0) {
                std::copy(bytes.end() - layout::pointRecordSize, bytes.end(), scan.last.begin());
            }
            return SliceVisit{whole, false};
        });
    if (!visited) {
        return visited.error();
    }
    scan.visited = *visited;
    return scan;
}

/// Inserts block at offset into image: the bytes before it stay, the block follows,
/// then the former bytes from offset on. Offset must lie within the image.
void insertBlock(std::vector<std::uint8_t>& image, std::int64_t offset,
                 std::span<const std::uint8_t> block);

} // namespace trovela
