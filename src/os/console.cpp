// What every platform shares of writing to a console: the buffer that gives
// it whole lines of text.

#include "os/console.h"

#include <utility>

namespace orv {

TConsoleBuffer::TConsoleBuffer(uint32_t codePage, TWriteWide write) : FCodePage(codePage), FWrite(std::move(write)) {}

void TConsoleBuffer::SetCodePage(uint32_t codePage) {
  // What was written before stays in the code page it was written in.
  WriteUpTo(FPending.size());
  FCodePage = codePage;
}

TConsoleBuffer::int_type TConsoleBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize TConsoleBuffer::xsputn(const char* s, std::streamsize n) {
  FPending.append(s, static_cast<size_t>(n));
  // Whole lines go at once; a "\r" ends one too, for a line shown in place.
  const size_t end = FPending.find_last_of("\n\r");
  if (end != std::string::npos && !WriteUpTo(end + 1)) return 0;
  return n;
}

int TConsoleBuffer::sync() { return WriteUpTo(FPending.size()) ? 0 : -1; }

bool TConsoleBuffer::WriteUpTo(size_t end) {
  if (end == 0) return true;
  const std::wstring text = ConsoleText(std::string_view(FPending).substr(0, end), FCodePage);
  FPending.erase(0, end);
  return FWrite(text);
}

void SetConsoleCodePage(std::ostream& stream, uint32_t codePage) {
  if (auto* console = dynamic_cast<TConsoleBuffer*>(stream.rdbuf())) console->SetCodePage(codePage);
}

}  // namespace orv
