// make_locations: writes a location file of generated, named positions.
//   make_locations --records N [--near CHECK.BIN] [--seed S] --out FILE
//
// Names alternate between Latin and Cyrillic, the Cyrillic ones in Windows-1251 as
// the position-saving tool writes them. Coordinates are text with "." as decimal
// point, padded with spaces to 9 characters. With --near, each position lies within
// 5 units (X and Z) of a point of the given check.bin; otherwise anywhere within
// +-2000.

#include "location/location_file.h"
#include "tools/number_option.h"
#include "waypoint/number_text.h"
#include "waypoint/waypoint_file.h"

#include <CLI/CLI.hpp>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using trovela::locationLayout::coordinateSize;
using trovela::locationLayout::recordSize;

constexpr std::array<std::string_view, 8> latinNames{"Station",  "Harbour gate", "Old bridge",
                                                     "Hospital", "Gas station",  "Church yard",
                                                     "Airfield", "Tram depot"};
constexpr std::array<std::string_view, 8> cyrillicNames{
    "Вокзал",   "Ворота порта",  "Старый мост", "Больница",
    "Заправка", "Ёлка у церкви", "Аэродром",    "Трамвайное депо"};

/// UTF-8 to Windows-1251 for ASCII and the Russian letters, all these names use.
/// (Only for making test data; the editor decodes with the system's converter.)
std::string toWindows1251(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        const auto trail = static_cast<unsigned char>(utf8[i + 1]);
        const unsigned code = ((lead & 0x1Fu) << 6) | (trail & 0x3Fu);
        i += 2;
        if (code >= 0x410 && code <= 0x44F) { // А..я map to 0xC0..0xFF in order
            out.push_back(static_cast<char>(0xC0 + (code - 0x410)));
        } else if (code == 0x401) { // Ё
            out.push_back(static_cast<char>(0xA8));
        } else if (code == 0x451) { // ё
            out.push_back(static_cast<char>(0xB8));
        } else {
            out.push_back('?');
        }
    }
    return out;
}

/// The coordinate as "." text of at most 9 characters, padded with spaces to 9.
std::string coordinateText(double value) {
    char buffer[64];
    for (int precision = 2; precision >= 0; --precision) {
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::fixed, precision);
        if (ec == std::errc() && end - buffer <= coordinateSize) {
            std::string text(buffer, end);
            text.resize(coordinateSize, ' ');
            return text;
        }
    }
    return value < 0 ? "-99999999" : "999999999";
}

struct Position {
    double x = 0, y = 0, z = 0;
};

} // namespace

int main(int argc, char** argv) {
    long records = -1;
    std::uint32_t seed = 1;
    std::string near;
    std::string out;
    CLI::App app{"Writes a location file of generated, named positions.", "make_locations"};
    // Given twice, an option takes its last value: a script may append an override.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    trovela::addNumberOption(app, "--records", records, "number of positions")
        ->required()
        ->check(CLI::Range(0L, std::numeric_limits<long>::max()).description(""));
    trovela::addNumberOption(app, "--seed", seed, "seed of the generator");
    app.add_option("--near", near, "check.bin whose points the positions lie near")
        ->type_name("CHECK.BIN");
    app.add_option("--out", out, "file to write")->type_name("FILE")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }

    std::vector<trovela::PointRecord> points;
    if (!near.empty()) {
        auto file = trovela::WaypointFile::open(near, trovela::Access::Read);
        auto count = file ? file->readPointCount() : trovela::Result<std::int32_t>(file.error());
        auto read = count && *count > 0 ? file->readPoints(0, *count)
                                        : trovela::Result<std::vector<trovela::PointRecord>>(
                                              trovela::Error{trovela::ErrorCode::Malformed});
        if (!read) {
            std::fprintf(stderr, "make_locations: cannot read the points of %s\n", near.c_str());
            return 1;
        }
        points = std::move(*read);
    }

    // mt19937's output is fixed by the standard, so a seed gives the same file anywhere.
    std::mt19937 random(seed);
    auto offset = [&](double reach) { // -reach..reach in steps of 0.01
        const auto steps = static_cast<std::uint32_t>(reach * 200) + 1;
        return (static_cast<double>(random() % steps) - reach * 100) / 100;
    };

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(records) * recordSize);
    for (long k = 0; k < records; ++k) {
        Position at;
        if (points.empty()) {
            at = {offset(2000), offset(50), offset(2000)};
        } else {
            const auto& p = points[random() % points.size()];
            at = {p.x + offset(5), p.y + offset(1), p.z + offset(5)};
        }
        const std::size_t pick = static_cast<std::size_t>(k / 2) % latinNames.size();
        std::string name =
            k % 2 == 0 ? std::string(latinNames[pick]) : toWindows1251(cyrillicNames[pick]);
        name += ' ' + std::to_string(k + 1);
        name.resize(trovela::locationLayout::nameSize, ' ');

        bytes += name;
        bytes += coordinateText(at.x) + "  ";
        bytes += coordinateText(at.y) + "  ";
        bytes += coordinateText(at.z) + "  ";
    }

    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
        std::fprintf(stderr, "make_locations: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
