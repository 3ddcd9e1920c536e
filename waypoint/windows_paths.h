#pragma once

// Paths for the Win32 file functions. Pure string work, so that it is compiled and
// tested on every system; only the Win32 file access calls it for real.

#include <cstddef>
#include <string>
#include <string_view>

namespace trovela {

/// Paths of this many characters or more get the "\\?\" prefix. Below it every Win32
/// file function takes a path as it is: MAX_PATH is 260 characters with the closing
/// zero, and a folder must leave room for a file name of 12 more (248).
inline constexpr std::size_t win32LongPathLength = 248;

/// The form of a full Windows path (as GetFullPathNameW gives it) to hand to the Win32
/// file functions, so that it works past MAX_PATH whether or not the system allows long
/// paths: "\\?\C:\..." for a drive path, "\\?\UNC\server\share\..." for a network path
/// "\\server\share\...", with "/" turned into "\" and "." and ".." resolved, which
/// Windows does not do itself behind the prefix. A path shorter than
/// win32LongPathLength, a relative one, or one already in the "\\?\", "\\.\" or "\??\"
/// form is returned as it is.
std::wstring win32LongPath(std::wstring_view path);

} // namespace trovela
