// The direct cut of a binary form file, without its text.
//
// It must agree with the walk over the form's text (text_walk_cut.cpp): for
// every form it takes, the same bytes, bindings, line reports and errors. A
// change to either way is a change to both, or a construct that this way
// leaves to the walk; the differential tests and the fuzz target hold the
// two against each other.
//
// The walk finds each LangProps collection by its tokens; in the binary form
// that is a property named LangProps whose value is a collection. Cutting it
// out of the text and reading the text back gives the form without that
// property, every other value as a trip through the text gives it back
// (TFormTextRoundTrip). So the form is read once, the LangProps collections
// are taken out on the way, the rest makes that trip part by part into a
// binary writer, and the line breaks of the text are counted for the line
// reports instead of written, by the text writer's own layout
// (TFormTextLineCount).
//
// Whatever this way cannot be sure to do exactly as the walk does, it
// refuses, and says which construct it was, with nothing appended and
// nothing reported; the walk then does the work, and gives the error
// messages. It refuses
//   - an item of a LangProps collection that is not a plain pair: an order
//     value, other than two properties, a property name that is no
//     identifier, a first value that is not an 8-bit text of one token, a
//     second value that is not an integer of 32 bits (TLangPropsItem);
//   - any other value, or an object, inside a LangProps collection;
//   - a name or a value that the trip through the text refuses
//     (TFormTextRoundTrip);
//   - a text of more lines than a line number holds.
// The refusal stops the reader where it comes (ETextTripRefused, caught
// here and nowhere else). A damaged stream is no refusal: the reader's error
// is the one the walk gets from the same reader, at the same place, since
// every part before it that the text writer refuses is refused here first.

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <variant>

#include "formpass/cut_ways.h"
#include "formstream/form_binary_reader.h"
#include "formstream/form_binary_writer.h"
#include "formstream/form_names.h"
#include "formstream/form_outline.h"
#include "formstream/form_text_round_trip.h"
#include "formstream/form_text_writer.h"

namespace orv {

namespace {

// Leaves the form to the walk over its text, saying why.
[[noreturn]] void Refuse(const std::string& reason) { throw ETextTripRefused(reason); }

// Whether an item's first value reads as one token of the walk, whose text
// without its quotes is the value itself: no blank, control character,
// delimiter or quote in it.
bool IsPlainToken(std::string_view bytes) {
  // Looked up, not searched for: every binding's name passes here.
  static constexpr auto kEndsToken = [] {
    std::array<bool, 256> ends{};
    for (size_t code = 0; code <= ' '; ++code) ends[code] = true;
    ends['\''] = true;
    for (const char c : kFormDelimiters) ends[static_cast<unsigned char>(c)] = true;
    return ends;
  }();
  if (bytes.empty()) return false;
  for (const char c : bytes) {
    if (kEndsToken[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

// One item of a LangProps collection as the walk takes it, by position:
//   item
//     <name> = 'Button1.Caption'     an 8-bit text of one token
//     <name> = 12                    an integer of 32 bits
//   end
// The names are skipped but must be identifiers for the text to hold them.
// Anything else in an item is refused.
class TLangPropsItem {
 public:
  void Begin(const TItemOrder& order) {
    if (order.HasOrder) Refuse("a LangProps item with an order value");
    FProperties = 0;
  }
  void Property(std::string_view name) {
    if (!IsFormIdent(name)) Refuse("a LangProps item with a property name that is not an identifier");
    if (++FProperties > 2) Refuse("a LangProps item of more than two properties");
  }
  void Text(TValueType type, std::string_view bytes) {
    const bool eightBit = type == TValueType::String || type == TValueType::LString;
    if (FProperties != 1) Refuse("a LangProps item whose second value is a text");
    if (!eightBit || !IsPlainToken(bytes))
      Refuse("a LangProps item whose first value is not an 8-bit text of one token");
    FName.assign(bytes);
  }
  void Integer(int64_t value) {
    if (FProperties != 2) Refuse("a LangProps item whose first value is an integer");
    if (value < INT32_MIN || value > INT32_MAX) Refuse("a LangProps item whose second value is beyond 32 bits");
    FIdent = static_cast<int32_t>(value);
  }
  TBinding End(const std::string& formName) const {
    if (FProperties != 2) Refuse("a LangProps item of fewer than two properties");
    return TBinding{formName + "." + FName, FIdent};
  }

 private:
  int FProperties = 0;  // seen so far
  std::string FName;
  int32_t FIdent = 0;
};

// Reads a form once: every part goes on to the line count, and every part
// outside a LangProps collection makes the trip through the text into the
// target; the LangProps collections give bindings and the lines they cover.
class TBinaryCut : public TFormHandler {
 public:
  // Outline, when not null, notes the objects of the form on the way.
  TBinaryCut(TFormHandler& target, TFormOutline* outline) : FTrip(target), FOutline(outline) {}

  const std::string& FormName() const { return FFormName; }
  TBindingList TakeEntries() { return std::move(FEntries); }
  // Lines only: where each cut starts and the line after it.
  const std::vector<TTextRange>& Cuts() const { return FCuts; }
  // The index of the last line of the text: the one its last line break ends.
  int32_t LastLine() const { return static_cast<int32_t>(FLines.LineBreaks()) - 1; }
  // Refuses a text of more lines than a line number holds.
  void CheckLineCount() const {
    if (FLines.LineBreaks() > INT32_MAX) Refuse("a text of more lines than a line number holds");
  }

  void BeginObject(const TObjectHeader& header) override {
    if (FOutline) FOutline->BeginObject(header);
    FLines.BeginObject(header);
    RefuseInsideCut();
    TakeFormName(header);
    FTrip.BeginObject(header);
  }
  void EndProperties() override {
    RefuseInsideCut();
    FTrip.EndProperties();
  }
  void EndObject() override {
    if (FOutline) FOutline->EndObject();
    FLines.EndObject();
    RefuseInsideCut();
    FTrip.EndObject();
  }

  void Property(std::string_view name) override {
    if (FOutline) FOutline->Property(name);
    if (FCutting) return FItem.Property(name);
    if (name == kLangProps) return HoldLangProps();
    FTrip.Property(name);
  }

  void Scalar(TValueType type) override {
    FLines.Scalar(type);
    PassValue();
    FTrip.Scalar(type);
  }
  void Integer(TValueType type, int64_t value) override {
    FLines.Integer(type, value);
    if (FCutting) return FItem.Integer(value);
    PassValue();
    FTrip.Integer(type, value);
  }
  void Float(TValueType type, TFloatBits bits) override {
    FLines.Float(type, bits);
    PassValue();
    FTrip.Float(type, bits);
  }
  void Currency(int64_t units) override {
    FLines.Currency(units);
    PassValue();
    FTrip.Currency(units);
  }
  void Text(TValueType type, std::string_view bytes) override {
    FLines.Text(type, bytes);
    if (FCutting) return FItem.Text(type, bytes);
    PassValue();
    FTrip.Text(type, bytes);
  }
  void Ident(std::string_view name) override {
    FLines.Ident(name);
    PassValue();
    FTrip.Ident(name);
  }
  void Binary(std::string_view bytes) override {
    FLines.Binary(bytes);
    PassValue();
    FTrip.Binary(bytes);
  }
  void BeginSet() override {
    FLines.BeginSet();
    PassValue();
    FTrip.BeginSet();
  }
  void SetElement(std::string_view name) override { FTrip.SetElement(name); }
  void EndSet() override {
    FLines.EndSet();
    FTrip.EndSet();
  }
  void BeginList() override {
    FLines.BeginList();
    PassValue();
    FTrip.BeginList();
  }
  void EndList() override {
    FLines.EndList();
    FTrip.EndList();
  }

  void BeginCollection() override {
    if (FOutline) FOutline->BeginCollection();
    FLines.BeginCollection();
    if (FHeld) return BeginCut();
    PassValue();
    FTrip.BeginCollection();
  }
  void BeginItem(const TItemOrder& order) override {
    FLines.BeginItem(order);
    if (FCutting) return FItem.Begin(order);
    FTrip.BeginItem(order);
  }
  void EndItem() override {
    FLines.EndItem();
    if (FCutting) return FEntries.push_back(FItem.End(FFormName));
    FTrip.EndItem();
  }
  void EndCollection() override {
    if (FOutline) FOutline->EndCollection();
    FLines.EndCollection();
    if (FCutting) return EndCut();
    FTrip.EndCollection();
  }

 private:
  // Inside a LangProps collection only items and their two values may come.
  void RefuseInsideCut() const {
    if (FCutting) Refuse("an object, or a value other than a text or an integer, inside a LangProps collection");
  }
  // The form's name is the top object's name, or its class when it has none.
  void TakeFormName(const TObjectHeader& header) {
    if (FSeenTop) return;
    FSeenTop = true;
    FFormName = std::string(header.Name.empty() ? header.ClassName : header.Name);
  }
  // A property LangProps is held back: a collection as its value is cut,
  // from the property's line on.
  void HoldLangProps() {
    FHeld = true;
    FCutStart = FLines.LineBreaks();
  }
  // Any value but a collection goes on, and a held LangProps name with it.
  void PassValue() {
    RefuseInsideCut();
    if (!FHeld) return;
    FHeld = false;
    FTrip.Property(kLangProps);
  }
  // From the collection of a held LangProps up to its end nothing goes on.
  void BeginCut() {
    FHeld = false;
    FCutting = true;
  }
  // The cut covers the lines up to the one after the collection.
  void EndCut() {
    FCutting = false;
    TTextRange cut;
    cut.StartLine = static_cast<int32_t>(FCutStart);
    cut.EndLine = static_cast<int32_t>(FLines.LineBreaks());
    FCuts.push_back(cut);
  }

  TFormTextRoundTrip FTrip;
  TFormOutline* FOutline;
  TFormTextLineCount FLines;
  std::string FFormName;
  TBindingList FEntries;
  std::vector<TTextRange> FCuts;
  bool FSeenTop = false;
  bool FHeld = false;  // a property LangProps whose value has not come yet
  int64_t FCutStart = 0;
  bool FCutting = false;  // inside a LangProps collection
  TLangPropsItem FItem;
};

// The line reports of the walk: it stands on a token of every line but the
// last, except the lines inside a cut after its first, and reports every
// kLineReportStep-th line it stands on.
void ReportLines(TFormPassObserver& observer, int32_t lastLine, const std::vector<TTextRange>& cuts) {
  auto cut = cuts.begin();
  for (int32_t line = 0; line < lastLine; line += kLineReportStep) {
    while (cut != cuts.end() && cut->EndLine <= line) ++cut;
    if (cut != cuts.end() && cut->StartLine < line) continue;
    observer.LineChanged(line);
  }
}

}  // namespace

std::variant<TPiecedBytes, TCutRefusal> CutBinaryFormFile(TByteSpan formFile, TCutOutput& output) {
  // The long values (pictures, above all) stay where they are: the new form
  // file views them in FormFile.
  TFormBinaryWriter writer;
  writer.ViewValuesOf(formFile);
  if (output.Outline) output.Outline->Clear();
  TBinaryCut cut(writer, output.Outline);
  try {
    ReadFormFile(formFile, cut);
    cut.CheckLineCount();
  } catch (const ETextTripRefused& e) {
    return TCutRefusal{e.Reason()};
  }

  output.FormName = cut.FormName();
  if (output.Observer) ReportLines(*output.Observer, cut.LastLine(), cut.Cuts());
  // Moved, not copied: a form may have thousands.
  TBindingList entries = cut.TakeEntries();
  if (output.Entries.empty())
    output.Entries = std::move(entries);
  else
    output.Entries.insert(output.Entries.end(), std::make_move_iterator(entries.begin()),
                          std::make_move_iterator(entries.end()));
  // A form without a LangProps collection keeps its own bytes.
  if (cut.Cuts().empty()) return TPiecedBytes::ViewOf(formFile);
  return writer.TakePieces();
}

}  // namespace orv
