// orv_conv: the program with its native Windows window.

#include <objbase.h>
#include <shellapi.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "run/about.h"
#include "run/conversion_run.h"
#include "window/win32/main_form.h"
#include "winlocale/code_page.h"

namespace {

std::wstring Utf8ToWide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string WideToUtf8(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
  utf8.pop_back();  // the terminator
  return utf8;
}

// The program's arguments, without its name, in UTF-8: as the system
// splits its command line, each whole, whatever the ANSI code page holds.
std::vector<std::string> ProgramArgs() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> utf8;
  for (int i = 1; args && i < count; ++i) utf8.push_back(WideToUtf8(args[i]));
  LocalFree(args);
  return utf8;
}

// Tells Text (ASCII) where it can be read: into the file or pipe that the
// standard handle Which was redirected to ("orv_conv /? > help.txt"), else,
// as a window program has no console, in a message box with Icon.
void Tell(DWORD which, const std::string& text, UINT icon) {
  const HANDLE out = GetStdHandle(which);
  const DWORD type = out && out != INVALID_HANDLE_VALUE ? GetFileType(out) : FILE_TYPE_UNKNOWN;
  if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
    DWORD written = 0;
    WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  MessageBoxW(nullptr, Utf8ToWide(text).c_str(), Utf8ToWide(orv::kAppTitle).c_str(), MB_OK | icon);
}

// The window opens on Dirs (UTF-8), through its behaviour in the ANSI code
// page, as the boxes give their texts to the run. A name the code page
// cannot hold goes into its box as it is: a press then says why the run
// cannot take it.
void OpenOn(orv::TWin32MainForm& form, const std::vector<std::string>& dirs) {
  std::vector<std::string> ansi;
  bool held = true;
  for (const std::string& dir : dirs) {
    std::string text;
    held = orv::TryUtf8ToCodePage(dir, orv::AnsiCodePage(), text) && held;
    ansi.push_back(text);
  }
  if (held) {
    form.Behaviour().OpenOn(ansi);
    return;
  }
  const char* boxes[] = {orv::TWindowLayout::kDeSourceDir.Name, orv::TWindowLayout::kDeLangDir.Name};
  for (size_t i = 0; i < dirs.size() && i < 2; ++i) SetWindowTextW(form.Part(boxes[i]), Utf8ToWide(dirs[i]).c_str());
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const orv::TWindowArgs args = orv::ReadWindowArgs(ProgramArgs(), true);
  switch (args.Ask) {
    case orv::TWindowArgs::TAsk::Help:
      Tell(STD_OUTPUT_HANDLE, orv::WindowHelpText(true), MB_ICONINFORMATION);
      return 0;
    case orv::TWindowArgs::TAsk::Version:
      Tell(STD_OUTPUT_HANDLE, orv::VersionText("orv_conv"), MB_ICONINFORMATION);
      return 0;
    case orv::TWindowArgs::TAsk::UsageError:
      Tell(STD_ERROR_HANDLE, orv::WindowUsageErrorText(args.Error), MB_ICONSTOP);
      return 2;
    case orv::TWindowArgs::TAsk::Window:
      break;
  }
  // The folder picker is a COM object of the shell's.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  int code = 1;
  try {
    orv::TWin32MainForm mainForm(std::make_unique<orv::TConversionRun>());
    OpenOn(mainForm, args.Dirs);
    code = mainForm.RunMessageLoop();
  } catch (const std::exception& e) {
    MessageBoxA(nullptr, e.what(), orv::kAppTitle, MB_OK | MB_ICONSTOP);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return code;
}
