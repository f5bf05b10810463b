#include "winlocale/collation_icu.h"

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "winlocale/code_page_icu.h"
#include "winlocale/collation.h"
#include "winlocale/collation_key_maker.h"
#include "winlocale/locale_source_icu.h"

namespace orv {

namespace {

// What a collation is made for, as ICU names the locales: the locale whose
// order it follows (LC_ALL, LC_COLLATE, LANG) and the locale whose code page
// the texts it compares are written in (LC_ALL, LC_CTYPE, LANG, as for
// AnsiCodePage()). The two may differ.
struct TCollationKey {
  std::string Locale;
  std::string CharacterLocale;
  bool operator==(const TCollationKey&) const = default;
};

TCollationKey EnvironmentCollation() {
  return {EnvironmentLocaleName("LC_COLLATE", ProcessEnvironment),
          EnvironmentLocaleName("LC_CTYPE", ProcessEnvironment)};
}

struct TCollatorCloser {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};

// A collator and a code page for one key, kept until the environment names
// another.
class TCollation {
 public:
  explicit TCollation(TCollationKey key) : FKey(std::move(key)) {
    UErrorCode status = U_ZERO_ERROR;
    FCollator.reset(ucol_open(FKey.Locale.c_str(), &status));
    if (U_FAILURE(status)) {
      status = U_ZERO_ERROR;
      FCollator.reset(ucol_open("en_US", &status));
    }
    if (FCollator) ucol_setStrength(FCollator.get(), UCOL_SECONDARY);
    const std::string language = FKey.Locale.substr(0, FKey.Locale.find_first_of("_-@"));
    FFoldOptions = (language == "tr" || language == "az") ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;

    FConverter = OpenConverter(AnsiCodePageOf(FKey.CharacterLocale));
    if (!FConverter) FConverter = OpenConverter(1252);
    FSingleByte = FConverter && ucnv_getMaxCharSize(FConverter.get()) == 1;
    if (FSingleByte) {
      for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        UChar u[2] = {0xFFFD, 0};
        status = U_ZERO_ERROR;
        ucnv_toUChars(FConverter.get(), u, 2, &c, 1, &status);
        FTable[static_cast<size_t>(byte)] = U_SUCCESS(status) ? u[0] : 0xFFFD;
      }
    }
  }

  const TCollationKey& Key() const { return FKey; }

  int Compare(std::string_view a, std::string_view b) {
    ToUnicode(a, FA);
    ToUnicode(b, FB);
    const int32_t lengthA = static_cast<int32_t>(FA.size());
    const int32_t lengthB = static_cast<int32_t>(FB.size());
    if (FCollator) {
      switch (ucol_strcoll(FCollator.get(), FA.data(), lengthA, FB.data(), lengthB)) {
        case UCOL_LESS:
          return -1;
        case UCOL_GREATER:
          return 1;
        case UCOL_EQUAL:
          break;
      }
    }
    // Equal to the collator: the case-folded texts decide.
    UErrorCode status = U_ZERO_ERROR;
    const int result =
        u_strCaseCompare(FA.data(), lengthA, FB.data(), lengthB, FFoldOptions | U_COMPARE_CODE_POINT_ORDER, &status);
    if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
  }

  // The collator's sort key, whose bytes order as ucol_strcoll does and end
  // in a zero byte no other byte of a key is, then the case-folded code
  // points three bytes each, most significant first, which order as the
  // folded comparison above does.
  std::string Key(std::string_view text) {
    ToUnicode(text, FA);
    const int32_t length = static_cast<int32_t>(FA.size());
    // The collator's key into a buffer kept for the next, then the whole
    // key in one string of its size.
    int32_t size = 0;
    if (FCollator) {
      if (FSortKey.size() < 64 + 4 * FA.size()) FSortKey.resize(64 + 4 * FA.size());
      size = ucol_getSortKey(FCollator.get(), FA.data(), length, FSortKey.data(), static_cast<int32_t>(FSortKey.size()));
      if (size > static_cast<int32_t>(FSortKey.size())) {
        FSortKey.resize(static_cast<size_t>(size));
        size = ucol_getSortKey(FCollator.get(), FA.data(), length, FSortKey.data(), size);
      }
      size = std::max<int32_t>(size, 0);
    }
    FB.resize(FA.size() + 8);
    UErrorCode status = U_ZERO_ERROR;
    int32_t folded =
        u_strFoldCase(FB.data(), static_cast<int32_t>(FB.size()), FA.data(), length, FFoldOptions, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      FB.resize(static_cast<size_t>(folded));
      status = U_ZERO_ERROR;
      folded = u_strFoldCase(FB.data(), folded, FA.data(), length, FFoldOptions, &status);
    }
    std::string key;
    if (U_FAILURE(status)) {
      // As the comparison does when folding fails: the bytes decide.
      key.reserve(static_cast<size_t>(size) + text.size());
      key.append(reinterpret_cast<const char*>(FSortKey.data()), static_cast<size_t>(size));
      key.append(text);
      return key;
    }
    // At most three bytes for each UTF-16 unit: fewer where two make one code point.
    key.resize(static_cast<size_t>(size) + 3 * static_cast<size_t>(folded));
    char* out = key.data();
    if (size > 0) std::memcpy(out, FSortKey.data(), static_cast<size_t>(size));
    out += size;
    for (int32_t i = 0; i < folded;) {
      UChar32 c;
      U16_NEXT(FB.data(), i, folded, c);
      *out++ = static_cast<char>((c >> 16) & 0xFF);
      *out++ = static_cast<char>((c >> 8) & 0xFF);
      *out++ = static_cast<char>(c & 0xFF);
    }
    key.resize(static_cast<size_t>(out - key.data()));
    return key;
  }

  std::string ToUtf8(std::string_view text) {
    ToUnicode(text, FA);
    std::string utf8(3 * FA.size(), '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &length, FA.data(), static_cast<int32_t>(FA.size()),
                &status);
    utf8.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return utf8;
  }

 private:
  void ToUnicode(std::string_view text, std::vector<UChar>& out) {
    out.clear();
    if (FSingleByte || !FConverter) {
      out.reserve(text.size());
      for (const char c : text) out.push_back(FTable[static_cast<uint8_t>(c)]);
      return;
    }
    out.resize(2 * text.size() + 1);
    ucnv_reset(FConverter.get());
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(FConverter.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                    static_cast<int32_t>(text.size()), &status);
    out.resize(U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING ? static_cast<size_t>(n) : 0);
  }

  TCollationKey FKey;
  std::unique_ptr<UCollator, TCollatorCloser> FCollator;
  TConverter FConverter;
  uint32_t FFoldOptions = U_FOLD_CASE_DEFAULT;
  bool FSingleByte = true;
  std::array<UChar, 256> FTable{};
  std::vector<UChar> FA, FB;
  std::vector<uint8_t> FSortKey;
};

// The collation that a TCollationScope holds on this thread, and how many
// scopes are open.
thread_local TCollation* tlsPinned = nullptr;
thread_local int tlsScopes = 0;

TCollation& CurrentCollation() {
  if (tlsPinned) return *tlsPinned;
  thread_local std::unique_ptr<TCollation> current;
  TCollationKey key = EnvironmentCollation();
  if (!current || current->Key() != key) current = std::make_unique<TCollation>(std::move(key));
  return *current;
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) { return CurrentCollation().Compare(a, b); }

std::string CollationKey(std::string_view text) { return CurrentCollation().Key(text); }

std::unique_ptr<TKeyMaker> KeyMakerForAnotherThread() {
  // A collation of its own, made for the same locales: a collator and the
  // buffers of a collation serve one thread.
  class TOwnCollation : public TKeyMaker {
   public:
    explicit TOwnCollation(const TCollationKey& key) : FCollation(key) {}
    std::string Key(std::string_view text) override { return FCollation.Key(text); }
    std::unique_ptr<TKeyMaker> Another() const override { return std::make_unique<TOwnCollation>(FCollation.Key()); }

   private:
    TCollation FCollation;
  };
  return std::make_unique<TOwnCollation>(CurrentCollation().Key());
}

std::string CollationText(std::string_view text) { return CurrentCollation().ToUtf8(text); }

TCollationScope::TCollationScope() {
  if (tlsScopes++ == 0) tlsPinned = &CurrentCollation();
}

TCollationScope::~TCollationScope() {
  if (--tlsScopes == 0) tlsPinned = nullptr;
}

}  // namespace orv
