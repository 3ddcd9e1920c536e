#pragma once

// The difference between two images of a file, recorded while one is edited into the
// other by an ImageRecorder: blocks inserted and cut out, 16-bit numbers raised or
// lowered by one, other bytes changed in place. It is a list of pieces, made in order
// and taken back in reverse, so that an edit composed of any of these changes, in any
// order, is one record. Changed bytes are kept as the exclusive or of old and new, so
// that one record takes the image either way, and only where they differ; a renumbered
// number costs a byte, so that renumbering every link of a large file costs a fraction
// of it.

#include <array>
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
    /// or does not hold the bytes the edit cut where it cut them.
    bool apply(std::vector<std::uint8_t>& image) const;
    /// Turns the image the record ended as back into the one it started from. False, with
    /// the image untouched, when the image does not have the size the record ended with
    /// or does not hold the inserted blocks where the edit put them.
    bool revert(std::vector<std::uint8_t>& image) const;

    std::int64_t sizeBefore() const { return m_sizeBefore; }
    std::int64_t sizeAfter() const { return m_sizeAfter; }
    /// Pieces the record holds: one for an edit that inserts, renumbers and overwrites in
    /// that order (cuts may come anywhere), one more each time the edit goes back.
    std::size_t pieceCount() const { return m_pieces.size(); }
    /// Bytes of memory the record holds.
    std::size_t memoryBytes() const;

  private:
    friend class ImageRecorder;

    /// A block: its offset and bytes in the piece's middle image.
    struct Block {
        std::int64_t offset = 0;
        std::vector<std::uint8_t> bytes;
    };
    /// One piece. Made forward, it inserts its blocks, which gives its middle image, then
    /// renumbers, then overwrites, then cuts its cut blocks out; taken back, it does the
    /// reverse. Every offset below is one of the middle image; the renumbered numbers and
    /// the changed bytes lie outside the inserted blocks, whose bytes hold them.
    struct Piece {
        std::vector<Block> inserted; ///< ascending, none touching another
        std::vector<Block> cut;      ///< ascending, none touching another
        /// The numbers one higher or one lower once made: per number, its distance from
        /// the one before (from 0 for the first) times two, plus one for a lowered number,
        /// as a varint, ascending.
        std::vector<std::uint8_t> renumbered;
        /// The runs of changed bytes, one after another: the distance from the end of the
        /// previous run (signed, as a zigzag varint), the length (varint) and the bytes of
        /// old xor new.
        std::vector<std::uint8_t> runs;
        std::int64_t sizeBefore = 0;
        std::int64_t sizeMiddle = 0;
        std::int64_t sizeAfter = 0;

        bool apply(std::vector<std::uint8_t>& image) const;
        bool revert(std::vector<std::uint8_t>& image) const;
        /// Adds (sign 1) or takes (sign -1) one from every renumbered number.
        void renumber(std::vector<std::uint8_t>& image, int sign) const;
        void flipRuns(std::vector<std::uint8_t>& image) const;
        std::size_t memoryBytes() const;
    };
    /// The smaller image made the larger one by putting blocks in, and back, each in one
    /// pass; offsets are those of the larger image.
    static void insertBlocks(std::vector<std::uint8_t>& image, const std::vector<Block>& blocks);
    static void eraseBlocks(std::vector<std::uint8_t>& image, const std::vector<Block>& blocks);
    static bool holdsBlocks(const std::vector<std::uint8_t>& image,
                            const std::vector<Block>& blocks);

    std::vector<Piece> m_pieces;
    std::int64_t m_sizeBefore = 0;
    std::int64_t m_sizeAfter = 0;
};

/// An image under edit: every change goes through it and is recorded. Every offset is
/// one of bytes() at the time of the call. Inserted bytes are there at once; cut bytes
/// stay in bytes() (and offsets keep counting them) until finish, which takes every cut
/// out in one pass, so that an edit can walk the image it was given while it cuts.
///
/// Any order of changes is recorded exactly. The record is smallest when an edit inserts
/// first, then renumbers in ascending order, then overwrites (cuts may come anywhere):
/// going back from one to an earlier one starts a new piece of the record.
///
/// While a RecordsDropped lives on the thread that makes it, the recorder keeps no record
/// and does only the edit: the same bytes, and an empty record from finish.
class ImageRecorder {
  public:
    explicit ImageRecorder(std::vector<std::uint8_t> image);

    const std::vector<std::uint8_t>& bytes() const { return m_image; }
    std::int64_t size() const { return static_cast<std::int64_t>(m_image.size()); }

    /// Inserts block at offset (0 to size()): the bytes from offset on follow it. A cut
    /// that offset falls inside goes on either side of the block, which stays.
    void insert(std::int64_t offset, std::span<const std::uint8_t> block);
    /// Cuts length bytes at offset out of the image at finish. Cutting bytes already cut
    /// changes nothing.
    void cut(std::int64_t offset, std::int64_t length);
    /// Adds one to, or takes one from, the little-endian 16-bit number at offset, modulo
    /// 2^16 (so that taking it back is exact whatever it held).
    void raise16(std::int64_t offset) { renumber16(offset, 1); }
    void lower16(std::int64_t offset) { renumber16(offset, -1); }
    /// Makes room for the record of this many renumbered numbers to come.
    void reserveRenumbered(std::size_t count);
    /// Writes bytes at offset, inside the image.
    void overwrite(std::int64_t offset, std::span<const std::uint8_t> bytes);
    /// overwrite of a little-endian 16-bit number; with no record kept, a store in place.
    void overwrite16(std::int64_t offset, std::int16_t value);

    /// Takes every cut so far out of the image now: later offsets are those of the image
    /// without them. For an edit made of steps that each read the image they start from.
    void makeCuts();

    /// The image as edited, the cuts made, and the record that takes it back to where it
    /// started.
    std::pair<std::vector<std::uint8_t>, ImageDelta> finish() &&;

  private:
    enum class Stage { Inserting, Renumbering, Overwriting };
    void renumber16(std::int64_t offset, int sign);
    /// A number with one byte in a block the current piece inserted and one outside.
    void renumberAcrossEdge(std::int64_t offset, int sign);
    /// Ends the current piece, with every cut so far made when withCuts, and starts the
    /// next from the image as it is then.
    void closePiece(bool withCuts);
    /// Takes every cut out of the image, keeping nothing of them: closePiece without a record.
    void dropCuts();
    /// Records old xor new for bytes[from, to) written at offset + from.
    void recordRun(std::int64_t offset, std::span<const std::uint8_t> bytes, std::size_t from,
                   std::size_t to);

    std::vector<std::uint8_t> m_image;
    ImageDelta m_delta;
    ImageDelta::Piece m_piece; ///< the piece being recorded
    /// Its inserted blocks as offset and length while they are still being edited.
    std::vector<std::pair<std::int64_t, std::int64_t>> m_inserted;
    /// Every cut so far as offset and length, ascending, touching ones joined.
    std::vector<std::pair<std::int64_t, std::int64_t>> m_cuts;
    std::int64_t m_lastRenumbered = 0; ///< the last number in the current piece's list
    /// The least offset the next number of the current piece's list may have; past the
    /// end of any image once the piece has overwritten bytes.
    std::int64_t m_renumberFrom = 0;
    std::int64_t m_lastRunEnd = 0;
    Stage m_stage = Stage::Inserting;
    bool m_recording = true;
};

/// Turns the records of the image recorders made on this thread off while it lives, for
/// a program that never takes an edit back (trovela-cli): there the record of an edit
/// that renumbers every link costs about as much as the edit. The edits' results are
/// the same bytes; their records refuse to apply or revert on any image.
class RecordsDropped {
  public:
    RecordsDropped();
    ~RecordsDropped();
    RecordsDropped(const RecordsDropped&) = delete;
    RecordsDropped& operator=(const RecordsDropped&) = delete;

    /// Whether a recorder made now on this thread keeps its record.
    static bool recording();

  private:
    bool m_before;
};

// Inline: an insertion into a large file raises a hundred thousand link targets.

inline void ImageRecorder::renumber16(std::int64_t offset, int sign) {
    assert(offset >= 0 && offset + 2 <= size());
    if (!m_recording) {
        std::uint8_t* number = m_image.data() + offset;
        const auto value = static_cast<std::uint16_t>((number[0] | (number[1] << 8)) + sign);
        number[0] = static_cast<std::uint8_t>(value & 0xFF);
        number[1] = static_cast<std::uint8_t>(value >> 8);
        return;
    }
    if (offset < m_renumberFrom) {
        closePiece(false); // after an overwrite, or out of order
    }
    // Whether the number's bytes lie in a block the current piece inserted.
    int bytesInBlock = 0;
    for (const auto& [start, count] : m_inserted) {
        if (offset + 1 >= start && offset < start + count) {
            bytesInBlock = offset >= start && offset + 1 < start + count ? 2 : 1;
            break;
        }
    }
    if (bytesInBlock == 1) {
        renumberAcrossEdge(offset, sign);
        return;
    }
    m_stage = Stage::Renumbering;
    std::uint8_t* number = m_image.data() + offset;
    const auto value = static_cast<std::uint16_t>((number[0] | (number[1] << 8)) + sign);
    number[0] = static_cast<std::uint8_t>(value & 0xFF);
    number[1] = static_cast<std::uint8_t>(value >> 8);
    if (bytesInBlock == 2) {
        return; // the block's final bytes hold it
    }
    auto entry = (static_cast<std::uint64_t>(offset - m_lastRenumbered) << 1) | (sign < 0 ? 1 : 0);
    while (entry >= 0x80) {
        m_piece.renumbered.push_back(static_cast<std::uint8_t>(entry | 0x80));
        entry >>= 7;
    }
    m_piece.renumbered.push_back(static_cast<std::uint8_t>(entry));
    m_lastRenumbered = offset;
    m_renumberFrom = offset + 2;
}

inline void ImageRecorder::overwrite16(std::int64_t offset, std::int16_t value) {
    std::array<std::uint8_t, 2> number{};
    number[0] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) & 0xFF);
    number[1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
    if (!m_recording) {
        assert(offset >= 0 && offset + 2 <= size());
        m_image[static_cast<std::size_t>(offset)] = number[0];
        m_image[static_cast<std::size_t>(offset) + 1] = number[1];
        return;
    }
    overwrite(offset, number);
}

} // namespace trovela
