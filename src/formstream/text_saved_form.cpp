/*
 * Recognises a form file kept as text by its first word and splits off its byte-order mark. Both
 * functions work on views of the caller's bytes and copy nothing.
 */
#include "formstream/text_saved_form.h"

#include <algorithm>
#include <array>

#include "base/errors.h"
#include "base/text.h"
#include "formstream/form_names.h"

namespace orv {

namespace {

std::string_view AsView(TByteSpan bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Whether Text begins with Word in any letter case, followed by a blank.
bool BeginsWithWord(std::string_view text, std::string_view word) {
  // Equal length is refused too, since a blank must follow: "object" alone fails, "Object "
  // passes.
  if (text.size() <= word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    // Only the text is lowered, so Word must be given in lower case.
    if (LowerAscii(text[i]) != word[i]) return false;
  }
  return IsBlank(text[word.size()]);
}

}  // namespace

bool IsTextFormFile(TByteSpan bytes) {
  std::string_view text = AsView(bytes);
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  // When all is blank this is the full length, the text becomes empty and no word matches.
  const size_t first = std::find_if_not(text.begin(), text.end(), IsBlank) - text.begin();
  text.remove_prefix(first);
  return BeginsWithWord(text, kObjectWord) || BeginsWithWord(text, kInheritedWord) ||
         BeginsWithWord(text, kInlineWord);
}

TTextFormFile SplitTextFormFile(TByteSpan bytes) {
  TTextFormFile file;
  file.Text = AsView(bytes);
  if (file.Text.starts_with(kUtf8Bom)) {
    file.Bom = file.Text.substr(0, kUtf8Bom.size());
    file.Text.remove_prefix(kUtf8Bom.size());
  }
  file.Utf8 = !file.Bom.empty();
  return file;
}

}  // namespace orv
