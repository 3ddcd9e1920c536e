/*
 * Adds a link between two points and prints the row it took. The file is read and locked by
 * readForRewrite, edited in memory by addLink and put back by commitRewrite, so a refusal on the
 * way leaves it untouched. The rows are printed only after the commit, and reportChange then
 * checks that they got out.
 */
#include "cli/link.h"

#include "cli/rewrite.h"

#include <ostream>

namespace trovela::cli {

namespace {

constexpr RewriteWords linkWords{"no link added", "while the link was added"};

} // namespace

int runLink(const std::filesystem::path& file, std::int32_t from, std::int32_t to, bool bothWays,
            bool backup, std::ostream& out, std::ostream& err) {
    // Room for two link records, the most this edit adds, whether or not bothWays is set.
    auto read = readForRewrite(file, 2 * layout::linkRecordSize, linkWords, out, err);
    if (!read) {
        return read.error();
    }
    // Has to come before addLink, which is given the image by move: the backup needs the bytes as
    // they were read.
    if (backup) {
        prepareBackup(file, read->image);
    }
    // Describes the file as read, not as edited; commitRewrite needs it to tell whether the file
    // is still the same.
    const DocumentStamp seen = read->seen;
    auto edit = addLink(std::move(read->image), seen.pointCount, from, to, bothWays);
    if (!edit) {
        complain(err, file,
                 refusalReason(edit.error(), seen.pointCount) + "; the file is unchanged");
        return ExitRefused;
    }
    if (const Exit written =
            commitRewrite(file, edit->image, seen, edit->pointCount, backup, linkWords, err);
        written != ExitOk) {
        return written;
    }
    for (const std::int32_t row : edit->newRows) {
        out << row << '\n';
    }
    const std::string a = std::to_string(from);
    const std::string b = std::to_string(to);
    return reportChange(out, file,
                        bothWays
                            ? "the links between point " + a + " and point " + b + " were added"
                            : "the link from point " + a + " to point " + b + " was added",
                        err);
}

void defineLink(CLI::App& app, Command& chosen) {
    // The braces fill LinkCommand by position, so the texts must keep the order of its fields.
    defineLinkCommand(
        app, chosen,
        {"link",
         "Adds a link from point A to point B of FILE as the editor's Add link does:\n"
         "after A's last link, with A's type as its link type and the straight-line\n"
         "distance between the two. Prints the row the new link took among A's links\n"
         "(and with --both-ways the row of the link back among B's). Refused when A\n"
         "already has 255 links or a link to B. FILE is copied to FILE.trovela-backup\n"
         "beside it first; it is not changed at all when another program changes it\n"
         "meanwhile (exit status 2).",
         "index A of the point the link leaves", "index B of the point it leads to",
         "add the link back from B to A as well, with B's type", runLink});
}

} // namespace trovela::cli
