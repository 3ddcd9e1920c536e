#include "cli/info_check.h"

#include "cli/checkbin_reading.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <vector>

namespace trovela::cli {

int runInfo(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    const auto opened = openCheckBin(file, err);
    if (!opened) {
        return ExitUnreadable;
    }
    if (!hasWholeHeader(*opened, file, err)) {
        return ExitRefused;
    }
    // The point records alone: the link block is never read, as the counts say
    // where each point's links end.
    WaypointImage outline = imageOutline(opened->header);
    std::vector<std::int64_t> types(std::size_t{1} << 16); // by type + 32768
    auto read = forEachPoint(*opened,
                             [&](std::int32_t k, const PointRecord& record, std::int64_t complete) {
                                 ++types[static_cast<std::size_t>(record.type + 32768)];
                                 countPoint(outline, k, record, complete);
                             });
    if (!read) {
        complain(err, file, readFailure(file, read.error()));
        return ExitUnreadable;
    }
    out << "file size: " << outline.fileSize << '\n'
        << "point count: " << outline.pointCount << '\n'
        << "link count: " << outline.linkCount << '\n'
        << "size matches: " << (outline.sizeMatches() ? "yes" : "no") << '\n';
    for (std::size_t at = 0; at < types.size(); ++at) {
        if (types[at] != 0) {
            out << "type " << static_cast<int>(at) - 32768 << ": " << types[at] << '\n';
        }
    }
    return ExitOk;
}

int runCheck(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    const auto opened = openCheckBin(file, err);
    if (!opened) {
        return ExitUnreadable;
    }
    WaypointImage image;
    if (auto read = readWholeImage(*opened, image); !read) {
        complain(err, file, readFailure(file, read.error()));
        return ExitUnreadable;
    }
    const auto findings = checkWaypointImage(image);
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
