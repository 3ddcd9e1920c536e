#pragma once

// The stored language choice: the first byte of "lang.ini" in the program's folder.
// Only that byte counts and only it is ever written; the file is created, empty,
// when it is missing. A folder where the file cannot be created, read or written
// changes nothing but persistence: nothing is reported.

#include <filesystem>

namespace trovela {

inline constexpr const char* languageFileName = "lang.ini";

/// The stored code: 'r', 'e' or 'f' when the first byte is exactly that letter,
/// 'e' for any other byte, an empty file or a file that cannot be read. Creates the
/// file empty when it is missing.
char readLanguageSetting(const std::filesystem::path& folder);

/// Writes code as byte 0 of the file, creating it when missing; the other bytes
/// and the length stay as they are. A failure is ignored.
void storeLanguageSetting(const std::filesystem::path& folder, char code);

} // namespace trovela
