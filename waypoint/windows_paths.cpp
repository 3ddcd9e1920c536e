#include "waypoint/windows_paths.h"

#include <vector>

namespace trovela {

namespace {

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

/// Where the name that starts at from ends: at the next separator or the end.
std::size_t nameEnd(std::wstring_view path, std::size_t from) {
    while (from < path.size() && !isSeparator(path[from])) {
        ++from;
    }
    return from;
}

/// "C:\" or "C:/" at the start.
bool startsWithDrive(std::wstring_view path) {
    const bool letter = !path.empty() && ((path[0] >= L'A' && path[0] <= L'Z') ||
                                          (path[0] >= L'a' && path[0] <= L'z'));
    return letter && path.size() >= 3 && path[1] == L':' && isSeparator(path[2]);
}

/// "\\?\", "\\.\" or "\??\" at the start: the path goes to the system as it is.
bool isPrefixedOrDevice(std::wstring_view path) {
    if (path.size() < 4 || !isSeparator(path[3])) {
        return false;
    }
    const bool twoSeparators = isSeparator(path[0]) && isSeparator(path[1]);
    return (twoSeparators && (path[2] == L'?' || path[2] == L'.')) ||
           (path[0] == L'\\' && path[1] == L'?' && path[2] == L'?');
}

/// "\\server...": two separators and a name.
bool startsWithServer(std::wstring_view path) {
    return path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]) &&
           !isSeparator(path[2]) && !isPrefixedOrDevice(path);
}

/// The names between separators from start on, with "." dropped and ".." taking away
/// the name before it; ".." at the root stays at the root, as Windows has it.
std::vector<std::wstring_view> resolvedNames(std::wstring_view path, std::size_t start) {
    std::vector<std::wstring_view> names;
    for (std::size_t from = start; from < path.size();) {
        const std::size_t to = nameEnd(path, from);
        const std::wstring_view name = path.substr(from, to - from);
        if (name == L"..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
        from = to + 1;
    }
    return names;
}

} // namespace

std::wstring win32LongPath(std::wstring_view path) {
    if (path.size() < win32LongPathLength || isPrefixedOrDevice(path)) {
        return std::wstring(path);
    }
    std::wstring result;
    std::size_t rest = 0;
    if (startsWithDrive(path)) {
        result = L"\\\\?\\";
        result += path.substr(0, 2);
        rest = 3;
    } else if (startsWithServer(path)) {
        // The server and the share are the root, which ".." never climbs above.
        const std::size_t serverEnd = nameEnd(path, 2);
        const std::size_t shareEnd = nameEnd(path, serverEnd + 1);
        if (serverEnd >= path.size() || shareEnd == serverEnd + 1) {
            return std::wstring(path);
        }
        result = L"\\\\?\\UNC\\";
        result += path.substr(2, serverEnd - 2);
        result += L'\\';
        result += path.substr(serverEnd + 1, shareEnd - serverEnd - 1);
        rest = shareEnd;
    } else {
        return std::wstring(path);
    }
    const auto names = resolvedNames(path, rest);
    if (names.empty()) {
        result += L'\\';
    }
    for (const auto name : names) {
        result += L'\\';
        result += name;
    }
    return result;
}

} // namespace trovela
