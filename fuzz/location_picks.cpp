// Arbitrary bytes as a location file: the list is opened, its names read and entries
// picked, some after the file has been shortened on disk.

#include "location/location_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace trovela;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path path = [] {
        auto folder = std::filesystem::temp_directory_path() /
                      ("trovela-fuzz-locations-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        return folder / "locations.bin";
    }();
    if (size < 2) {
        return 0;
    }
    const std::uint8_t picks = data[0];
    const std::uint8_t shortenTo = data[1];
    data += 2;
    size -= 2;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    LocationList list;
    auto opened = list.open(path);
    if (!opened) {
        return 0;
    }
    const std::int32_t count = *opened;
    if (count != static_cast<std::int32_t>(size / locationLayout::recordSize) ||
        count != list.count()) {
        __builtin_trap();
    }
    // The file holds every record it was opened with: every name reads.
    for (std::int32_t k = 0; k < count; ++k) {
        if (!list.name(k)) {
            __builtin_trap();
        }
    }
    for (int i = 0; i < (picks & 7) && count > 0; ++i) {
        auto picked = list.pick((picks + i * 37) % count);
        if (picked && (picked->x.find('.') != std::string::npos ||
                       picked->z.find('.') != std::string::npos)) {
            __builtin_trap();
        }
    }
    if (shortenTo & 1) {
        std::filesystem::resize_file(path, size * shortenTo / 256);
        for (std::int32_t k = 0; k < count; ++k) {
            (void)list.pick(k);
            (void)list.name(count - 1 - k);
        }
        (void)list.places();
    }
    return 0;
}
