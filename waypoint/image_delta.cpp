/*
 * Builds and applies a compact record of the difference between two byte images, usable in both
 * directions. ImageEditor takes insertions first and overwrites after them; ImageCutter notes cuts
 * but removes the bytes only in finish(). Both give back the changed image together with its
 * ImageDelta. The delta is written in offsets of the image that contains the blocks: the blocks
 * with their bytes, the 16-bit numbers that are one higher there, and runs of old xor new.
 * m_inverted tells apply() and revert() which of insertBlocks() and removeBlocks() to run.
 */
#include "waypoint/image_delta.h"

#include <algorithm>
#include <cassert>
#include <cstring>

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

// Decodes what appendRun() wrote and hands each run to change as it goes. On false, the runs
// before the malformed one have already been handed over.
template <typename Change> bool ImageDelta::forEachRun(Change&& change) const {
    std::size_t at = 0;
    std::int64_t end = 0;
    while (at < m_runs.size()) {
        std::uint64_t distance = 0, length = 0;
        // The length is compared with the bytes left before subspan() uses it, as a longer one
        // would reach past m_runs.
        if (!getVarint(m_runs, at, distance) || !getVarint(m_runs, at, length) ||
            length > m_runs.size() - at) {
            return false;
        }
        const std::int64_t offset = end + unzigzag(distance);
        const auto bytes = std::span(m_runs).subspan(at, static_cast<std::size_t>(length));
        if (offset < 0 || offset + static_cast<std::int64_t>(length) > m_sizeAfter) {
            return false;
        }
        change(offset, bytes);
        at += static_cast<std::size_t>(length);
        end = offset + static_cast<std::int64_t>(length);
    }
    return true;
}

// Distances here are plain varints, not zigzag ones, so the offsets can only ascend, counted from
// 0.
template <typename Raised> bool ImageDelta::forEachRaised(Raised&& raised) const {
    std::size_t at = 0;
    std::int64_t offset = 0;
    while (at < m_raised.size()) {
        std::uint64_t distance = 0;
        if (!getVarint(m_raised, at, distance)) {
            return false;
        }
        offset += static_cast<std::int64_t>(distance);
        if (offset + 2 > m_sizeAfter) {
            return false;
        }
        raised(offset);
    }
    return true;
}

namespace {

// Little-endian, whatever the alignment, and wrapping at 16 bits: FF 00 plus 1 gives 00 01, and 00
// 00 minus 1 gives FF FF.
void add16(std::uint8_t* number, int amount) {
    const auto value = static_cast<std::uint16_t>((number[0] | (number[1] << 8)) + amount);
    number[0] = static_cast<std::uint8_t>(value & 0xFF);
    number[1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

bool ImageDelta::apply(std::vector<std::uint8_t>& image) const {
    return m_inverted ? removeBlocks(image) : insertBlocks(image);
}

bool ImageDelta::revert(std::vector<std::uint8_t>& image) const {
    return m_inverted ? insertBlocks(image) : removeBlocks(image);
}

bool ImageDelta::insertBlocks(std::vector<std::uint8_t>& image) const {
    // A wrong size is refused while the image is still untouched.
    if (static_cast<std::int64_t>(image.size()) != m_sizeBefore) {
        return false;
    }
    // One pass from the end: each stretch between blocks moves on by the blocks before it,
    // so that a record of many blocks costs one move of the image, not one per block.
    image.resize(static_cast<std::size_t>(m_sizeAfter));
    std::uint8_t* data = image.data();
    auto source = static_cast<std::size_t>(m_sizeBefore); // end of what is still to move
    auto target = static_cast<std::size_t>(m_sizeAfter);  // where it ends once moved
    // With "abcd" and blocks "XY" at 1 and "Z" at 5, "d" moves from 3 to 6 and "Z" goes to 5, then
    // "bc" moves from 1 to 3 and "XY" goes to 1: "aXYbcZd". The blocks must be in ascending order
    // and not overlap.
    for (auto block = m_blocks.rbegin(); block != m_blocks.rend(); ++block) {
        const auto start = static_cast<std::size_t>(block->offset);
        const std::size_t end = start + block->bytes.size();
        const std::size_t stretch = target - end;
        std::memmove(data + end, data + source - stretch, stretch);
        std::copy(block->bytes.begin(), block->bytes.end(), data + start);
        source -= stretch;
        target = start;
    }
    assert(source == target);
    // The numbers are raised before the runs are xored, because removeBlocks() undoes the two in
    // the opposite order.
    const bool raised =
        forEachRaised([&](std::int64_t offset) { add16(image.data() + offset, 1); });
    // Runs may overlap: xor gives the same result in whatever order they are applied. This stands
    // before raised in the condition so that a failure there does not skip it.
    return forEachRun([&](std::int64_t offset, std::span<const std::uint8_t> bytes) {
               std::uint8_t* at = image.data() + offset;
               for (std::size_t i = 0; i < bytes.size(); ++i) {
                   at[i] ^= bytes[i];
               }
           }) &&
           raised;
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

bool ImageDelta::removeBlocks(std::vector<std::uint8_t>& image) const {
    if (static_cast<std::int64_t>(image.size()) != m_sizeAfter) {
        return false;
    }
    // All blocks are compared before anything changes, so an image with other bytes in their place
    // is refused untouched. The bytes under the runs are not compared.
    for (const Block& block : m_blocks) {
        if (!std::equal(block.bytes.begin(), block.bytes.end(),
                        image.begin() + static_cast<std::ptrdiff_t>(block.offset))) {
            return false;
        }
    }
    // The other way round: the overwrites, then the raised numbers, then the blocks.
    const bool runs = forEachRun([&](std::int64_t offset, std::span<const std::uint8_t> bytes) {
        std::uint8_t* at = image.data() + offset;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            at[i] ^= bytes[i];
        }
    });
    const bool raised =
        forEachRaised([&](std::int64_t offset) { add16(image.data() + offset, -1); });
    eraseBlocks(image, m_blocks);
    return runs && raised;
}

// Counts the capacity of the byte vectors, since reserved memory is held whether used or not.
std::size_t ImageDelta::memoryBytes() const {
    std::size_t total = sizeof(*this) + m_runs.capacity() + m_raised.capacity();
    for (const Block& block : m_blocks) {
        total += sizeof(Block) + block.bytes.capacity();
    }
    return total;
}

ImageEditor::ImageEditor(std::vector<std::uint8_t> image) : m_image(std::move(image)) {
    m_delta.m_sizeBefore = size();
}

void ImageEditor::insert(std::int64_t offset, std::span<const std::uint8_t> block) {
    // The runs hold offsets in the image with all its insertions, so a later insertion would leave
    // the recorded ones pointing at the wrong bytes.
    assert(m_stage == Stage::Inserting && "insertions come before every other change");
    assert(offset >= 0 && offset <= size());
    if (block.empty()) {
        return;
    }
    m_image.insert(m_image.begin() + static_cast<std::ptrdiff_t>(offset), block.begin(),
                   block.end());
    const auto length = static_cast<std::int64_t>(block.size());
    // Blocks at or after offset move on; a block that offset falls inside or touches takes
    // the new bytes, so that the blocks never touch one another.
    auto grown = m_inserted.end();
    // With a block of 3 bytes at 4, inserting 2 bytes at 5 or at 7 makes it 5 bytes long;
    // inserting them at 2 moves it to 6.
    for (auto it = m_inserted.begin(); it != m_inserted.end(); ++it) {
        auto& [start, count] = *it;
        if (offset >= start && offset <= start + count) {
            count += length;
            grown = it;
        } else if (start >= offset) {
            start += length;
        }
    }
    // Later blocks have already moved on, so they start past offset and upper_bound keeps the list
    // sorted.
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

void ImageEditor::overwrite(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    assert(offset >= 0 && offset + static_cast<std::int64_t>(bytes.size()) <= size());
    m_stage = Stage::Overwriting;
    const auto end = offset + static_cast<std::int64_t>(bytes.size());
    // The parts outside every inserted block are changes; inside one the block's final
    // bytes say it all.
    std::int64_t from = offset;
    // Overwriting 10 to 30 across a block of 5 bytes at 15 records 10 to 15 and 20 to 30. The
    // blocks are sorted, so the first one past the end stops the search.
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
    // Last, because recordRun() reads the old bytes from m_image.
    std::copy(bytes.begin(), bytes.end(), m_image.begin() + static_cast<std::ptrdiff_t>(offset));
}

void ImageEditor::recordRun(std::int64_t offset, std::span<const std::uint8_t> bytes,
                            std::size_t from, std::size_t to) {
    appendRun(m_delta.m_runs, m_lastRunEnd, offset, m_image.data() + offset, bytes, from, to);
}

std::pair<std::vector<std::uint8_t>, ImageDelta> ImageEditor::finish() && {
    m_delta.m_sizeAfter = size();
    // The block bytes are taken only now, so that they include the overwrites made inside them.
    for (const auto& [start, count] : m_inserted) {
        const auto begin = m_image.begin() + static_cast<std::ptrdiff_t>(start);
        m_delta.m_blocks.push_back({start, {begin, begin + static_cast<std::ptrdiff_t>(count)}});
    }
    return {std::move(m_image), std::move(m_delta)};
}

ImageCutter::ImageCutter(std::vector<std::uint8_t> image) : m_image(std::move(image)) {}

void ImageCutter::cut(std::int64_t offset, std::int64_t length) {
    assert(offset >= 0 && length >= 0 && offset + length <= size());
    // Cuts come in ascending order, with offsets in the uncut image, which keeps its length until
    // finish().
    assert(m_cuts.empty() || offset >= m_cuts.back().first + m_cuts.back().second);
    if (length == 0) {
        return;
    }
    // Touching cuts become one block: 3 bytes at 4 and then 2 at 7 give 5 bytes at 4.
    if (!m_cuts.empty() && m_cuts.back().first + m_cuts.back().second == offset) {
        m_cuts.back().second += length;
    } else {
        m_cuts.emplace_back(offset, length);
    }
}

void ImageCutter::lower16(std::int64_t offset) {
    assert(offset >= 0 && offset + 2 <= size());
    // Ascending and at least two bytes apart, so that no numbers overlap and the unsigned distance
    // below is never negative.
    assert(m_delta.m_raised.empty() || offset >= m_lastLowered + 2);
    add16(m_image.data() + offset, -1);
    // Recorded as a number the uncut image holds one higher.
    putVarint(m_delta.m_raised, static_cast<std::uint64_t>(offset - m_lastLowered));
    m_lastLowered = offset;
}

void ImageCutter::overwrite(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    assert(offset >= 0 && offset + static_cast<std::int64_t>(bytes.size()) <= size());
    std::uint8_t* at = m_image.data() + offset;
    // The run is taken against the current bytes, before the copy replaces them. removeBlocks()
    // xors first and lowers afterwards, so where an overwrite and a lowered number overlap, the
    // delta fits only if the overwrite came first.
    appendRun(m_delta.m_runs, m_lastRunEnd, offset, at, bytes, 0, bytes.size());
    std::copy(bytes.begin(), bytes.end(), at);
}

std::pair<std::vector<std::uint8_t>, ImageDelta> ImageCutter::finish() && {
    // Recorded as the insertion that would take the cut image back to this one.
    m_delta.m_inverted = true;
    // The uncut size: the cut image counts as the one before, and apply() goes from after to
    // before when inverted.
    m_delta.m_sizeAfter = size();
    std::int64_t cutBytes = 0;
    for (const auto& [start, count] : m_cuts) {
        const auto begin = m_image.begin() + static_cast<std::ptrdiff_t>(start);
        m_delta.m_blocks.push_back({start, {begin, begin + static_cast<std::ptrdiff_t>(count)}});
        cutBytes += count;
    }
    m_delta.m_sizeBefore = size() - cutBytes;
    // Only after the blocks have copied their bytes, which this removes from the image.
    ImageDelta::eraseBlocks(m_image, m_delta.m_blocks);
    return {std::move(m_image), std::move(m_delta)};
}

} // namespace trovela
