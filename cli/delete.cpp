/*
 * Deletes points from a file by reading it whole, editing the image in memory and committing the
 * result in one step. The stamp taken at reading goes along to the commit, which ties the write to
 * the file as it was read. A refused edit returns before the commit, so the file keeps its bytes.
 * Parsing only stores a bound call in chosen; the work happens when that call is run.
 */
#include "cli/delete.h"

#include "cli/index_option.h"
#include "cli/rewrite.h"
#include "waypoint/selection_edits.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <ostream>

namespace trovela::cli {

namespace {

constexpr RewriteWords deleteWords{"nothing deleted", "while the points were deleted"};

/// "point 5" or "points 3, 5 and 9", for a list of one or more.
std::string pointsText(const std::vector<std::int32_t>& points) {
    if (points.size() == 1) {
        return "point " + std::to_string(points.front());
    }
    std::string text = "points ";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            // The last index gets " and ", the others a comma: for 3, 5 and 9, i = 1 gives ", 5"
            // and i = 2 gives " and 9"; for two points, i = 1 is already the last.
            text += i + 1 == points.size() ? " and " : ", ";
        }
        text += std::to_string(points[i]);
    }
    return text;
}

} // namespace

int runDelete(const std::filesystem::path& file, const std::vector<std::int32_t>& points,
              bool backup, std::ostream& out, std::ostream& err) {
    auto read = readForRewrite(file, 0, deleteWords, out, err);
    if (!read) {
        return read.error();
    }
    // Must come before the edit: the backup needs the bytes as read, and deletePoints is handed
    // read->image by move.
    if (backup) {
        prepareBackup(file, read->image);
    }
    const DocumentStamp seen = read->seen;
    auto edit = deletePoints(std::move(read->image), seen.pointCount, points);
    if (!edit) {
        // Repeating one index does not count as several: 0 and 0 leave this false and get the
        // ordinary refusal reason, while 0 and 1 in a file of two points get the text about all
        // the points.
        const bool several = edit.error().why == EditRefusal::OnlyPoint &&
                             std::any_of(points.begin(), points.end(),
                                         [&](std::int32_t k) { return k != points.front(); });
        complain(err, file,
                 (several ? "these are all the file's points, and a file without points could "
                            "never grow again"
                          : refusalReason(edit.error(), seen.pointCount)) +
                     "; the file is unchanged");
        return ExitRefused;
    }
    if (const Exit written =
            commitRewrite(file, edit->image, seen, edit->pointCount, backup, deleteWords, err);
        written != ExitOk) {
        return written;
    }
    // Printed only after the commit succeeded, so a number on out means that the file was changed.
    out << edit->removedLinks << '\n';
    const bool one = edit->deletedPoints.size() == 1;
    return reportChange(
        out, file, pointsText(edit->deletedPoints) + (one ? " was" : " were") + " deleted", err);
}

void defineDelete(CLI::App& app, Command& chosen) {
    struct Arguments {
        std::string file;
        std::vector<std::int32_t> points;
        bool noBackup = false;
    };
    // The options write into these fields while the command line is parsed, and the stored command
    // reads them after this function has returned; the shared pointer held by both lambdas keeps
    // them alive. chosen is held by reference, so it must outlive the parsing.
    auto arguments = std::make_shared<Arguments>();
    auto* command = app.add_subcommand(
        "delete", "Deletes point N of FILE as the editor's Delete point does: its record, its\n"
                  "links and every link of another point into it go, and every index above N\n"
                  "goes down by one. Given --point more than once, deletes every point named,\n"
                  "each index naming a point of FILE as it is now, in one change that equals\n"
                  "deleting them one by one from the highest index down. Prints how many links\n"
                  "of the points that stay went with them. FILE is copied to\n"
                  "FILE.trovela-backup beside it first; it is not changed at all when another\n"
                  "program changes it meanwhile (exit status 2).");
    command->add_option("FILE", arguments->file, "check.bin file")->required();
    addPointIndexesOption(*command, "--point", arguments->points,
                          "index of a point to delete; give it once for each point")
        ->required();
    command->add_flag("--no-backup", arguments->noBackup,
                      "do not copy FILE to FILE.trovela-backup beside it before changing it");
    command->callback([arguments, &chosen] {
        chosen = [arguments](std::ostream& out, std::ostream& err) {
            return runDelete(pathArgument(arguments->file), arguments->points, !arguments->noBackup,
                             out, err);
        };
    });
}

} // namespace trovela::cli
