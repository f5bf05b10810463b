// orv_conv: the program with its native Windows window.

#include <objbase.h>

#include <exception>
#include <memory>

#include "run/conversion_run.h"
#include "window/win32/main_form.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The folder picker is a COM object of the shell's.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  int code = 1;
  try {
    orv::TWin32MainForm mainForm(std::make_unique<orv::TConversionRun>());
    code = mainForm.RunMessageLoop();
  } catch (const std::exception& e) {
    MessageBoxA(nullptr, e.what(), orv::kAppTitle, MB_OK | MB_ICONSTOP);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return code;
}
