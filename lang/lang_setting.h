#pragma once

// The stored language choice: the first byte of "lang.ini". Only that byte counts and
// only it is ever written; the file is created, empty, when it is missing. A folder
// where the file cannot be created, read or written changes nothing but persistence:
// nothing is reported.

#include <filesystem>

namespace trovela {

inline constexpr const char* languageFileName = "lang.ini";

/// The stored code in folder's lang.ini: 'r', 'e' or 'f' when the first byte is exactly
/// that letter, 'e' for any other byte, an empty file or a file that cannot be read.
/// Creates the file empty when it is missing.
char readLanguageSetting(const std::filesystem::path& folder);

/// Writes code as byte 0 of folder's lang.ini, creating it when missing; the other
/// bytes and the length stay as they are. A failure is ignored.
void storeLanguageSetting(const std::filesystem::path& folder, char code);

/// Whether programFolder is the bin folder of an installation: the desktop entry that
/// the install puts under the prefix's share folder is there.
bool isInstalledProgramFolder(const std::filesystem::path& programFolder);

/// Where a program keeps its lang.ini, and reading and storing the choice there.
class LanguageSetting {
  public:
    /// lang.ini in folder, as it is; an empty folder keeps no choice.
    explicit LanguageSetting(std::filesystem::path folder);

    /// The lang.ini of a program that runs from programFolder: beside it when a
    /// lang.ini is already there, or when programFolder is not the bin folder of an
    /// installation (a build folder, a copied folder). An installed program must not
    /// write into its own folder, even as root: it keeps the file in userConfigFolder,
    /// which is created when the choice is first read or stored, or nowhere when that
    /// is empty. Reading looks in the same place as storing.
    static LanguageSetting forProgram(const std::filesystem::path& programFolder,
                                      const std::filesystem::path& userConfigFolder);

    /// The folder that holds lang.ini; empty when no choice is kept.
    const std::filesystem::path& folder() const { return m_folder; }

    /// The stored code, as readLanguageSetting gives it; 'e' when no choice is kept.
    char read() const;
    /// Stores code as storeLanguageSetting does; nothing when no choice is kept.
    void store(char code) const;

  private:
    LanguageSetting(std::filesystem::path folder, bool createFolder);
    /// Creates the user's folder when this setting lives there.
    void prepareFolder() const;

    std::filesystem::path m_folder;
    bool m_createFolder = false;
};

} // namespace trovela
