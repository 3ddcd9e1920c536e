#include "lang/lang_setting.h"

#include <fstream>
#include <system_error>

namespace trovela {

namespace {

std::filesystem::path settingPath(const std::filesystem::path& folder) {
    return folder / languageFileName;
}

// Appending nothing creates a missing file and leaves an existing one untouched.
void createWhenMissing(const std::filesystem::path& path) {
    std::ofstream create(path, std::ios::binary | std::ios::app);
}

} // namespace

char readLanguageSetting(const std::filesystem::path& folder) {
    const auto path = settingPath(folder);
    createWhenMissing(path);
    // Read-only access on its own, so that a file we may not write still gives its choice.
    std::ifstream in(path, std::ios::binary);
    char byte = 0;
    if (!in || !in.get(byte)) {
        return 'e';
    }
    return byte == 'r' || byte == 'f' ? byte : 'e';
}

void storeLanguageSetting(const std::filesystem::path& folder, char code) {
    const auto path = settingPath(folder);
    createWhenMissing(path);
    // in|out opens without truncating, so only byte 0 changes.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!file) {
        return;
    }
    file.seekp(0);
    file.put(code);
}

bool isInstalledProgramFolder(const std::filesystem::path& programFolder) {
    // The build gives the desktop entry's place relative to the bin folder, so that
    // any prefix chosen at install time (a package's /usr, a user's ~/.local) is seen.
    std::error_code ec;
    return std::filesystem::is_regular_file(programFolder / TROVELA_INSTALLED_DESKTOP_ENTRY, ec);
}

LanguageSetting::LanguageSetting(std::filesystem::path folder)
    : LanguageSetting(std::move(folder), false) {}

LanguageSetting::LanguageSetting(std::filesystem::path folder, bool createFolder)
    : m_folder(std::move(folder)), m_createFolder(createFolder) {}

LanguageSetting LanguageSetting::forProgram(const std::filesystem::path& programFolder,
                                            const std::filesystem::path& userConfigFolder) {
    std::error_code ec;
    if (std::filesystem::exists(settingPath(programFolder), ec) ||
        !isInstalledProgramFolder(programFolder)) {
        return LanguageSetting(programFolder);
    }
    return LanguageSetting(userConfigFolder, true);
}

void LanguageSetting::prepareFolder() const {
    if (m_createFolder) {
        std::error_code ec;
        std::filesystem::create_directories(m_folder, ec);
    }
}

char LanguageSetting::read() const {
    if (m_folder.empty()) {
        return 'e';
    }
    prepareFolder();
    return readLanguageSetting(m_folder);
}

void LanguageSetting::store(char code) const {
    if (m_folder.empty()) {
        return;
    }
    prepareFolder();
    storeLanguageSetting(m_folder, code);
}

} // namespace trovela
