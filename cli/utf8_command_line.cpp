/*
 * Supplies the program's arguments as UTF-8 and, on Windows, switches the console's output to
 * UTF-8 for the object's lifetime. Elsewhere argc and argv pass through untouched. On Windows the
 * strings are converted once and owned by the object, so pointers from argv() are valid only while
 * it lives.
 */
#include "cli/utf8_command_line.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// shellapi.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <iostream>
#endif

namespace trovela::cli {

namespace {

#ifdef _WIN32
/// The arguments of the wide command line, as UTF-8.
std::vector<std::string> utf8Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // An empty list makes the constructor keep the arguments that main() got.
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 0; i < count; ++i) {
        // The first call only measures; -1 makes the length count the terminating zero, so "ab"
        // gives 3.
        const int length =
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        // A failed conversion (length 0) gets one byte, which the resize removes: the argument
        // becomes empty but keeps its place.
        std::string argument(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), length, nullptr, nullptr);
        argument.resize(argument.size() - 1); // the terminating zero
        arguments.push_back(std::move(argument));
    }
    ::LocalFree(wide);
    return arguments;
}
#endif

} // namespace

Utf8CommandLine::Utf8CommandLine(int argc, char** argv) : m_argc(argc), m_argv(argv) {
#ifdef _WIN32
    m_arguments = utf8Arguments();
    // Pointers are taken once the list is complete, as a later growth of m_arguments could move
    // the characters.
    for (auto& argument : m_arguments) {
        m_pointers.push_back(argument.data());
    }
    if (!m_pointers.empty()) {
        m_argc = static_cast<int>(m_pointers.size());
        m_argv = m_pointers.data();
    }
    m_previousCodePage = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(CP_UTF8);
#endif
}

Utf8CommandLine::~Utf8CommandLine() {
#ifdef _WIN32
    // Buffered text has to reach the console while it still reads UTF-8.
    std::cout.flush();
    std::cerr.flush();
    // Zero means that no code page could be read, so there is none to put back.
    if (m_previousCodePage != 0) {
        ::SetConsoleOutputCP(m_previousCodePage);
    }
#endif
}

} // namespace trovela::cli
