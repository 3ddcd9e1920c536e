#include "lang/lang_setting.h"

#include <fstream>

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

} // namespace trovela
