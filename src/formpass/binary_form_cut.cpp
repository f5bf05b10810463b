// The form pass on a binary form file without its text.
//
// The walk over the form text (form_converter.cpp) finds each LangProps
// collection by its tokens; in the binary form that is a property named
// LangProps whose value is a collection. Cutting it out of the text and
// reading the text back gives the form without that property, every other
// value as a trip through the text gives it back (TFormTextRoundTrip). So
// the form is read once, the LangProps collections are taken out on the
// way, the rest makes that trip part by part into a binary writer, and the
// line breaks of the text are counted for the line reports instead of
// written, by the text writer's own layout (TFormTextLineCount).
//
// Whatever this way cannot be sure to do exactly as the walk does (an item
// that is not a plain pair of a one-token text and an integer, a name or a
// value the text form refuses, a damaged stream) makes it give up with
// nothing appended and nothing reported; the text way then does the work,
// and gives the error messages.

#include <algorithm>
#include <climits>
#include <optional>

#include "formpass/form_converter.h"
#include "formstream/form_binary_reader.h"
#include "formstream/form_binary_writer.h"
#include "formstream/form_names.h"
#include "formstream/form_text_round_trip.h"
#include "formstream/form_text_writer.h"

namespace orv {

namespace {

constexpr std::string_view kLangProps = "LangProps";

// Whether an item's first value reads as one token of the walk, whose text
// without its quotes is the value itself: no blank, control character,
// delimiter or quote in it.
bool IsPlainToken(std::string_view bytes) {
  if (bytes.empty()) return false;
  for (char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code <= ' ' || c == '=' || c == '<' || c == '>' || c == ':' || c == '\'') return false;
  }
  return true;
}

class TBinaryCut : public TFormHandler {
 public:
  explicit TBinaryCut(TFormHandler& target) : FTrip(target) {}

  std::string FormName;
  TBindingList Entries;
  std::vector<TTextRange> Ranges;  // lines only: where each cut starts and the line after it
  TFormTextLineCount Lines;        // line breaks of the text so far

  void BeginObject(const TObjectHeader& header) override {
    Lines.BeginObject(header);
    if (FCutting) Refuse();
    if (!FSeenTop) {
      FSeenTop = true;
      FormName = std::string(header.Name.empty() ? header.ClassName : header.Name);
    }
    FTrip.BeginObject(header);
  }
  void EndProperties() override {
    if (FCutting) Refuse();
    FTrip.EndProperties();
  }
  void EndObject() override {
    Lines.EndObject();
    if (FCutting) Refuse();
    FTrip.EndObject();
  }

  void Property(std::string_view name) override {
    if (FCutting) {
      // The walk skips the names of an item's two properties, but the text
      // must hold them.
      if (!IsFormIdent(name) || ++FItemProperties > 2) Refuse();
      return;
    }
    if (name == kLangProps) {
      FPending = true;
      FPendingLine = Lines.LineBreaks();
      return;
    }
    FTrip.Property(name);
  }

  void Scalar(TValueType type) override {
    Lines.Scalar(type);
    Value();
    FTrip.Scalar(type);
  }
  void Integer(TValueType type, int64_t value) override {
    Lines.Integer(type, value);
    if (FCutting) {
      if (FItemProperties != 2 || value < INT32_MIN || value > INT32_MAX) Refuse();
      FIdent = static_cast<int32_t>(value);
      return;
    }
    Value();
    FTrip.Integer(type, value);
  }
  void Float(TValueType type, TFloatBits bits) override {
    Lines.Float(type, bits);
    Value();
    FTrip.Float(type, bits);
  }
  void Currency(int64_t units) override {
    Lines.Currency(units);
    Value();
    FTrip.Currency(units);
  }
  void Text(TValueType type, std::string_view bytes) override {
    Lines.Text(type, bytes);
    if (FCutting) {
      const bool eightBit = type == TValueType::String || type == TValueType::LString;
      if (FItemProperties != 1 || !eightBit || !IsPlainToken(bytes)) Refuse();
      FName.assign(bytes);
      return;
    }
    Value();
    FTrip.Text(type, bytes);
  }
  void Ident(std::string_view name) override {
    Lines.Ident(name);
    Value();
    FTrip.Ident(name);
  }
  void Binary(std::string_view bytes) override {
    Lines.Binary(bytes);
    Value();
    FTrip.Binary(bytes);
  }
  void BeginSet() override {
    Lines.BeginSet();
    Value();
    FTrip.BeginSet();
  }
  void SetElement(std::string_view name) override { FTrip.SetElement(name); }
  void EndSet() override {
    Lines.EndSet();
    FTrip.EndSet();
  }
  void BeginList() override {
    Lines.BeginList();
    Value();
    FTrip.BeginList();
  }
  void EndList() override {
    Lines.EndList();
    FTrip.EndList();
  }

  void BeginCollection() override {
    Lines.BeginCollection();
    if (FPending) {
      // A LangProps collection: from here up to its end nothing goes on.
      FPending = false;
      FCutting = true;
      return;
    }
    Value();
    FTrip.BeginCollection();
  }
  void BeginItem(const TItemOrder& order) override {
    Lines.BeginItem(order);
    if (FCutting) {
      if (order.HasOrder) Refuse();
      FItemProperties = 0;
    } else {
      FTrip.BeginItem(order);
    }
  }
  void EndItem() override {
    Lines.EndItem();
    if (FCutting) {
      if (FItemProperties != 2) Refuse();
      Entries.push_back(TBinding{FormName + "." + FName, FIdent});
      return;
    }
    FTrip.EndItem();
  }
  void EndCollection() override {
    Lines.EndCollection();
    if (FCutting) {
      FCutting = false;
      TTextRange range;
      range.StartLine = static_cast<int32_t>(FPendingLine);
      range.EndLine = static_cast<int32_t>(Lines.LineBreaks());
      Ranges.push_back(range);
      return;
    }
    FTrip.EndCollection();
  }

 private:
  [[noreturn]] static void Refuse() { throw ETextTripRefused(); }

  // Any value but a collection: a held LangProps name goes on after all.
  void Value() {
    if (FCutting) Refuse();
    if (FPending) {
      FPending = false;
      FTrip.Property(kLangProps);
    }
  }

  TFormTextRoundTrip FTrip;
  bool FSeenTop = false;
  bool FPending = false;  // a property LangProps whose value has not come yet
  int64_t FPendingLine = 0;
  bool FCutting = false;  // inside a LangProps collection
  int FItemProperties = 0;
  std::string FName;
  int32_t FIdent = 0;
};

}  // namespace

std::optional<TBytes> TFormConverter::TryCutBinaryFormFile(TByteSpan formFile, TBindingList& entries) {
  // A property named LangProps is stored as its length byte and its name:
  // a form without those bytes has nothing to cut and keeps its own bytes,
  // so nothing needs writing; it is still read for what the walk checks.
  static constexpr uint8_t kStoredName[] = {9, 'L', 'a', 'n', 'g', 'P', 'r', 'o', 'p', 's'};
  const bool mayCut =
      std::search(formFile.begin(), formFile.end(), std::begin(kStoredName), std::end(kStoredName)) != formFile.end();
  std::optional<TFormBinaryWriter> writer;
  TFormNullHandler nothing;
  if (mayCut) writer.emplace(formFile.size() + 64);
  TBinaryCut cut(mayCut ? static_cast<TFormHandler&>(*writer) : nothing);
  try {
    ReadFormFile(formFile, cut);
  } catch (const Exception&) {
    return std::nullopt;
  }
  if (cut.Lines.LineBreaks() > INT32_MAX) return std::nullopt;

  // The walk stands on a token of every line but the last, except the lines
  // inside a cut after its first; it reports every tenth one.
  FFormName = cut.FormName;
  if (FObserver) {
    const auto lastShown = static_cast<int32_t>(cut.Lines.LineBreaks()) - 2;
    auto range = cut.Ranges.begin();
    for (int32_t line = 0; line <= lastShown; line += 10) {
      while (range != cut.Ranges.end() && range->EndLine <= line) ++range;
      if (range != cut.Ranges.end() && range->StartLine < line) continue;
      FObserver->LineChanged(line);
    }
  }
  entries.insert(entries.end(), cut.Entries.begin(), cut.Entries.end());
  if (cut.Ranges.empty()) return TBytes(formFile.begin(), formFile.end());
  return writer->Take();
}

}  // namespace orv
