#include "run/warnings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "base/text.h"
#include "langfile/lang_conv.h"
#include "langfile/lang_file.h"
#include "langfile/property_table.h"
#include "os/dir_search.h"
#include "os/files.h"
#include "os/paths.h"
#include "run/run_report.h"
#include "winlocale/code_page.h"
#include "winlocale/collation.h"

namespace orv {

namespace {

constexpr int32_t kNone = -1;

// The identifier as a language file takes it: its low 16 bits.
uint16_t LangIdent(int32_t ident) { return static_cast<uint16_t>(ident); }

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What follows the form's name in a binding ("Button1.Caption" of
// "Main.Button1.Caption"): the binding up to its first dot is the form's
// name, as the form pass makes it.
std::string_view BindingValue(std::string_view binding, std::string_view formName) {
  if (binding.size() > formName.size() && binding.substr(0, formName.size()) == formName &&
      binding[formName.size()] == '.')
    return binding.substr(formName.size() + 1);
  const size_t dot = binding.find('.');
  return dot == std::string_view::npos ? binding : binding.substr(dot + 1);
}

// The component a binding names: the first part of its value when the value
// has a dot; nothing for a binding of the form's own property.
std::optional<std::string_view> ComponentOf(std::string_view binding, std::string_view formName) {
  const std::string_view value = BindingValue(binding, formName);
  const size_t dot = value.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return value.substr(0, dot);
}

bool OutlineHolds(const TFormOutline& outline, std::string_view component) {
  return outline.HasObject(component) || outline.HasTopProperty(component);
}

// A name as the user reads it, in the text of the program's other lines. On
// Windows that is the ANSI code page, the names' own: they stay as they are.
// Elsewhere it is UTF-8, turned from the code page of the language files
// unless it is UTF-8 already (a file name on most systems).
std::string Shown(std::string_view name) {
  if (!kFileNamesAreBytes || IsAscii(name) || IsUtf8(name)) return std::string(name);
  return CodePageToUtf8(name, AnsiCodePage());
}

// Names of the code page told apart as the property table tells them:
// those that differ in letter case alone are one. For a name of ASCII
// characters that is SameTextAscii; any other is looked up in the table
// itself, and stands for the table's entry.
struct TTableKey {
  std::string_view Name;
  const void* Entry = nullptr;
  bool operator==(const TTableKey& other) const {
    if (Entry || other.Entry) return Entry == other.Entry;
    return SameTextAscii(Name, other.Name);
  }
};
// The hash of a key: of its entry, or of its name as SameTextAscii tells names apart.
struct TTableKeyHash {
  size_t operator()(const TTableKey& key) const {
    return key.Entry ? std::hash<const void*>()(key.Entry) : SameTextAsciiHash(key.Name);
  }
};

TTableKey KeyOf(std::string_view name, const TzLangProps* table) {
  if (table && !IsAscii(name)) {
    const size_t dot = name.find('.');
    const std::string group(dot == std::string_view::npos ? std::string_view() : name.substr(0, dot));
    const std::string rest(dot == std::string_view::npos ? name : name.substr(dot + 1));
    if (const TzPropItem* entry = table->FindProp(group, rest)) return TTableKey{name, entry};
  }
  return TTableKey{name, nullptr};
}

TTextPlace PlaceOf(const TRunReport& report, TBindingRef ref) {
  const std::vector<TTextPlace>& places = report.Warnings.Places[ref.Form];
  return ref.Binding < places.size() ? places[ref.Binding] : TTextPlace{};
}

std::string_view BindingName(const TRunReport& report, TBindingRef ref) {
  return report.FormFiles[ref.Form].Entries->Name(ref.Binding);
}

int32_t BindingIdent(const TRunReport& report, TBindingRef ref) {
  return report.FormFiles[ref.Form].Entries->Ident(ref.Binding);
}

// Calls Visit for every binding of the report.
template <class TVisit>
void ForEachBinding(const TRunReport& report, TVisit visit) {
  for (size_t f = 0; f < report.FormFiles.size(); ++f) {
    const auto& entries = report.FormFiles[f].Entries;
    for (size_t b = 0; entries && b < entries->Count(); ++b)
      visit(TBindingRef{static_cast<uint32_t>(f), static_cast<uint32_t>(b)});
  }
}

// The identifiers that language files of the run other than Own have texts for and Own lacks.
std::vector<uint16_t> IdentsLacking(const TRunWarnings& warnings, size_t own) {
  std::vector<uint64_t> others(65536 / 64);
  for (size_t l = 0; l < warnings.LangIdents.size(); ++l) {
    if (l == own || !warnings.LangIdents[l]) continue;
    const std::vector<uint64_t>& words = warnings.LangIdents[l]->Words();
    for (size_t w = 0; w < others.size(); ++w) others[w] |= words[w];
  }
  std::vector<uint16_t> lacking;
  const std::vector<uint64_t>& mine = warnings.LangIdents[own]->Words();
  for (size_t w = 0; w < others.size(); ++w) {
    for (uint64_t bits = others[w] & ~mine[w]; bits != 0; bits &= bits - 1)
      lacking.push_back(static_cast<uint16_t>(w * 64 + static_cast<size_t>(std::countr_zero(bits))));
  }
  return lacking;
}

// The language files that hold the bindings after the run: those whose identifiers the run knows.
size_t KnownLangFiles(const TRunWarnings& warnings) {
  return static_cast<size_t>(std::count_if(warnings.LangIdents.begin(), warnings.LangIdents.end(),
                                           [](const auto& idents) { return idents != nullptr; }));
}

// Numbers in order, runs of three or more written as ranges: "3, 7-9, 12".
std::string NumberList(const std::vector<uint16_t>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(numbers[i]);
    if (j >= i + 2) {
      text += "-" + std::to_string(numbers[j]);
      i = j + 1;
    } else {
      i = i + 1;
    }
  }
  return text;
}

// The words of the warnings of a report, after the file each names. The
// names of the files are turned into UTF-8 once.
class TWords {
 public:
  explicit TWords(const TRunReport& report) : FReport(report) {
    for (const TFormFileReport& form : report.FormFiles) FForms.push_back(Shown(form.FileName));
    for (const TLangFileReport& lang : report.LangFiles) FLangs.push_back(Shown(lang.FileName));
  }

  const std::string& Form(size_t form) const { return FForms[form]; }
  const std::string& Lang(size_t lang) const { return FLangs[lang]; }

  // Where a binding stands: its form file, with the line and column in a
  // form saved as text.
  std::string Place(TBindingRef ref) const {
    std::string text;
    AppendPlace(text, ref);
    return text;
  }
  void AppendPlace(std::string& text, TBindingRef ref) const {
    text += FForms[ref.Form];
    const TTextPlace place = PlaceOf(FReport, ref);
    if (place.Line > 0) text.append(":").append(std::to_string(place.Line)).append(":").append(std::to_string(place.Column));
  }
  // "Main.btOk.Caption: identifier 120"
  std::string Binding(TBindingRef ref) const {
    std::string text;
    AppendBinding(text, ref);
    return text;
  }
  void AppendBinding(std::string& text, TBindingRef ref) const {
    const std::string_view name = BindingName(FReport, ref);
    if (IsAscii(name))
      text += name;
    else
      text += Shown(name);
    text.append(": identifier ").append(std::to_string(BindingIdent(FReport, ref)));
  }

  std::string NoText(TBindingRef ref, const std::string& langFiles) const {
    return Binding(ref) + " has no text in " + langFiles;
  }
  std::string MissingComponent(const TRunWarnings::TMissingComponent& missing) const {
    const std::string_view name = BindingName(FReport, missing.Ref);
    const std::string component = Shown(ComponentOf(name, name.substr(0, name.find('.'))).value_or(""));
    std::string text = Binding(missing.Ref) + ": ";
    if (missing.Ancestor == kNone) return text + "the form has no component " + component;
    return text + "neither the form nor its ancestor in " + FForms[static_cast<size_t>(missing.Ancestor)] +
           " has a component " + component;
  }
  // The bindings of a conflict but Member, each with its identifier and
  // where it stands unless that is Member's form file saved in binary, and
  // the identifier the language files keep: ", and 121 at line 30, column
  // 7, 122 at src/Other.dfm; the language files keep 122". At most
  // kConflictOthersShown of them, and then how many more there are: a
  // property bound a thousand times would otherwise give a thousand
  // warnings that each name a thousand bindings.
  std::string ConflictRest(const TRunWarnings::TConflict& conflict, size_t member) const {
    constexpr size_t kConflictOthersShown = 10;
    std::string text = ", and ";
    size_t shown = 0;
    for (size_t i = 0; i < conflict.Bindings.size() && shown < kConflictOthersShown; ++i) {
      if (i == member) continue;
      if (shown++ > 0) text += ", ";
      const TBindingRef other = conflict.Bindings[i];
      text += std::to_string(BindingIdent(FReport, other));
      const TTextPlace place = PlaceOf(FReport, other);
      if (other.Form != conflict.Bindings[member].Form)
        text += " at " + Place(other);
      else if (place.Line > 0)
        text += " at line " + std::to_string(place.Line) + ", column " + std::to_string(place.Column);
    }
    if (const size_t others = conflict.Bindings.size() - 1; others > shown)
      text += ", and " + std::to_string(others - shown) + " more";
    return text + "; the language files keep " +
           std::to_string(LangIdent(BindingIdent(FReport, conflict.Bindings.back())));
  }
  std::string DuplicateName(const TRunWarnings::TDuplicateName& duplicate) const {
    return "the form " + Shown(duplicate.Name) + " has the name of the form in " + FForms[duplicate.First] +
           ": the bindings of both go into one group";
  }
  std::string LangFileLacks(size_t count) const {
    return "no text for " + Plural(count, "identifier", "identifiers") + " that other language files have";
  }
  std::string AncestorNotInRun(const TRunWarnings::TAncestorNotInRun& ancestor) const {
    constexpr size_t kNamesShown = 3;
    std::string text = "the form is inherited and holds no component for " +
                       Plural(ancestor.Bindings.size(), "binding", "bindings") + " (";
    for (size_t i = 0; i < ancestor.Bindings.size() && i < kNamesShown; ++i) {
      if (i > 0) text += ", ";
      text += Shown(BindingName(FReport, TBindingRef{ancestor.Form, ancestor.Bindings[i]}));
    }
    if (ancestor.Bindings.size() > kNamesShown) text += ", ...";
    return text + "); its ancestor's form is not in the run (" + ancestor.Reason +
           "), so whether the components are there cannot be told";
  }

 private:
  const TRunReport& FReport;
  std::vector<std::string> FForms;
  std::vector<std::string> FLangs;
};

// Lines under one heading, at most a number of them; it counts those left out.
class TLineSink {
 public:
  TLineSink(size_t maxLines, const std::function<void(const std::string&)>& line) : FMax(maxLines), FLine(line) {}
  // Whether the next line is shown; one that is not is counted.
  bool Wants() {
    if (FMax == 0 || FShown < FMax) return true;
    ++FLeft;
    return false;
  }
  // The line being made, indented; Send shows it.
  std::string& Begin() { return FText.assign("  "); }
  void Send() {
    ++FShown;
    FLine(FText);
  }
  // The line made of Parts.
  template <class... TParts>
  void Add(const TParts&... parts) {
    std::string& text = Begin();
    (text.append(parts), ...);
    Send();
  }
  void End() {
    if (FLeft > 0) FLine("  ... and " + std::to_string(FLeft) + " more");
  }

 private:
  size_t FMax;
  const std::function<void(const std::string&)>& FLine;
  size_t FShown = 0;
  size_t FLeft = 0;
  std::string FText;  // the line being made
};

}  // namespace

bool IsHint(TWarningKind kind) {
  return kind == TWarningKind::LangFilesDisagree || kind == TWarningKind::AncestorNotInRun;
}

const char* WarningHeading(TWarningKind kind) {
  switch (kind) {
    case TWarningKind::IdentifierWithoutText:
      return "Identifier without text";
    case TWarningKind::ComponentNotInForm:
      return "Component not in the form";
    case TWarningKind::ConflictingBindings:
      return "Conflicting bindings";
    case TWarningKind::DuplicateFormName:
      return "Duplicate form names";
    case TWarningKind::LangFilesDisagree:
      return "Language files that disagree";
    case TWarningKind::AncestorNotInRun:
      return "Ancestor not in the run";
  }
  return "";
}

const char* WarningKey(TWarningKind kind) {
  switch (kind) {
    case TWarningKind::IdentifierWithoutText:
      return "identifierWithoutText";
    case TWarningKind::ComponentNotInForm:
      return "componentNotInForm";
    case TWarningKind::ConflictingBindings:
      return "conflictingBindings";
    case TWarningKind::DuplicateFormName:
      return "duplicateFormName";
    case TWarningKind::LangFilesDisagree:
      return "langFilesDisagree";
    case TWarningKind::AncestorNotInRun:
      return "ancestorNotInRun";
  }
  return "";
}

size_t TRunWarnings::WarningCount() const {
  size_t n = 0;
  for (const TWarningKind kind : kWarningKinds) n += IsHint(kind) ? 0 : Count(kind);
  return n;
}

size_t TRunWarnings::HintCount() const {
  size_t n = 0;
  for (const TWarningKind kind : kWarningKinds) n += IsHint(kind) ? Count(kind) : 0;
  return n;
}

std::optional<std::string> AncestorClassOf(std::string_view unit, std::string_view className) {
  // The tokens of the unit that matter here: identifiers (with their dots)
  // and single characters; comments and quoted texts are passed over.
  std::vector<std::string_view> tokens;
  size_t i = 0;
  const auto isIdentChar = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  while (i < unit.size()) {
    const char c = unit[i];
    if (IsBlank(c)) {
      ++i;
    } else if (c == '{') {
      const size_t end = unit.find('}', i);
      i = end == std::string_view::npos ? unit.size() : end + 1;
    } else if (c == '(' && i + 1 < unit.size() && unit[i + 1] == '*') {
      const size_t end = unit.find("*)", i + 2);
      i = end == std::string_view::npos ? unit.size() : end + 2;
    } else if (c == '/' && i + 1 < unit.size() && unit[i + 1] == '/') {
      const size_t end = unit.find('\n', i);
      i = end == std::string_view::npos ? unit.size() : end + 1;
    } else if (c == '\'') {
      const size_t end = unit.find('\'', i + 1);
      i = end == std::string_view::npos ? unit.size() : end + 1;
    } else if (isIdentChar(c) && c != '.') {
      const size_t start = i;
      while (i < unit.size() && isIdentChar(unit[i])) ++i;
      tokens.push_back(unit.substr(start, i - start));
    } else {
      tokens.push_back(unit.substr(i, 1));
      ++i;
    }
  }
  // ClassName = class ( Ancestor
  for (size_t t = 0; t + 4 < tokens.size(); ++t) {
    if (SameTextAscii(tokens[t], className) && tokens[t + 1] == "=" && SameTextAscii(tokens[t + 2], "class") &&
        tokens[t + 3] == "(") {
      const std::string_view ancestor = tokens[t + 4];
      const size_t dot = ancestor.rfind('.');
      return std::string(dot == std::string_view::npos ? ancestor : ancestor.substr(dot + 1));
    }
  }
  return std::nullopt;
}

TFormFindings FindInForm(const TFormBindings* bindings, TFormSurvey survey) {
  TFormFindings findings;
  const TFormOutline& outline = survey.Outline;
  const std::string& formName = outline.FormName();
  // A form that was not read whole (none of the run's) tells nothing.
  if (outline.Complete()) {
    // Bindings in a row are mostly to one component: its lookup is kept.
    std::optional<std::string_view> last;
    bool lastHeld = false;
    for (size_t b = 0; bindings && b < bindings->Count(); ++b) {
      const std::optional<std::string_view> component = ComponentOf(bindings->Name(b), formName);
      if (!component) continue;
      if (component != last) {
        last = component;
        lastHeld = OutlineHolds(outline, *component);
      }
      if (!lastHeld) findings.NotInForm.push_back(static_cast<uint32_t>(b));
    }
  }
  findings.OutlineHash = outline.Hash();
  findings.Outline = std::make_shared<const TFormOutline>(std::move(survey.Outline));
  findings.Places = std::move(survey.Places);
  return findings;
}

void TWarningFinder::NoteForm(TFormFindings findings) {
  const uint32_t index = static_cast<uint32_t>(FForms.size());
  TFormNotes notes;
  // An inherited form may have them from its ancestor: that is told once
  // every form is read.
  if (findings.Outline->Inherited()) {
    notes.Unresolved = std::move(findings.NotInForm);
  } else {
    for (const uint32_t b : findings.NotInForm) FMissing.push_back({TBindingRef{index, b}, kNone});
  }
  // One form in several folders has one outline, held once.
  notes.Outline = FOutlines.Share(std::move(findings.Outline), findings.OutlineHash);
  FForms.push_back(std::move(notes));
  FWarnings.Places.push_back(std::move(findings.Places));
}

void TWarningFinder::NoteLang(std::shared_ptr<const TIdentSet> idents) {
  FWarnings.LangIdents.push_back(std::move(idents));
}

TRunWarnings TWarningFinder::Find(const TRunReport& report, const TzLangProps* table) {
  TRunWarnings warnings = std::move(FWarnings);
  FWarnings = TRunWarnings();
  FindMissingComponents(report, warnings);
  FindConflicts(report, table, warnings);
  FindDuplicateNames(warnings);
  CountIdentWarnings(report, warnings);
  return warnings;
}

void TWarningFinder::FindMissingComponents(const TRunReport& report, TRunWarnings& warnings) const {
  // The forms by their classes, for the ancestors.
  std::unordered_map<TTableKey, uint32_t, TTableKeyHash> byClass;
  for (size_t f = 0; f < FForms.size(); ++f) {
    if (FForms[f].Outline->Complete())
      byClass.emplace(TTableKey{FForms[f].Outline->ClassName()}, static_cast<uint32_t>(f));
  }
  // The ancestor's form of a form: its index, or why it is not known.
  struct TAncestor {
    int32_t Form = kNone;
    std::string Reason;
  };
  const auto ancestorOf = [&](uint32_t form) {
    const std::string& fileName = report.FormFiles[form].FileName;
    const std::string name = ExtractFileName(fileName);
    const std::string dir = fileName.substr(0, fileName.size() - name.size());
    const std::string unitName = name.substr(0, name.rfind('.')) + ".pas";
    const std::string& className = FForms[form].Outline->ClassName();
    TAncestor ancestor;
    const std::vector<std::string> units = FindEntries(dir, unitName);
    if (units.empty()) {
      ancestor.Reason =
          "no unit " + Shown(unitName) + " beside " + Shown(fileName) + " names the ancestor of " + Shown(className);
      return ancestor;
    }
    const std::string unitPath = dir + units.front();
    std::optional<std::string> ancestorClass;
    try {
      const TBytes unit = ReadFileWhole(unitPath);
      ancestorClass =
          AncestorClassOf(std::string_view(reinterpret_cast<const char*>(unit.data()), unit.size()), className);
    } catch (const Exception& e) {
      ancestor.Reason = Shown(e.Message());
      return ancestor;
    }
    if (!ancestorClass) {
      ancestor.Reason = Shown(unitPath) + " does not derive " + Shown(className) + " from another class";
      return ancestor;
    }
    const auto found = byClass.find(TTableKey{*ancestorClass});
    if (found == byClass.end()) {
      ancestor.Reason = "no form of the run has the class " + Shown(*ancestorClass) + " that " + Shown(unitPath) +
                        " derives " + Shown(className) + " from";
      return ancestor;
    }
    ancestor.Form = static_cast<int32_t>(found->second);
    return ancestor;
  };

  warnings.MissingComponents = FMissing;
  for (size_t f = 0; f < FForms.size(); ++f) {
    std::vector<uint32_t> unresolved = FForms[f].Unresolved;
    if (unresolved.empty()) continue;
    const auto& entries = report.FormFiles[f].Entries;
    const std::string& formName = FForms[f].Outline->FormName();
    std::vector<bool> visited(FForms.size());
    visited[f] = true;
    int32_t nearest = kNone;
    uint32_t current = static_cast<uint32_t>(f);
    std::string reason;
    while (!unresolved.empty() && FForms[current].Outline->Inherited()) {
      const TAncestor ancestor = ancestorOf(current);
      if (ancestor.Form == kNone || visited[static_cast<size_t>(ancestor.Form)]) {
        reason = ancestor.Form == kNone ? ancestor.Reason : "its ancestors lead round in a circle";
        break;
      }
      current = static_cast<uint32_t>(ancestor.Form);
      visited[current] = true;
      if (nearest == kNone) nearest = ancestor.Form;
      std::erase_if(unresolved, [&](uint32_t b) {
        return OutlineHolds(*FForms[current].Outline, *ComponentOf(entries->Name(b), formName));
      });
    }
    if (unresolved.empty()) continue;
    if (!reason.empty()) {
      warnings.AncestorsNotInRun.push_back({static_cast<uint32_t>(f), std::move(unresolved), std::move(reason)});
      continue;
    }
    for (const uint32_t b : unresolved)
      warnings.MissingComponents.push_back({TBindingRef{static_cast<uint32_t>(f), b}, nearest});
  }
  std::sort(warnings.MissingComponents.begin(), warnings.MissingComponents.end(), [](const auto& a, const auto& b) {
    return std::pair(a.Ref.Form, a.Ref.Binding) < std::pair(b.Ref.Form, b.Ref.Binding);
  });
  warnings.Counts[static_cast<size_t>(TWarningKind::ComponentNotInForm)] = warnings.MissingComponents.size();
  warnings.Counts[static_cast<size_t>(TWarningKind::AncestorNotInRun)] = warnings.AncestorsNotInRun.size();
}

void TWarningFinder::FindConflicts(const TRunReport& report, const TzLangProps* table, TRunWarnings& warnings) const {
  // Each property once, with the first identifier it is bound to and
  // whether another binding of it has another; then the bindings of those
  // that do, in the order of the bindings. The properties are found again
  // through a table of open addressing: a run has tens of thousands of
  // bindings, and a node per property would cost more than the rest of the
  // search.
  struct TProperty {
    TTableKey Key;
    size_t Hash;
    uint16_t Ident;
    int32_t Conflict = kNone;
    uint32_t Bindings = 0;
  };
  constexpr uint32_t kEmpty = UINT32_MAX;
  const TTableKeyHash hashOf;
  // Each distinct block of bindings with the property of each of its
  // bindings, found once: one form in several folders gives one block.
  std::unordered_map<const TFormBindings*, std::vector<uint32_t>> propertiesOf;
  size_t distinct = 0;
  for (const TFormFileReport& form : report.FormFiles) {
    if (form.Entries && propertiesOf.try_emplace(form.Entries.get()).second) distinct += form.Entries->Count();
  }
  std::vector<TProperty> list;
  list.reserve(distinct);
  std::vector<uint32_t> slots(std::bit_ceil(distinct + distinct / 2 + 2), kEmpty);
  const size_t mask = slots.size() - 1;
  const auto propertyOf = [&](std::string_view name, uint16_t ident) {
    const TTableKey key = KeyOf(name, table);
    const size_t hash = hashOf(key);
    size_t at = hash & mask;
    while (slots[at] != kEmpty && !(list[slots[at]].Hash == hash && list[slots[at]].Key == key)) at = (at + 1) & mask;
    if (slots[at] == kEmpty) {
      slots[at] = static_cast<uint32_t>(list.size());
      list.push_back(TProperty{key, hash, ident});
    }
    return slots[at];
  };
  std::vector<const std::vector<uint32_t>*> formProperties(report.FormFiles.size());
  for (size_t f = 0; f < report.FormFiles.size(); ++f) {
    const auto& entries = report.FormFiles[f].Entries;
    if (!entries) continue;
    std::vector<uint32_t>& properties = propertiesOf[entries.get()];
    const bool found = properties.size() == entries->Count();
    for (size_t b = 0; b < entries->Count(); ++b) {
      const uint16_t ident = LangIdent(entries->Ident(b));
      if (!found) properties.push_back(propertyOf(entries->Name(b), ident));
      TProperty& property = list[properties[b]];
      ++property.Bindings;
      if (property.Ident != ident && property.Conflict == kNone) {
        property.Conflict = static_cast<int32_t>(warnings.Conflicts.size());
        warnings.Conflicts.emplace_back();
      }
    }
    formProperties[f] = &properties;
  }
  if (warnings.Conflicts.empty()) return;
  for (const TProperty& property : list) {
    if (property.Conflict != kNone) warnings.Conflicts[static_cast<size_t>(property.Conflict)].Bindings.reserve(property.Bindings);
  }
  size_t count = 0;
  ForEachBinding(report, [&](TBindingRef ref) {
    const int32_t conflict = list[(*formProperties[ref.Form])[ref.Binding]].Conflict;
    if (conflict == kNone) return;
    warnings.Conflicts[static_cast<size_t>(conflict)].Bindings.push_back(ref);
    ++count;
  });
  // In the order of their first bindings: a conflict is found at its
  // second identifier, which may come later than the first binding of
  // another (in a form read after the other's).
  std::sort(warnings.Conflicts.begin(), warnings.Conflicts.end(), [](const auto& a, const auto& b) {
    return std::pair(a.Bindings[0].Form, a.Bindings[0].Binding) < std::pair(b.Bindings[0].Form, b.Bindings[0].Binding);
  });
  warnings.Counts[static_cast<size_t>(TWarningKind::ConflictingBindings)] = count;
}

void TWarningFinder::FindDuplicateNames(TRunWarnings& warnings) const {
  // The names of the property table's groups: equal when they differ in
  // letter case alone. Names beyond ASCII are few: each is compared with the
  // others by the collation.
  std::unordered_map<TTableKey, uint32_t, TTableKeyHash> first;
  std::vector<uint32_t> others;
  const TCollationScope collation;
  for (size_t f = 0; f < FForms.size(); ++f) {
    const TFormOutline& outline = *FForms[f].Outline;
    if (!outline.Complete()) continue;
    const std::string& name = outline.FormName();
    const uint32_t form = static_cast<uint32_t>(f);
    if (IsAscii(name)) {
      const auto [at, added] = first.emplace(TTableKey{name}, form);
      if (!added) warnings.DuplicateNames.push_back({form, at->second, name});
      continue;
    }
    const auto same = std::find_if(others.begin(), others.end(), [&](uint32_t other) {
      return CompareText(FForms[other].Outline->FormName(), name) == 0;
    });
    if (same != others.end())
      warnings.DuplicateNames.push_back({form, *same, name});
    else
      others.push_back(form);
  }
  warnings.Counts[static_cast<size_t>(TWarningKind::DuplicateFormName)] = warnings.DuplicateNames.size();
}

void TWarningFinder::CountIdentWarnings(const TRunReport& report, TRunWarnings& warnings) const {
  size_t withoutText = 0;
  for (const auto& idents : warnings.LangIdents) {
    if (!idents) continue;
    ForEachBinding(report,
                   [&](TBindingRef ref) { withoutText += idents->Has(LangIdent(BindingIdent(report, ref))) ? 0 : 1; });
  }
  warnings.Counts[static_cast<size_t>(TWarningKind::IdentifierWithoutText)] = withoutText;

  size_t disagree = 0;
  if (KnownLangFiles(warnings) > 1) {
    std::vector<uint64_t> all(65536 / 64);
    for (const auto& idents : warnings.LangIdents) {
      for (size_t w = 0; idents && w < all.size(); ++w) all[w] |= idents->Words()[w];
    }
    for (const auto& idents : warnings.LangIdents) {
      for (size_t w = 0; idents && w < all.size(); ++w)
        disagree += static_cast<size_t>(std::popcount(all[w] & ~idents->Words()[w]));
    }
  }
  warnings.Counts[static_cast<size_t>(TWarningKind::LangFilesDisagree)] = disagree;
}

void ForEachWarning(const TRunReport& report, const std::function<void(const TWarning&)>& visit) {
  const TRunWarnings& warnings = report.Warnings;
  const TWords words(report);
  const auto bindingWarning = [&](TWarningKind kind, TBindingRef ref) {
    TWarning warning;
    warning.Kind = kind;
    warning.File = report.FormFiles[ref.Form].FileName;
    warning.Place = PlaceOf(report, ref);
    warning.Binding = std::string(BindingName(report, ref));
    warning.Ident = BindingIdent(report, ref);
    return warning;
  };

  ForEachBinding(report, [&](TBindingRef ref) {
    for (size_t l = 0; l < warnings.LangIdents.size(); ++l) {
      const auto& idents = warnings.LangIdents[l];
      if (!idents || idents->Has(LangIdent(BindingIdent(report, ref)))) continue;
      TWarning warning = bindingWarning(TWarningKind::IdentifierWithoutText, ref);
      warning.LangFile = report.LangFiles[l].FileName;
      warning.Message = words.NoText(ref, words.Lang(l));
      visit(warning);
    }
  });
  for (const auto& missing : warnings.MissingComponents) {
    TWarning warning = bindingWarning(TWarningKind::ComponentNotInForm, missing.Ref);
    warning.Message = words.MissingComponent(missing);
    visit(warning);
  }
  for (const auto& conflict : warnings.Conflicts) {
    for (size_t i = 0; i < conflict.Bindings.size(); ++i) {
      TWarning warning = bindingWarning(TWarningKind::ConflictingBindings, conflict.Bindings[i]);
      warning.Message = words.Binding(conflict.Bindings[i]) + words.ConflictRest(conflict, i);
      visit(warning);
    }
  }
  for (const auto& duplicate : warnings.DuplicateNames) {
    TWarning warning;
    warning.Kind = TWarningKind::DuplicateFormName;
    warning.File = report.FormFiles[duplicate.Form].FileName;
    warning.Message = words.DuplicateName(duplicate);
    visit(warning);
  }
  if (KnownLangFiles(warnings) > 1) {
    for (size_t l = 0; l < warnings.LangIdents.size(); ++l) {
      if (!warnings.LangIdents[l]) continue;
      for (const uint16_t ident : IdentsLacking(warnings, l)) {
        TWarning warning;
        warning.Kind = TWarningKind::LangFilesDisagree;
        warning.File = warning.LangFile = report.LangFiles[l].FileName;
        warning.Ident = ident;
        warning.Message = "no text for identifier " + std::to_string(ident) + ", which other language files have";
        visit(warning);
      }
    }
  }
  for (const auto& ancestor : warnings.AncestorsNotInRun) {
    TWarning warning;
    warning.Kind = TWarningKind::AncestorNotInRun;
    warning.File = report.FormFiles[ancestor.Form].FileName;
    warning.Message = words.AncestorNotInRun(ancestor);
    visit(warning);
  }
}

void ForEachWarningLine(const TRunReport& report, size_t maxLines,
                        const std::function<void(const std::string&)>& line) {
  const TRunWarnings& warnings = report.Warnings;
  const TWords words(report);
  for (const TWarningKind kind : kWarningKinds) {
    const size_t count = warnings.Count(kind);
    if (count == 0) continue;
    line(std::string(WarningHeading(kind)) + ": " +
         (IsHint(kind) ? Plural(count, "hint", "hints") : Plural(count, "warning", "warnings")));
    TLineSink sink(maxLines, line);
    switch (kind) {
      case TWarningKind::IdentifierWithoutText: {
        // A line per binding, with every language file that lacks its
        // text. Bindings in a row mostly lack their texts in the same
        // language files: their list is made once for them.
        std::vector<size_t> lacking;
        std::vector<size_t> listed;
        std::string langFiles;
        ForEachBinding(report, [&](TBindingRef ref) {
          const uint16_t ident = LangIdent(BindingIdent(report, ref));
          lacking.clear();
          for (size_t l = 0; l < warnings.LangIdents.size(); ++l) {
            if (warnings.LangIdents[l] && !warnings.LangIdents[l]->Has(ident)) lacking.push_back(l);
          }
          if (lacking.empty() || !sink.Wants()) return;
          if (lacking != listed) {
            listed = lacking;
            langFiles.clear();
            for (const size_t l : lacking) langFiles.append(langFiles.empty() ? "" : ", ").append(words.Lang(l));
          }
          std::string& text = sink.Begin();
          words.AppendPlace(text, ref);
          text += ": ";
          words.AppendBinding(text, ref);
          text.append(" has no text in ").append(langFiles);
          sink.Send();
        });
        break;
      }
      case TWarningKind::ComponentNotInForm:
        for (const auto& missing : warnings.MissingComponents) {
          if (sink.Wants()) sink.Add(words.Place(missing.Ref), ": ", words.MissingComponent(missing));
        }
        break;
      case TWarningKind::ConflictingBindings:
        // A line per property, at its first binding, with the others.
        for (const auto& conflict : warnings.Conflicts) {
          if (sink.Wants())
            sink.Add(words.Place(conflict.Bindings[0]), ": ", words.Binding(conflict.Bindings[0]),
                     words.ConflictRest(conflict, 0));
        }
        break;
      case TWarningKind::DuplicateFormName:
        for (const auto& duplicate : warnings.DuplicateNames) {
          if (sink.Wants()) sink.Add(words.Form(duplicate.Form), ": ", words.DuplicateName(duplicate));
        }
        break;
      case TWarningKind::LangFilesDisagree:
        // A line per language file, with every identifier it lacks.
        for (size_t l = 0; l < warnings.LangIdents.size(); ++l) {
          if (!warnings.LangIdents[l]) continue;
          const std::vector<uint16_t> lacking = IdentsLacking(warnings, l);
          if (lacking.empty() || !sink.Wants()) continue;
          sink.Add(words.Lang(l), ": ", words.LangFileLacks(lacking.size()), ": ", NumberList(lacking));
        }
        break;
      case TWarningKind::AncestorNotInRun:
        for (const auto& ancestor : warnings.AncestorsNotInRun) {
          if (sink.Wants()) sink.Add(words.Form(ancestor.Form), ": ", words.AncestorNotInRun(ancestor));
        }
        break;
    }
    sink.End();
  }
}

std::shared_ptr<const TIdentSet> IdentsOf(const TzLangConv& oldFile) {
  auto idents = std::make_shared<TIdentSet>();
  for (int32_t i = 0; i < oldFile.OldIdentCount(); ++i) idents->Add(oldFile.GetOldIdent(i).Ident);
  return idents;
}

std::shared_ptr<const TIdentSet> IdentsOf(const TzLangFile& file) {
  auto idents = std::make_shared<TIdentSet>();
  for (const TzIdentRec& ident : file.Idents()) idents->Add(ident.Ident);
  return idents;
}

EWarningsFound::EWarningsFound(std::shared_ptr<const TRunReport> report)
    : Exception("The run found " + Plural(report->Warnings.WarningCount(), "warning", "warnings") +
                ", and a strict run writes nothing when it finds any; nothing was written"),
      FReport(std::move(report)) {}

}  // namespace orv
