// make_checkbin: writes a generated check.bin.
//   make_checkbin --points N [--links-per-point F | --links L] [--seed S]
//                 [--heavy-points H --heavy-links K] [--one-way-share F] --out FILE

#include "tools/generators/checkbin_generator.h"
#include "tools/number_option.h"
#include "waypoint/number_text.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

// Turns the command line into GeneratorOptions, generates the image and writes it out. Exit
// status: 0 on success or after a help request, 2 on any error.
int main(int argc, char** argv) {
    trovela::GeneratorOptions options;
    std::string out;
    CLI::App app{"Writes a generated check.bin.", "make_checkbin"};
    // Given twice, an option takes its last value: a script may append an override.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Options left out keep the defaults of GeneratorOptions. Limits that depend on several
    // values, such as links against points, are checked in generateCheckBin.
    trovela::addNumberOption(app, "--points", options.points, "number of points, 0..32767");
    trovela::addNumberOption(app, "--links-per-point", options.linksPerPoint,
                             "average number of links leaving a point");
    // The default of -1 leaves the average in force; an explicit 0 asks for no links at all.
    trovela::addNumberOption(app, "--links", options.totalLinks,
                             "exact total number of links (overrides --links-per-point)");
    trovela::addNumberOption(app, "--seed", options.seed, "seed of the generator");
    trovela::addNumberOption(app, "--heavy-points", options.heavyPoints,
                             "points with more links than an ordinary one may have");
    trovela::addNumberOption(app, "--heavy-links", options.heavyLinks,
                             "links of each heavy point, at most 255");
    trovela::addNumberOption(app, "--one-way-share", options.oneWayShare,
                             "share of the links that are one-way");
    app.add_option("--out", out, "file to write")->type_name("FILE")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports help as a ParseError too, with exit code 0; its various error codes are
        // all folded into 2.
        return app.exit(e) == 0 ? 0 : 2;
    }

    try {
        // Generated before the output is opened, so options that are refused leave an existing
        // file as it was.
        auto bytes = trovela::generateCheckBin(options);
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so the test after it also catches a failure that shows only
        // then, such as a full disk. A failed open or write has left its mark on the stream as
        // well, so one test covers all three.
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
