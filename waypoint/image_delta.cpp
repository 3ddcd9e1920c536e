#include "waypoint/image_delta.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <limits>

namespace trovela {

namespace {

/// Reads a varint at at, moving at past it; false when the bytes end inside it.
void putVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
    // Seven bits a byte, lowest first, with the high bit set on all but the last: 300 becomes AC
    // 02.
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// Interleaves the signs so that short distances backwards stay short as varints too: 0, -1, 1, -2
// become 0, 1, 2, 3. The shift by 63 gives all ones for a negative value, which flips the other
// bits.
std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

/// Reads a varint at at, moving at past it; false when the bytes end inside it.
bool getVarint(const std::vector<std::uint8_t>& in, std::size_t& at, std::uint64_t& value) {
    value = 0;
    // Ten bytes (shifts 0 to 63) are the most a 64-bit value takes; a tenth that still has its
    // high bit set fails like a missing end. After a failure, at has already moved.
    for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
        const std::uint8_t byte = in[at++];
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return false;
}

std::int64_t unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

/// Appends to runs old xor new for bytes[from, to) written over old at offset + from,
/// trimmed to where they differ; lastRunEnd is the end of the run appended before.
void appendRun(std::vector<std::uint8_t>& runs, std::int64_t& lastRunEnd, std::int64_t offset,
               const std::uint8_t* old, std::span<const std::uint8_t> bytes, std::size_t from,
               std::size_t to) {
    // Only the two ends are trimmed: equal bytes between differing ones stay in the run as zeros.
    while (from < to && old[from] == bytes[from]) {
        ++from;
    }
    while (to > from && old[to - 1] == bytes[to - 1]) {
        --to;
    }
    if (from == to) {
        return;
    }
    const std::int64_t start = offset + static_cast<std::int64_t>(from);
    // Overwrites may come in any order, so the distance is signed: after a run ending at 14, one
    // starting at 4 stores -10, as the varint 19.
    putVarint(runs, zigzag(start - lastRunEnd));
    putVarint(runs, to - from);
    for (std::size_t i = from; i < to; ++i) {
        runs.push_back(static_cast<std::uint8_t>(old[i] ^ bytes[i]));
    }
    // The trimmed end, since forEachRun() adds the next distance to the end of the run as stored.
    lastRunEnd = offset + static_cast<std::int64_t>(to);
}

} // namespace

namespace {

// Little-endian, whatever the alignment, and wrapping at 16 bits: FF 00 plus 1 gives 00 01, and 00
// 00 minus 1 gives FF FF.
void add16(std::uint8_t* number, int amount) {
    const auto value = static_cast<std::uint16_t>((number[0] | (number[1] << 8)) + amount);
    number[0] = static_cast<std::uint8_t>(value & 0xFF);
    number[1] = static_cast<std::uint8_t>(value >> 8);
}

std::int64_t blockBytes(const auto& blocks) {
    std::int64_t total = 0;
    for (const auto& block : blocks) {
        total += static_cast<std::int64_t>(block.bytes.size());
    }
    return total;
}

/// Gives back room reserved and left unused, unless it is a sliver of what was filled:
/// the copy that shrinking takes would then cost more than the room it frees.
template <typename Vector> void shrink(Vector& bytes) {
    if (bytes.capacity() - bytes.size() > bytes.size() / 32 + 64) {
        bytes.shrink_to_fit();
    }
}

} // namespace

void ImageDelta::Piece::renumber(std::vector<std::uint8_t>& image, int sign) const {
    std::size_t at = 0;
    std::int64_t offset = 0;
    std::uint64_t entry = 0;
    while (at < renumbered.size() && getVarint(renumbered, at, entry)) {
        offset += static_cast<std::int64_t>(entry >> 1);
        assert(offset + 2 <= static_cast<std::int64_t>(image.size()));
        add16(image.data() + offset, (entry & 1) != 0 ? -sign : sign);
    }
}

void ImageDelta::Piece::flipRuns(std::vector<std::uint8_t>& image) const {
    std::size_t at = 0;
    std::int64_t end = 0;
    while (at < runs.size()) {
        std::uint64_t distance = 0, length = 0;
        if (!getVarint(runs, at, distance) || !getVarint(runs, at, length)) {
            return;
        }
        const std::int64_t offset = end + unzigzag(distance);
        assert(offset >= 0 && offset + static_cast<std::int64_t>(length) <=
                                  static_cast<std::int64_t>(image.size()));
        std::uint8_t* target = image.data() + offset;
        const std::uint8_t* flips = runs.data() + at;
        for (std::size_t i = 0; i < length; ++i) {
            target[i] ^= flips[i];
        }
        at += static_cast<std::size_t>(length);
        end = offset + static_cast<std::int64_t>(length);
    }
}

bool ImageDelta::Piece::apply(std::vector<std::uint8_t>& image) const {
    if (static_cast<std::int64_t>(image.size()) != sizeBefore) {
        return false;
    }
    insertBlocks(image, inserted);
    renumber(image, 1);
    flipRuns(image);
    if (!holdsBlocks(image, cut)) {
        // Not the image the edit cut from: put it back as it came.
        flipRuns(image);
        renumber(image, -1);
        eraseBlocks(image, inserted);
        return false;
    }
    eraseBlocks(image, cut);
    return true;
}

bool ImageDelta::Piece::revert(std::vector<std::uint8_t>& image) const {
    if (static_cast<std::int64_t>(image.size()) != sizeAfter) {
        return false;
    }
    insertBlocks(image, cut);
    if (!holdsBlocks(image, inserted)) {
        eraseBlocks(image, cut);
        return false;
    }
    flipRuns(image);
    renumber(image, -1);
    eraseBlocks(image, inserted);
    return true;
}

std::size_t ImageDelta::Piece::memoryBytes() const {
    std::size_t total = renumbered.capacity() + runs.capacity() +
                        (inserted.capacity() + cut.capacity()) * sizeof(Block);
    for (const auto* blocks : {&inserted, &cut}) {
        for (const Block& block : *blocks) {
            total += block.bytes.capacity();
        }
    }
    return total;
}

void ImageDelta::insertBlocks(std::vector<std::uint8_t>& image, const std::vector<Block>& blocks) {
    if (blocks.empty()) {
        return;
    }
    // One pass from the end: each stretch between blocks moves on by the blocks before it,
    // so that a record of many blocks costs one move of the image, not one per block.
    const std::size_t smaller = image.size();
    image.resize(smaller + static_cast<std::size_t>(blockBytes(blocks)));
    std::uint8_t* data = image.data();
    std::size_t source = smaller;       // end of what is still to move
    std::size_t target = image.size(); // where it ends once moved
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        const auto start = static_cast<std::size_t>(block->offset);
        const std::size_t end = start + block->bytes.size();
        const std::size_t stretch = target - end;
        std::memmove(data + end, data + source - stretch, stretch);
        std::copy(block->bytes.begin(), block->bytes.end(), data + start);
        source -= stretch;
        target = start;
    }
    assert(source == target);
}

void ImageDelta::eraseBlocks(std::vector<std::uint8_t>& image, const std::vector<Block>& blocks) {
    if (blocks.empty()) {
        return;
    }
    // One pass from the front: each stretch after a block moves back by the blocks so far.
    std::uint8_t* data = image.data();
    // Everything before the first block stays where it is. For "aXYbcZd" with blocks at 1 and 5,
    // "bc" moves to 1 and "d" to 3, and the size becomes 4.
    auto kept = static_cast<std::size_t>(blocks.front().offset);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto from = static_cast<std::size_t>(blocks[i].offset) + blocks[i].bytes.size();
        const auto to =
            i + 1 < blocks.size() ? static_cast<std::size_t>(blocks[i + 1].offset) : image.size();
        std::memmove(data + kept, data + from, to - from);
        kept += to - from;
    }
    image.resize(kept);
}

bool ImageDelta::holdsBlocks(const std::vector<std::uint8_t>& image,
                             const std::vector<Block>& blocks) {
    return std::all_of(blocks.begin(), blocks.end(), [&](const Block& block) {
        return std::equal(block.bytes.begin(), block.bytes.end(),
                          image.begin() + static_cast<std::ptrdiff_t>(block.offset));
    });
}

bool ImageDelta::apply(std::vector<std::uint8_t>& image) const {
    if (static_cast<std::int64_t>(image.size()) != m_sizeBefore) {
        return false;
    }
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        if (!m_pieces[i].apply(image)) {
            while (i > 0) {
                m_pieces[--i].revert(image);
            }
            return false;
        }
    }
    return true;
}

bool ImageDelta::revert(std::vector<std::uint8_t>& image) const {
    if (static_cast<std::int64_t>(image.size()) != m_sizeAfter) {
        return false;
    }
    for (std::size_t i = m_pieces.size(); i > 0; --i) {
        if (!m_pieces[i - 1].revert(image)) {
            for (; i < m_pieces.size(); ++i) {
                m_pieces[i].apply(image);
            }
            return false;
        }
    }
    return true;
}

std::size_t ImageDelta::memoryBytes() const {
    std::size_t total = sizeof(*this) + m_pieces.capacity() * sizeof(Piece);
    for (const Piece& piece : m_pieces) {
        total += piece.memoryBytes();
    }
    return total;
}

ImageRecorder::ImageRecorder(std::vector<std::uint8_t> image) : m_image(std::move(image)) {
    m_delta.m_sizeBefore = size();
    m_piece.sizeBefore = size();
}

void ImageRecorder::reserveRenumbered(std::size_t count) {
    // A byte a number, and room for the first one's distance from the start.
    m_piece.renumbered.reserve(m_piece.renumbered.size() + count + 10);
}

void ImageRecorder::insert(std::int64_t offset, std::span<const std::uint8_t> block) {
    assert(offset >= 0 && offset <= size());
    if (block.empty()) {
        return;
    }
    if (m_stage != Stage::Inserting) {
        closePiece(false); // the cuts stay marked: no offset moves for them yet
    }
    m_image.insert(m_image.begin() + static_cast<std::ptrdiff_t>(offset), block.begin(),
                   block.end());
    const auto length = static_cast<std::int64_t>(block.size());
    // Cuts after offset move on; one that offset falls inside goes on either side.
    for (auto it = m_cuts.begin(); it != m_cuts.end(); ++it) {
        auto& [start, count] = *it;
        if (start >= offset) {
            start += length;
        } else if (offset < start + count) {
            const std::pair<std::int64_t, std::int64_t> rest{offset + length,
                                                             start + count - offset};
            count = offset - start;
            it = m_cuts.insert(it + 1, rest);
        }
    }
    // Blocks at or after offset move on; a block that offset falls inside or touches takes
    // the new bytes, so that the blocks never touch one another.
    auto grown = m_inserted.end();
    for (auto it = m_inserted.begin(); it != m_inserted.end(); ++it) {
        auto& [start, count] = *it;
        if (offset >= start && offset <= start + count) {
            count += length;
            grown = it;
        } else if (start >= offset) {
            start += length;
        }
    }
    if (grown == m_inserted.end()) {
        grown = m_inserted.insert(
            std::upper_bound(m_inserted.begin(), m_inserted.end(), std::pair(offset, length)),
            {offset, length});
    }
    // The block now reaching the next one joins it.
    const auto next = grown + 1;
    if (next != m_inserted.end() && grown->first + grown->second == next->first) {
        grown->second += next->second;
        m_inserted.erase(next);
    }
}

void ImageRecorder::cut(std::int64_t offset, std::int64_t length) {
    assert(offset >= 0 && length >= 0 && offset + length <= size());
    if (length == 0) {
        return;
    }
    std::int64_t end = offset + length;
    // Most edits cut in ascending order: the new cut then joins or follows the last one.
    if (m_cuts.empty() || offset > m_cuts.back().first + m_cuts.back().second) {
        m_cuts.emplace_back(offset, length);
        return;
    }
    // Otherwise it takes in every cut it overlaps or touches.
    auto first = std::lower_bound(
        m_cuts.begin(), m_cuts.end(), offset,
        [](const auto& cut, std::int64_t at) { return cut.first + cut.second < at; });
    auto last = first;
    while (last != m_cuts.end() && last->first <= end) {
        offset = std::min(offset, last->first);
        end = std::max(end, last->first + last->second);
        ++last;
    }
    first = m_cuts.erase(first, last);
    m_cuts.insert(first, {offset, end - offset});
}

void ImageRecorder::overwrite(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    assert(offset >= 0 && offset + static_cast<std::int64_t>(bytes.size()) <= size());
    m_stage = Stage::Overwriting;
    m_renumberFrom = std::numeric_limits<std::int64_t>::max();
    const auto end = offset + static_cast<std::int64_t>(bytes.size());
    // The parts outside every inserted block are changes; inside one the block's final
    // bytes say it all.
    std::int64_t from = offset;
    for (const auto& [start, count] : m_inserted) {
        if (start >= end) {
            break;
        }
        if (start + count <= from) {
            continue;
        }
        if (start > from) {
            recordRun(offset, bytes, static_cast<std::size_t>(from - offset),
                      static_cast<std::size_t>(start - offset));
        }
        from = std::min(end, start + count);
    }
    if (from < end) {
        recordRun(offset, bytes, static_cast<std::size_t>(from - offset), bytes.size());
    }
    std::copy(bytes.begin(), bytes.end(), m_image.begin() + static_cast<std::ptrdiff_t>(offset));
}

void ImageRecorder::recordRun(std::int64_t offset, std::span<const std::uint8_t> bytes,
                              std::size_t from, std::size_t to) {
    appendRun(m_piece.runs, m_lastRunEnd, offset, m_image.data() + offset, bytes, from, to);
}

void ImageRecorder::renumberAcrossEdge(std::int64_t offset, int sign) {
    // Kept as two changed bytes, of which the one outside the block is recorded.
    std::array<std::uint8_t, 2> number{m_image[static_cast<std::size_t>(offset)],
                                       m_image[static_cast<std::size_t>(offset) + 1]};
    add16(number.data(), sign);
    overwrite(offset, number);
}

void ImageRecorder::closePiece(bool withCuts) {
    // The cuts go with the last piece: until now no offset moved for them.
    std::vector<ImageDelta::Block> cut;
    if (withCuts) {
        cut.reserve(m_cuts.size());
        for (const auto& [start, count] : m_cuts) {
            const auto begin = m_image.begin() + static_cast<std::ptrdiff_t>(start);
            cut.push_back({start, {begin, begin + static_cast<std::ptrdiff_t>(count)}});
        }
        m_cuts.clear();
    }
    if (!cut.empty() && m_piece.renumbered.empty() && m_piece.runs.empty() &&
        m_inserted.empty() && !m_delta.m_pieces.empty() && m_delta.m_pieces.back().cut.empty()) {
        // Nothing since the last piece closed: it takes the cuts itself.
        m_piece = std::move(m_delta.m_pieces.back());
        m_delta.m_pieces.pop_back();
    } else {
        for (const auto& [start, count] : m_inserted) {
            const auto begin = m_image.begin() + static_cast<std::ptrdiff_t>(start);
            m_piece.inserted.push_back({start, {begin, begin + static_cast<std::ptrdiff_t>(count)}});
        }
        m_piece.sizeMiddle = size();
    }
    m_piece.cut = std::move(cut);
    ImageDelta::eraseBlocks(m_image, m_piece.cut);
    m_piece.sizeAfter = size();
    if (!m_piece.inserted.empty() || !m_piece.cut.empty() || !m_piece.renumbered.empty() ||
        !m_piece.runs.empty()) {
        shrink(m_piece.renumbered);
        shrink(m_piece.runs);
        m_delta.m_pieces.push_back(std::move(m_piece));
    }
    m_piece = {};
    m_piece.sizeBefore = size();
    m_inserted.clear();
    m_lastRenumbered = 0;
    m_renumberFrom = 0;
    m_lastRunEnd = 0;
    m_stage = Stage::Inserting;
}

void ImageRecorder::makeCuts() {
    if (!m_cuts.empty()) {
        closePiece(true);
    }
}

std::pair<std::vector<std::uint8_t>, ImageDelta> ImageRecorder::finish() && {
    closePiece(true);
    shrink(m_delta.m_pieces);
    m_delta.m_sizeAfter = size();
    return {std::move(m_image), std::move(m_delta)};
}

} // namespace trovela
