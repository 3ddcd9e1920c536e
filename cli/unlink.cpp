/*
 * Runs the unlink command as a chain of steps, each of which can end it with its own exit status:
 * read the file, edit the image in memory, commit it, report. The stamp taken at the read travels
 * on to the commit, which needs it to notice a change made in between. The count is printed only
 * after the commit succeeded.
 */
#include "cli/unlink.h"

#include "cli/rewrite.h"

#include <ostream>

namespace trovela::cli {

namespace {

constexpr RewriteWords unlinkWords{"no link deleted", "while the links were deleted"};

} // namespace

int runUnlink(const std::filesystem::path& file, std::int32_t from, std::int32_t to, bool bothWays,
              bool backup, std::ostream& out, std::ostream& err) {
    auto read = readForRewrite(file, 0, unlinkWords, out, err);
    if (!read) {
        return read.error();
    }
    // Has to come before the edit, which takes the image by move.
    if (backup) {
        prepareBackup(file, read->image);
    }
    const DocumentStamp seen = read->seen;
    auto edit = deleteLinksBetween(std::move(read->image), seen.pointCount, from, to, bothWays);
    if (!edit) {
        const Refusal why = edit.error();
        // With bothWays the refusal covers both directions, so the text names the pair without
        // one: 3 and 7 give "there is no link between point 3 and point 7".
        const std::string reason = why.why == EditRefusal::NoSuchLink && bothWays
                                       ? "there is no link between point " + std::to_string(from) +
                                             " and point " + std::to_string(to)
                                       : refusalReason(why, seen.pointCount);
        complain(err, file, reason + "; the file is unchanged");
        return ExitRefused;
    }
    if (const Exit written =
            commitRewrite(file, edit->image, seen, edit->pointCount, backup, unlinkWords, err);
        written != ExitOk) {
        return written;
    }
    out << edit->removedLinks << '\n';
    const std::string a = std::to_string(from);
    const std::string b = std::to_string(to);
    // The file is already written here; what reportChange returns still becomes the exit status.
    return reportChange(out, file,
                        std::string(bothWays ? "the links between point " + a + " and point " + b
                                             : "the links from point " + a + " to point " + b) +
                            " were deleted",
                        err);
}

void defineUnlink(CLI::App& app, Command& chosen) {
    // runUnlink is passed as a function, so its parameters must keep the order the shared link
    // command expects.
    defineLinkCommand(
        app, chosen,
        {"unlink",
         "Deletes every link from point A to point B of FILE and prints how many went;\n"
         "refused when there is none. FILE is copied to FILE.trovela-backup beside it\n"
         "first; it is not changed at all when another program changes it meanwhile\n"
         "(exit status 2).",
         "index A of the point the links leave", "index B of the point they lead to",
         "delete every link from B to A as well", runUnlink});
}

} // namespace trovela::cli
