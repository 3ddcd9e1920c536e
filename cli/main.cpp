// trovela-cli: checks, dumps and edits check.bin files from the command line with the
// same core as the editor.

#include "cli/add.h"
#include "cli/build.h"
#include "cli/delete.h"
#include "cli/dump.h"
#include "cli/fix.h"
#include "cli/info_check.h"
#include "cli/link.h"
#include "cli/set_y.h"
#include "cli/move.h"
#include "cli/standard_output.h"
#include "cli/unlink.h"
#include "cli/utf8_command_line.h"
#include "waypoint/file_access.h"
#include "waypoint/image_delta.h"
#include "waypoint/large_buffers.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <string>

namespace {

/// The first word of the command line when it names no subcommand of app. The tool
/// itself takes only flags, so the first word that is no option is the command.
std::optional<std::string> unknownCommand(const CLI::App& app, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.empty() || word[0] == '-') {
            continue;
        }
        const auto named = app.get_subcommands(
            [&word](const CLI::App* command) { return command->check_name(word); });
        if (named.empty()) {
            return word;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

/// A word that reads as an option the tool does not have, such as a file name that
/// starts with '-' ("-dash.bin"), when FILE was then found missing.
std::optional<std::string> dashFileName(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            return std::nullopt;
        }
        if (word.size() > 1 && word[0] == '-' && word[1] != '-' && word != "-h" &&
            !(word[1] >= '0' && word[1] <= '9') && word[1] != '.') {
            return word;
        }
    }
    return std::nullopt;
}

/// The status of a run whose output went to out: a report that could not be written
/// fails the run, as a cut result would pass for a whole one. A command that changed its
/// file has said so itself (ExitReportLost).
int finished(int status, std::ostream& out) {
    if (status == trovela::cli::ExitReportLost || out.flush()) {
        return status;
    }
    std::cerr << "trovela-cli: write error: " << trovela::cli::writeFailure(out) << '\n';
    return trovela::cli::ExitUnreadable;
}

} // namespace

int main(int argc, char** argv) {
    using namespace trovela::cli;
    trovela::ignoreFileSizeSignal();
    trovela::keepLargeBuffers();
    // The tool takes no edit back: its edits make no record to undo them by.
    const trovela::RecordsDropped noUndo;
    // Nor does it commit twice: no later commit asks the digest of what it wrote.
    trovela::defaultReplaceOptions().digest = false;
    StandardOutput output;
    std::ostream out(&output);
    CLI::App app{"Checks, dumps and edits check.bin waypoint files.", "trovela-cli"};
    app.failure_message([](const CLI::App* failed, const CLI::Error& e) {
        return "trovela-cli: " + CLI::FailureMessage::simple(failed, e);
    });
    app.require_subcommand(1);
    app.set_version_flag("--version", "trovela-cli " TROVELA_VERSION);
    app.footer("Exit status: 0 done; 1 errors found or request refused; 2 the file cannot\n"
               "be read or written, another program changed it while it was being changed,\n"
               "the command line is wrong, or the output could not be written; 3 the file was\n"
               "changed, but the report of it could not be written.");

    Command chosen;
    defineInfoAndCheck(app, chosen);
    defineDump(app, chosen);
    defineBuild(app, chosen);
    defineAdd(app, chosen);
    defineDelete(app, chosen);
    defineLink(app, chosen);
    defineUnlink(app, chosen);
    defineSetY(app, chosen);
    defineMove(app, chosen);
    defineFix(app, chosen);

    const Utf8CommandLine arguments(argc, argv);
    try {
        app.parse(arguments.argc(), arguments.argv());
    } catch (const CLI::ParseError& e) {
        // "FILE is required" where the file was given but read as an option.
        const auto dashed = dashFileName(arguments.argc(), arguments.argv());
        if (dashed && dynamic_cast<const CLI::RequiredError*>(&e) &&
            std::string(e.what()).find("FILE") != std::string::npos) {
            std::cerr << "trovela-cli: FILE is required; a file name that starts with '-' ("
                      << *dashed << ") needs '--' before it, after the options, or ./ in front\n";
            return ExitUnreadable;
        }
        // CLI11 says "a subcommand is required" for a word that names none; say which.
        const auto unknown = e.get_exit_code() == 0
                                 ? std::nullopt
                                 : unknownCommand(app, arguments.argc(), arguments.argv());
        const int status = unknown ? app.exit(CLI::ParseError("unknown command '" + *unknown + "'",
                                                              CLI::ExitCodes::ExtrasError),
                                              out, std::cerr)
                                   : app.exit(e, out, std::cerr);
        return finished(status == 0 ? ExitOk : ExitUnreadable, out);
    }
    return finished(chosen(out, std::cerr), out);
}
