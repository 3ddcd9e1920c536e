/*
 * Reads a check.bin piecemeal: openCheckBin takes the header and works out how many point records
 * really lie in the file, and PointSlices and LinkReader then fetch records through buffers they
 * reuse. Both keep a reference to the CheckBinFile, which must outlive them, and what they return
 * is overwritten by their next call. Sizes come from the file as it was opened, so a file that
 * shrinks later shows up as ShortRead. imageOutline and countPoint gather the totals as the points
 * go by.
 */
#include "cli/checkbin_reading.h"

#include <algorithm>
#include <cstring>

namespace trovela::cli {

namespace {

// 8192 records (240 KiB) a slice: few system calls, and the slice stays in the cache
// while it is decoded. A multiple of 64 bytes, so that every slice lies in its buffer
// as the first does.
constexpr std::int64_t sliceRecords = 8192;
// Room for exactly maxLinks records, so the largest request fits once the front of the buffer has
// been cleared.
constexpr std::size_t linkBufferBytes = LinkReader::maxLinks * layout::linkRecordSize;

ImageHeader headerOf(std::span<const std::uint8_t> headerBytes, std::int64_t fileSize) {
    ImageHeader header;
    header.fileSize = fileSize;
    if (fileSize < layout::headerSize) {
        return header;
    }
    header.headerComplete = true;
    header.pointCount = loadInt32(headerBytes.data() + layout::pointCountOffset);
    // Counts whole records only: a 108-byte file that claims 5 points has 100 / 30 = 3 in it. A
    // negative claim gives 0, while pointCount keeps the claimed value.
    const std::int64_t inFile = (fileSize - layout::headerSize) / layout::pointRecordSize;
    header.pointsInFile = std::min<std::int64_t>(std::max(header.pointCount, 0), inFile);
    return header;
}

} // namespace

std::optional<CheckBinFile> openCheckBin(const std::filesystem::path& file, std::ostream& err) {
    auto handle = openFile(file, err);
    if (!handle) {
        return std::nullopt;
    }
    const std::int64_t size = handle->sizeAtOpen();
    // Zero-filled, so that a 3-byte file yields a signature whose fourth byte is 0.
    std::array<std::uint8_t, layout::headerSize> bytes{};
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(size, layout::headerSize));
    auto read = handle->readSome(0, std::span(bytes).first(wanted));
    if (!read || *read != wanted) {
        complain(err, file, readFailure(file, read ? Error{ErrorCode::ShortRead} : read.error()));
        return std::nullopt;
    }
    CheckBinFile opened{std::move(*handle), headerOf(bytes, size)};
    std::copy_n(bytes.begin(), opened.signature.size(), opened.signature.begin());
    return opened;
}

bool hasWholeHeader(const CheckBinFile& opened, const std::filesystem::path& file,
                    std::ostream& err) {
    if (opened.header.headerComplete) {
        return true;
    }
    complain(err, file,
             "only " + std::to_string(opened.header.fileSize) +
                 " bytes, shorter than the 8-byte header");
    return false;
}

// The buffer is no larger than the file needs: 100 points get room for 100 records, not for a full
// slice.
PointSlices::PointSlices(const CheckBinFile& file)
    : m_file(file),
      m_buffer(pointOffset(0),
               static_cast<std::size_t>(std::min(sliceRecords, file.header.pointsInFile)) *
                   layout::pointRecordSize) {}

Result<std::span<const std::uint8_t>> PointSlices::next() {
    // With 10000 points the calls give 8192 records, then 1808, then an empty span.
    const std::int64_t records = std::min(sliceRecords, m_file.header.pointsInFile - m_done);
    if (records <= 0) {
        return std::span<const std::uint8_t>();
    }
    const auto bytes =
        m_buffer.bytes().first(static_cast<std::size_t>(records * layout::pointRecordSize));
    auto read = m_file.handle.readSome(pointOffset(m_done), bytes);
    if (!read) {
        return read.error();
    }
    if (*read != bytes.size()) {
        return Error{ErrorCode::ShortRead, pointOffset(m_done)};
    }
    // Advanced only after a full read, so a failed call does not count its records as handed out.
    m_done += records;
    return std::span<const std::uint8_t>(bytes);
}

LinkReader::LinkReader(const CheckBinFile& file, std::int64_t offset)
    : m_file(file), m_offset(offset), m_bytes(new std::uint8_t[linkBufferBytes]),
      m_links(new LinkRecord[maxLinks]) {}

Result<std::span<const LinkRecord>> LinkReader::next(std::size_t count) {
    count = std::min(count, maxLinks);
    const std::size_t need = count * layout::linkRecordSize;
    // Bytes left from an earlier read are used up first; the file is read only when they do not
    // cover the request.
    if (m_end - m_begin < need) {
        // The bytes not yet taken go to the front, the rest of the buffer is filled,
        // never past the end of the file as it was opened.
        std::memmove(m_bytes.get(), m_bytes.get() + m_begin, m_end - m_begin);
        // m_offset is kept as the file offset of the buffer's first byte. With m_offset 1000,
        // m_begin 100 and m_end 130, 30 bytes move to the front, m_offset becomes 1100 and reading
        // resumes at 1130.
        m_offset += static_cast<std::int64_t>(m_begin);
        m_end -= m_begin;
        m_begin = 0;
        const std::int64_t readFrom = m_offset + static_cast<std::int64_t>(m_end);
        // The lower bound of 0 covers a link offset beyond the end of the file, where the
        // difference is negative.
        const auto room = static_cast<std::size_t>(
            std::clamp<std::int64_t>(m_file.header.fileSize - readFrom, 0,
                                     static_cast<std::int64_t>(linkBufferBytes - m_end)));
        auto read = m_file.handle.readSome(readFrom, std::span(m_bytes.get() + m_end, room));
        if (!read) {
            return read.error();
        }
        m_end += *read;
        if (m_end < need) {
            return Error{ErrorCode::ShortRead, readFrom};
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        m_links[i] = decodeLink(std::span<const std::uint8_t, layout::linkRecordSize>(
            m_bytes.get() + m_begin + i * layout::linkRecordSize, layout::linkRecordSize));
    }
    m_begin += need;
    return std::span<const LinkRecord>(m_links.get(), count);
}

WaypointImage imageOutline(const ImageHeader& header) {
    WaypointImage image;
    image.fileSize = header.fileSize;
    image.headerComplete = header.headerComplete;
    image.pointCount = header.pointCount;
    // A negative count is taken as 0 points, so such a table is complete.
    image.pointsComplete =
        header.headerComplete && header.pointsInFile == std::max(header.pointCount, 0);
    return image;
}

void countPoint(WaypointImage& outline, std::int32_t k, const PointRecord& record,
                std::int64_t completeLinks) {
    // Adds the claimed count, including links that lie outside the file.
    outline.linkCount += record.linkCount;
    // Only the first short point is kept, which relies on calls in file order and on
    // firstShortPoint starting negative.
    if (completeLinks < record.linkCount && outline.firstShortPoint < 0) {
        outline.firstShortPoint = k;
    }
}

} // namespace trovela::cli
