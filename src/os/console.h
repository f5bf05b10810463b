#pragma once

// The program's standard output and error where they are a terminal or a
// console: whether they are, how wide it is, how a line on it is erased,
// and on Windows the wide console functions that show every name as it is.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace orv {

enum class TStdStream { Output, Error };

// Whether Stream is a terminal (isatty) or, on Windows, a console
// (GetConsoleMode succeeds): not a file or a pipe.
bool IsTerminal(TStdStream stream);

// The columns of the terminal or console that Stream is; 80 when it does
// not tell.
size_t TerminalColumns(TStdStream stream);

// What takes the cursor back to the beginning of the line and erases a
// line of at most Shown columns written there: "\r" and the erase-line
// sequence on a terminal; "\r", blanks and "\r" again on a Windows console,
// which reads no escape sequences unless asked to.
std::string EraseLineText(size_t shown);

// Text bytes written to a Windows console: the console is given them as
// UTF-16, decoded from the code page set (the ANSI code page until told
// otherwise, UTF-8 for JSON), a line at a time, so that a character of
// several bytes is never cut. Write is what hands the console the text
// (WriteConsoleW), given in tests.
class TConsoleBuffer : public std::streambuf {
 public:
  using TWriteWide = std::function<bool(std::wstring_view text)>;
  // CodePage 0 stands for the ANSI code page.
  TConsoleBuffer(uint32_t codePage, TWriteWide write);
  void SetCodePage(uint32_t codePage);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // Hands the console the bytes up to End; false when it refused them.
  bool WriteUpTo(size_t end);

  uint32_t FCodePage;
  TWriteWide FWrite;
  std::string FPending;
};

// The code page of UTF-8, for SetConsoleCodePage.
inline constexpr uint32_t kUtf8CodePage = 65001;

// The bytes of Text in the code page CodePage as UTF-16: the ANSI code
// page's, or UTF-8's (kUtf8CodePage). Only on Windows; elsewhere each byte
// is its own character.
std::wstring ConsoleText(std::string_view text, uint32_t codePage);

// While it lives, Stream writes to the console through a TConsoleBuffer when
// it is one (Windows, and only a console: redirected, it writes the bytes
// as they are); elsewhere it changes nothing.
class TConsoleStream {
 public:
  TConsoleStream(std::ostream& stream, TStdStream which);
  ~TConsoleStream();
  TConsoleStream(const TConsoleStream&) = delete;
  TConsoleStream& operator=(const TConsoleStream&) = delete;

 private:
  std::ostream& FStream;
  std::unique_ptr<TConsoleBuffer> FBuffer;
  std::streambuf* FFormer = nullptr;
};

// Tells the console Stream writes to, when it is one, in which code page
// the bytes that follow are; nothing otherwise.
void SetConsoleCodePage(std::ostream& stream, uint32_t codePage);

}  // namespace orv
