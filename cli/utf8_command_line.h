#pragma once

// The command line of trovela-cli as UTF-8 on every system. On Windows main() gets its
// arguments in the ANSI code page, which cannot spell every file name; the wide
// command line can. Messages, with file names, go out as UTF-8 there too.

#include <string>
#include <vector>

namespace trovela::cli {

/// The program's arguments as UTF-8 while it lives; on Windows the console also shows
/// UTF-8 for that time, and the user's code page is back once it is gone.
class Utf8CommandLine {
  public:
    /// argc and argv as main() got them; kept as they are outside Windows.
    Utf8CommandLine(int argc, char** argv);
    ~Utf8CommandLine();
    Utf8CommandLine(const Utf8CommandLine&) = delete;
    Utf8CommandLine& operator=(const Utf8CommandLine&) = delete;

    int argc() const { return m_argc; }
    char** argv() const { return m_argv; }

  private:
    std::vector<std::string> m_arguments;
    std::vector<char*> m_pointers;
    int m_argc = 0;
    char** m_argv = nullptr;
    [[maybe_unused]] unsigned m_previousCodePage = 0; ///< Windows only
};

} // namespace trovela::cli
