// The form pass on a form file: the way its bytes are cut, and the file on
// disk around it.

#include "formpass/cut_ways.h"
#include "formpass/form_converter.h"
#include "formstream/text_saved_form.h"
#include "os/files.h"
#include "os/paths.h"

namespace orv {

TFormConverter::TFormConverter(TBindingList& entries, TFormPassObserver* observer) : FOutput{entries, observer, {}} {}

TPiecedBytes TFormConverter::CutFormFile(TByteSpan formFile) {
  if (FSurvey) *FSurvey = TFormSurvey();
  FOutput.Outline = FSurvey ? &FSurvey->Outline : nullptr;
  FOutput.Places = nullptr;
  if (IsTextFormFile(formFile)) {
    FOutput.Places = FSurvey ? &FSurvey->Places : nullptr;
    return CutTextFormFile(formFile, FOutput);
  }
  std::variant<TPiecedBytes, TCutRefusal> direct = CutBinaryFormFile(formFile, FOutput);
  if (TPiecedBytes* cut = std::get_if<TPiecedBytes>(&direct)) return std::move(*cut);
  // A construct that the direct cut does not handle.
  return CutFormFileByText(formFile, FOutput);
}

void TFormConverter::ConvertFormFile(const std::string& fileName) {
  if (FOutput.Observer) FOutput.Observer->FileChanged(StripExt(ExtractFileName(fileName)));
  const TBytes formFile = ReadFileWhole(fileName);
  const TPiecedBytes cut = CutFormFile(formFile);
  if (!cut.SameAs(formFile)) ReplaceFile(fileName, cut);
}

}  // namespace orv
