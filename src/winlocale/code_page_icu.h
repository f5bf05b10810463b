#pragma once

// ICU's converters for the Windows code pages, and the code page of a locale
// ICU names, for the parts of the platform layer that turn texts into
// Unicode themselves.

#include <unicode/ucnv.h>

#include <cstdint>
#include <memory>
#include <string>

namespace orv {

struct TConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using TConverter = std::unique_ptr<UConverter, TConverterCloser>;

// ICU's converter for a Windows code page ("windows-1252" for 1252), with
// "?" for what it cannot hold; none for a code page ICU does not know.
TConverter OpenConverter(uint32_t codePage);

// The Windows ANSI code page of a locale's language, the locale given by its
// ICU name ("sr_Latn_RS"). AnsiCodePage() is that of the LC_CTYPE locale.
uint32_t AnsiCodePageOf(const std::string& icuLocaleName);

}  // namespace orv
