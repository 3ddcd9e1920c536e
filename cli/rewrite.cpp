/*
 * Carries the commands that change a file from reading it to reporting the result. readForRewrite
 * takes the lock, reads the bytes and stamps them; the command edits the image; commitRewrite puts
 * it in place if the stamp still holds and lets the lock go. The lock lives between the two calls
 * in a list shared by the whole run, so commands never handle it themselves. The rest turns
 * failures and refusals into words, parses coordinates and defines the commands that work on a
 * link between two points.
 */
#include "cli/rewrite.h"

#include "cli/index_option.h"
#include "cli/standard_output.h"
#include "waypoint/backup.h"
#include "waypoint/document_lock.h"
#include "waypoint/file_access.h"
#include "waypoint/number_text.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

namespace trovela::cli {

namespace {

// Joins a cause and its consequence: "standard output is closed" becomes "standard output is
// closed; nothing moved" for the move command.
std::string withWords(std::string_view text, const RewriteWords& words) {
    return std::string(text) + "; " + std::string(words.nothingDone);
}

} // namespace

namespace {

/// The documents whose lock this run holds: taken before the read, let go once the
/// write is on disk (or at the end of the run, when nothing is written).
std::vector<DocumentLock>& heldDocuments() {
    // Static, so the locks outlive the function that took them; those not cleared by commitRewrite
    // go when the program ends normally.
    static std::vector<DocumentLock> held;
    return held;
}

/// Why the lock could not be taken, or an empty text when the cause lies elsewhere.
std::string lockFailure(const Error& error) {
    if (error.code == ErrorCode::Locked) {
        return "is locked by another writer (its advisory lock was held for " +
               std::to_string(lockPatience.count() / 1000) + " s)";
    }
    return {};
}

} // namespace

Result<Done> holdDocumentLock(const std::filesystem::path& file, const RewriteWords& words,
                              std::ostream& err) {
    auto lock = DocumentLock::acquire(file);
    if (!lock) {
        // Other failures are passed back without a word, as the caller's own attempt to open the
        // file will explain them.
        if (lock.error().code == ErrorCode::Locked) {
            complain(err, file, withWords(lockFailure(lock.error()), words));
        }
        return lock.error();
    }
    heldDocuments().push_back(std::move(*lock));
    return Done{};
}

Result<ReadDocument, Exit> readForRewrite(const std::filesystem::path& file, std::size_t headroom,
                                          const RewriteWords& words, const std::ostream& out,
                                          std::ostream& err) {
    // Checked before anything is locked or opened, while stopping still costs nothing.
    if (!isOpenOutput(out)) {
        complain(err, file, withWords("standard output is closed", words));
        return ExitUnreadable;
    }
    // The lock first, so that no writer of ours changes the file between this read and
    // the write that follows it.
    if (auto held = holdDocumentLock(file, words, err);
        !held && held.error().code == ErrorCode::Locked) {
        // The reason is already on err. A lock that failed for another cause does not stop here
        // but goes on to the open below, which reports it.
        return ExitUnreadable;
    }
    auto document = FileHandle::open(file, Access::ReadWrite);
    if (!document) {
        // What reading it says, or that it may be read but not written.
        if (readFile(file, err)) {
            // readFile has written its own reason when it fails, so this is added only when the
            // file can be read and writing is the obstacle.
            complain(err, file, withWords("cannot be written", words));
        }
        return ExitUnreadable;
    }
    auto bytes = readWholeFile(*document, headroom);
    if (!bytes) {
        complain(err, file,
                 bytes.error().code == ErrorCode::ShortRead ? "changed while it was read"
                                                            : "cannot be read");
        return ExitUnreadable;
    }
    // Must come before the count is loaded, which would otherwise read past the end of a shorter
    // buffer.
    if (bytes->size() < static_cast<std::size_t>(layout::headerSize)) {
        complain(err, file,
                 withWords("only " + std::to_string(bytes->size()) +
                               " bytes, shorter than the 8-byte header",
                           words));
        return ExitRefused;
    }
    const std::int32_t count = loadInt32(bytes->data() + layout::pointCountOffset);
    // Zero and negative counts are turned down along with those too high. The message spells out
    // the upper limit, so it has to change together with the constant.
    if (count < 1 || count > layout::maxBrowsablePoints) {
        complain(err, file,
                 withWords("pointCount " + std::to_string(count) + " is outside 1..32767", words));
        return ExitRefused;
    }
    // The stamp pairs the handle's fingerprint with the count from the header as read, before any
    // edit.
    return ReadDocument{std::move(*bytes), {document->fingerprintAtOpen(), count}};
}

std::string failedWriteReason(const std::filesystem::path& file, const Error& error,
                              bool backup, const RewriteWords& words) {
    switch (error.code) {
    case ErrorCode::FileChanged:
        return withWords("was changed by another program " + std::string(words.meanwhile), words);
    case ErrorCode::Locked:
        return withWords(lockFailure(error), words);
    case ErrorCode::NoSpace:
        return "cannot be written: no space left on device; the file is unchanged";
    case ErrorCode::MaybeDamaged: {
        // With ec, exists returns false on an error instead of throwing, and the message then says
        // that no backup was made.
        std::error_code ec;
        const auto copy = backupPathFor(file);
        // In C++20 a u8string does not convert to std::string, so its bytes are copied over one by
        // one in the message below.
        const std::u8string name = copy.filename().u8string();
        return "the write in place failed and the old bytes could not be put back: the file "
               "may be damaged; " +
               (backup && std::filesystem::exists(copy, ec)
                    ? "its backup is " + std::string(name.begin(), name.end())
                    : std::string("no backup was made"));
    }
    default:
        return "cannot be written; the file is unchanged";
    }
}

Exit commitRewrite(const std::filesystem::path& file, const std::vector<std::uint8_t>& image,
                   const DocumentStamp& seen, std::int32_t pointCount, bool backup,
                   const RewriteWords& words, std::ostream& err) {
    auto prepared = PreparedReplacement::prepare(file, image);
    if (!prepared) {
        // Passes false for backup because none has been made at this point, whatever the caller
        // asked for. The lock stays held until the run ends.
        complain(err, file, failedWriteReason(file, prepared.error(), false, words));
        return ExitUnreadable;
    }
    RunBackups backups;
    backups.setEnabled(backup);
    auto committed = commitReplacement(file, std::move(*prepared), seen, pointCount, backups);
    // On disk now, or not at all: the next writer may have the file.
    heldDocuments().clear();
    if (!committed) {
        complain(err, file, failedWriteReason(file, committed.error(), backup, words));
        return ExitUnreadable;
    }
    if (!committed->readBack) {
        // The change is in the file: a run that retries would make it twice.
        complain(err, file, "was written, but its new state could not be read back");
    }
    return ExitOk;
}

// Cuts the text at its first two commas. For "1.5,-2,30" the commas are at 3 and 6, so the parts
// are "1.5" from 0, "-2" from 4 and "30" from 7 to the end at 9.
std::optional<std::array<double, 3>> parseCoordinates(const std::string& text) {
    std::array<double, 3> values{};
    std::size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        // The third part runs to the end of the text, so in "1,2,3,4" it is "3,4" and parseDouble
        // decides on it. from never exceeds the text's length when it is used, so substr cannot
        // throw; after "1,2," the third part is empty.
        const std::size_t comma = i < 2 ? text.find(',', from) : text.size();
        if (comma == std::string::npos) {
            return std::nullopt;
        }
        auto value = parseDouble(std::string_view(text).substr(from, comma - from));
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
        from = comma + 1;
    }
    return values;
}

std::string coordinatesProblem(const std::string& text) {
    return "'" + text + "' is not X,Y,Z, three numbers with '.' as decimal separator";
}

Exit reportChange(std::ostream& out, const std::filesystem::path& file, std::string_view done,
                  std::ostream& err) {
    // The stream remembers earlier failures, so this also catches a write that went wrong before
    // the flush.
    if (out.flush()) {
        return ExitOk;
    }
    complain(err, file,
             std::string(done) +
                 ", but the report of it was lost: write error: " + writeFailure(out));
    return ExitReportLost;
}

std::string refusalReason(const Refusal& refusal, std::int32_t pointCount) {
    // Both names are built up front for the cases below, though some refusals use only one or
    // neither.
    const std::string point = "point " + std::to_string(refusal.point);
    const std::string other = "point " + std::to_string(refusal.other);
    switch (refusal.why) {
    case EditRefusal::PointCount:
        return "pointCount " + std::to_string(pointCount) + " is outside 1..32767";
    case EditRefusal::NoSuchPoint:
        // Indices start at 0, so a file of 10 points has points 0 to 9.
        return point + " does not exist: the file has points 0 to " +
               std::to_string(pointCount - 1);
    case EditRefusal::Malformed:
        return "its counts run past the end of the file";
    case EditRefusal::OnlyPoint:
        return point + " is the file's only point, and a file without points could never "
                       "grow again";
    case EditRefusal::SamePoint:
        return "a link from " + point + " to itself is refused";
    case EditRefusal::LinksFull:
        return point + " already has 255 links, the most a point can have";
    case EditRefusal::LinkExists:
        return "a link from " + point + " to " + other + " exists already";
    case EditRefusal::DistanceNotFloat32:
        return "the distance from " + point + " to " + other + " does not fit a float32";
    case EditRefusal::NoSuchLink:
        return "there is no link from " + point + " to " + other;
    case EditRefusal::NotFloat32:
        return "X, Y and Z must be finite numbers within float32's range";
    }
    // Reached only by a value without a case above. With no default in the switch, compilers can
    // warn when a new EditRefusal is not handled.
    return "refused";
}

void defineLinkCommand(CLI::App& app, Command& chosen, const LinkCommand& command) {
    struct Arguments {
        std::string file;
        std::int32_t from = 0;
        std::int32_t to = 0;
        bool bothWays = false;
        bool noBackup = false;
    };
    auto arguments = std::make_shared<Arguments>();
    auto* defined = app.add_subcommand(command.name, command.description);
    defined->add_option("FILE", arguments->file, "check.bin file")->required();
    addPointIndexOption(*defined, "--from", arguments->from, command.fromHelp)->required();
    addPointIndexOption(*defined, "--to", arguments->to, command.toHelp)->required();
    defined->add_flag("--both-ways", arguments->bothWays, command.bothWaysHelp);
    defined->add_flag("--no-backup", arguments->noBackup,
                      "do not copy FILE to FILE.trovela-backup beside it before changing it");
    // run is copied out of command, which may be a temporary that is gone when the callback fires,
    // as it is in defineLink. chosen is held by reference and must outlive the parsing.
    defined->callback([arguments, run = command.run, &chosen] {
        chosen = [arguments, run](std::ostream& out, std::ostream& err) {
            return run(pathArgument(arguments->file), arguments->from, arguments->to,
                       arguments->bothWays, !arguments->noBackup, out, err);
        };
    });
}

} // namespace trovela::cli
