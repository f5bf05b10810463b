/*
 * Converts form files between binary and text. Input is read and converted in full before the
 * output is replaced, so a conversion that throws leaves the output alone, and both names may be
 * the same file.
 */
#include "cli/form_text_commands.h"

#include "formstream/text_saved_form.h"
#include "base/text_lines.h"
#include "formstream/form_stream.h"
#include "winlocale/code_page.h"
#include "base/errors.h"
#include "os/files.h"

namespace orv {

TBytes TextFormToFormFile(TByteSpan textFile, uint32_t codePage) {
  const TTextFormFile file = SplitTextFormFile(textFile);
  if (!file.Utf8) return TextToFormFile(file.Text);
  std::string ansi;
  if (!TryUtf8ToCodePage(file.Text, codePage, ansi)) {
    const std::vector<std::string> lines = SplitLines(file.Text);
    size_t line = 0;
    std::string ignored;
    while (line + 1 < lines.size() && TryUtf8ToCodePage(lines[line], codePage, ignored)) ++line;
    throw Exception("Line " + std::to_string(line + 1) + " of the form text holds a character that the code page " +
                    std::to_string(codePage) + " cannot hold");
  }
  return TextToFormFile(ansi);
}

void ConvertFormFileToText(const std::string& fileName, const std::string& outName) {
  const std::string text = FormFileToText(ReadFileWhole(fileName));
  ReplaceFile(outName, TByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void ConvertTextToFormFile(const std::string& fileName, const std::string& outName) {
  ReplaceFile(outName, TextFormToFormFile(ReadFileWhole(fileName), AnsiCodePage()));
}

}  // namespace orv
