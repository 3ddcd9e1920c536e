#pragma once

#include <cstdint>
#include <utility>
#include <variant>

namespace trovela {

/// Why a file operation or an action failed. Errors carry no interface text.
enum class ErrorCode {
    NoDocument,       ///< no check.bin is open
    NotFound,         ///< no file at that path (or a folder on the way is missing)
    PermissionDenied, ///< the system refused access to the file or a folder on its path
    NotRegularFile,   ///< a folder, a pipe, a device or a socket, not a file of bytes
    SymlinkLoop,      ///< too many levels of symbolic links (a loop)
    OpenFailed,       ///< the file could not be opened for another reason
    ReadFailed,       ///< the system refused a read
    ShortRead,        ///< the bytes asked for lie past the end of the file
    WriteFailed,      ///< the system refused a write (or wrote less than asked)
    PastEnd,          ///< a write would land past the end of the file
    ReplaceFailed,    ///< the temporary file of an atomic rewrite could not replace the document
    Malformed,        ///< counts that do not fit the file (a scan would run past its end)
    InvalidInput,     ///< a value that does not convert or does not fit its field
    Refused,          ///< the action is not allowed in this state (a full file, a wrapping target)
    FileChanged,      ///< another program changed the file since the action last saw it
    NoSpace,          ///< the file system is full (or the user's quota is used up)
    Locked,           ///< another writer held the document's lock longer than the wait
    MaybeDamaged,     ///< a write in place failed and the old bytes could not be put back
};

/// True for the codes of a file that could not be opened at all.
constexpr bool isOpenFailure(ErrorCode code) {
    return code == ErrorCode::NotFound || code == ErrorCode::PermissionDenied ||
           code == ErrorCode::NotRegularFile || code == ErrorCode::SymlinkLoop ||
           code == ErrorCode::OpenFailed;
}

struct Error {
    ErrorCode code;
    std::int64_t offset = -1; ///< the byte offset concerned, or -1
};

/// A value or the reason there is none. std::expected is C++23; this is the small subset we use.
template <typename T, typename E = Error> class [[nodiscard]] Result {
  public:
    Result(T value) : m_state(std::move(value)) {}
    Result(E error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    E error() const { return std::get<1>(m_state); }

  private:
    std::variant<T, E> m_state;
};

struct Done {};
/// The result of an operation that yields nothing but success or an error.
using Status = Result<Done>;

inline Status success() {
    return Done{};
}

} // namespace trovela
