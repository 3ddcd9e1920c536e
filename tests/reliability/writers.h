#pragma once

// The programs that write a check.bin, as the reliability tests run them: every writing
// command of trovela-cli and the editor's writes through its core (tools/core_writer),
// each on the same small document. A command added to trovela-cli joins the tests with
// one line in writingCommands().

#include "support/fixtures.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string_view>
#include <vector>

namespace trovela::test {

/// One way to write the document: the program, and its arguments with "FILE" where the
/// document's path goes. backupOff is what turns the backup off.
struct WritingCommand {
    const char* name;
    QString program;
    QStringList arguments;
    QString backupOff;
    /// The write is an undo of the editor's own save: the file before it is what that
    /// save left, and after it the document as it was.
    bool undoesASave = false;
};

inline QString cliProgram() {
    return QStringLiteral(TROVELA_BINARY_DIR "/cli/trovela-cli");
}

inline QString coreWriterProgram() {
    return QStringLiteral(TROVELA_BINARY_DIR "/tests/core_writer");
}

/// The JSON document that build makes its file from, in a folder of the test run's
/// own: two points at x 500 and 600, joined both ways.
inline QString buildInput() {
    static const TempFolder folder;
    static const QString path = [] {
        const std::string_view text =
            R"({"points":[{"x":500,"y":0,"z":0,"type":1,"links":[{"target":1,"linkType":1,)"
            R"("distance":100}]},{"x":600,"y":0,"z":0,"type":1,"links":[{"target":0,)"
            R"("linkType":1,"distance":100}]}]})";
        const auto file = folder.write("document.json", Bytes(text.begin(), text.end()));
        return QString::fromStdString(file.string());
    }();
    return path;
}

inline std::vector<WritingCommand> writingCommands() {
    const QString cli = cliProgram();
    const QString core = coreWriterProgram();
    return {
        {"add", cli, {"add", "FILE", "--type", "np", "--point", "900.5,1,2"}, "--no-backup"},
        {"delete", cli, {"delete", "FILE", "--point", "1"}, "--no-backup"},
        {"link", cli, {"link", "FILE", "--from", "0", "--to", "3"}, "--no-backup"},
        {"unlink", cli, {"unlink", "FILE", "--from", "0", "--to", "1"}, "--no-backup"},
        {"build", cli, {"build", buildInput(), "--out", "FILE"}, "--no-backup"},
        {"move", cli, {"move", "FILE", "--point", "0", "--to", "35.5,1,2"}, "--no-backup"},
        // The document's linkCount2 are all 0: fix sets them to linkCount.
        {"fix", cli, {"fix", "FILE"}, "--no-backup"},
        {"editor save", core, {"FILE", "save"}, "no-backup"},
        {"editor add", core, {"FILE", "add"}, "no-backup"},
        {"editor delete point", core, {"FILE", "delete-point"}, "no-backup"},
        {"editor add link", core, {"FILE", "add-link"}, "no-backup"},
        {"editor move point", core, {"FILE", "move-point"}, "no-backup"},
        {"editor undo", core, {"FILE", "undo"}, "no-backup", true},
    };
}

/// The arguments of command for the document at file, with or without its backup.
inline QStringList argumentsFor(const WritingCommand& command, const std::filesystem::path& file,
                                bool backup) {
    QStringList arguments;
    for (const QString& argument : command.arguments) {
        arguments << (argument == "FILE" ? QString::fromStdString(file.string()) : argument);
    }
    if (!backup) {
        arguments << command.backupOff;
    }
    return arguments;
}

/// Four points in a row, 0 and 1 joined both ways, 2 and 3 joined both ways: every
/// command above has something to do on it.
inline Bytes writersDocument() {
    return buildFile({{point(10, 0, 0), {{1, 1, 10.0f}}},
                      {point(20, 0, 0), {{0, 1, 10.0f}}},
                      {point(30, 0, 0), {{3, 1, 10.0f}}},
                      {point(40, 0, 0), {{2, 1, 10.0f}}}});
}

/// True when bytes are a whole check.bin: a count, its records, and exactly the links
/// they count, nothing cut and nothing over.
inline bool wellFormed(const Bytes& bytes) {
    if (bytes.size() < static_cast<std::size_t>(layout::headerSize)) {
        return false;
    }
    const std::int32_t count = loadInt32(bytes.data() + layout::pointCountOffset);
    if (count < 1 || static_cast<std::size_t>(pointOffset(count)) > bytes.size()) {
        return false;
    }
    std::int64_t links = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        links += bytes[static_cast<std::size_t>(pointOffset(i) + layout::pointLinkCount)];
    }
    return static_cast<std::int64_t>(bytes.size()) ==
           linkBlockOffset(count) + links * layout::linkRecordSize;
}

} // namespace trovela::test
