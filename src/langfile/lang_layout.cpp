/*
 * Tells the layouts apart by the first six bytes alone, never looking at the blocks after them.
 */
#include "langfile/lang_layout.h"

#include "base/text.h"

namespace orv {

TLangLayout LangLayoutOf(TByteSpan bytes) {
  // Comes first because the code below reads six bytes unchecked.
  if (bytes.size() < kLangSignature.size() + kLangVersionSize) return TLangLayout::Old;
  const std::string_view start(reinterpret_cast<const char*>(bytes.data()), kLangSignature.size() + kLangVersionSize);
  const std::string_view version = start.substr(kLangSignature.size());
  // "LF1.5x" fails at version[3] and is old; "LF1.60" passes.
  if (!start.starts_with(kLangSignature) || !IsDigit(version[0]) || version[1] != '.' || !IsDigit(version[2]) ||
      !IsDigit(version[3]))
    return TLangLayout::Old;
  return version == kLangVersion150 ? TLangLayout::Version150 : TLangLayout::Version200;
}

std::string_view LangVersionOf(TByteSpan bytes) {
  if (LangLayoutOf(bytes) == TLangLayout::Old) return std::string_view();
  // A view into the caller's bytes, valid only while they are.
  return std::string_view(reinterpret_cast<const char*>(bytes.data()) + kLangSignature.size(), kLangVersionSize);
}

int32_t OffsetSizeOf(std::string_view version) {
  // An empty version, as the old layout gives, also yields 4.
  return version == kLangVersion150 ? kLangOffsetSize150 : kLangOffsetSize200;
}

}  // namespace orv
