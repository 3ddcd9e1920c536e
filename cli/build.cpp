#include "cli/build.h"

#include "cli/rewrite.h"
#include "cli/text_form_reader.h"

#include <CLI/CLI.hpp>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#endif

namespace trovela::cli {

namespace {

constexpr RewriteWords buildWords{"nothing written", "while the file was built"};

/// The whole of standard input, as bytes.
std::optional<std::string> readInput(std::istream& in) {
#ifdef _WIN32
    // Text mode would drop every CR and end the text at the first Ctrl+Z.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        return std::nullopt;
    }
    return text;
}

/// The whole of the file, as bytes, with room for the reader's padding after them.
std::optional<TextFormInput> readText(const std::filesystem::path& file, std::ostream& err) {
    auto handle = openFile(file, err);
    if (!handle) {
        return std::nullopt;
    }
    TextFormInput text(static_cast<std::size_t>(handle->sizeAtOpen()));
    if (auto read = handle->readAt(
            0, std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
        !read) {
        complain(err, file, readFailure(file, read.error()));
        return std::nullopt;
    }
    return text;
}

/// Writes image to output, which the command has not read: a file that is there is
/// replaced (after its backup) unless another program changes it meanwhile.
Exit writeImage(const std::filesystem::path& output, const std::vector<std::uint8_t>& image,
                bool backup, std::ostream& err) {
    const std::int32_t count = loadInt32(image.data() + layout::pointCountOffset);
    // The lock before the file is looked at, as for the commands that read it: another
    // writer of ours then either finishes before the look or waits for this write.
    auto held = holdDocumentLock(output, buildWords, err);
    if (!held && held.error().code == ErrorCode::Locked) {
        return ExitUnreadable;
    }
    // No file to lock: it is made new, and the making fails when another program made
    // one meanwhile, so the file that was not there is never replaced unseen.
    auto existing = held || held.error().code != ErrorCode::NotFound
                        ? FileHandle::open(output, Access::ReadWrite)
                        : Result<FileHandle>(held.error());
    if (existing) {
        const DocumentStamp seen{existing->fingerprintAtOpen(), count};
        return commitRewrite(output, image, seen, count, backup, buildWords, err);
    }
    if (existing.error().code != ErrorCode::NotFound) {
        complain(err, output,
                 readFailure(output, existing.error()) + "; cannot be written, nothing written");
        return ExitUnreadable;
    }
    auto created = commitNewFile(output, image, count);
    if (!created) {
        complain(err, output,
                 created.error().code == ErrorCode::FileChanged
                     ? "was made by another program while the file was built; nothing written"
                     : "cannot be written; nothing written");
        return ExitUnreadable;
    }
    return ExitOk;
}

} // namespace

int runBuild(const std::string& json, const std::filesystem::path& output, bool backup,
             std::istream& in, std::ostream& err) {
    const bool fromInput = json == "-";
    const std::filesystem::path source = fromInput ? "standard input" : pathArgument(json);
    std::optional<Result<std::vector<std::uint8_t>, TextFormError>> image;
    if (fromInput) {
        if (auto text = readInput(in)) {
            image = readTextForm(std::move(*text));
        } else {
            complain(err, source, "cannot be read; nothing written");
        }
    } else if (auto text = readText(source, err)) {
        image = readTextForm(std::move(*text));
    }
    if (!image) {
        return ExitUnreadable;
    }
    if (!*image) {
        complain(err, source, image->error().reason + "; nothing written");
        return image->error().exit;
    }
    return writeImage(output, **image, backup, err);
}

void defineBuild(CLI::App& app, Command& chosen) {
    struct Arguments {
        std::string json;
        std::string output;
        bool noBackup = false;
    };
    auto arguments = std::make_shared<Arguments>();
    auto* command = app.add_subcommand(
        "build", "Makes the check.bin that JSON describes and writes it to FILE: the JSON\n"
                 "of dump, edited or not, gives back the file's bytes exactly. A point\n"
                 "needs x, y, z, type and links (each link target, linkType, distance);\n"
                 "a field left out takes a new point's value. JSON may be - for standard\n"
                 "input. A FILE that is there is copied to FILE.trovela-backup first.\n"
                 "Nothing is written when the document has a fault: exit status 1 for\n"
                 "values no check.bin can hold, 2 for text that is not such a document.");
    command->add_option("JSON", arguments->json, "the JSON document, or - for standard input")
        ->type_name("")
        ->required();
    command->add_option("--out", arguments->output, "the check.bin to write")
        ->type_name("FILE")
        ->required();
    command->add_flag("--no-backup", arguments->noBackup,
                      "do not copy FILE to FILE.trovela-backup beside it before replacing it");
    command->callback([arguments, &chosen] {
        chosen = [arguments](std::ostream&, std::ostream& err) {
            return runBuild(arguments->json, pathArgument(arguments->output), !arguments->noBackup,
                            std::cin, err);
        };
    });
}

} // namespace trovela::cli
