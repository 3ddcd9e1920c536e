// Loading a location file: the whole file read, the names trimmed and decoded. Judged
// by one read of the file and one decoding call over all its bytes.

#include "bench/bench_support.h"
#include "location/location_file.h"
#include "location/text_encoding.h"

namespace trovela::bench {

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
            auto text = decode8bit(buffer.bytes());
            benchmark::DoNotOptimize(text);
        }
    });
}

} // namespace trovela::bench
