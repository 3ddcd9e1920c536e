#pragma once

// The backup a run makes of each file before its first write to it: the file as it was
// then, copied to NAME.trovela-backup beside it. Later writes of the same run leave the
// backup alone, so that it keeps the state the run found. Three generations are kept
// across runs: NAME.trovela-backup, .1 and .2, the oldest last.

#include "waypoint/file_access.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <span>

namespace trovela {

/// Ends the name of every backup; a file of that name is always a backup of this
/// program's, never a file of the user's.
inline constexpr const char* backupSuffix = ".trovela-backup";

/// Where the backup of the document at path goes: beside the file that path leads to
/// once its symlinks are followed, under that file's name and backupSuffix. When the
/// whole would be longer than the file system takes, the name is shortened from its end
/// (never in the middle of a character) and the suffix kept whole. A generation above 0
/// names an older backup: the suffix then ends in ".1" or ".2".
std::filesystem::path backupPathFor(const std::filesystem::path& path, int generation = 0);

/// Older backups kept besides the newest one.
inline constexpr int olderBackupGenerations = 2;

/// A backup younger than this when a run first writes already holds the file from
/// before the recent edits (a script's burst of commands, a restarted editor): it is
/// kept as it is, and no new one is made.
inline constexpr std::chrono::seconds freshBackupAge{10 * 60};

/// The backups of one run, one per file.
class RunBackups {
  public:
    /// Makes the backup of the document at path, open in document, unless this run made
    /// or tried it already; true when it tried now. A backup there already that is
    /// younger than freshBackupAge is kept instead; an older one moves down a
    /// generation first, the oldest generation dropped. Silent: a backup that cannot be
    /// written (a read-only folder, a full disk) is not made, and the write it precedes
    /// goes ahead all the same.
    bool beforeFirstWrite(const std::filesystem::path& path, const FileHandle& document);
    /// Writes the backup of the document at path, open in document, from bytes, what
    /// this run read of it, before an edit takes them over: beforeFirstWrite then puts
    /// it in place instead of reading the file again, when the file is still the one
    /// read (the caller's commit checks that first). Silent: when it cannot be written,
    /// beforeFirstWrite copies the file as before.
    void prepareFrom(const std::filesystem::path& path, const FileHandle& document,
                     std::span<const std::uint8_t> bytes);
    /// True once this run made or tried the backup of the document at path.
    bool done(const std::filesystem::path& path) const;
    /// Turns the backups off (or on again); while off, nothing is made or remembered.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }

  private:
    /// Paths as the actions give them, so that a later write needs no look-up of
    /// symlinks; and the files they lead to, so that two links to one file share one backup.
    std::set<std::filesystem::path> m_given;
    std::set<std::filesystem::path> m_resolved;
    /// Backups written ahead from the bytes read, by the file their path leads to.
    std::map<std::filesystem::path, PreparedReplacement> m_prepared;
    bool m_enabled = true;
};

} // namespace trovela
