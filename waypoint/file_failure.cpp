#include "waypoint/file_failure.h"

#include <system_error>

namespace trovela {

std::string openFailureText(const std::filesystem::path& file, ErrorCode code) {
    // The code first: asked afterwards, the file system may answer another question
    // (a symlink loop does not "exist").
    switch (code) {
    case ErrorCode::NotFound:
        return "no such file";
    case ErrorCode::PermissionDenied:
        return "permission denied";
    case ErrorCode::NotRegularFile: {
        std::error_code ec;
        return std::filesystem::is_directory(file, ec) ? "is a folder, not a file"
                                                       : "is not a regular file";
    }
    case ErrorCode::SymlinkLoop:
        return "too many levels of symbolic links";
    case ErrorCode::OpenFailed:
        return "cannot be opened";
    default:
        return {};
    }
}

} // namespace trovela
