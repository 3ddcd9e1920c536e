// Loading a location file: the whole file read, the names trimmed and decoded, the
// coordinates read as numbers for the map. Judged by what the list itself needs: one
// read of the file, the names trimmed and decoded in one call.

#include "bench/bench_support.h"
#include "location/location_file.h"
#include "location/text_encoding.h"

namespace trovela::bench {

namespace {

/// The name field of every record without its trailing spaces.
std::vector<std::span<const std::uint8_t>> trimmedNames(std::span<const std::uint8_t> bytes) {
    std::vector<std::span<const std::uint8_t>> names;
    names.reserve(bytes.size() / locationLayout::recordSize);
    for (std::size_t at = 0; at + locationLayout::recordSize <= bytes.size();
         at += locationLayout::recordSize) {
        auto name = bytes.subspan(at + locationLayout::nameOffset, locationLayout::nameSize);
        while (!name.empty() && name.back() == ' ') {
            name = name.first(name.size() - 1);
        }
        names.push_back(name);
    }
    return names;
}

} // namespace

void registerLocationBenchmarks(const std::filesystem::path& locations) {
    std::error_code ec;
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(locations, ec));
    if (ec || size == 0) {
        fail("cannot read " + locations.string());
    }
    add("load_locations/10000", [locations](benchmark::State& state) {
        LocationList list;
        for (auto _ : state) {
            auto names = list.open(locations);
            if (!names) {
                state.SkipWithError("the location file did not open");
            }
            benchmark::DoNotOptimize(names);
        }
    });
    add("load_locations/10000/floor", [locations, size](benchmark::State& state) {
        FloorBuffer buffer(0, size);
        for (auto _ : state) {
            readOnce(locations, 0, buffer.bytes());
            auto names = decode8bitEach(trimmedNames(buffer.bytes()));
            benchmark::DoNotOptimize(names);
        }
    });
}

} // namespace trovela::bench
