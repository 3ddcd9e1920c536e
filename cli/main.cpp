// trovela-cli: checks, dumps and extends check.bin files from the command line with
// the same core as the editor.

#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <iostream>

int main(int argc, char** argv) {
    using namespace trovela::cli;
    CLI::App app{"Checks, dumps and extends check.bin waypoint files.", "trovela-cli"};
    app.require_subcommand(1);
    app.footer("Exit status: 0 done; 1 errors found or request refused; 2 the file cannot\n"
               "be read or written, or the command line is wrong.");

    std::string file;
    std::string format = "json";
    std::string type;
    std::vector<std::string> points;

    auto* info = app.add_subcommand(
        "info", "Size, counts and point types of FILE, one 'key: value' line each.");
    info->add_option("FILE", file, "check.bin file")->required();

    auto* check = app.add_subcommand(
        "check", "Lists what is wrong with FILE, one finding a line; exit 1 on any error.");
    check->add_option("FILE", file, "check.bin file")->required();

    auto* dump = app.add_subcommand("dump", "Every point of FILE with its fields and links.");
    dump->add_option("FILE", file, "check.bin file")->required();
    dump->add_option("--format", format, "json (one point a line) or csv (one link a row)")
        ->check(CLI::IsMember({"json", "csv"}))
        ->capture_default_str();

    auto* add = app.add_subcommand(
        "add", "Adds points to FILE as the editor's Add does and prints their final indexes.\n"
               "With a route type the points make one route: the first its Start, the last\n"
               "its End. With np each point is an N.P. point of its own.");
    add->add_option("FILE", file, "check.bin file")->required();
    add->add_option("--type", type, "point type")
        ->required()
        ->check(CLI::IsMember({"bars", "pedestrian", "techno", "np"}));
    add->add_option("--point", points,
                    "X,Y,Z of a new point, '.' as decimal separator (repeat for more)")
        ->required()
        ->take_all()
        ->allow_extra_args(false);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? ExitOk : ExitUnreadable;
    }

    if (*info) {
        return runInfo(file, std::cout, std::cerr);
    }
    if (*check) {
        return runCheck(file, std::cout, std::cerr);
    }
    if (*dump) {
        return runDump(file, format, std::cout, std::cerr);
    }
    return runAdd(file, type, points, std::cout, std::cerr);
}
