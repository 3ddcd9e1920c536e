#pragma once

// Builds check.bin images in memory and writes them to temporary files, so that
// each test states the bytes it starts from.

#include "location/location_file.h"
#include "waypoint/waypoint_file.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace trovela {
/// Lets QCOMPARE print a link that differs.
inline char* toString(const LinkRecord& l) {
    return QTest::toString(QString("{target %1, type %2, distance %3}")
                               .arg(l.target)
                               .arg(l.linkType)
                               .arg(double(l.distance)));
}
} // namespace trovela

namespace trovela::test {

/// The first offset at which two images differ, for a failing comparison's message.
inline QByteArray imageDifference(const std::vector<std::uint8_t>& actual,
                                  const std::vector<std::uint8_t>& expected) {
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) {
        ++i;
    }
    return QString("sizes %1 and %2, first difference at offset %3")
        .arg(actual.size())
        .arg(expected.size())
        .arg(i)
        .toUtf8();
}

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

/// The record Add writes, spelled out field by field for each type code.
inline PointRecord addedRecord(std::int16_t type, float x, std::uint8_t links, float y = 0,
                               float z = 0) {
    PointRecord p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.type = type;
    if (type == 4) {
        p.nen1 = 50, p.nen2 = 0, p.nen31 = 0, p.nen32 = 0, p.nen4 = 0, p.nen5 = 28900,
        p.nen6 = 3185;
    } else if (type == 16) {
        p.nen1 = 50, p.nen2 = 5380, p.nen31 = 124, p.nen32 = 124, p.nen4 = 85, p.nen5 = 0,
        p.nen6 = 0;
    } else {
        p.nen1 = 185, p.nen2 = 9991, p.nen31 = 255, p.nen32 = 255, p.nen4 = 153, p.nen5 = 11812,
        p.nen6 = 828;
    }
    p.linkCount = links;
    p.linkCount2 = links;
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

/// Point 0 at x 10 with one link, point 1 at x 30 with two: 92 bytes, the file the
/// Add tests start from.
inline Bytes twoPointFile() {
    return buildFile({{point(10), {{1, 1, 20.0f}}}, {point(30), {{0, 1, 20.0f}, {1, 7, 3.5f}}}});
}

/// The points of a well-formed image with their links, grouped by linkCount; reading
/// stops at the end of the bytes, so a short image gives fewer points or links.
inline std::vector<FixturePoint> decodeFile(const Bytes& bytes) {
    std::vector<FixturePoint> points;
    if (bytes.size() < static_cast<std::size_t>(layout::headerSize)) {
        return points;
    }
    const std::int64_t count = loadInt32(bytes.data() + layout::pointCountOffset);
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t k = 0; k < count && pointOffset(k + 1) <= size; ++k) {
        points.push_back({decodePoint(std::span<const std::uint8_t, layout::pointRecordSize>(
                              bytes.data() + pointOffset(k), layout::pointRecordSize)),
                          {}});
    }
    std::int64_t at = linkBlockOffset(count);
    for (auto& p : points) {
        for (int i = 0; i < p.record.linkCount && at + layout::linkRecordSize <= size; ++i) {
            p.links.push_back(decodeLink(std::span<const std::uint8_t, layout::linkRecordSize>(
                bytes.data() + at, layout::linkRecordSize)));
            at += layout::linkRecordSize;
        }
    }
    return points;
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

/// Sets the modification time of path back by age, as if it had been written that long
/// before: how tests make a backup old without waiting.
inline void setBack(const std::filesystem::path& path, std::chrono::seconds age) {
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - age);
}

/// The names in a folder, sorted.
inline std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

/// Overwrites count bytes of an image at places a linear congruential generator draws;
/// each new value is below valueLimit. state carries the generator from call to call,
/// so a test's seed fixes the whole run; it advances also when the image is empty.
inline void overwriteRandomBytes(Bytes& bytes, std::uint64_t& state, int count,
                                 unsigned valueLimit = 256) {
    for (int i = 0; i < count; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const std::size_t at = (state >> 33) % std::max<std::size_t>(bytes.size(), 1);
        if (!bytes.empty()) {
            bytes[at] =
                static_cast<std::uint8_t>(static_cast<std::uint8_t>(state >> 20) % valueLimit);
        }
    }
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

/// A folder that lives as long as the test object, with helpers for files in it.
class TempFolder {
  public:
    std::filesystem::path root() const { return std::filesystem::path(m_dir.path().toStdString()); }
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
