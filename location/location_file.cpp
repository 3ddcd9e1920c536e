#include "location/location_file.h"

#include "location/text_encoding.h"
#include "waypoint/number_text.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace trovela {

namespace {

using Field = std::span<const std::uint8_t>;

Field field(const std::uint8_t* record, int offset, int size) {
    return Field(record + offset, static_cast<std::size_t>(size));
}

/// The name without its trailing spaces. Only 0x20 is a space here: other padding,
/// zero bytes included, stays and is shown.
Field trimmedName(const std::uint8_t* record) {
    Field name = field(record, locationLayout::nameOffset, locationLayout::nameSize);
    std::size_t length = name.size();
    while (length > 0 && name[length - 1] == ' ') {
        --length;
    }
    return name.first(length);
}

/// A coordinate field with every "." turned into ",", all nine bytes kept.
std::array<std::uint8_t, locationLayout::coordinateSize> withCommas(Field text) {
    std::array<std::uint8_t, locationLayout::coordinateSize> out{};
    std::replace_copy(text.begin(), text.end(), out.begin(), std::uint8_t{'.'}, std::uint8_t{','});
    return out;
}

} // namespace

void LocationList::close() {
    m_file.reset();
    m_names.clear();
    m_places.clear();
}

namespace {

/// A 9-character coordinate field as a number: padding (spaces, zero bytes) around it
/// ignored, "." or "," as the decimal point; nothing when it is not a number.
std::optional<float> coordinateValue(const std::uint8_t* field) {
    std::string text(reinterpret_cast<const char*>(field), locationLayout::coordinateSize);
    for (char& c : text) {
        if (c == ',') {
            c = '.';
        } else if (c == '\0') {
            c = ' ';
        }
    }
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const auto last = text.find_last_not_of(' ');
    const auto value = parseNumber<float>(std::string_view(text).substr(first, last + 1 - first));
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

Result<std::vector<std::string>> LocationList::open(const std::filesystem::path& path) {
    close();
    auto file = FileHandle::open(path, Access::Read);
    if (!file) {
        return file.error();
    }
    // One read of the whole file, one decoding pass over all the names.
    auto bytes = file->readUpTo(0, static_cast<std::size_t>(file->sizeAtOpen()));
    if (!bytes) {
        return bytes.error();
    }
    const std::size_t records = bytes->size() / locationLayout::recordSize;
    std::vector<Field> names;
    names.reserve(records);
    for (std::size_t k = 0; k < records; ++k) {
        names.push_back(trimmedName(bytes->data() + k * locationLayout::recordSize));
    }
    m_names = decode8bitEach(names);
    m_places.clear();
    m_places.reserve(records);
    for (std::size_t k = 0; k < records; ++k) {
        const std::uint8_t* record = bytes->data() + k * locationLayout::recordSize;
        const auto x = coordinateValue(record + locationLayout::xOffset);
        const auto z = coordinateValue(record + locationLayout::zOffset);
        m_places.push_back(x && z ? std::optional(LocationPlace{*x, *z}) : std::nullopt);
    }
    m_file = std::move(*file);
    return m_names;
}

Result<LocationCoordinates> LocationList::pick(std::int32_t k) {
    if (!m_file) {
        return Error{ErrorCode::NoDocument};
    }
    if (k < 0 || static_cast<std::size_t>(k) >= m_names.size()) {
        return Error{ErrorCode::InvalidInput};
    }
    LocationRecord record;
    const std::int64_t offset = locationLayout::recordSize * k;
    if (auto read = m_file->readAt(offset, record.bytes); !read) {
        return read.error();
    }
    m_buffer = record;

    const std::uint8_t* bytes = m_buffer.bytes.data();
    const auto x =
        withCommas(field(bytes, locationLayout::xOffset, locationLayout::coordinateSize));
    const auto y =
        withCommas(field(bytes, locationLayout::yOffset, locationLayout::coordinateSize));
    const auto z =
        withCommas(field(bytes, locationLayout::zOffset, locationLayout::coordinateSize));
    const Field texts[] = {x, y, z};
    auto decoded = decode8bitEach(texts);
    return LocationCoordinates{std::move(decoded[0]), std::move(decoded[1]), std::move(decoded[2])};
}

} // namespace trovela
