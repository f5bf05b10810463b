/*
 * Gathers names into one lower-cased string while a form is read, and answers lookups by hash
 * afterwards. BeginObject and Property append through Note, which allows duplicates; the end of
 * the top object has Index drop them and build the slots that Find probes. Depth and collection
 * counts decide what a name belongs to, so the calls must come properly nested.
 */
#include "formstream/form_outline.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "base/text.h"

namespace orv {

namespace {

constexpr uint32_t kNoSpan = UINT32_MAX;

// Whether Stored, lower-cased already, is Name lower-cased.
bool SameFolded(std::string_view stored, std::string_view name) {
  if (stored.size() != name.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != LowerAscii(name[i])) return false;
  }
  return true;
}

}  // namespace

// Resets the depth and collection counts too, so a reading broken off by an exception does not
// upset the next.
void TFormOutline::Clear() { *this = TFormOutline(); }

bool TFormOutline::HasObject(std::string_view name) const { return Find(FObjects, name); }

bool TFormOutline::HasTopProperty(std::string_view name) const { return Find(FTopProperties, name); }

bool TFormOutline::operator==(const TFormOutline& other) const {
  const auto same = [](const TNames& a, const TNames& b) {
    // Spans are compared besides FNames because "ab" may be one name or two. Slots are left out:
    // they follow from the spans.
    return a.Spans.size() == b.Spans.size() &&
           std::equal(a.Spans.begin(), a.Spans.end(), b.Spans.begin(), [](TSpan x, TSpan y) {
             return x.Start == y.Start && x.Length == y.Length;
           });
  };
  return FClassName == other.FClassName && FName == other.FName && FInherited == other.FInherited &&
         FComplete == other.FComplete && FNames == other.FNames && same(FObjects, other.FObjects) &&
         same(FTopProperties, other.FTopProperties);
}

size_t TFormOutline::Hash() const {
  const std::hash<std::string_view> hash;
  // Uses only members that operator== compares. The object count moves up one bit to make room for
  // FInherited: 3 objects in an inherited form give 7.
  return hash(FNames) ^ (hash(FClassName) * 31 + hash(FName)) * 0x9E3779B97F4A7C15ull ^
         (FObjects.Spans.size() << 1 | (FInherited ? 1 : 0));
}

void TFormOutline::RecodeNames(const std::function<std::string(std::string_view)>& recode) {
  FClassName = recode(FClassName);
  FName = recode(FName);
  // Recoding may change a name's length and so move all later spans; hence a fresh outline is
  // filled while the old FNames is still being read. The open counts restart at zero, so call this
  // between forms, not during one.
  TFormOutline recoded;
  recoded.FClassName = std::move(FClassName);
  recoded.FName = std::move(FName);
  recoded.FInherited = FInherited;
  recoded.FComplete = FComplete;
  for (const TSpan span : FObjects.Spans) recoded.Note(recode(NameAt(span)), recoded.FObjects);
  for (const TSpan span : FTopProperties.Spans) recoded.Note(recode(NameAt(span)), recoded.FTopProperties);
  recoded.Index(recoded.FObjects);
  recoded.Index(recoded.FTopProperties);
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
  Index(FObjects);
  Index(FTopProperties);
}

void TFormOutline::Property(std::string_view name) {
  // Items of a collection report their properties at the same depth as the object that holds it,
  // so depth alone would not keep them out.
  if (FDepth != 1 || FCollections > 0) return;
  Note(name.substr(0, name.find('.')), FTopProperties);
}

void TFormOutline::Note(std::string_view name, TNames& list) {
  const size_t start = FNames.size();
  // Offsets stay valid when FNames grows and reallocates, where views would not.
  list.Spans.push_back(TSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(name.size())});
  FNames.append(name);
  for (size_t i = start; i < FNames.size(); ++i) FNames[i] = LowerAscii(FNames[i]);
}

void TFormOutline::Index(TNames& list) {
  std::vector<TSpan> spans = std::move(list.Spans);
  list.Spans.clear();
  // A power of two above twice the count lets the mask wrap the probe and leaves free slots to end
  // it: 3 names give 8 slots, none gives 1.
  list.Slots.assign(std::bit_ceil(spans.size() * 2 + 1), kNoSpan);
  const size_t mask = list.Slots.size() - 1;
  for (const TSpan span : spans) {
    const std::string_view name = NameAt(span);
    size_t at = SameTextAsciiHash(name) & mask;
    while (list.Slots[at] != kNoSpan && NameAt(list.Spans[list.Slots[at]]) != name) at = (at + 1) & mask;
    if (list.Slots[at] != kNoSpan) continue;  // noted before
    list.Slots[at] = static_cast<uint32_t>(list.Spans.size());
    list.Spans.push_back(span);
  }
}

bool TFormOutline::Find(const TNames& list, std::string_view name) const {
  // Before Index has run there are no slots, and the mask below would wrap around; lookups during
  // the reading answer false.
  if (list.Slots.empty()) return false;
  const size_t mask = list.Slots.size() - 1;
  for (size_t at = SameTextAsciiHash(name) & mask; list.Slots[at] != kNoSpan; at = (at + 1) & mask) {
    if (SameFolded(NameAt(list.Spans[list.Slots[at]]), name)) return true;
  }
  return false;
}

}  // namespace orv
