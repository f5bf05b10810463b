#pragma once

// The order of texts in the user's locale, without regard to case: the order
// of the property table of a language file.
//
// On Windows this is CompareStringA with the user's default locale and
// NORM_IGNORECASE; texts it finds equal that differ in more than case (it
// passes over control characters) are told apart by their lower-case bytes. Elsewhere the user's locale comes from the
// environment (LC_ALL, then LC_COLLATE, then LANG; C, POSIX or unset mean English, United States); its texts are taken
// as bytes of the code page texts are written in (AnsiCodePage(), from LC_ALL, LC_CTYPE, LANG), turned into Unicode and
// compared by an ICU collator that ignores case. Texts the collator finds equal but that differ in more than case are
// told apart by their case-folded code points, so the result is a total order whose equal texts are exactly those that
// differ only in case.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Negative when A comes before B, zero when they are equal, positive after.
int CompareText(std::string_view a, std::string_view b);

// The text's place in the order of CompareText, as bytes: the keys of any
// two texts compare as unsigned bytes (a key that begins another first) as
// CompareText compares the texts, equal exactly when they are. Sorting many
// texts by keys made once each spares reading both texts again at every
// comparison. Keys are made in the collation CompareText uses on this thread
// now and compare only with keys made in the same one.
std::string CollationKey(std::string_view text);
// The keys of Texts, as CollationKey makes them on this thread, made on
// several threads when there are many.
std::vector<std::string> CollationKeys(const std::vector<std::string_view>& texts);

// While an object of this class lives, CompareText on the thread that made it
// keeps the collation of the moment the first such object was made, instead
// of looking the locale up in the environment on every call: sorting a
// property table compares texts hundreds of thousands of times. Scopes nest.
// (On Windows the user's default locale is read by the system itself, and a
// scope changes nothing.)
class TCollationScope {
 public:
  TCollationScope();
  ~TCollationScope();
  TCollationScope(const TCollationScope&) = delete;
  TCollationScope& operator=(const TCollationScope&) = delete;
};

}  // namespace orv
