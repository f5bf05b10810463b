// The form pass on form files: the binary form and the file on disk around
// the work on the form text.

#include "app/form_converter.h"
#include "app/strip_ext.h"
#include "formsrc/text_lines.h"
#include "formstream/form_stream.h"
#include "platform/files.h"

namespace orv {

TBytes TFormConverter::CutFormFile(TByteSpan formFile, TPropList& entries) {
  std::vector<std::string> lines = SplitLines(FormFileToText(formFile));
  if (CutFormText(lines, entries) == 0) return TBytes(formFile.begin(), formFile.end());
  return TextToFormFile(JoinLines(lines));
}

void TFormConverter::ConvertFormFile(const std::string& fileName) {
  if (FObserver) FObserver->FileChanged(StripExt(ExtractFileName(fileName)));
  const TBytes formFile = ReadFileWhole(fileName);
  const TBytes cut = CutFormFile(formFile, FPropList);
  if (cut != formFile) ReplaceFile(fileName, cut);
}

}  // namespace orv
