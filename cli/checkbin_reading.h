#pragma once

// Reads of a check.bin that take only what a command needs, in slices of bounded
// size: the header, the point records inside the file, and the link block as far as
// those points' links reach. Nothing is allocated for what the header merely claims,
// and no command holds the file whole.

#include "cli/command_support.h"
#include "waypoint/checker.h"

#include <array>
#include <memory>
#include <span>

namespace trovela::cli {

/// A command's check.bin, open, with its header as far as the file holds it.
struct CheckBinFile {
    FileHandle handle;
    ImageHeader header;
    /// The file's first four bytes as they are (zeros past the end of a short file).
    std::array<std::uint8_t, 4> signature{};
};

/// Opens FILE and reads its header; on failure says why on err. A file shorter than
/// the header opens all the same (header.headerComplete is false).
std::optional<CheckBinFile> openCheckBin(const std::filesystem::path& file, std::ostream& err);
/// Whether opened holds a whole header; if not, says so on err (info and dump refuse
/// such a file, where check reports it as a finding).
bool hasWholeHeader(const CheckBinFile& opened, const std::filesystem::path& file,
                    std::ostream& err);

/// The point records of a file in file order, a slice of whole records at a time.
class PointSlices {
  public:
    explicit PointSlices(const CheckBinFile& file);
    /// The next records, 30 bytes each; empty after the last one inside the file.
    /// ShortRead when the file got shorter since it was opened.
    Result<std::span<const std::uint8_t>> next();

  private:
    const CheckBinFile& m_file;
    ReadBuffer m_buffer;
    std::int64_t m_done = 0; ///< records handed out
};

/// The link records of a file read in order from an offset, through one buffer.
class LinkReader {
  public:
    LinkReader(const CheckBinFile& file, std::int64_t offset);
    /// The next count records (count at most maxLinks), decoded; they stay valid until
    /// the next call. ShortRead when they are not all in the file.
    Result<std::span<const LinkRecord>> next(std::size_t count);

    static constexpr std::size_t maxLinks = 8192;

  private:
    const CheckBinFile& m_file;
    std::int64_t m_offset;                   ///< file offset of m_bytes[m_begin]
    std::unique_ptr<std::uint8_t[]> m_bytes; ///< read ahead, m_begin .. m_end not yet taken
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::unique_ptr<LinkRecord[]> m_links;
};

/// Hands every point record inside the file to visit(k, record, completeLinks), in
/// order: completeLinks of its linkCount links lie wholly inside the file. Links are addressed from
/// the header's count, as the editor does, even when the point table itself is cut short.
template <typename Visit> Status forEachPoint(const CheckBinFile& file, Visit&& visit) {
    PointSlices slices(file);
    const std::int64_t fileSize = file.header.fileSize;
    std::int64_t linkOffset = file.header.linkBlock();
    std::int32_t k = 0;
    for (;;) {
        auto slice = slices.next();
        if (!slice) {
            return slice.error();
        }
        if (slice->empty()) {
            return success();
        }
        for (std::size_t at = 0; at < slice->size(); at += layout::pointRecordSize, ++k) {
            const PointRecord record =
                decodePoint(slice->subspan(at).template first<layout::pointRecordSize>());
            const std::int64_t inFile =
                linkOffset < fileSize ? (fileSize - linkOffset) / layout::linkRecordSize : 0;
            visit(k, record, std::min<std::int64_t>(record.linkCount, inFile));
            linkOffset += layout::linkRecordSize * record.linkCount;
        }
    }
}

/// The image's header fields, before any point is read.
WaypointImage imageOutline(const ImageHeader& header);
/// Adds point k to the outline's counts: its linkCount, and whether its links run past
/// the end of the file.
void countPoint(WaypointImage& outline, std::int32_t k, const PointRecord& record,
                std::int64_t completeLinks);

} // namespace trovela::cli
