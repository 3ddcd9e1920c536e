// trovela-cli: checks, dumps and extends check.bin files from the command line with
// the same core as the editor.

#include "cli/commands.h"
#include "waypoint/file_access.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// shellapi.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#endif

namespace {

/// FILE as typed; the command line is UTF-8 on every system (see main).
std::filesystem::path pathArgument(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

#ifdef _WIN32
/// The arguments of the wide command line, as UTF-8.
std::vector<std::string> utf8Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 0; i < count; ++i) {
        const int length =
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), length, nullptr, nullptr);
        argument.resize(argument.size() - 1); // the terminating zero
        arguments.push_back(std::move(argument));
    }
    ::LocalFree(wide);
    return arguments;
}

/// The console shows UTF-8 while the tool runs; its code page is the user's again after.
struct ConsoleUtf8 {
    UINT previous = ::GetConsoleOutputCP();
    ConsoleUtf8() { ::SetConsoleOutputCP(CP_UTF8); }
    ~ConsoleUtf8() {
        std::cout.flush();
        std::cerr.flush();
        if (previous != 0) {
            ::SetConsoleOutputCP(previous);
        }
    }
    ConsoleUtf8(const ConsoleUtf8&) = delete;
    ConsoleUtf8& operator=(const ConsoleUtf8&) = delete;
};
#endif

} // namespace

int main(int argc, char** argv) {
    using namespace trovela::cli;
    trovela::ignoreFileSizeSignal();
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

#ifdef _WIN32
    // main() gets its arguments in the ANSI code page, which cannot spell every file
    // name; the wide command line can. Messages, with file names, go out as UTF-8.
    std::vector<std::string> arguments = utf8Arguments();
    std::vector<char*> pointers;
    for (auto& argument : arguments) {
        pointers.push_back(argument.data());
    }
    if (!pointers.empty()) {
        argc = static_cast<int>(pointers.size());
        argv = pointers.data();
    }
    const ConsoleUtf8 console;
#endif

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? ExitOk : ExitUnreadable;
    }

    if (*info) {
        return runInfo(pathArgument(file), std::cout, std::cerr);
    }
    if (*check) {
        return runCheck(pathArgument(file), std::cout, std::cerr);
    }
    if (*dump) {
        return runDump(pathArgument(file), format, std::cout, std::cerr);
    }
    return runAdd(pathArgument(file), type, points, std::cout, std::cerr);
}
