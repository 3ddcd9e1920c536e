#pragma once

// Location files of the position-saving tool: fixed 161-byte records, no header.
// Each record holds a 128-byte name and three 9-byte coordinate texts, 8-bit text.

#include "waypoint/file_access.h"
#include "waypoint/result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovela {

namespace locationLayout {
inline constexpr std::int64_t recordSize = 161;
inline constexpr int nameOffset = 0;
inline constexpr int nameSize = 128;
inline constexpr int xOffset = 128;
inline constexpr int yOffset = 139;
inline constexpr int zOffset = 150;
inline constexpr int coordinateSize = 9;
} // namespace locationLayout

/// One record as read: the raw 8-bit fields.
struct LocationRecord {
    std::array<std::uint8_t, locationLayout::recordSize> bytes{};
};

/// The three coordinate texts of a picked location, UTF-8, each the whole
/// 9-character field with every "." turned into ",".
struct LocationCoordinates {
    std::string x, y, z;
};

/// An entry whose position lies on the ground (X and Z both read as numbers).
struct LocationPlace {
    std::int32_t entry = 0;
    std::string name; ///< as name(entry) gives it
    float x = 0, z = 0;
};

/// The open location file and its entries, one per whole record. The file stays open
/// for reading while its entries are listed; names and records are read from it when
/// they are asked for, so that a file of any size opens at once and in little memory.
class LocationList {
  public:
    /// Closes the open file, if any: the list has no entries.
    void close();
    /// Closes the open file, then opens path and keeps it open. Its whole records are
    /// the entries; the names of the first of them are read at once. Returns the number
    /// of entries. A file that cannot be opened leaves the list closed and empty; the
    /// error says why (a pipe or a device is refused at once, as not a regular file).
    Result<std::int32_t> open(const std::filesystem::path& path);

    bool isOpen() const { return m_file.has_value(); }
    /// The whole records the file held when it was opened; bytes after the last whole
    /// record give no entry. A file of more than 2^31 - 1 records lists that many.
    std::int32_t count() const { return m_count; }

    /// Name of entry k: the record's name decoded to UTF-8, trailing spaces removed.
    /// Names are read and decoded a page of neighbouring records at a time and the
    /// last few pages kept, so a view that asks for the rows it shows reads each page
    /// once. Fails for an entry outside the list, and for a record the file no longer
    /// holds whole when its page is read.
    Result<std::string> name(std::int32_t k) const;
    /// Reads record k as the file holds it now.
    Result<LocationRecord> record(std::int32_t k) const;
    /// Reads record k again into the location buffer and returns its coordinates. A
    /// record the file no longer holds fails and leaves the buffer as it was.
    Result<LocationCoordinates> pick(std::int32_t k);
    /// Reads the file through, in slices of bounded size: every entry whose X and Z
    /// read as numbers, in file order (for the map).
    Result<std::vector<LocationPlace>> places() const;
    /// The first of the entries first to end - 1 whose name passes test, or nothing. The
    /// records are read in slices of bounded size, past the kept pages. With leadingBytes
    /// above 0 only that many bytes of each name are decoded, for a test that looks at
    /// the start of a name alone: in an 8-bit code page a character takes one byte, in
    /// the multi-byte pages of some systems up to four.
    Result<std::optional<std::int32_t>>
    findName(std::int32_t first, std::int32_t end, std::size_t leadingBytes,
             const std::function<bool(std::string_view name)>& test) const;

    const LocationRecord& buffer() const { return m_buffer; }

    /// Records in one page of names.
    static constexpr std::int32_t pageRecords = 64;
    /// Pages of names kept.
    static constexpr std::size_t keptPages = 16;

  private:
    struct NamePage {
        std::int32_t first = 0;         ///< entry of its first name
        std::vector<std::string> names; ///< the whole records the read found, in order
        std::uint64_t lastUse = 0;
    };
    /// The page that holds entry k, read now unless it is kept.
    Result<const NamePage*> pageOf(std::int32_t k) const;

    std::optional<FileHandle> m_file;
    std::int32_t m_count = 0;
    mutable std::vector<NamePage> m_pages;
    mutable std::uint64_t m_uses = 0;
    LocationRecord m_buffer;
};

} // namespace trovela
