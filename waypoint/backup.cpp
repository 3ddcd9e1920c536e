#include "waypoint/backup.h"

#include <cstdint>
#include <string>
#include <type_traits>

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

/// Eight hexadecimal digits of a 32-bit FNV-1a hash of name's code units: what tells
/// apart two long names that a cut would make the same.
template <typename Char> std::basic_string<Char> nameHash(const std::basic_string<Char>& name) {
    std::uint32_t hash = 2166136261u;
    for (const Char unit : name) {
        auto value = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(unit));
        for (std::size_t byte = 0; byte < sizeof(Char); ++byte) {
            hash = (hash ^ (value & 0xFF)) * 16777619u;
            value >>= 8;
        }
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::basic_string<Char> text(1, Char('~'));
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += Char(digits[(hash >> shift) & 0xF]);
    }
    return text;
}

/// The same file: the backup at backup would replace the document itself.
bool sameFile(const std::filesystem::path& backup, const FileHandle& document) {
    auto there = fingerprintOf(backup);
    if (!there) {
        return false; // nothing there yet (or nothing readable): not the document
    }
    const auto& held = document.fingerprintAtOpen();
    return there->device == held.device && there->file == held.file;
}

std::string generationSuffix(int generation) {
    std::string suffix = backupSuffix;
    if (generation > 0) {
        suffix += '.' + std::to_string(generation);
    }
    return suffix;
}

/// Whether the backup at path is there and was written less than freshBackupAge ago.
bool isFresh(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
        return false;
    }
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) {
        return false;
    }
    const auto age = std::filesystem::file_time_type::clock::now() - written;
    // A time in the future (a clock set back) counts as fresh: nothing is lost by keeping it.
    return age < freshBackupAge;
}

/// Moves every backup of target down one generation, the oldest dropped, so that the
/// newest name is free. Silent, as the backup is: a move that fails leaves that
/// generation where it was, and the new backup replaces the newest name all the same.
void moveGenerationsDown(const std::filesystem::path& target, const FileHandle& document) {
    std::error_code error;
    for (int generation = olderBackupGenerations; generation > 0; --generation) {
        const auto older = backupPathFor(target, generation - 1);
        const auto newer = backupPathFor(target, generation);
        // Never over the document, whatever its name.
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(older, error)) &&
            newer != target && !sameFile(newer, document) && !sameFile(older, document)) {
            std::filesystem::rename(older, newer, error);
        }
    }
}

} // namespace

std::filesystem::path backupPathFor(const std::filesystem::path& path, int generation) {
    const auto target = detail::resolveSymlinks(path);
    const auto folder = target.parent_path();
    const auto suffix = std::filesystem::path(generationSuffix(generation)).native();
    const std::size_t limit = maxNameLength(folder.empty() ? std::filesystem::path(".") : folder);
    // At least one character of the name stays, so that the backup is no hidden file.
    const std::size_t room = limit > suffix.size() + 1 ? limit - suffix.size() : 1;
    const auto name = target.filename().native();
    if (name.size() <= room) {
        return folder / (name + suffix);
    }
    // Cut short, the name carries a hash of the whole one, so that two documents whose
    // names share their beginning never share a backup, and a document whose own name
    // ends in the suffix is never its own backup.
    const auto hash = nameHash(name);
    const std::size_t kept = room > hash.size() + 1 ? room - hash.size() : 1;
    return folder / (cutName(name, kept) + hash + suffix);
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
    const auto backup = backupPathFor(target);
    // A backup written over the document (the same name, a link to it) would replace
    // what it is meant to keep.
    if (backup == target || sameFile(backup, document)) {
        return true;
    }
    // A backup prepared from bytes already read is given up (its temporary file removed)
    // when a fresh backup stays.
    auto prepared = m_prepared.extract(target);
    if (isFresh(backup)) {
        return true;
    }
    moveGenerationsDown(target, document);
    if (prepared) {
        [[maybe_unused]] const Status made = prepared.mapped().commit();
        return true;
    }
    [[maybe_unused]] const Status copied = copyFileAtomically(document, backup);
    return true;
}

void RunBackups::prepareFrom(const std::filesystem::path& path, const FileHandle& document,
                             std::span<const std::uint8_t> bytes) {
    if (!m_enabled || done(path)) {
        return;
    }
    const auto target = detail::resolveSymlinks(path);
    const auto backup = backupPathFor(target);
    if (backup == target || sameFile(backup, document) || m_prepared.contains(target)) {
        return;
    }
    if (auto prepared =
            PreparedReplacement::prepareCopy(document, backup, defaultReplaceOptions(), bytes)) {
        m_prepared.emplace(target, std::move(*prepared));
    }
}

bool RunBackups::done(const std::filesystem::path& path) const {
    return m_given.contains(path) || m_resolved.contains(detail::resolveSymlinks(path));
}

} // namespace trovela
