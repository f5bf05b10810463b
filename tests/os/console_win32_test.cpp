// The console on Windows: text in the ANSI code page or in UTF-8 reaches it
// as the characters it stands for, whatever the console's own code page.

#ifdef _WIN32

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "os/console.h"
#include "os/windows_api.h"

namespace orv {
namespace {

TEST(ConsoleWin32Test, TextBecomesTheCharactersItStandsFor) {
  // "Fenêtre" in UTF-8, as JSON and dumps are.
  EXPECT_EQ(ConsoleText("Fen\xc3\xaatre.dfm", kUtf8CodePage), L"Fen\u00eatre.dfm");
  EXPECT_EQ(ConsoleText("", kUtf8CodePage), L"");
  // And in the ANSI code page, as names are held.
  if (::GetACP() == 1252) {
    EXPECT_EQ(ConsoleText("Fen\xeatre.dfm", 0), L"Fen\u00eatre.dfm");
  } else {
    wchar_t expected = 0;
    ::MultiByteToWideChar(CP_ACP, 0, "\xea", 1, &expected, 1);
    EXPECT_EQ(ConsoleText("\xea", 0), std::wstring(1, expected));
  }
}

// A name written to a console shows as it is: read back from the screen
// buffer, the line holds the name's own characters, though the console's
// code page (437, as a rule) has no "ê" where 1252 has it.
TEST(ConsoleWin32Test, ANameShowsAsItIsOnAConsole) {
  // The console of the process, or a new one where it has none.
  const auto openConsole = [] {
    return ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  };
  HANDLE console = openConsole();
  if (console == INVALID_HANDLE_VALUE && ::AllocConsole()) console = openConsole();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (console == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(console, &info)) {
    if (console != INVALID_HANDLE_VALUE) ::CloseHandle(console);
    GTEST_SKIP() << "no console with a screen buffer can be had here";
  }
  const HANDLE former = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, console);
  ::SetConsoleOutputCP(437);
  const COORD start{0, info.dwCursorPosition.Y};
  {
    std::ostringstream unused;
    std::ostream out(unused.rdbuf());
    const TConsoleStream stream(out, TStdStream::Output);
    // The name in the ANSI code page where that is 1252, else in UTF-8.
    const bool ansi = ::GetACP() == 1252;
    if (!ansi) SetConsoleCodePage(out, kUtf8CodePage);
    out << "\r" << (ansi ? "form file Fen\xeatre.dfm" : "form file Fen\xc3\xaatre.dfm") << "\n" << std::flush;
    EXPECT_TRUE(unused.str().empty()) << "the bytes went past the console";
  }
  wchar_t shown[22] = {};
  DWORD read = 0;
  ASSERT_TRUE(::ReadConsoleOutputCharacterW(console, shown, 21, start, &read));
  ::SetStdHandle(STD_OUTPUT_HANDLE, former);
  ::CloseHandle(console);
  EXPECT_EQ(std::wstring(shown, read), L"form file Fen\u00eatre.dfm");
}

}  // namespace
}  // namespace orv

#endif
