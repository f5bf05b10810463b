#include "formstream/form_outline.h"

#include <algorithm>

#include "base/text.h"

namespace orv {

namespace {

// Orders Stored, lower-cased already, against Name as if Name were lower-cased too.
int CompareFolded(std::string_view stored, std::string_view name) {
  const size_t common = std::min(stored.size(), name.size());
  for (size_t i = 0; i < common; ++i) {
    const auto a = static_cast<unsigned char>(stored[i]);
    const auto b = static_cast<unsigned char>(LowerAscii(name[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (stored.size() == name.size()) return 0;
  return stored.size() < name.size() ? -1 : 1;
}

}  // namespace

void TFormOutline::Clear() { *this = TFormOutline(); }

bool TFormOutline::HasObject(std::string_view name) const { return Find(FObjects, name); }

bool TFormOutline::HasTopProperty(std::string_view name) const { return Find(FTopProperties, name); }

void TFormOutline::RecodeNames(const std::function<std::string(std::string_view)>& recode) {
  FClassName = recode(FClassName);
  FName = recode(FName);
  TFormOutline recoded;
  recoded.FClassName = std::move(FClassName);
  recoded.FName = std::move(FName);
  recoded.FInherited = FInherited;
  recoded.FComplete = FComplete;
  for (const TSpan span : FObjects) recoded.Note(recode(NameAt(span)), recoded.FObjects);
  for (const TSpan span : FTopProperties) recoded.Note(recode(NameAt(span)), recoded.FTopProperties);
  recoded.Sort(recoded.FObjects);
  recoded.Sort(recoded.FTopProperties);
  *this = std::move(recoded);
}

void TFormOutline::BeginObject(const TObjectHeader& header) {
  if (FDepth == 0 && !FComplete) {
    FClassName = header.ClassName;
    FName = header.Name;
    FInherited = (header.Flags & kObjectInherited) != 0;
  } else if (!header.Name.empty()) {
    Note(header.Name, FObjects);
  }
  ++FDepth;
}

void TFormOutline::EndObject() {
  if (--FDepth > 0) return;
  FComplete = true;
  Sort(FObjects);
  Sort(FTopProperties);
}

void TFormOutline::Property(std::string_view name) {
  if (FDepth != 1 || FCollections > 0) return;
  Note(name.substr(0, name.find('.')), FTopProperties);
}

void TFormOutline::Note(std::string_view name, std::vector<TSpan>& list) {
  list.push_back(TSpan{static_cast<uint32_t>(FNames.size()), static_cast<uint32_t>(name.size())});
  for (const char c : name) FNames += LowerAscii(c);
}

void TFormOutline::Sort(std::vector<TSpan>& list) {
  std::sort(list.begin(), list.end(), [this](TSpan a, TSpan b) { return NameAt(a) < NameAt(b); });
  list.erase(std::unique(list.begin(), list.end(), [this](TSpan a, TSpan b) { return NameAt(a) == NameAt(b); }),
             list.end());
}

bool TFormOutline::Find(const std::vector<TSpan>& list, std::string_view name) const {
  // The lists are sorted by their bytes, which CompareFolded orders alike.
  const auto at = std::lower_bound(list.begin(), list.end(), name, [this](TSpan span, std::string_view key) {
    return CompareFolded(NameAt(span), key) < 0;
  });
  return at != list.end() && CompareFolded(NameAt(*at), name) == 0;
}

}  // namespace orv
