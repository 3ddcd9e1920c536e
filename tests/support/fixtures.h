#pragma once

// Builds check.bin images in memory and writes them to temporary files, so that
// each test states the bytes it starts from.

#include "waypoint/waypoint_file.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <filesystem>
#include <fstream>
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
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
