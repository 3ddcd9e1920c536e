#pragma once

// A lowered file-size limit for the length of a test, with SIGXFSZ ignored as the
// programs arrange at start: a write past the limit then fails instead of killing.

#include "waypoint/file_access.h"

#include <csignal>
#include <sys/resource.h>

namespace trovela::test {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_DFL);
        ignoreFileSizeSignal();
        rlimit lowered = m_saved;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

} // namespace trovela::test
