#pragma once

// Standard output as trovela-cli writes it. A write that fails (a full disk, /dev/full,
// a closed output) is remembered with its reason, so that the tool can say so and exit
// with an error instead of passing a cut result off as a whole one.

#include <iosfwd>
#include <streambuf>
#include <string>

namespace trovela::cli {

class StandardOutput final : public std::streambuf {
  public:
    /// Takes over the process's standard output. Where standard input, output or error
    /// is closed, the null device stands in for it, so that no file the tool opens
    /// later gets its number and receives what was meant for the terminal; a closed
    /// standard output still fails every write.
    StandardOutput();

    /// False when the process was started with standard output closed.
    bool isOpen() const { return m_open; }
    /// Why a write failed ("No space left on device"); empty while none has.
    const std::string& failure() const { return m_failure; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override;

  private:
    /// Keeps the reason of the first failure; 0 stands for one the system did not name.
    void fail(int error);

    bool m_open = true;
    std::string m_failure;
};

/// False when out is a StandardOutput that was closed when the process started: a
/// command that would change a file checks it first, since its report would be lost.
bool isOpenOutput(const std::ostream& out);

/// Why a write to out failed, for "write error: ...".
std::string writeFailure(const std::ostream& out);

} // namespace trovela::cli
