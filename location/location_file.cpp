/*
 * Serves names, raw records and coordinates from a file of fixed-size records, reading them on
 * demand instead of loading the file. open() derives the entry count from the file size, and later
 * calls turn an entry number into a byte offset. Single names come through a small cache of
 * decoded pages, while full scans go through a slice reader that bypasses that cache. Text stays
 * as views of raw bytes until it is decoded, so each buffer has to outlive the decoding of its
 * fields. Shortened files are tolerated: a scan ends at the last whole record found.
 */
#include "location/location_file.h"

#include "location/text_encoding.h"
#include "waypoint/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace trovela {

namespace {

using Field = std::span<const std::uint8_t>;
using locationLayout::recordSize;

// Returns a view, not a copy, and does no bounds check: the record must hold offset + size bytes
// and outlive the view.
Field field(const std::uint8_t* record, int offset, int size) {
    return Field(record + offset, static_cast<std::size_t>(size));
}

/// The name without its trailing spaces. Only 0x20 is a space here: other padding,
/// zero bytes included, stays and is shown.
Field trimmedName(const std::uint8_t* record) {
    Field name = field(record, locationLayout::nameOffset, locationLayout::nameSize);
    std::size_t length = name.size();
    // A name of spaces alone shrinks to length 0 and gives an empty view, which still counts as an
    // entry.
    while (length > 0 && name[length - 1] == ' ') {
        --length;
    }
    return name.first(length);
}

/// A coordinate field with every "." turned into ",", all nine bytes kept.
std::array<std::uint8_t, locationLayout::coordinateSize> withCommas(Field text) {
    std::array<std::uint8_t, locationLayout::coordinateSize> out{};
    // The copy writes as many bytes as text holds, so text must not exceed the nine bytes of out.
    std::replace_copy(text.begin(), text.end(), out.begin(), std::uint8_t{'.'}, std::uint8_t{','});
    return out;
}

/// A 9-character coordinate field as a number: padding (spaces, zero bytes) around it
/// ignored, "." or "," as the decimal point; nothing when it is not a number.
std::optional<float> coordinateValue(const std::uint8_t* field) {
    std::string text(reinterpret_cast<const char*>(field), locationLayout::coordinateSize);
    for (char& c : text) {
        if (c == ',') {
            c = '.';
        } else if (c == '\0') {
            // Turning zero bytes into spaces lets one trim handle both kinds of padding. A field
            // of a space, "12,50" and three zero bytes becomes " 12.50" plus three spaces, which
            // is cut to "12.50" and read as 12.5.
            c = ' ';
        }
    }
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const auto last = text.find_last_not_of(' ');
    const auto value = parseNumber<float>(std::string_view(text).substr(first, last + 1 - first));
    // Infinities and NaN count as no number, so the positions that places() returns are finite.
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

// The 64-bit parameter keeps the product from overflowing: entry 20,000,000 starts at byte
// 3,220,000,000, beyond a 32-bit signed integer.
std::int64_t recordOffset(std::int64_t k) {
    return recordSize * k;
}

} // namespace

// The buffer of the last pick() is left alone, so buffer() still returns that record after
// closing.
void LocationList::close() {
    m_file.reset();
    m_count = 0;
    m_pages.clear();
}

// The old list is closed before the new path is tried, so a failed open does not bring it back.
// Integer division drops a partial record at the end: 500 bytes give 3 entries and 17 unused
// bytes.
Result<std::int32_t> LocationList::open(const std::filesystem::path& path) {
    close();
    auto file = FileHandle::open(path, Access::Read);
    if (!file) {
        return file.error();
    }
    // The size is the one thing the open needs: the entries are the whole records in it.
    m_count = static_cast<std::int32_t>(std::min<std::int64_t>(
        file->sizeAtOpen() / recordSize, std::numeric_limits<std::int32_t>::max()));
    m_file = std::move(*file);
    // Room for all kept pages is reserved up front, so adding a page never moves the others while
    // a pointer from pageOf() is in use.
    m_pages.reserve(keptPages);
    if (m_count > 0) {
        // The first names are the ones a list shows first; a file that cannot even be
        // read there is no list.
        if (auto first = pageOf(0); !first) {
            close();
            return first.error();
        }
    }
    return m_count;
}

// Pages start at multiples of 64: entry 130 belongs to the page starting at 128, and with 150
// entries that page asks for only 22 records. The returned pointer is good until a later call
// replaces that page or the list is closed. Although const, the method changes the cache and the
// use counter, so calls from several threads need a lock outside.
Result<const LocationList::NamePage*> LocationList::pageOf(std::int32_t k) const {
    const std::int32_t first = k - k % pageRecords;
    for (NamePage& page : m_pages) {
        if (page.first == first) {
            page.lastUse = ++m_uses;
            return &page;
        }
    }
    std::array<std::uint8_t, static_cast<std::size_t>(pageRecords * recordSize)> bytes;
    const auto records = static_cast<std::size_t>(std::min(pageRecords, m_count - first));
    auto read =
        m_file->readSome(recordOffset(first),
                         std::span(bytes).first(records * static_cast<std::size_t>(recordSize)));
    if (!read) {
        return read.error();
    }
    // A file shortened since it was opened gives fewer names; the rest stay unreadable.
    const std::size_t whole = *read / static_cast<std::size_t>(recordSize);
    std::vector<Field> names;
    names.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i) {
        names.push_back(trimmedName(bytes.data() + i * static_cast<std::size_t>(recordSize)));
    }
    // The views in names point into the local bytes array, so they are decoded into owned strings
    // here. A page cut short by the file is kept as it is, and its missing names keep failing
    // until the page is replaced.
    NamePage page{first, decode8bitEach(names), ++m_uses};
    if (m_pages.size() < keptPages) {
        m_pages.push_back(std::move(page));
        return &m_pages.back();
    }
    // With all slots taken, the page with the smallest use number is overwritten. The counter
    // rises on every hit and every load, so that is the page unused for longest.
    auto oldest =
        std::min_element(m_pages.begin(), m_pages.end(), [](const NamePage& a, const NamePage& b) {
            return a.lastUse < b.lastUse;
        });
    *oldest = std::move(page);
    return &*oldest;
}

Result<std::string> LocationList::name(std::int32_t k) const {
    if (!m_file) {
        return Error{ErrorCode::NoDocument};
    }
    if (k < 0 || k >= m_count) {
        return Error{ErrorCode::InvalidInput};
    }
    auto page = pageOf(k);
    if (!page) {
        return page.error();
    }
    // Entry 130 in the page starting at 128 is index 2. The index can lie past the end when the
    // read found fewer whole records than the count promised.
    const auto i = static_cast<std::size_t>(k - (*page)->first);
    if (i >= (*page)->names.size()) {
        return Error{ErrorCode::ShortRead, recordOffset(k)};
    }
    return (*page)->names[i];
}

Result<LocationRecord> LocationList::record(std::int32_t k) const {
    if (!m_file) {
        return Error{ErrorCode::NoDocument};
    }
    if (k < 0 || k >= m_count) {
        return Error{ErrorCode::InvalidInput};
    }
    LocationRecord record;
    if (auto read = m_file->readAt(recordOffset(k), record.bytes); !read) {
        return read.error();
    }
    return record;
}

Result<LocationCoordinates> LocationList::pick(std::int32_t k) {
    auto record = this->record(k);
    if (!record) {
        return record.error();
    }
    // The buffer is replaced only after the read has succeeded, and the coordinates below are
    // taken from this copy.
    m_buffer = *record;

    const std::uint8_t* bytes = m_buffer.bytes.data();
    const auto x =
        withCommas(field(bytes, locationLayout::xOffset, locationLayout::coordinateSize));
    const auto y =
        withCommas(field(bytes, locationLayout::yOffset, locationLayout::coordinateSize));
    const auto z =
        withCommas(field(bytes, locationLayout::zOffset, locationLayout::coordinateSize));
    // These are views of the three local arrays, which must stay alive until the decoding is done.
    // The order x, y, z fixes which decoded string goes to which member.
    const Field texts[] = {x, y, z};
    auto decoded = decode8bitEach(texts);
    return LocationCoordinates{std::move(decoded[0]), std::move(decoded[1]), std::move(decoded[2])};
}

namespace {

/// Reads the records of entries first to end - 1 from file in slices of bounded size
/// and hands each slice's whole records to visit(firstEntry, records, bytes), which
/// returns true to stop. The scan ends early where the file has become shorter.
template <typename Visit>
Status readSlices(const FileHandle& file, std::int64_t first, std::int64_t end, Visit&& visit) {
    // 4096 records (660 KB) a slice: few reads, and a buffer that stays small whatever
    // the file's size.
    constexpr std::int64_t sliceRecords = 4096;
    constexpr auto size = static_cast<std::size_t>(recordSize);
    ReadBuffer buffer(recordOffset(first), static_cast<std::size_t>(sliceRecords) * size);
    for (std::int64_t at = first; at < end; at += sliceRecords) {
        // The last slice may be smaller: 10,000 entries from 0 are read as 4096, 4096 and 1808
        // records.
        const auto records = static_cast<std::size_t>(std::min(sliceRecords, end - at));
        auto bytes = buffer.bytes().first(records * size);
        auto read = file.readSome(recordOffset(at), bytes);
        if (!read) {
            return read.error();
        }
        const std::size_t whole = *read / size;
        // The visitor runs first, so the whole records of a short slice are still handed over
        // before the scan ends. Ending that way counts as success, not as an error.
        if (visit(at, whole, bytes.data()) || whole < records) {
            break;
        }
    }
    return success();
}

const std::uint8_t* recordIn(const std::uint8_t* slice, std::size_t i) {
    return slice + i * static_cast<std::size_t>(recordSize);
}

} // namespace

// Without an open file the result is an empty list, not an error as in name() and record(). A read
// error part way discards the places gathered so far.
Result<std::vector<LocationPlace>> LocationList::places() const {
    std::vector<LocationPlace> places;
    if (!m_file) {
        return places;
    }
    std::vector<Field> names;
    auto read = readSlices(
        *m_file, 0, m_count, [&](std::int64_t first, std::size_t whole, const std::uint8_t* slice) {
            // Entries without a usable X or Z are skipped, so positions in names and entry numbers
            // differ. Remembering the old size lets name j of this slice go to places[before + j].
            const std::size_t before = places.size();
            names.clear();
            for (std::size_t i = 0; i < whole; ++i) {
                const std::uint8_t* record = recordIn(slice, i);
                const auto x = coordinateValue(record + locationLayout::xOffset);
                const auto z = coordinateValue(record + locationLayout::zOffset);
                if (x && z) {
                    const auto entry = first + static_cast<std::int64_t>(i);
                    places.push_back({static_cast<std::int32_t>(entry), {}, *x, *z});
                    names.push_back(trimmedName(record));
                }
            }
            if (!names.empty()) {
                // Decoding happens inside the visitor because the views point into the slice
                // buffer, which the next read reuses.
                auto decoded = decode8bitEach(names);
                for (std::size_t j = 0; j < decoded.size(); ++j) {
                    places[before + j].name = std::move(decoded[j]);
                }
            }
            return false;
        });
    if (!read) {
        return read.error();
    }
    return places;
}

Result<std::optional<std::int32_t>>
LocationList::findName(std::int32_t first, std::int32_t end, std::size_t leadingBytes,
                       const std::function<bool(std::string_view name)>& test) const {
    if (!m_file) {
        return Error{ErrorCode::NoDocument};
    }
    // The range is clamped to the list, so a negative first starts at 0. A range that ends up
    // empty reads nothing and gives no match.
    first = std::max(first, 0);
    end = std::min(end, m_count);
    std::optional<std::int32_t> found;
    std::vector<Field> names;
    auto read = readSlices(
        *m_file, first, end,
        [&](std::int64_t sliceFirst, std::size_t whole, const std::uint8_t* slice) {
            names.clear();
            for (std::size_t i = 0; i < whole; ++i) {
                const Field name = trimmedName(recordIn(slice, i));
                // The limit applies after trimming and counts bytes, so in a multi-byte code page
                // the cut can fall inside a character.
                names.push_back(leadingBytes > 0 && name.size() > leadingBytes
                                    ? name.first(leadingBytes)
                                    : name);
            }
            // The whole slice is decoded before the first test. The tests then run in file order,
            // and the first match stops both this loop and any further reading.
            const auto decoded = decode8bitEach(names);
            for (std::size_t i = 0; i < decoded.size(); ++i) {
                if (test(decoded[i])) {
                    found = static_cast<std::int32_t>(sliceFirst + static_cast<std::int64_t>(i));
                    return true;
                }
            }
            return false;
        });
    if (!read) {
        return read.error();
    }
    return found;
}

} // namespace trovela
