// Sharing and lock violations are often brief: the shell reading a new program's
// icon, a virus scanner looking at a fresh file. An operation that meets one is
// tried again for up to about two seconds before its failure counts.
#pragma once

#include <windows.h>

namespace ui {

inline bool IsInUseError(DWORD code) noexcept {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

inline constexpr DWORD kInUseRetryMilliseconds = 2000;
inline constexpr DWORD kInUseRetryWaitMilliseconds = 50;

// attempt() returns ERROR_SUCCESS or the error code of its failure; the code of
// the last attempt is returned.
template <class Attempt>
DWORD RetryWhileInUse(Attempt&& attempt) {
    const ULONGLONG end = ::GetTickCount64() + kInUseRetryMilliseconds;
    for (;;) {
        const DWORD code = attempt();
        if (!IsInUseError(code) || ::GetTickCount64() >= end) return code;
        ::Sleep(kInUseRetryWaitMilliseconds);
    }
}

}  // namespace ui
