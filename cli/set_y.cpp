/*
 * Sets or shifts the Y of chosen points in one file and prints the values as stored. defineSetY
 * only declares the options and, once the subcommand has been parsed, puts a closure into chosen;
 * the work starts when that closure calls runSetY. There the file is read together with a stamp,
 * edited as an image in memory and committed against that same stamp, and each failure leaves
 * early with its own exit code. The printed values are read back from the edited image, not taken
 * from the request.
 */
#include "cli/set_y.h"

#include "cli/index_option.h"
#include "cli/rewrite.h"
#include "waypoint/number_text.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <ostream>

namespace trovela::cli {

namespace {

constexpr RewriteWords setYWords{"nothing written", "while Y was being set"};

/// Checks that text is a number with '.' as decimal separator.
CLI::Validator numberText() {
    // To CLI11 an empty string means that the text is valid, and any other string is the error
    // message. The number is parsed here only to be checked; the option keeps the text.
    return CLI::Validator(
        [](std::string& text) {
            return parseNumber<double>(text)
                       ? std::string()
                       : "'" + text + "' is not a number with '.' as decimal separator";
        },
        "");
}

} // namespace

int runSetY(const std::filesystem::path& file, const std::vector<std::int32_t>& points,
            YChange change, bool backup, std::ostream& out, std::ostream& err) {
    auto read = readForRewrite(file, 0, setYWords, out, err);
    if (!read) {
        return read.error();
    }
    // Copied out before the image is moved on, because the commit below still needs the stamp of
    // the file as it was read.
    const DocumentStamp seen = read->seen;
    auto edit = setPointsY(std::move(read->image), seen.pointCount, points, change);
    if (!edit) {
        const Refusal& refusal = edit.error();
        complain(err, file,
                 (refusal.why == EditRefusal::NotFloat32
                      ? "the new Y of point " + std::to_string(refusal.point) +
                            " is not a finite number within float32's range"
                      : refusalReason(refusal, seen.pointCount)) +
                     "; the file is unchanged");
        return ExitRefused;
    }
    if (const Exit written =
            commitRewrite(file, edit->image, seen, seen.pointCount, backup, setYWords, err);
        written != ExitOk) {
        return written;
    }
    // The points may be named in any order and more than once, so a sorted copy without repeats
    // drives the report: 7, 3, 7 prints a line for 3 and then one for 7. unique drops only equal
    // neighbours, so the sort has to come first.
    std::vector<std::int32_t> written(points);
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    for (const std::int32_t k : written) {
        out << k << ' '
            << floatText(loadFloat32(edit->image.data() + pointOffset(k) + layout::pointY)) << '\n';
    }
    return reportChange(out, file, "Y was written", err);
}

void defineSetY(CLI::App& app, Command& chosen) {
    struct Arguments {
        std::string file;
        std::vector<std::int32_t> points;
        std::string to;
        std::string by;
        bool noBackup = false;
    };
    // Shared, because the options write into its fields during parsing and the closure in chosen
    // still reads them after defineSetY has returned.
    auto arguments = std::make_shared<Arguments>();
    auto* command = app.add_subcommand(
        "set-y", "Sets the Y of the points named to Y (--to), or adds D to it (--by; worked in\n"
                 "double precision, then stored as the nearest float32), as the editor's Y\n"
                 "save writes Y: only the points' records change, the distances of their\n"
                 "links stay as stored. Prints each point's index and new Y, a line each, in\n"
                 "ascending order. FILE is copied to FILE.trovela-backup\n"
                 "beside it first; it is not changed at all when another program changes it\n"
                 "meanwhile (exit status 2).");
    command->add_option("FILE", arguments->file, "check.bin file")->required();
    addPointIndexesOption(*command, "--point", arguments->points,
                          "index of a point whose Y changes; give it once for each point")
        ->required();
    auto* to = command->add_option("--to", arguments->to, "the new Y, '.' as decimal separator")
                   ->type_name("Y")
                   ->check(numberText());
    auto* by =
        command->add_option("--by", arguments->by, "what to add to Y, '.' as decimal separator")
            ->type_name("D")
            ->check(numberText())
            ->excludes(to);
    command->add_flag("--no-backup", arguments->noBackup,
                      "do not copy FILE to FILE.trovela-backup beside it before changing it");
    command->callback([arguments, to, by, &chosen] {
        // excludes() above refuses both options together; this refuses neither of them.
        if (to->count() == 0 && by->count() == 0) {
            throw CLI::RequiredError("--to or --by");
        }
        chosen = [arguments](std::ostream& out, std::ostream& err) {
            const bool shift = !arguments->by.empty();
            // The dereference relies on numberText having accepted this same text while the
            // options were parsed.
            const YChange change{shift,
                                 *parseNumber<double>(shift ? arguments->by : arguments->to)};
            return runSetY(pathArgument(arguments->file), arguments->points, change,
                           !arguments->noBackup, out, err);
        };
    });
}

} // namespace trovela::cli
