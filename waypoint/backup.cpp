#include "waypoint/backup.h"

#include <string>

namespace trovela {

namespace {

/// name cut to at most length units, back to the start of the character the cut would split.
template <typename Char>
std::basic_string<Char> cutName(const std::basic_string<Char>& name, std::size_t length) {
    if (name.size() <= length) {
        return name;
    }
    std::size_t cut = length;
    if constexpr (sizeof(Char) == 1) {
        // UTF-8: a continuation byte is 10xxxxxx.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
    } else {
        // UTF-16: a low surrogate follows its high one.
        if (cut > 0 && name[cut] >= 0xDC00 && name[cut] <= 0xDFFF) {
            --cut;
        }
    }
    return name.substr(0, cut);
}

} // namespace

std::filesystem::path backupPathFor(const std::filesystem::path& path) {
    const auto target = detail::resolveSymlinks(path);
    const auto folder = target.parent_path();
    const auto suffix = std::filesystem::path(backupSuffix).native();
    const std::size_t limit = maxNameLength(folder.empty() ? std::filesystem::path(".") : folder);
    // At least one character of the name stays, so that the backup is no hidden file.
    const std::size_t room = limit > suffix.size() + 1 ? limit - suffix.size() : 1;
    return folder / (cutName(target.filename().native(), room) + suffix);
}

bool RunBackups::beforeFirstWrite(const std::filesystem::path& path, const FileHandle& document) {
    if (!m_enabled || m_given.contains(path)) {
        return false;
    }
    m_given.insert(path);
    const auto target = detail::resolveSymlinks(path);
    if (!m_resolved.insert(target).second) {
        return false;
    }
    [[maybe_unused]] const Status copied = copyFileAtomically(document, backupPathFor(target));
    return true;
}

bool RunBackups::done(const std::filesystem::path& path) const {
    return m_given.contains(path) || m_resolved.contains(detail::resolveSymlinks(path));
}

} // namespace trovela
