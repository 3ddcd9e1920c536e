/*
 * Turns a file named on the command line into a path, opens or reads it, and words any failure for
 * the user. openFile and readFile follow one path: a failed result goes through readFailure to
 * complain, and the caller gets an empty optional. A caller that receives one has nothing left to
 * report and only an exit status to choose.
 */
#include "cli/command_support.h"

#include <ostream>
#include <system_error>

namespace trovela::cli {

namespace {

std::string quoted(const std::filesystem::path& file) {
    // UTF-8 on every system: string() would be the ANSI code page on Windows.
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

std::string readFailure(const std::filesystem::path& file, const Error& error) {
    // The code first: asked afterwards, the file system may answer another question
    // (a symlink loop does not "exist").
    switch (error.code) {
    case ErrorCode::NotFound:
        return "no such file";
    case ErrorCode::PermissionDenied:
        return "permission denied";
    case ErrorCode::NotRegularFile: {
        // The overload with ec does not throw; if the path can no longer be examined it gives
        // false and the second wording is used.
        std::error_code ec;
        return std::filesystem::is_directory(file, ec) ? "is a folder, not a file"
                                                       : "is not a regular file";
    }
    case ErrorCode::SymlinkLoop:
        return "too many levels of symbolic links";
    case ErrorCode::OpenFailed:
        return "cannot be opened";
    case ErrorCode::ShortRead:
        return "changed while it was read";
    default:
        return "cannot be read";
    }
}

std::filesystem::path pathArgument(const std::string& text) {
    // The char8_t text makes path decode UTF-8; a plain std::string would be read in the native
    // narrow encoding on Windows.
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
    // The result is a local that ends here, so its handle is moved out.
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
