#include "cli/info_check.h"

#include <CLI/CLI.hpp>
#include <map>
#include <memory>
#include <ostream>

namespace trovela::cli {

int runInfo(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    WaypointImage image;
    if (const int exit = readImage(file, err, image); exit != ExitOk) {
        return exit;
    }
    std::map<std::int16_t, std::int64_t> types;
    for (const auto& p : image.points) {
        ++types[p.record.type];
    }
    out << "file size: " << image.fileSize << '\n'
        << "point count: " << image.pointCount << '\n'
        << "link count: " << image.linkCount << '\n'
        << "size matches: " << (image.sizeMatches() ? "yes" : "no") << '\n';
    for (const auto& [type, count] : types) {
        out << "type " << type << ": " << count << '\n';
    }
    return ExitOk;
}

int runCheck(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    auto bytes = readFile(file, err);
    if (!bytes) {
        return ExitUnreadable;
    }
    const auto findings = checkWaypointImage(parseWaypointImage(*bytes));
    for (const auto& finding : findings) {
        out << formatFinding(finding) << '\n';
    }
    return hasErrors(findings) ? ExitRefused : ExitOk;
}

namespace {

using FileCommand = int (*)(const std::filesystem::path&, std::ostream&, std::ostream&);

/// Defines a subcommand that takes FILE and nothing else.
void defineFileCommand(CLI::App& app, const std::string& name, const std::string& description,
                       FileCommand run, Command& chosen) {
    auto file = std::make_shared<std::string>();
    auto* command = app.add_subcommand(name, description);
    command->add_option("FILE", *file, "check.bin file")->required();
    command->callback([file, run, &chosen] {
        chosen = [file, run](std::ostream& out, std::ostream& err) {
            return run(pathArgument(*file), out, err);
        };
    });
}

} // namespace

void defineInfoAndCheck(CLI::App& app, Command& chosen) {
    defineFileCommand(app, "info",
                      "Size, counts and point types of FILE, one 'key: value' line each.", runInfo,
                      chosen);
    defineFileCommand(app, "check",
                      "Lists what is wrong with FILE, one finding a line; exit 1 on any error.",
                      runCheck, chosen);
}

} // namespace trovela::cli
