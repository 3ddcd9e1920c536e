#pragma once

// The difference between two images of a file, recorded while one is edited into the
// other: the blocks inserted, and the bytes changed in place. Changed bytes are kept as
// the exclusive or of old and new, so that one record takes the image either way, and
// only where they differ: raising every link target of a large file costs a few bytes
// per link, not a second copy of the file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace trovela {

class ImageDelta {
  public:
    /// Turns the image the record started from into the one it ended as. False, with the
    /// image untouched, when the image does not have the size the record started from.
    bool apply(std::vector<std::uint8_t>& image) const;
    /// Turns the image the record ended as back into the one it started from. False, with
    /// the image untouched, when the image does not have the size the record ended with
    /// or does not hold the inserted blocks where the record put them.
    bool revert(std::vector<std::uint8_t>& image) const;

    std::int64_t sizeBefore() const { return m_sizeBefore; }
    std::int64_t sizeAfter() const { return m_sizeAfter; }
    /// Bytes of memory the record holds.
    std::size_t memoryBytes() const;

  private:
    friend class ImageEditor;
    /// A block the edit inserted: its offset and bytes in the image it ended as.
    struct Block {
        std::int64_t offset = 0;
        std::vector<std::uint8_t> bytes;
    };
    /// Calls change(offset, xorBytes) for every run of changed bytes.
    template <typename Change> bool forEachRun(Change&& change) const;

    std::vector<Block> m_blocks; ///< in ascending order of offset, none touching another
    /// The runs of changed bytes, one after another: the distance from the end of the
    /// previous run (signed, as a zigzag varint), the length (varint) and the bytes of
    /// old xor new. Their offsets are those of the image the edit ended as, and no run
    /// lies inside an inserted block.
    std::vector<std::uint8_t> m_runs;
    std::int64_t m_sizeBefore = 0;
    std::int64_t m_sizeAfter = 0;
};

/// An image under edit: every insertion and overwrite goes through it and is recorded.
/// All insertions come before the first overwrite, so that no recorded change moves.
class ImageEditor {
  public:
    explicit ImageEditor(std::vector<std::uint8_t> image);

    const std::vector<std::uint8_t>& bytes() const { return m_image; }
    std::int64_t size() const { return static_cast<std::int64_t>(m_image.size()); }

    /// Inserts block at offset (0 to size()): the bytes from offset on follow it.
    void insert(std::int64_t offset, std::span<const std::uint8_t> block);
    /// Writes bytes at offset, inside the image.
    void overwrite(std::int64_t offset, std::span<const std::uint8_t> bytes);

    /// The image as edited, and the record that takes it back to where it started.
    std::pair<std::vector<std::uint8_t>, ImageDelta> finish() &&;

  private:
    /// Records old xor new for bytes[from, to) written at offset + from.
    void recordRun(std::int64_t offset, std::span<const std::uint8_t> bytes, std::size_t from,
                   std::size_t to);

    std::vector<std::uint8_t> m_image;
    ImageDelta m_delta;
    /// The inserted blocks as offset and length while they are still being edited.
    std::vector<std::pair<std::int64_t, std::int64_t>> m_inserted;
    std::int64_t m_lastRunEnd = 0;
    bool m_overwritten = false;
};

} // namespace trovela
