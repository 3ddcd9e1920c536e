/*
 * Passes a stream's characters on to stdio's stdout and keeps the reason of the first write or
 * flush that fails. Once a reason is kept, later writes and flushes fail without touching stdout.
 * Outside Windows, the constructor has to run before the tool opens other files, since it fills
 * whichever of the descriptors 0 to 2 are closed.
 */
#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace trovela::cli {

namespace {

#ifndef _WIN32
bool isOpenDescriptor(int fd) {
    // Only EBADF means closed. Any other failure counts as open, so that a descriptor in use is
    // not replaced.
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

/// Puts the null device on fd, which is closed.
void holdWithNullDevice(int fd) {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // If open() returned fd itself, the job is done, and closing it would undo it.
    if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
    }
}
#endif

} // namespace

StandardOutput::StandardOutput() {
#ifdef _WIN32
    m_open = _fileno(stdout) >= 0;
#else
    // Recorded before the loop, after which a closed output would look open.
    m_open = isOpenDescriptor(STDOUT_FILENO);
    // Lowest first: open() takes the lowest free number.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (!isOpenDescriptor(fd)) {
            holdWithNullDevice(fd);
        }
    }
#endif
}

void StandardOutput::fail(int error) {
    if (m_failure.empty()) {
        m_failure = std::generic_category().message(error != 0 ? error : EIO);
    }
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize StandardOutput::xsputn(const char* text, std::streamsize size) {
    // stdio does the buffering; a failed write leaves errno with the reason.
    if (!m_failure.empty()) {
        return 0;
    }
    if (!m_open) {
        fail(EBADF);
        return 0;
    }
    // Cleared so that fail() cannot pick up the reason of an earlier, unrelated error.
    errno = 0;
    const std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(size), stdout);
    if (written != static_cast<std::size_t>(size)) {
        fail(errno);
    }
    return static_cast<std::streamsize>(written);
}

int StandardOutput::sync() {
    if (!m_failure.empty()) {
        return -1;
    }
    if (!m_open) {
        return 0; // nothing was written, so nothing was lost
    }
    errno = 0;
    if (std::fflush(stdout) != 0) {
        fail(errno);
        return -1;
    }
    return 0;
}

bool isOpenOutput(const std::ostream& out) {
    // Null for any other kind of buffer, where the stream's own state decides.
    const auto* standard = dynamic_cast<const StandardOutput*>(out.rdbuf());
    return out.good() && (standard == nullptr || standard->isOpen());
}

std::string writeFailure(const std::ostream& out) {
    const auto* standard = dynamic_cast<const StandardOutput*>(out.rdbuf());
    return standard != nullptr && !standard->failure().empty()
               ? standard->failure()
               : std::generic_category().message(EIO);
}

} // namespace trovela::cli
