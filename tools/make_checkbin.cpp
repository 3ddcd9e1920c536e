// make_checkbin: writes a generated check.bin.
//   make_checkbin --points N [--links-per-point F | --links L] [--seed S]
//                 [--heavy-points H --heavy-links K] [--one-way-share F] --out FILE

#include "tools/generators/checkbin_generator.h"
#include "waypoint/number_text.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

namespace {

void usage(std::FILE* to) {
    std::fputs("usage: make_checkbin --points N [--links-per-point F | --links L] [--seed S]\n"
               "                     [--heavy-points H] [--heavy-links K] [--one-way-share F]\n"
               "                     --out FILE\n",
               to);
}

} // namespace

int main(int argc, char** argv) {
    using trovela::parseNumber;
    trovela::GeneratorOptions options;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "make_checkbin: %s needs a value\n", argv[i]);
            usage(stderr);
            return 2;
        }
        std::string_view value = argv[++i];
        bool ok = true;
        if (arg == "--points") {
            ok = parseNumber(value, options.points);
        } else if (arg == "--links-per-point") {
            ok = parseNumber(value, options.linksPerPoint);
        } else if (arg == "--links") {
            ok = parseNumber(value, options.totalLinks);
        } else if (arg == "--seed") {
            ok = parseNumber(value, options.seed);
        } else if (arg == "--heavy-points") {
            ok = parseNumber(value, options.heavyPoints);
        } else if (arg == "--heavy-links") {
            ok = parseNumber(value, options.heavyLinks);
        } else if (arg == "--one-way-share") {
            ok = parseNumber(value, options.oneWayShare);
        } else if (arg == "--out") {
            out = value;
        } else {
            std::fprintf(stderr, "make_checkbin: unknown option %s\n", argv[i - 1]);
            usage(stderr);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "make_checkbin: %s: not a number: %s\n", argv[i - 1], argv[i]);
            return 2;
        }
    }
    if (out.empty()) {
        std::fputs("make_checkbin: --out FILE is required\n", stderr);
        usage(stderr);
        return 2;
    }
    try {
        auto bytes = trovela::generateCheckBin(options);
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            std::fprintf(stderr, "make_checkbin: %s: cannot write the file\n", out.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_checkbin: %s\n", e.what());
        return 2;
    }
    return 0;
}
