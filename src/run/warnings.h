#pragma once

// The warnings of a run: what in a project makes its upgrade carry bindings
// that will not work, found while the run reads the project and before it
// writes anything, so that the user can repair the project first (a dry run
// finds the same). They do not stop a run, unless the run is strict
// (TRunner::SetStrict).
//
// Warnings, by kind:
//   - Identifier without text: a binding's identifier has no text in a
//     language file that holds the bindings once the run is done (one
//     converted, one given bindings, or one in the 2.00 layout that holds
//     them already); after the upgrade the property shows an empty text in
//     that language. One warning per binding and language file. An
//     identifier listed with an empty text has a text.
//   - Component not in the form: what follows the form's name in a binding
//     has a dot, and its first part names neither an object of the form at
//     any depth nor a property that the form's top object stores (a binding
//     without a dot, or one such as Font.Name, may be one of the form's
//     own). An inherited form holds only what it changes of its ancestor's
//     form: there the ancestor's form is looked in too, found among the
//     forms of the run by the class that the form's unit (the .pas file
//     beside it) derives the form's class from, and its own ancestor in
//     turn. Where that chain ends outside the run, whether such a binding
//     names a component cannot be told: a hint says so, and no warning.
//   - Conflicting bindings: one qualified property (its form, letter case
//     ignored as the language files' property table ignores it) bound to
//     different identifiers, in one form or in forms of the same name. The
//     language files keep the identifier of the last of them, as the table
//     takes a later binding of a name. One warning per binding of such a
//     property.
//   - Duplicate form names: two form files whose top objects have the same
//     name, whose bindings therefore go into one group of the property
//     table. One warning for each form after the first of that name.
// Hints, which are not warnings (not counted as such, no fault of a strict
// run):
//   - Language files that disagree: an identifier that some language files
//     of the run have a text for and others lack, as when a text was added
//     to one language only. One per language file and identifier.
//   - Ancestor not in the run: an inherited form whose bindings name objects
//     it does not hold itself, while its ancestor's form is not among the
//     forms of the run. One per form.
//
// Only the bindings of the run itself are looked at: those that a window
// kept from its earlier presses were looked at by those presses. The names
// of a form's objects come from the reading that cuts the form (TFormSurvey),
// and the identifiers of a language file from its reading by the run; what
// a report holds of the warnings is these facts, and each warning is worded
// when it is shown.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "formpass/form_survey.h"
#include "run/shared_pool.h"

namespace orv {

class TzLangConv;
class TzLangFile;
class TzLangProps;
struct TFormFileReport;
struct TRunReport;

enum class TWarningKind : uint8_t {
  IdentifierWithoutText,
  ComponentNotInForm,
  ConflictingBindings,
  DuplicateFormName,
  LangFilesDisagree,  // a hint
  AncestorNotInRun,   // a hint
};
inline constexpr size_t kWarningKindCount = 6;
inline constexpr TWarningKind kWarningKinds[kWarningKindCount] = {
    TWarningKind::IdentifierWithoutText, TWarningKind::ComponentNotInForm, TWarningKind::ConflictingBindings,
    TWarningKind::DuplicateFormName,     TWarningKind::LangFilesDisagree,  TWarningKind::AncestorNotInRun,
};

bool IsHint(TWarningKind kind);
// The heading of the kind's lines: "Identifier without text".
const char* WarningHeading(TWarningKind kind);
// The kind's name for programs: "identifierWithoutText".
const char* WarningKey(TWarningKind kind);

// The identifiers that a language file has a text for.
class TIdentSet {
 public:
  TIdentSet() : FWords(65536 / 64) {}
  void Add(uint16_t ident) { FWords[ident / 64] |= uint64_t{1} << (ident % 64); }
  bool Has(uint16_t ident) const { return (FWords[ident / 64] >> (ident % 64)) & 1; }
  const std::vector<uint64_t>& Words() const { return FWords; }

 private:
  std::vector<uint64_t> FWords;  // one bit per identifier number
};

// The identifiers of a language file read in the old layout, or in a newer one.
std::shared_ptr<const TIdentSet> IdentsOf(const TzLangConv& oldFile);
std::shared_ptr<const TIdentSet> IdentsOf(const TzLangFile& file);

// A binding of a run's report: the form file's index in the report and the
// binding's index among that form's bindings.
struct TBindingRef {
  uint32_t Form = 0;
  uint32_t Binding = 0;
  bool operator==(const TBindingRef&) const = default;
};

// What a report holds of its warnings: the facts they are worded from.
struct TRunWarnings {
  // Per form file of the report: the place of each of its bindings in a
  // form saved as text; empty for a binary form file.
  std::vector<std::vector<TTextPlace>> Places;
  // Per language file of the report: the identifiers it has a text for;
  // null for one that does not hold the bindings after the run.
  std::vector<std::shared_ptr<const TIdentSet>> LangIdents;

  // A binding whose component is not in the form. Ancestor: the form file
  // of the form's ancestor, which was looked in too, or -1 for none.
  struct TMissingComponent {
    TBindingRef Ref;
    int32_t Ancestor = -1;
  };
  std::vector<TMissingComponent> MissingComponents;
  // The bindings of one property bound to different identifiers, in the
  // order the language files take them; they keep the last one's.
  struct TConflict {
    std::vector<TBindingRef> Bindings;
  };
  std::vector<TConflict> Conflicts;
  // A form file whose form has the name of the form of an earlier one.
  struct TDuplicateName {
    uint32_t Form = 0;
    uint32_t First = 0;
    std::string Name;  // the form's
  };
  std::vector<TDuplicateName> DuplicateNames;
  // An inherited form some of whose bindings cannot be told about, and why.
  struct TAncestorNotInRun {
    uint32_t Form = 0;
    std::vector<uint32_t> Bindings;
    std::string Reason;
  };
  std::vector<TAncestorNotInRun> AncestorsNotInRun;

  // How many of each kind (as TWarningKind numbers them).
  std::array<size_t, kWarningKindCount> Counts{};

  size_t Count(TWarningKind kind) const { return Counts[static_cast<size_t>(kind)]; }
  size_t WarningCount() const;
  size_t HintCount() const;
};

// One warning or hint as it is shown.
struct TWarning {
  TWarningKind Kind = TWarningKind::IdentifierWithoutText;
  std::string File;              // the form file or language file it names, as the run has it
  TTextPlace Place;              // in a form saved as text; line 0 elsewhere
  std::string Binding;           // the binding it is about, in the code page; or empty
  std::optional<int32_t> Ident;  // the identifier, as the form file stores it
  std::string LangFile;          // the language file it is about, or empty
  // What is wrong, as the line after the file says it, in the text of the
  // program's other lines: UTF-8, on Windows the ANSI code page.
  std::string Message;
};

// Every warning and hint of Report, kind by kind in the order of
// TWarningKind, each kind in the order of the files.
void ForEachWarning(const TRunReport& report, const std::function<void(const TWarning&)>& visit);

// The warnings and hints of Report as lines of text in UTF-8, kind by kind:
// a heading with the count ("Identifier without text: 3 warnings"), then a
// line per warning, indented by two blanks, beginning with the file it names
// and, in a form saved as text, the line and column of the binding
// ("  src/Main.dfm:12:7: Main.btOk.Caption: identifier 120 has no text in
// lang/De.lng"). A binding without text in several language files takes one
// line naming them all, and a language file that lacks texts others have
// one line listing them. At most MaxLines lines under a heading (0: no
// limit), and then one that says how many more there are.
void ForEachWarningLine(const TRunReport& report, size_t maxLines, const std::function<void(const std::string&)>& line);

// The class that the unit source Unit derives ClassName from
// ("TMain = class(TBase)" gives "TBase"; "class(Forms.TForm)" gives
// "TForm"), letter case ignored, comments and quoted texts passed over;
// nothing when it declares no such class.
std::optional<std::string> AncestorClassOf(std::string_view unit, std::string_view className);

class TFormBindings;

// What the warnings need of one form file, found from the form alone where
// the form is read, on the thread that cuts it: its survey, and the
// bindings whose component its own objects do not hold.
// Shared by the copies of one form in several folders.
struct TFormFindings {
  std::shared_ptr<const TFormOutline> Outline;  // the survey's
  std::vector<TTextPlace> Places;               // the survey's
  std::vector<uint32_t> NotInForm;              // indexes among the form's bindings
  size_t OutlineHash = 0;                       // TFormOutline::Hash of the outline
};
TFormFindings FindInForm(const TFormBindings* bindings, TFormSurvey survey);

// Finds the warnings of a run from what the run notes as it reads: each
// form file with its bindings and findings, in the order of the report,
// then each language file, then the property table the language files are
// given.
class TWarningFinder {
 public:
  // The next form file of the report.
  void NoteForm(TFormFindings findings);
  // The next language file of the report: the identifiers it has texts
  // for, or null when it does not hold the bindings once the run is done.
  void NoteLang(std::shared_ptr<const TIdentSet> idents);
  // Every warning of Report, whose files were noted; Table is the property
  // table the language files are given, or null when there is none.
  TRunWarnings Find(const TRunReport& report, const TzLangProps* table);

 private:
  // What is kept of a form for the warnings found once every form is read.
  struct TFormNotes {
    std::shared_ptr<const TFormOutline> Outline;
    // The bindings of an inherited form that name no object of the form itself.
    std::vector<uint32_t> Unresolved;
  };
  void FindMissingComponents(const TRunReport& report, TRunWarnings& warnings) const;
  void FindConflicts(const TRunReport& report, const TzLangProps* table, TRunWarnings& warnings) const;
  void FindDuplicateNames(TRunWarnings& warnings) const;
  void CountIdentWarnings(const TRunReport& report, TRunWarnings& warnings) const;

  std::vector<TFormNotes> FForms;
  TSharedPool<TFormOutline> FOutlines;
  std::vector<TRunWarnings::TMissingComponent> FMissing;  // found in the form alone
  TRunWarnings FWarnings;
};

// Raised by a strict run that finds warnings, before anything is written;
// it carries the run's report, as a check would have given it.
class EWarningsFound : public Exception {
 public:
  explicit EWarningsFound(std::shared_ptr<const TRunReport> report);
  const TRunReport& Report() const { return *FReport; }

 private:
  std::shared_ptr<const TRunReport> FReport;
};

}  // namespace orv
