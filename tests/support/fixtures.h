#pragma once

// Builds check.bin images in memory and writes them to temporary files, so that
// each test states the bytes it starts from.

#include "browser/feedback.h"
#include "location/location_file.h"
#include "waypoint/waypoint_file.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace trovela::test {

using Bytes = std::vector<std::uint8_t>;

struct FixturePoint {
    PointRecord record;
    std::vector<LinkRecord> links;
};

inline PointRecord point(float x, float y = 0, float z = 0, std::uint8_t linkCount = 0) {
    PointRecord p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.type = 1;
    p.linkCount = linkCount;
    p.linkCount2 = linkCount;
    return p;
}

/// A well-formed image: header, records (linkCount taken from the links given), links.
inline Bytes buildFile(const std::vector<FixturePoint>& points) {
    Bytes bytes(layout::headerSize);
    storeInt32(bytes.data(), static_cast<std::int32_t>(layout::signature));
    storeInt32(bytes.data() + layout::pointCountOffset, static_cast<std::int32_t>(points.size()));
    for (const auto& p : points) {
        PointRecord record = p.record;
        record.linkCount = static_cast<std::uint8_t>(p.links.size());
        auto encoded = encodePoint(record);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    for (const auto& p : points) {
        for (const auto& l : p.links) {
            auto encoded = encodeLink(l);
            bytes.insert(bytes.end(), encoded.begin(), encoded.end());
        }
    }
    return bytes;
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The bytes of a text as they stand in a file (the string's own bytes, no terminator).
inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

/// One 161-byte location record: the name padded with namePad to 128 bytes, each
/// coordinate text padded with spaces to 9 bytes, and "#" in the unused gaps so that
/// a field read at a wrong offset shows.
inline Bytes locationRecord(const Bytes& name, std::string_view x, std::string_view y,
                            std::string_view z, std::uint8_t namePad = ' ') {
    Bytes record(locationLayout::recordSize, '#');
    auto put = [&](int offset, int size, const Bytes& text, std::uint8_t pad) {
        for (int i = 0; i < size; ++i) {
            record[static_cast<std::size_t>(offset + i)] =
                i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : pad;
        }
    };
    put(locationLayout::nameOffset, locationLayout::nameSize, name, namePad);
    put(locationLayout::xOffset, locationLayout::coordinateSize, bytesOf(x), ' ');
    put(locationLayout::yOffset, locationLayout::coordinateSize, bytesOf(y), ' ');
    put(locationLayout::zOffset, locationLayout::coordinateSize, bytesOf(z), ' ');
    return record;
}

/// Records appended one after another, as a location file holds them.
inline Bytes concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

/// Feedback that remembers what an action showed, in order.
class RecordingFeedback : public Feedback {
public:
    struct Shown {
        std::string caption, body;
    };
    void message(std::string_view caption, std::string_view body) override {
        messages.push_back({std::string(caption), std::string(body)});
    }
    void beep() override { ++beeps; }

    std::vector<Shown> messages;
    int beeps = 0;
};

/// A folder that lives as long as the test object, with helpers for files in it.
class TempFolder {
public:
    std::filesystem::path path(const char* name) const {
        return std::filesystem::path(m_dir.path().toStdString()) / name;
    }
    std::filesystem::path write(const char* name, const Bytes& bytes) const {
        auto p = path(name);
        writeBytes(p, bytes);
        return p;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace trovela::test
