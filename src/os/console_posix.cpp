// Terminals on POSIX systems. Text goes to them as bytes: the terminal
// reads them in its own encoding, as every other program's.

#include <sys/ioctl.h>
#include <unistd.h>

#include "os/console.h"

namespace orv {

namespace {
int DescriptorOf(TStdStream stream) { return stream == TStdStream::Output ? STDOUT_FILENO : STDERR_FILENO; }
}  // namespace

bool IsTerminal(TStdStream stream) { return ::isatty(DescriptorOf(stream)) == 1; }

size_t TerminalColumns(TStdStream stream) {
  struct winsize size {};
  if (::ioctl(DescriptorOf(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

std::string EraseLineText(size_t) { return "\r\033[K"; }

std::wstring ConsoleText(std::string_view text, uint32_t) {
  std::wstring wide;
  wide.reserve(text.size());
  for (const char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

TConsoleStream::TConsoleStream(std::ostream& stream, TStdStream) : FStream(stream) {}

TConsoleStream::~TConsoleStream() = default;

}  // namespace orv
