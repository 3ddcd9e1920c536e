#pragma once

// Location files of the position-saving tool: fixed 161-byte records, no header.
// Each record holds a 128-byte name and three 9-byte coordinate texts, 8-bit text.

#include "waypoint/file_access.h"
#include "waypoint/result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

/// Where a record's position lies on the ground (X and Z), when both texts are numbers.
struct LocationPlace {
    float x = 0, z = 0;
};

/// The open location file and the names it put into the list. The file stays open
/// for reading while its names are listed; each pick reads its record again.
class LocationList {
public:
    /// Closes the open file, if any, and forgets its names.
    void close();
    /// Opens path and reads every whole record; returns the names (UTF-8, trailing
    /// spaces removed). A file that cannot be opened leaves the list closed and empty;
    /// the error says why (a pipe or a device is refused at once, as not a regular file).
    Result<std::vector<std::string>> open(const std::filesystem::path& path);
    /// Reads record k again into the location buffer and returns its coordinates.
    Result<LocationCoordinates> pick(std::int32_t k);

    bool isOpen() const { return m_file.has_value(); }
    const std::vector<std::string>& names() const { return m_names; }
    /// Per record, its X and Z read as numbers when the file was opened (for the map).
    const std::vector<std::optional<LocationPlace>>& places() const { return m_places; }
    const LocationRecord& buffer() const { return m_buffer; }

private:
    std::optional<FileHandle> m_file;
    std::vector<std::string> m_names;
    std::vector<std::optional<LocationPlace>> m_places;
    LocationRecord m_buffer;
};

} // namespace trovela
