// Consoles on Windows. A console shows text in its own code page (the OEM
// one, as a rule), not the ANSI code page in which the program holds names:
// text goes to it as UTF-16 through WriteConsoleW, which shows every
// character as it is. Redirected to a file or a pipe, the bytes go as they
// are.

#include <algorithm>
#include <limits>

#include "os/console.h"
#include "os/windows_api.h"

namespace orv {

namespace {

HANDLE HandleOf(TStdStream stream) {
  return ::GetStdHandle(stream == TStdStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// Hands Text to the console Console, in pieces as long as it takes.
bool WriteToConsole(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(text.size(), 16 * 1024));
    DWORD written = 0;
    if (!::WriteConsoleW(console, text.data(), piece, &written, nullptr) || written == 0) return false;
    text.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool IsTerminal(TStdStream stream) {
  DWORD mode = 0;
  return ::GetConsoleMode(HandleOf(stream), &mode) != 0;
}

size_t TerminalColumns(TStdStream stream) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(HandleOf(stream), &info) && info.srWindow.Right > info.srWindow.Left)
    return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
  return 80;
}

std::string EraseLineText(size_t shown) { return "\r" + std::string(shown, ' ') + "\r"; }

std::wstring ConsoleText(std::string_view text, uint32_t codePage) {
  if (text.empty()) return {};
  const UINT from = codePage == kUtf8CodePage ? CP_UTF8 : CP_ACP;
  const int size = static_cast<int>(std::min<size_t>(text.size(), std::numeric_limits<int>::max()));
  const int length = ::MultiByteToWideChar(from, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  if (length > 0) ::MultiByteToWideChar(from, 0, text.data(), size, wide.data(), length);
  return wide;
}

TConsoleStream::TConsoleStream(std::ostream& stream, TStdStream which) : FStream(stream) {
  const HANDLE console = HandleOf(which);
  DWORD mode = 0;
  if (!::GetConsoleMode(console, &mode)) return;
  FStream.flush();
  FBuffer =
      std::make_unique<TConsoleBuffer>(0, [console](std::wstring_view text) { return WriteToConsole(console, text); });
  FFormer = FStream.rdbuf(FBuffer.get());
}

TConsoleStream::~TConsoleStream() {
  if (!FBuffer) return;
  FStream.flush();
  FStream.rdbuf(FFormer);
}

}  // namespace orv
