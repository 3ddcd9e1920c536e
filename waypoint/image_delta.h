#pragma once

// The difference between two images of a file, recorded while one is edited into the
// other: the blocks inserted, the 16-bit numbers raised by one, and the other bytes
// changed in place. Changed bytes are kept as the exclusive or of old and new, so that
// one record takes the image either way, and only where they differ; a raised number
// costs a byte, so that renumbering every link of a large file costs a fraction of it.
// An edit that cuts blocks out and lowers numbers is recorded as the same kind of
// difference read the other way: the image it ends as is the one without the blocks.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace trovela {

class ImageDelta {
  public:
    /// Turns the image the record started from into the one it ended as. False, with the
    /// image untouched, when the image does not have the size the record started from
    /// or, for a cut, does not hold the bytes cut where they were.
    bool apply(std::vector<std::uint8_t>& image) const;
    /// Turns the image the record ended as back into the one it started from. False, with
    /// the image untouched, when the image does not have the size the record ended with
    /// or, for an insertion, does not hold the inserted blocks where the record put them.
    bool revert(std::vector<std::uint8_t>& image) const;

    std::int64_t sizeBefore() const { return m_inverted ? m_sizeAfter : m_sizeBefore; }
    std::int64_t sizeAfter() const { return m_inverted ? m_sizeBefore : m_sizeAfter; }
    /// Bytes of memory the record holds.
    std::size_t memoryBytes() const;

  private:
    friend class ImageEditor;
    friend class ImageCutter;
    // Below, the record is read as that of an insertion: the image "with the blocks" is
    // the one an insertion ends as and a cut starts from (m_inverted).

    /// A block: its offset and bytes in the image with the blocks.
    struct Block {
        std::int64_t offset = 0;
        std::vector<std::uint8_t> bytes;
    };
    /// The image without the blocks made the one with them, and back.
    bool insertBlocks(std::vector<std::uint8_t>& image) const;
    bool removeBlocks(std::vector<std::uint8_t>& image) const;
    /// Takes blocks, at their offsets in image, out of it in one pass.
    static void eraseBlocks(std::vector<std::uint8_t>& image, const std::vector<Block>& blocks);
    /// Calls change(offset, xorBytes) for every run of changed bytes.
    template <typename Change> bool forEachRun(Change&& change) const;
    /// Calls raised(offset) for every raised number, in ascending order.
    template <typename Raised> bool forEachRaised(Raised&& raised) const;

    std::vector<Block> m_blocks; ///< in ascending order of offset, none touching another
    /// The numbers one higher in the image with the blocks: the distance of each from the
    /// one before (from 0 for the first), as varints. Offsets of the image with the
    /// blocks, outside every block.
    std::vector<std::uint8_t> m_raised;
    /// The runs of changed bytes, one after another: the distance from the end of the
    /// previous run (signed, as a zigzag varint), the length (varint) and the bytes of
    /// old xor new. Offsets of the image with the blocks, outside every block.
    std::vector<std::uint8_t> m_runs;
    std::int64_t m_sizeBefore = 0; ///< of the image without the blocks
    std::int64_t m_sizeAfter = 0;  ///< of the image with them
    bool m_inverted = false;       ///< the edit cut the blocks out: it starts with them
};

/// An image under edit: every change goes through it and is recorded. The insertions
/// come first, then the raised numbers in ascending order, then the overwrites, so that
/// no recorded change moves and each kind can be replayed as a whole.
class ImageEditor {
  public:
    explicit ImageEditor(std::vector<std::uint8_t> image);

    const std::vector<std::uint8_t>& bytes() const { return m_image; }
    std::int64_t size() const { return static_cast<std::int64_t>(m_image.size()); }

    /// Inserts block at offset (0 to size()): the bytes from offset on follow it.
    void insert(std::int64_t offset, std::span<const std::uint8_t> block);
    /// Adds one to the little-endian 16-bit number at offset, modulo 2^16 (so that taking
    /// it back is exact whatever it held). Offsets ascend by two or more from one call to
    /// the next, so that no two numbers share a byte; the two bytes lie both inside one
    /// inserted block or both outside every block.
    void raise16(std::int64_t offset);
    /// Makes room for the record of this many raised numbers at once.
    void reserveRaised(std::size_t count) { m_delta.m_raised.reserve(count); }
    /// Writes bytes at offset, inside the image.
    void overwrite(std::int64_t offset, std::span<const std::uint8_t> bytes);

    /// The image as edited, and the record that takes it back to where it started.
    std::pair<std::vector<std::uint8_t>, ImageDelta> finish() &&;

  private:
    /// True when offset lies inside an inserted block.
    bool inserted(std::int64_t offset) const;
    /// Records old xor new for bytes[from, to) written at offset + from.
    void recordRun(std::int64_t offset, std::span<const std::uint8_t> bytes, std::size_t from,
                   std::size_t to);

    std::vector<std::uint8_t> m_image;
    ImageDelta m_delta;
    /// The inserted blocks as offset and length while they are still being edited.
    std::vector<std::pair<std::int64_t, std::int64_t>> m_inserted;
    std::int64_t m_lastRaised = 0;
    std::int64_t m_lastRunEnd = 0;
    enum class Stage { Inserting, Raising, Overwriting } m_stage = Stage::Inserting;
};

/// An image from which blocks are cut, numbers lowered and bytes overwritten, each
/// change recorded. Every offset is one of the image as it was given: the cuts ascend
/// and do not overlap (they may touch); the lowered numbers ascend, two bytes apart at
/// least; the lowered numbers and the overwrites lie outside every cut. Nothing moves
/// until finish, which cuts the blocks out in one pass.
class ImageCutter {
  public:
    explicit ImageCutter(std::vector<std::uint8_t> image);

    /// The image as given, with the lowered numbers and overwrites, the cuts still in it.
    const std::vector<std::uint8_t>& bytes() const { return m_image; }
    std::int64_t size() const { return static_cast<std::int64_t>(m_image.size()); }

    /// Cuts length bytes at offset out of the image.
    void cut(std::int64_t offset, std::int64_t length);
    /// Takes one from the little-endian 16-bit number at offset, modulo 2^16.
    void lower16(std::int64_t offset);
    /// Writes bytes at offset, inside the image.
    void overwrite(std::int64_t offset, std::span<const std::uint8_t> bytes);

    /// The image with the cuts made, and the record that takes it back to where it started.
    std::pair<std::vector<std::uint8_t>, ImageDelta> finish() &&;

  private:
    std::vector<std::uint8_t> m_image;
    /// The cuts as offset and length, touching ones joined.
    std::vector<std::pair<std::int64_t, std::int64_t>> m_cuts;
    ImageDelta m_delta;
    std::int64_t m_lastLowered = 0;
    std::int64_t m_lastRunEnd = 0;
};

// Inline: an insertion into a large file raises a hundred thousand link targets.

inline bool ImageEditor::inserted(std::int64_t offset) const {
    for (const auto& [start, count] : m_inserted) {
        if (offset >= start && offset < start + count) {
            return true;
        }
    }
    return false;
}

inline void ImageEditor::raise16(std::int64_t offset) {
    assert(m_stage != Stage::Overwriting && "numbers are raised before every overwrite");
    assert(offset >= 0 && offset + 2 <= size());
    assert(inserted(offset) == inserted(offset + 1));
    m_stage = Stage::Raising;
    std::uint8_t* number = m_image.data() + offset;
    const auto value = static_cast<std::uint16_t>(number[0] | (number[1] << 8));
    const auto raised = static_cast<std::uint16_t>(value + 1);
    number[0] = static_cast<std::uint8_t>(raised & 0xFF);
    number[1] = static_cast<std::uint8_t>(raised >> 8);
    if (inserted(offset)) {
        return; // the block's final bytes hold it
    }
    auto distance = static_cast<std::uint64_t>(offset - m_lastRaised);
    while (distance >= 0x80) {
        m_delta.m_raised.push_back(static_cast<std::uint8_t>(distance | 0x80));
        distance >>= 7;
    }
    m_delta.m_raised.push_back(static_cast<std::uint8_t>(distance));
    m_lastRaised = offset;
}

} // namespace trovela
