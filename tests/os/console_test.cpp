// The buffer between the program's text and a console: whole lines reach
// the console, each decoded in the code page in force when it was written.

#include "os/console.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace orv {
namespace {

// A console that notes each piece of text it is handed.
struct TNotedConsole {
  std::vector<std::wstring> Pieces;
  bool Refuse = false;
  TConsoleBuffer::TWriteWide Writer() {
    return [this](std::wstring_view text) {
      Pieces.emplace_back(text);
      return !Refuse;
    };
  }
};

TEST(ConsoleBufferTest, HandsTheConsoleWholeLines) {
  TNotedConsole console;
  TConsoleBuffer buffer(0, console.Writer());
  std::ostream out(&buffer);
  out << "form file ";
  out << "src/A.dfm";
  EXPECT_TRUE(console.Pieces.empty());  // no line ended yet
  out << ": 3 bindings\nform file src/B";
  ASSERT_EQ(console.Pieces.size(), 1u);
  EXPECT_EQ(console.Pieces[0], L"form file src/A.dfm: 3 bindings\n");
  // A line shown in place ends at its "\r"; a flush hands over the rest.
  out << ".dfm\rfile 2 of 9";
  ASSERT_EQ(console.Pieces.size(), 2u);
  EXPECT_EQ(console.Pieces[1], L"form file src/B.dfm\r");
  out << std::flush;
  ASSERT_EQ(console.Pieces.size(), 3u);
  EXPECT_EQ(console.Pieces[2], L"file 2 of 9");
  // A console that refuses the text fails the stream, as a closed file does.
  console.Refuse = true;
  out << "lost\n" << std::flush;
  EXPECT_FALSE(out);
}

// Text written before the code page changes stays in the code page it was
// written in: the change hands it over first.
TEST(ConsoleBufferTest, ACodePageChangeHandsOverWhatCameBefore) {
  TNotedConsole console;
  TConsoleBuffer buffer(0, console.Writer());
  std::ostream out(&buffer);
  out << "before";
  buffer.SetCodePage(kUtf8CodePage);
  ASSERT_EQ(console.Pieces.size(), 1u);
  EXPECT_EQ(console.Pieces[0], L"before");
  out << "{\"version\": 1}\n";
  ASSERT_EQ(console.Pieces.size(), 2u);
  EXPECT_EQ(console.Pieces[1], L"{\"version\": 1}\n");
  // A stream that is no console is told nothing, and fails nothing.
  std::ostream plain(nullptr);
  SetConsoleCodePage(plain, kUtf8CodePage);
  SetConsoleCodePage(out, 0);
}

}  // namespace
}  // namespace orv
