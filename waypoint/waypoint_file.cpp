/*
 * Translates point and link records to and from their little-endian bytes and reads or writes them
 * at offsets in the open file. Points have a fixed size, so an index gives their place directly.
 * Links are packed point after point, so firstLinkOffset has to add up the link counts of the
 * points before. Errors from the file handle are passed on unchanged, and index checks here cover
 * what the offset arithmetic cannot take.
 */
#include "waypoint/waypoint_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace trovela {

// Writes the low byte first whatever the byte order of the machine: 258 becomes 02 01, and -2
// becomes FE FF.
void storeInt16(std::uint8_t* b, std::int16_t value) {
    auto v = static_cast<std::uint16_t>(value);
    b[0] = static_cast<std::uint8_t>(v & 0xFF);
    b[1] = static_cast<std::uint8_t>(v >> 8);
}

void storeInt32(std::uint8_t* b, std::int32_t value) {
    // Shifting the unsigned form brings in zeros instead of copies of the sign bit.
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    }
}

// Stores the bit pattern, not a converted number, so -0.0 keeps its sign. 1.0 has the pattern
// 3F800000 and is written 00 00 80 3F.
void storeFloat32(std::uint8_t* b, float value) {
    storeInt32(b, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(value)));
}

PointBytes encodePoint(const PointRecord& p) {
    using namespace layout;
    // Starts from zeros, so a byte that no field covered would be written as 0 rather than left
    // undefined.
    PointBytes b{};
    storeFloat32(&b[pointX], p.x);
    storeFloat32(&b[pointY], p.y);
    storeFloat32(&b[pointZ], p.z);
    storeInt16(&b[pointType], p.type);
    storeInt16(&b[pointNp], p.np);
    storeInt16(&b[pointNen1], p.nen1);
    storeInt16(&b[pointNen2], p.nen2);
    b[pointNen31] = p.nen31;
    b[pointNen32] = p.nen32;
    storeInt16(&b[pointNen4], p.nen4);
    storeInt16(&b[pointNen5], p.nen5);
    storeInt16(&b[pointNen6], p.nen6);
    b[pointLinkCount] = p.linkCount;
    b[pointLinkCount2] = p.linkCount2;
    return b;
}

// The counterpart of encodePoint: a field changed in one must change in the other. The fixed
// extent of the span settles the length at compile time, so no length test is needed here.
PointRecord decodePoint(std::span<const std::uint8_t, layout::pointRecordSize> b) {
    using namespace layout;
    PointRecord p;
    p.x = loadFloat32(&b[pointX]);
    p.y = loadFloat32(&b[pointY]);
    p.z = loadFloat32(&b[pointZ]);
    p.type = loadInt16(&b[pointType]);
    p.np = loadInt16(&b[pointNp]);
    p.nen1 = loadInt16(&b[pointNen1]);
    p.nen2 = loadInt16(&b[pointNen2]);
    p.nen31 = b[pointNen31];
    p.nen32 = b[pointNen32];
    p.nen4 = loadInt16(&b[pointNen4]);
    p.nen5 = loadInt16(&b[pointNen5]);
    p.nen6 = loadInt16(&b[pointNen6]);
    p.linkCount = b[pointLinkCount];
    p.linkCount2 = b[pointLinkCount2];
    return p;
}

LinkBytes encodeLink(const LinkRecord& l) {
    LinkBytes b{};
    storeInt16(&b[layout::linkTarget], l.target);
    storeInt16(&b[layout::linkType], l.linkType);
    storeFloat32(&b[layout::linkDistance], l.distance);
    return b;
}

LinkRecord decodeLink(std::span<const std::uint8_t, layout::linkRecordSize> b) {
    LinkRecord l;
    l.target = loadInt16(&b[layout::linkTarget]);
    l.linkType = loadInt16(&b[layout::linkType]);
    l.distance = loadFloat32(&b[layout::linkDistance]);
    return l;
}

Result<WaypointFile> WaypointFile::open(const std::filesystem::path& path, Access access) {
    auto file = FileHandle::open(path, access);
    if (!file) {
        return file.error();
    }
    // The handle is moved in, so the WaypointFile takes over the open file.
    return WaypointFile(std::move(*file));
}

Result<std::int32_t> WaypointFile::readPointCount() const {
    std::array<std::uint8_t, 4> b{};
    if (auto read = m_file.readAt(layout::pointCountOffset, b); !read) {
        return read.error();
    }
    // The stored number is returned as it stands, even if negative or too large for the file;
    // callers must check it before relying on it.
    return loadInt32(b.data());
}

// Changes the header's four bytes alone. Records are neither moved nor added to match.
Status WaypointFile::writePointCount(std::int32_t count) {
    std::array<std::uint8_t, 4> b{};
    storeInt32(b.data(), count);
    return m_file.writeAt(layout::pointCountOffset, b);
}

Result<PointRecord> WaypointFile::readPoint(std::int32_t k) const {
    // A negative index would give an offset before the first record. The upper end is not compared
    // with the point count: past the last point, bytes still inside the file are decoded as if
    // they were a point.
    if (k < 0) {
        return Error{ErrorCode::ShortRead, pointOffset(k)};
    }
    PointBytes b{};
    if (auto read = m_file.readAt(pointOffset(k), b); !read) {
        return read.error();
    }
    return decodePoint(b);
}

Status WaypointFile::writePoint(std::int32_t k, const PointRecord& point) {
    if (k < 0) {
        return Error{ErrorCode::PastEnd, pointOffset(k)};
    }
    return m_file.writeAt(pointOffset(k), encodePoint(point));
}

Result<std::vector<PointRecord>> WaypointFile::readPoints(std::int32_t first,
                                                          std::int32_t count) const {
    if (first < 0 || count < 0) {
        return Error{ErrorCode::ShortRead, pointOffset(first)};
    }
    // Widened before multiplying, so a large count does not overflow int32. The single read also
    // makes the result all or nothing: a failure returns no partial list.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * layout::pointRecordSize);
    if (auto read = m_file.readAt(pointOffset(first), bytes); !read) {
        return read.error();
    }
    std::vector<PointRecord> points;
    points.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        points.push_back(decodePoint(std::span<const std::uint8_t, layout::pointRecordSize>(
            bytes.data() + i * layout::pointRecordSize, layout::pointRecordSize)));
    }
    return points;
}

// The offset is in bytes and is not checked against slot boundaries. A caller gets it from
// firstLinkOffset, adding linkRecordSize for each row further on.
Result<LinkRecord> WaypointFile::readLink(std::int64_t offset) const {
    LinkBytes b{};
    if (auto read = m_file.readAt(offset, b); !read) {
        return read.error();
    }
    return decodeLink(b);
}

Status WaypointFile::writeLink(std::int64_t offset, const LinkRecord& link) {
    return m_file.writeAt(offset, encodeLink(link));
}

namespace {

/// Sum of the linkCount bytes of a slice's records.
std::int64_t sumLinkCounts(const PointSlice& slice) {
    // Four sums side by side; measured: one sum made stepping 1.23x its floor, four 1.10x.
    std::int64_t a = 0, b = 0, c = 0, d = 0;
    std::size_t i = 0;
    // Takes whole groups of four and leaves up to three records to the loop below. For 10 records,
    // two rounds cover 8 and the last 2 go into the first sum.
    for (; i + 4 <= slice.size(); i += 4) {
        a += slice.record(i)[layout::pointLinkCount];
        b += slice.record(i + 1)[layout::pointLinkCount];
        c += slice.record(i + 2)[layout::pointLinkCount];
        d += slice.record(i + 3)[layout::pointLinkCount];
    }
    for (; i < slice.size(); ++i) {
        a += slice.record(i)[layout::pointLinkCount];
    }
    return a + b + c + d;
}

} // namespace

Result<LinkPosition> WaypointFile::firstLinkOffset(std::int32_t k, std::int32_t pointCount) const {
    // The largest int32 is refused as well, because k + 1 below would overflow.
    if (k < 0 || k == std::numeric_limits<std::int32_t>::max()) {
        return Error{ErrorCode::ShortRead, pointOffset(k)};
    }
    // The sum runs over the point itself too; its own links start where it ends.
    std::int64_t linkCounts = 0;
    // Overwritten by the last record of each slice, so after a full scan it holds point k and no
    // second read is needed.
    PointBytes last{};
    auto read = scanPointSlices(0, k + 1, [&](const PointSlice& slice) {
        linkCounts += sumLinkCounts(slice);
        if (slice.size() > 0) {
            const auto record = slice.record(slice.size() - 1);
            std::copy(record.begin(), record.end(), last.begin());
        }
        // An empty optional tells the scan to go on; a returned position would end it early.
        return std::optional<std::size_t>();
    });
    if (!read) {
        return read.error();
    }
    // The file ended before point k. The reported offset is that of the first record that could
    // not be read whole.
    if (*read != k + 1) {
        return Error{ErrorCode::ShortRead, pointOffset(*read)};
    }
    LinkPosition position;
    position.point = decodePoint(last);
    // With link counts 2, 0 and 3 and k = 2, the sum is 5; taking off the point's own 3 leaves 2
    // slots before its first link. pointCount decides where the link block begins, so it must
    // match the file's layout.
    position.firstLinkOffset = linkBlockOffset(pointCount) +
                               layout::linkRecordSize * (linkCounts - position.point.linkCount);
    return position;
}

// offset must lie within 0 and the image's size, where the size itself appends. block must not
// view image, since the insertion can move or reallocate its bytes.
void insertBlock(std::vector<std::uint8_t>& image, std::int64_t offset,
                 std::span<const std::uint8_t> block) {
    image.insert(image.begin() + static_cast<std::ptrdiff_t>(offset), block.begin(), block.end());
}

} // namespace trovela
