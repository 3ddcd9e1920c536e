#pragma once

// What the commands that change FILE share: FILE read once through a handle opened for
// writing, and the one step that replaces it through the commit path, after the run's
// backup and only while it is still the file that was read; their report on standard
// output, checked as the change's last step; the words for an edit the file refused;
// and the command line of the commands over the links between two points.

#include "cli/command_support.h"
#include "waypoint/commit.h"
#include "waypoint/result.h"
#include "waypoint/structural_edits.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace trovela::cli {

/// FILE as it was read, and what was seen of it.
struct ReadDocument {
    std::vector<std::uint8_t> image;
    DocumentStamp seen; ///< its fingerprint and the header's count, 1 to 32767
};

/// How a command words what it leaves undone.
struct RewriteWords {
    std::string_view nothingDone; ///< "nothing added"
    std::string_view meanwhile;   ///< "while the points were added"
};

/// Reads FILE whole, with headroom bytes to grow, through one handle opened for
/// writing: the tool replaces no file it may not write. FILE's lock is taken first and
/// held until commitRewrite has written it (ExitUnreadable when another writer holds
/// it longer than the wait). Refused (ExitRefused) when the
/// header is cut short or counts no point or more than 32767; ExitUnreadable when FILE
/// cannot be read or written, or when out, where the report goes, is closed: the change
/// is not made when nobody could learn its outcome. Says why on err.
Result<ReadDocument, Exit> readForRewrite(const std::filesystem::path& file, std::size_t headroom,
                                          const RewriteWords& words, const std::ostream& out,
                                          std::ostream& err);

/// Takes FILE's lock for this run and holds it until commitRewrite has written FILE (or
/// the run ends). When another writer holds it past the wait, says so on err and gives
/// Locked; when there is no FILE to lock, gives why (NotFound when it is not there) and
/// says nothing, leaving the words to whoever opens FILE next.
Result<Done> holdDocumentLock(const std::filesystem::path& file, const RewriteWords& words,
                              std::ostream& err);

/// Puts image, whose header counts pointCount points, in place of FILE, which must still
/// be the one read as seen; with backup FILE is first copied to FILE.trovela-backup.
/// ExitOk, or ExitUnreadable with the reason on err.
Exit commitRewrite(const std::filesystem::path& file, const std::vector<std::uint8_t>& image,
                   const DocumentStamp& seen, std::int32_t pointCount, bool backup,
                   const RewriteWords& words, std::ostream& err);

/// X,Y,Z as three numbers with "." as decimal separator; nothing for any other text.
std::optional<std::array<double, 3>> parseCoordinates(const std::string& text);

/// Why text is no X,Y,Z value, for the command line's complaint.
std::string coordinatesProblem(const std::string& text);

/// What a failed write of FILE did to it, in words: unchanged, or may be damaged and
/// where its backup is.
std::string failedWriteReason(const std::filesystem::path& file, const Error& error, bool backup,
                              const RewriteWords& words);

/// Sends the report of a change that is made, written to out, on its way.
/// ExitReportLost when it could not be written, with what was done ("point 5 was
/// deleted") and why on err: the change stands, and a script that tried again on an
/// error would make it twice.
Exit reportChange(std::ostream& out, const std::filesystem::path& file, std::string_view done,
                  std::ostream& err);

/// Why a structural edit was refused, for a file of pointCount points.
std::string refusalReason(const Refusal& refusal, std::int32_t pointCount);

/// A command over the links from point A to point B: FILE --from A --to B
/// [--both-ways] [--no-backup], with its own help texts.
struct LinkCommand {
    const char* name;
    const char* description;
    const char* fromHelp;
    const char* toHelp;
    const char* bothWaysHelp;
    int (*run)(const std::filesystem::path& file, std::int32_t from, std::int32_t to, bool bothWays,
               bool backup, std::ostream& out, std::ostream& err);
};

/// Defines command on app; when it is given, its run is put into chosen.
void defineLinkCommand(CLI::App& app, Command& chosen, const LinkCommand& command);

} // namespace trovela::cli
