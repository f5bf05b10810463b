#pragma once

// The Windows API as this program uses it: the ANSI functions (CreateFileA,
// CompareStringA, ...), without the min and max macros that would replace
// std::min and std::max, and without the rarely used parts of windows.h.

#ifndef _WIN32
#error "windows_api.h is for Windows only"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// windows.h names ReplaceFileA ReplaceFile by a macro, which would rename the
// platform layer's own ReplaceFile (files.h) wherever both are seen.
#undef ReplaceFile

#include <string>

namespace orv {

// The system's text for a Win32 error code (GetLastError), without the line
// break it ends in; the number when the system has no text for it.
std::string SystemErrorText(unsigned long error);

}  // namespace orv
