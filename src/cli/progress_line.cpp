#include "cli/progress_line.h"

#include <utility>

#include "base/text.h"
#include "os/console.h"

namespace orv {

namespace {

// The columns Text takes: one per character of UTF-8, one per byte where
// it is not UTF-8 (a name in a code page of one byte a character).
size_t ColumnsOf(std::string_view text) {
  if (!IsUtf8(text)) return text.size();
  size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return columns;
}

// The end of Text that takes at most Columns columns, beginning with a
// whole character.
std::string_view TailOf(std::string_view text, size_t columns) {
  const bool utf8 = IsUtf8(text);
  size_t begin = text.size();
  for (size_t taken = 0; begin > 0 && taken < columns; ++taken) {
    --begin;
    while (utf8 && begin > 0 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
  }
  return text.substr(begin);
}

}  // namespace

std::string ProgressText(size_t index, size_t count, const std::string& fileName, size_t columns) {
  const std::string head = "file " + std::to_string(index + 1) + " of " + std::to_string(count) + ": ";
  const std::string name = ShownText(fileName);
  const size_t room = columns > 1 ? columns - 1 : 0;
  if (head.size() + ColumnsOf(name) <= room) return head + name;
  constexpr std::string_view kCut = "...";
  if (room < head.size() + kCut.size() + 1) return head.substr(0, room);
  return head + std::string(kCut) + std::string(TailOf(name, room - head.size() - kCut.size()));
}

TProgressLine::TProgressLine(std::ostream& err, size_t columns, std::function<TClock::time_point()> now)
    : FErr(err), FColumns(columns), FNow(std::move(now)) {}

TProgressLine::~TProgressLine() { Clear(); }

void TProgressLine::FileBegun(size_t index, size_t count, const std::string& fileName) {
  const TClock::time_point now = FNow();
  if (FShownOnce && now - FLastShown < kInterval) return;
  FShownOnce = true;
  FLastShown = now;
  const std::string text = ProgressText(index, count, fileName, FColumns);
  FErr << (FShown > 0 ? EraseLineText(FShown) : "\r") << text << std::flush;
  FShown = ColumnsOf(text);
}

void TProgressLine::Clear() {
  if (FShown == 0) return;
  FErr << EraseLineText(FShown) << std::flush;
  FShown = 0;
}

}  // namespace orv
