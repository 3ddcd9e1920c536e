#include "cli/delete.h"

#include "cli/index_option.h"
#include "cli/rewrite.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

namespace trovela::cli {

namespace {

constexpr RewriteWords deleteWords{"nothing deleted", "while the point was deleted"};

} // namespace

int runDelete(const std::filesystem::path& file, std::int32_t point, bool backup, std::ostream& out,
              std::ostream& err) {
    auto read = readForRewrite(file, 0, deleteWords, out, err);
    if (!read) {
        return read.error();
    }
    if (backup) {
        prepareBackup(file, read->image);
    }
    const DocumentStamp seen = read->seen;
    auto edit = deletePoint(std::move(read->image), seen.pointCount, point);
    if (!edit) {
        complain(err, file,
                 refusalReason(edit.error(), seen.pointCount) + "; the file is unchanged");
        return ExitRefused;
    }
    if (const Exit written =
            commitRewrite(file, edit->image, seen, edit->pointCount, backup, deleteWords, err);
        written != ExitOk) {
        return written;
    }
    out << edit->removedLinks << '\n';
    return reportChange(out, file, "point " + std::to_string(point) + " was deleted", err);
}

void defineDelete(CLI::App& app, Command& chosen) {
    struct Arguments {
        std::string file;
        std::int32_t point = 0;
        bool noBackup = false;
    };
    auto arguments = std::make_shared<Arguments>();
    auto* command = app.add_subcommand(
        "delete", "Deletes point N of FILE as the editor's Delete point does: its record, its\n"
                  "links and every link of another point into it go, and every index above N\n"
                  "goes down by one. Prints how many links of other points went with it. FILE\n"
                  "is copied to FILE.trovela-backup beside it first; it is not changed at all\n"
                  "when another program changes it meanwhile (exit status 2).");
    command->add_option("FILE", arguments->file, "check.bin file")->required();
    addPointIndexOption(*command, "--point", arguments->point, "index of the point to delete")
        ->required();
    command->add_flag("--no-backup", arguments->noBackup,
                      "do not copy FILE to FILE.trovela-backup beside it before changing it");
    command->callback([arguments, &chosen] {
        chosen = [arguments](std::ostream& out, std::ostream& err) {
            return runDelete(pathArgument(arguments->file), arguments->point, !arguments->noBackup,
                             out, err);
        };
    });
}

} // namespace trovela::cli
