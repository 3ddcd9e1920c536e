// list_locations: prints the names of a location file as the editor's location list
// shows them, one per line in UTF-8, decoded from the system's 8-bit code page (the
// ANSI code page on Windows).
//   list_locations FILE
// Exit status: 0 listed; 2 the file cannot be read or the command line is wrong.

#include "location/location_file.h"
#include "location/text_encoding.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

int listNames(const std::filesystem::path& file) {
    trovela::LocationList list;
    auto count = list.open(file);
    if (!count) {
        std::fprintf(stderr, "list_locations: cannot read the location file\n");
        return 2;
    }
    for (std::int32_t k = 0; k < *count; ++k) {
        auto name = list.name(k);
        if (!name) {
            std::fprintf(stderr, "list_locations: cannot read the location file\n");
            return 2;
        }
        std::fwrite(name->data(), 1, name->size(), stdout);
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 2;
}

int usage() {
    std::fprintf(stderr, "usage: list_locations FILE\n");
    return 2;
}

} // namespace

#ifdef _WIN32
// The wide command line: a file name outside the ANSI code page still arrives whole.
int wmain(int argc, wchar_t** argv) {
    return argc == 2 ? listNames(argv[1]) : usage();
}
#else
int main(int argc, char** argv) {
    return argc == 2 ? listNames(argv[1]) : usage();
}
#endif
