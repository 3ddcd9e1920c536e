/*
 * Runs the checker over the bytes of a file, passes the findings that the request selects to the
 * fixer, and writes the mended image back in one commit. The changes are printed after that
 * commit, or without it in a dry run. When kinds were named, the resulting image is checked again,
 * and what is left of those kinds decides the exit status. The subcommand translates kind names
 * into the request when the chosen command runs.
 */
#include "cli/fix.h"

#include "cli/rewrite.h"
#include "waypoint/fixes.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <ostream>

namespace trovela::cli {

namespace {

constexpr RewriteWords fixWords{"nothing fixed", "while it was being fixed"};

// An empty list means the default set, which leaves out the kinds that must be named; a list with
// entries is taken literally, so naming such a kind is what lets it through.
bool isChosen(const Finding& f, const FixRequest& request) {
    if (request.kinds.empty()) {
        return !fixNeedsNaming(f.kind);
    }
    return std::find(request.kinds.begin(), request.kinds.end(), f.kind) != request.kinds.end();
}

} // namespace

int runFix(const std::filesystem::path& file, const FixRequest& request, std::ostream& out,
           std::ostream& err) {
    auto read = readForRewrite(file, 0, fixWords, out, err);
    if (!read) {
        return read.error();
    }
    const auto findings = checkWaypointBytes(read->image);
    std::vector<Finding> chosen;
    for (const Finding& f : findings) {
        if (f.fixable && isChosen(f, request)) {
            chosen.push_back(f);
        }
    }
    FixResult fixed = fixFindings(read->image, chosen);
    // Without a change neither a backup nor a write takes place, and a dry run skips both as well.
    if (fixed.changed() && !request.dryRun) {
        if (request.backup) {
            prepareBackup(file, read->image); // the bytes read, still whole
        }
        // The point count passed is the one that was read: fixes are committed under the same
        // count, whereas a delete passes the count left after its edit.
        if (const Exit written = commitRewrite(file, fixed.image, read->seen, read->seen.pointCount,
                                               request.backup, fixWords, err);
            written != ExitOk) {
            return written;
        }
    }
    // A failed commit has already returned, so these lines never list changes that did not reach
    // the file; a dry run prints them as what would be done.
    for (const FixChange& change : fixed.changes) {
        out << change.line() << '\n';
    }
    if (fixed.changed() && !request.dryRun) {
        const std::size_t n = fixed.changes.size();
        if (const Exit reported =
                reportChange(out, file,
                             std::to_string(n) + (n == 1 ? " change was made" : " changes were made"),
                             err);
            reported != ExitOk) {
            return reported;
        }
    }
    // Without named kinds, findings that remain do not affect the status: it is success even when
    // some had no fix.
    if (request.kinds.empty()) {
        return ExitOk;
    }
    // What a kind named still has after the fixes (or would have, in a dry run).
    const auto& after = fixed.changed() ? fixed.image : read->image;
    bool remains = false;
    for (const Finding& f : checkWaypointBytes(after)) {
        // Unlike the selection above, this does not ask whether a finding is fixable: one of a
        // named kind that has no fix is printed too and turns the status into ExitRefused, in a
        // dry run as well.
        if (isChosen(f, request)) {
            out << "not fixed: " << formatFinding(f) << '\n';
            remains = true;
        }
    }
    return remains ? ExitRefused : ExitOk;
}

void defineFix(CLI::App& app, Command& chosen) {
    struct Arguments {
        std::string file;
        std::vector<std::string> kinds;
        bool dryRun = false;
        bool noBackup = false;
    };
    auto arguments = std::make_shared<Arguments>();
    const auto allNames = kindNames();
    std::string names;
    for (const auto name : allNames) {
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    auto* command = app.add_subcommand(
        "fix", "Mends what trovela-cli check finds in FILE, in one rewrite, and prints one\n"
               "line per change. Without --kind every finding with a fix is mended except\n"
               "duplicate-np and size-mismatch, which are mended only when named. FILE is\n"
               "copied to FILE.trovela-backup beside it first; it is not changed at all when\n"
               "another program changes it meanwhile (exit status 2). Exit status 1 when\n"
               "findings of a kind named remain; they are printed after \"not fixed:\".");
    command->add_option("FILE", arguments->file, "check.bin file")->required();
    command->add_option("--kind", arguments->kinds, "mend only findings of this kind: " + names)
        ->check(CLI::IsMember(std::vector<std::string>(allNames.begin(), allNames.end())));
    command->add_flag("--dry-run", arguments->dryRun, "print the changes and write nothing");
    command->add_flag("--no-backup", arguments->noBackup,
                      "do not copy FILE to FILE.trovela-backup beside it before changing it");
    command->callback([arguments, &chosen] {
        chosen = [arguments](std::ostream& out, std::ostream& err) {
            FixRequest request;
            for (const std::string& name : arguments->kinds) {
                // One name may stand for more than one kind, so each kind it yields is added to
                // the request.
                for (const FindingKind kind : kindsNamed(name)) {
                    request.kinds.push_back(kind);
                }
            }
            request.dryRun = arguments->dryRun;
            request.backup = !arguments->noBackup;
            return runFix(pathArgument(arguments->file), request, out, err);
        };
    });
}

} // namespace trovela::cli
