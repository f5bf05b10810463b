#include "winlocale/collation.h"

#include <gtest/gtest.h>

#include "test_support.h"

#ifdef _WIN32
#include "os/windows_api.h"
#else
#include "winlocale/code_page.h"
#include "winlocale/collation_icu.h"
#include "winlocale/windows_locales.h"
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace orv {
namespace {

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

#ifndef _WIN32

// Sets the locale variables for one test and puts the old values back;
// LC_CTYPE is left unset, so that texts are written in the code page of
// LC_ALL or LANG.
class TLocaleEnv {
 public:
  TLocaleEnv(const char* lcAll, const char* lcCollate, const char* lang) {
    Set("LC_ALL", lcAll);
    Set("LC_COLLATE", lcCollate);
    Set("LC_CTYPE", nullptr);
    Set("LANG", lang);
  }
  ~TLocaleEnv() {
    for (auto& [name, value] : FSaved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

struct TOrderCase {
  const char* Name;
  const char* LcAll;
  const char* LcCollate;
  const char* Lang;
  std::string A;
  std::string B;
  int Expected;  // the sign of CompareText(A, B)
};

TEST(CompareTextTest, FollowsTheLocaleOfTheEnvironmentAndIgnoresCase) {
  const TOrderCase cases[] = {
      {"case is ignored", nullptr, nullptr, "en_US.UTF-8", "Form1", "FORM1", 0},
      {"letters before case", nullptr, nullptr, "en_US.UTF-8", "a", "B", -1},
      {"longer after its prefix", nullptr, nullptr, "en_US.UTF-8", "Caption", "caption2", -1},
      {"empty first", nullptr, nullptr, "en_US.UTF-8", "", "a", -1},
      {"digits before letters", nullptr, nullptr, "en_US.UTF-8", "9", "a", -1},
      {"accent counts", nullptr, nullptr, "en_US.UTF-8", "e", "\xE9", -1},
      {"accented letters ignore case", nullptr, nullptr, "en_US.UTF-8", "\xC4pfel", "\xE4PFEL", 0},
      {"C means en_US", "C", nullptr, nullptr, "b", "\xE4", 1},
      {"nothing set means en_US", nullptr, nullptr, nullptr, "b", "\xE4", 1},
      {"German a-umlaut among the a", nullptr, nullptr, "de_DE.UTF-8", "\xE4", "b", -1},
      {"Swedish a-umlaut after z", nullptr, nullptr, "sv_SE.UTF-8", "\xE4", "z", 1},
      {"LC_ALL before LANG", "de_DE.UTF-8", nullptr, "sv_SE.UTF-8", "\xE4", "z", -1},
      {"LC_COLLATE before LANG", nullptr, "sv_SE.ISO-8859-1", "de_DE.UTF-8", "\xE4", "z", 1},
      {"an empty LC_ALL does not count", "", nullptr, "sv_SE", "\xE4", "z", 1},
      // Code page 1251: 0xE0 is the small a, 0xC1 the capital be.
      {"Russian text in code page 1251", nullptr, nullptr, "ru_RU.UTF-8", "\xE0", "\xC1", -1},
      {"Russian case ignored", nullptr, nullptr, "ru_RU.UTF-8", "\xE0\xE1", "\xC0\xC1", 0},
      // Code page 932: 0x82 0xA0 is hiragana a, 0x82 0xA2 hiragana i.
      {"Japanese double-byte text", nullptr, nullptr, "ja_JP.UTF-8", "\x82\xA2", "\x82\xA0", 1},
      // Turkish: the capital I and the dotless i differ only in case.
      {"Turkish dotless i", nullptr, nullptr, "tr_TR.UTF-8", "I", "\xFD", 0},
      {"Turkish dotted I", nullptr, nullptr, "tr_TR.UTF-8", "\xDD", "i", 0},
  };
  for (const TOrderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLocaleEnv env(c.LcAll, c.LcCollate, c.Lang);
    EXPECT_EQ(Sign(CompareText(c.A, c.B)), c.Expected);
    EXPECT_EQ(Sign(CompareText(c.B, c.A)), -c.Expected);
  }
}

// Within a scope the collation of its start holds, however the environment
// changes; nested scopes keep it; after the last one the environment counts
// again.
TEST(CompareTextTest, ScopeKeepsTheCollationOfItsStart) {
  const std::string a = "\xE4", z = "z";  // a-umlaut: German before z, Swedish after
  TLocaleEnv env(nullptr, nullptr, "de_DE.UTF-8");
  {
    const TCollationScope outer;
    ::setenv("LANG", "sv_SE.UTF-8", 1);
    EXPECT_EQ(Sign(CompareText(a, z)), -1);
    {
      const TCollationScope inner;
      EXPECT_EQ(Sign(CompareText(a, z)), -1);
    }
    EXPECT_EQ(Sign(CompareText(a, z)), -1);
  }
  EXPECT_EQ(Sign(CompareText(a, z)), 1);
}

// The characters a code page holds, in UTF-8: the ASCII letters, then every
// byte of the upper half that stands for a character, or in a double-byte
// code page every lead byte with a trail byte where that is a character.
std::string CharactersOf(uint32_t codePage) {
  std::string text = "AZaz";
  const std::array<bool, 256> lead = CodePageLeadBytes(codePage);
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string bytes(1, static_cast<char>(byte));
    if (lead[static_cast<size_t>(byte)]) bytes += '\xA1';
    const std::string character = CodePageToUtf8(bytes, codePage);
    if (character != "\xEF\xBF\xBD") text += character;  // U+FFFD: no character
  }
  return text;
}

// Texts are written in one code page (AnsiCodePage(), of LC_CTYPE) and the
// property table is sorted by reading the same bytes back: for every
// language of the locale table, and for the scripts and countries that
// change a language's code page, the order reads the characters that were
// written. The collation's locale comes from LC_COLLATE, which may name
// another language than LC_CTYPE.
TEST(CompareTextTest, ReadsTextsInTheCodePageTheyAreWrittenIn) {
  struct TSetting {
    std::string LcAll, LcCollate, Lang;
  };
  std::vector<TSetting> settings;
  for (const std::string_view language : WindowsLocaleLanguages()) settings.push_back({std::string(language), "", ""});
  for (const char* locale : {"zh_TW", "zh_Hant_HK", "sr_Latn_RS", "az_Cyrl_AZ", "uz_Cyrl_UZ", "sd_Deva_IN"})
    settings.push_back({locale, "", ""});
  settings.push_back({"", "de_DE.UTF-8", "ru_RU.UTF-8"});  // German order, Russian texts
  settings.push_back({"", "ru_RU.UTF-8", "de_DE.UTF-8"});  // Russian order, German texts
  for (const TSetting& s : settings) {
    SCOPED_TRACE("LC_ALL=" + s.LcAll + " LC_COLLATE=" + s.LcCollate + " LANG=" + s.Lang);
    auto value = [](const std::string& v) { return v.empty() ? nullptr : v.c_str(); };
    TLocaleEnv env(value(s.LcAll), value(s.LcCollate), value(s.Lang));
    const uint32_t codePage = AnsiCodePage();
    const std::string text = CharactersOf(codePage);
    const std::string written = Utf8ToCodePage(text, codePage);
    EXPECT_EQ(CollationText(written), text) << "code page " << codePage;
  }
}

#else

// On Windows the order is that of the user's default locale; these rows hold
// for English, the user locale of the machines the tests run on.
TEST(CompareTextTest, FollowsTheUsersLocaleAndIgnoresCase) {
  if (GetACP() != 1252 || PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) != LANG_ENGLISH)
    GTEST_SKIP() << "the user locale is not English in code page 1252";
  const struct {
    const char* Name;
    std::string A;
    std::string B;
    int Expected;  // the sign of CompareText(A, B)
  } cases[] = {
      {"case is ignored", "Form1", "FORM1", 0},
      {"letters before case", "a", "B", -1},
      {"longer after its prefix", "Caption", "caption2", -1},
      {"empty first", "", "a", -1},
      {"digits before letters", "9", "a", -1},
      {"accent counts", "e", "\xE9", -1},
      {"accented letters ignore case", "\xC4pfel", "\xE4PFEL", 0},
      {"a-umlaut among the a", "\xE4", "b", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Sign(CompareText(c.A, c.B)), c.Expected);
    EXPECT_EQ(Sign(CompareText(c.B, c.A)), -c.Expected);
  }
}

#endif  // _WIN32

// The property table needs a total order whose equal texts differ only in
// case: texts the collator cannot tell apart (control characters it ignores)
// must still be ordered, and consistently.
TEST(CompareTextTest, IsATotalOrderWhoseEqualTextsDifferOnlyInCase) {
#ifndef _WIN32
  TLocaleEnv env(nullptr, nullptr, "en_US.UTF-8");
#endif
  EXPECT_NE(CompareText("a\x01", "a"), 0);
  EXPECT_NE(CompareText("a\x01", "a\x02"), 0);

  std::mt19937 random(7);
  const std::string alphabet = std::string("aAbB-\x01\xE4\xC4 ", 10);
  std::vector<std::string> texts;
  for (int i = 0; i < 300; ++i) {
    std::string t;
    const int length = static_cast<int>(random() % 4);
    for (int k = 0; k < length; ++k) t += alphabet[random() % alphabet.size()];
    texts.push_back(t);
  }
  auto lower = [](std::string t) {
    for (char& c : t) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c == '\xC4') c = '\xE4';
    }
    return t;
  };
  std::sort(texts.begin(), texts.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  for (size_t i = 0; i + 1 < texts.size(); ++i) {
    const int c = CompareText(texts[i], texts[i + 1]);
    ASSERT_LE(c, 0) << i;
    EXPECT_EQ(c == 0, lower(texts[i]) == lower(texts[i + 1])) << '"' << texts[i] << "\" \"" << texts[i + 1] << '"';
  }
  // Sorted means transitive: every earlier text is not after any later one.
  for (size_t i = 0; i < texts.size(); i += 7)
    for (size_t k = i + 1; k < texts.size(); k += 5) ASSERT_LE(CompareText(texts[i], texts[k]), 0) << i << " " << k;
}

// Names to order: every binding name of the form fixtures, whole and split
// at its first dot, and random names of letters in both cases, digits,
// punctuation, a control character and bytes of the upper half (characters
// of the code page, or in a double-byte one also lead and trail bytes),
// among them case variants of one another.
std::vector<std::string> NamesToOrder() {
  std::set<std::string> names;
  for (const std::string& fixture : test::FixtureNames("forms", ".bindings.tsv")) {
    for (const auto& [name, ident] : test::ReadTsv(test::DataPath("forms/" + fixture + ".bindings.tsv"))) {
      names.insert(name);
      const size_t dot = name.find('.');
      if (dot != std::string::npos) {
        names.insert(name.substr(0, dot));
        names.insert(name.substr(dot + 1));
      }
    }
  }
  std::mt19937 random(29);
  const std::string alphabet =
      std::string("aAbBiIsSzZ09._- \x01") + "\xC0\xC4\xDD\xDF\xE0\xE4\xE9\xFD\x82\xA0\xA2\x8A\x9A";
  for (int i = 0; i < 400; ++i) {
    std::string name;
    const int length = static_cast<int>(random() % 7);
    for (int k = 0; k < length; ++k) name += alphabet[random() % alphabet.size()];
    names.insert(name);
    std::string swapped = name;  // the same name with its ASCII letters in the other case
    for (char& c : swapped) {
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    }
    names.insert(swapped);
  }
  return {names.begin(), names.end()};
}

// Keys made once per name order the names exactly as the comparison does,
// equal keys exactly for names it finds equal: the property table is filed
// by keys and must come out in the order it had when it was filed by
// comparisons.
TEST(CollationKeyTest, KeysOrderAsTheComparisonDoes) {
  const std::vector<std::string> names = NamesToOrder();
#ifdef _WIN32
  const char* const locales[] = {"the user's locale"};
#else
  const char* const locales[] = {"en_US.UTF-8", "de_DE.UTF-8", "sv_SE.UTF-8", "tr_TR.UTF-8",
                                 "cs_CZ.UTF-8", "ja_JP.UTF-8", "ru_RU.UTF-8", "C"};
#endif
  for (const char* locale : locales) {
    SCOPED_TRACE(locale);
#ifndef _WIN32
    TLocaleEnv env(nullptr, nullptr, locale);
#endif
    const TCollationScope collation;
    std::vector<std::string> keys;
    for (const std::string& name : names) keys.push_back(CollationKey(name));
    // Each pair of neighbours in the order of the keys in the same order to
    // the comparison, which is a total order: then the two orders are one.
    // Random pairs besides.
    std::vector<size_t> byKey(names.size());
    for (size_t i = 0; i < byKey.size(); ++i) byKey[i] = i;
    std::sort(byKey.begin(), byKey.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i + 1 < byKey.size(); ++i) pairs.emplace_back(byKey[i], byKey[i + 1]);
    std::mt19937 random(2029);
    for (int i = 0; i < 20000; ++i) pairs.emplace_back(random() % names.size(), random() % names.size());
    int mismatches = 0;
    for (const auto& [a, b] : pairs) {
      const int expected = Sign(CompareText(names[a], names[b]));
      if (Sign(keys[a].compare(keys[b])) == expected) continue;
      ADD_FAILURE() << '"' << names[a] << "\" \"" << names[b] << "\": the comparison gives " << expected;
      if (++mismatches == 5) break;
    }
  }
}

// Keys of many texts made at once, on several threads, are those made one
// by one on this thread, in the collation of this thread's scope even when
// the environment has changed since it began.
TEST(CollationKeyTest, KeysMadeAtOnceAreThoseMadeOneByOne) {
  std::vector<std::string> texts;
  for (const std::string& name : NamesToOrder()) {
    for (const char* suffix : {"", "\xE4", "Z"}) texts.push_back(name + suffix);
  }
  ASSERT_GT(texts.size(), 8192u) << "too few texts for more than one thread";
  const std::vector<std::string_view> views(texts.begin(), texts.end());
#ifndef _WIN32
  TLocaleEnv env(nullptr, nullptr, "sv_SE.UTF-8");
#endif
  const TCollationScope collation;
#ifndef _WIN32
  ::setenv("LANG", "de_DE.UTF-8", 1);  // a-umlaut before z, where it was after
#endif
  const std::vector<std::string> keys = CollationKeys(views);
  ASSERT_EQ(keys.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(keys[i], CollationKey(texts[i])) << '"' << texts[i] << '"';
}

}  // namespace
}  // namespace orv
