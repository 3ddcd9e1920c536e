// Opening a location file into List1: the open and the names of the rows the list
// shows at first. Judged by one read of those rows' records and one decoding call
// over their names.

#include "bench/bench_support.h"
#include "location/location_file.h"
#include "location/text_encoding.h"

namespace trovela::bench {

void registerLocationBenchmarks(const std::filesystem::path& locations) {
    // List1 shows 20 rows of its font at once.
    constexpr std::int32_t shownRows = 20;
    constexpr auto recordSize = static_cast<std::size_t>(locationLayout::recordSize);
    add("open_location_list/10000", [locations](benchmark::State& state) {
        LocationList list;
        for (auto _ : state) {
            const auto opened = list.open(locations);
            if (!opened || *opened < shownRows) {
                state.SkipWithError("the location file did not open");
            }
            for (std::int32_t k = 0; k < shownRows; ++k) {
                auto name = list.name(k);
                benchmark::DoNotOptimize(name);
            }
        }
    });
    add("open_location_list/10000/floor", [locations](benchmark::State& state) {
        FloorBuffer buffer(0, shownRows * recordSize);
        std::vector<std::span<const std::uint8_t>> names(shownRows);
        for (auto _ : state) {
            readOnce(locations, 0, buffer.bytes());
            for (std::size_t k = 0; k < names.size(); ++k) {
                auto name = buffer.bytes().subspan(k * recordSize, locationLayout::nameSize);
                while (!name.empty() && name.back() == ' ') {
                    name = name.first(name.size() - 1);
                }
                names[k] = name;
            }
            auto decoded = decode8bitEach(names);
            benchmark::DoNotOptimize(decoded);
        }
    });
}

} // namespace trovela::bench
