// trovela-cli: checks, dumps and extends check.bin files from the command line with
// the same core as the editor.

#include "cli/add.h"
#include "cli/dump.h"
#include "cli/info_check.h"
#include "cli/utf8_command_line.h"
#include "waypoint/file_access.h"

#include <CLI/CLI.hpp>
#include <iostream>

int main(int argc, char** argv) {
    using namespace trovela::cli;
    trovela::ignoreFileSizeSignal();
    CLI::App app{"Checks, dumps and extends check.bin waypoint files.", "trovela-cli"};
    app.require_subcommand(1);
    app.footer("Exit status: 0 done; 1 errors found or request refused; 2 the file cannot\n"
               "be read or written, another program changed it while it was being changed,\n"
               "or the command line is wrong.");

    Command chosen;
    defineInfoAndCheck(app, chosen);
    defineDump(app, chosen);
    defineAdd(app, chosen);

    const Utf8CommandLine arguments(argc, argv);
    try {
        app.parse(arguments.argc(), arguments.argv());
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? ExitOk : ExitUnreadable;
    }
    return chosen(std::cout, std::cerr);
}
