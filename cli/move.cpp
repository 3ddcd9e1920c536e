/*
 * Moves a point to new coordinates and prints the index it ends up with. runMove follows the order
 * the rewriting commands share: readForRewrite locks and reads the file, movePoint edits the image
 * in memory, commitRewrite replaces the file and reportChange sends the result. defineMove checks
 * the coordinates while parsing and builds the MoveRequest only when the command runs.
 */
#include "cli/move.h"

#include "cli/index_option.h"
#include "cli/rewrite.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

namespace trovela::cli {

namespace {

constexpr RewriteWords moveWords{"nothing moved", "while the point was moved"};

} // namespace

int runMove(const std::filesystem::path& file, const MoveRequest& request, bool backup,
            std::ostream& out, std::ostream& err) {
    auto read = readForRewrite(file, moveGrowth, moveWords, out, err);
    if (!read) {
        return read.error();
    }
    const DocumentStamp seen = read->seen;
    // The image is handed over here, so read->image must not be used afterwards; seen was copied
    // out before for that reason.
    auto move = movePoint(std::move(read->image), seen.pointCount, request);
    if (!move) {
        complain(err, file,
                 refusalReason(move.error(), seen.pointCount) + "; the file is unchanged");
        return ExitRefused;
    }
    // The count goes in as it was read, since a move neither adds nor removes a point.
    if (const Exit written =
            commitRewrite(file, move->image, seen, seen.pointCount, backup, moveWords, err);
        written != ExitOk) {
        return written;
    }
    // Printed only once the file is written, so an index on out means that the move took place.
    out << move->to << '\n';
    return reportChange(out, file,
                        "point " + std::to_string(request.point) + " was moved to point " +
                            std::to_string(move->to),
                        err);
}

void defineMove(CLI::App& app, Command& chosen) {
    struct Arguments {
        std::string file;
        std::int32_t point = 0;
        std::string to;
        bool keepDistances = false;
        bool noBackup = false;
    };
    auto arguments = std::make_shared<Arguments>();
    auto* command = app.add_subcommand(
        "move", "Moves point N of FILE to X,Y,Z: the record goes where Add would put a point\n"
                "of that X among the others, its links go with it, every index between its\n"
                "old and new place moves up or down by one, and the links from and into it\n"
                "get the distances of its new place. Prints the point's new index. FILE is\n"
                "copied to FILE.trovela-backup beside it first; it is not changed at all\n"
                "when another program changes it meanwhile (exit status 2).");
    command->add_option("FILE", arguments->file, "check.bin file")->required();
    addPointIndexOption(*command, "--point", arguments->point, "index of the point to move")
        ->required();
    command->add_option("--to", arguments->to, "its new X,Y,Z, '.' as decimal separator")
        ->required()
        ->check(CLI::Validator(
            [](std::string& text) {
                // An empty string tells CLI11 that the value is accepted; any other text is shown
                // as the error.
                return parseCoordinates(text) ? std::string() : coordinatesProblem(text);
            },
            ""));
    command->add_flag("--keep-distances", arguments->keepDistances,
                      "leave the distances of the point's links as they are");
    command->add_flag("--no-backup", arguments->noBackup,
                      "do not copy FILE to FILE.trovela-backup beside it before changing it");
    command->callback([arguments, &chosen] {
        chosen = [arguments](std::ostream& out, std::ostream& err) {
            // Dereferenced without a test because the validator of --to has already parsed this
            // same text; without that check, text that does not parse would be undefined behaviour
            // here.
            const auto to = *parseCoordinates(arguments->to);
            // Filled by position: the point, then X, Y and Z, then whether to keep the distances.
            const MoveRequest request{arguments->point, to[0], to[1], to[2],
                                      arguments->keepDistances};
            // The flag says what to leave out while runMove asks what to do, hence the negation:
            // without --no-backup a backup is requested.
            return runMove(pathArgument(arguments->file), request, !arguments->noBackup, out, err);
        };
    });
}

} // namespace trovela::cli
