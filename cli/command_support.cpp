/*
 * Turns a file named on the command line into a path, and a failure to open or read it into one
 * line on err. openFile and readFile share one pattern: on failure they pass the error through
 * readFailure and complain and return an empty optional, so the caller has only an exit status
 * left to choose.
 */
#include "cli/command_support.h"

#include "waypoint/file_failure.h"

#include <ostream>

namespace trovela::cli {

namespace {

// Adds no quotation marks; it only copies the UTF-8 bytes into a plain string.
std::string quoted(const std::filesystem::path& file) {
    // UTF-8 on every system: string() would be the ANSI code page on Windows.
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

std::string readFailure(const std::filesystem::path& file, const Error& error) {
    // Open failures are sorted out first, so the two texts below are left for failures of other
    // kinds.
    if (isOpenFailure(error.code)) {
        return openFailureText(file, error.code);
    }
    return error.code == ErrorCode::ShortRead ? "changed while it was read" : "cannot be read";
}

std::filesystem::path pathArgument(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

void complain(std::ostream& err, const std::filesystem::path& file, const std::string& reason) {
    err << "trovela-cli: " << quoted(file) << ": " << reason << '\n';
}

std::optional<FileHandle> openFile(const std::filesystem::path& file, std::ostream& err) {
    auto handle = FileHandle::open(file, Access::Read);
    if (!handle) {
        complain(err, file, readFailure(file, handle.error()));
        return std::nullopt;
    }
    return std::move(*handle);
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& file,
                                                  std::ostream& err) {
    auto bytes = readWholeFile(file);
    if (!bytes) {
        complain(err, file, readFailure(file, bytes.error()));
        return std::nullopt;
    }
    return std::move(*bytes);
}

} // namespace trovela::cli
