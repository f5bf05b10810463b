#include "run/conversion_run.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "run/error_text.h"
#include "run/failure_words.h"
#include "run/form_copies.h"
#include "run/in_order.h"
#include "run/run_faults.h"
#include "run/shared_pool.h"
#include "run/text_keys.h"
#include "run/warnings.h"
#include "formpass/form_converter.h"
#include "formstream/text_saved_form.h"
#include "langfile/lang_conv.h"
#include "langfile/lang_file.h"
#include "langfile/lang_layout.h"
#include "winlocale/collation.h"
#include "winlocale/format_settings.h"
#include "os/dir_search.h"
#include "base/errors.h"
#include "os/files.h"
#include "os/interrupts.h"
#include "os/paths.h"
#include "os/replace_set.h"
#include "base/text.h"

namespace orv {

namespace {

// Shows nothing: the check works unseen, and a run may be driven without a display.
class TSilentObserver : public TRunObserver {
 public:
  void FileChanged(const std::string&) override {}
  void LineChanged(int32_t) override {}
};

// The directories a run may write in, absolute and free of links: each
// source directory (with its subdirectories when the run is recursive) and
// the language directory, but for a backup directory inside them. A file of
// the run that is a symbolic link is followed only where it leads into
// them: its target is replaced there, in place, and its temporary file lies
// there, where the next run looks for what a killed run left. One that
// leads anywhere else is refused, so that nothing outside the directories
// named is touched.
class TRunPlaces {
 public:
  TRunPlaces(const std::vector<std::string>& sourceDirs, const std::string& langDir, const std::string& backupDir,
             bool recursive)
      : FSourceDirs(sourceDirs), FLangDir(langDir), FBackupDir(backupDir), FRecursive(recursive) {}

  // Raises EFOpenError when FileName is a link leading out of the places;
  // notes the directory of one leading into them (LinkedDirs).
  void CheckLink(const std::string& fileName) {
    const std::optional<TLinkTarget> link = LinkTargetOf(fileName);
    if (!link) return;
    if (!Inside(link->Directory))
      throw EFOpenError(fileName, "it is a link to " + link->Text +
                                      ", outside the directories of the run; nothing outside them is written");
    if (std::find(FLinkedDirs.begin(), FLinkedDirs.end(), link->Directory) == FLinkedDirs.end())
      FLinkedDirs.push_back(link->Directory);
  }

  const std::vector<std::string>& LinkedDirs() const { return FLinkedDirs; }

 private:
  static bool Within(const std::string& dir, const std::string& tree) {
    const std::string prefix = !tree.empty() && tree.back() == kPathDelim ? tree : tree + kPathDelim;
    return dir == tree || dir.compare(0, prefix.size(), prefix) == 0;
  }

  bool Inside(const std::string& dir) {
    if (dir.empty()) return false;  // where the link leads cannot be told
    if (FReal.empty()) {
      // Found once, when the first link asks.
      for (const std::string& source : FSourceDirs) FReal.push_back({RealDirectoryOf(source), FRecursive});
      FReal.push_back({RealDirectoryOf(FLangDir), false});
      FRealBackup = FBackupDir.empty() ? std::string() : RealDirectoryOf(FBackupDir);
    }
    for (const auto& [place, tree] : FReal) {
      if (place.empty() || !(dir == place || (tree && Within(dir, place)))) continue;
      // The backup directory holds copies, not the project's files.
      if (!FRealBackup.empty() && FRealBackup != place && Within(dir, FRealBackup)) return false;
      return true;
    }
    return false;
  }

  const std::vector<std::string>& FSourceDirs;
  const std::string& FLangDir;
  const std::string& FBackupDir;
  bool FRecursive;
  std::vector<std::pair<std::string, bool>> FReal;  // each place, and whether its subdirectories count
  std::string FRealBackup;
  std::vector<std::string> FLinkedDirs;
};

// The directory search of one pass. The box text is used as it stands,
// with a separator after it unless it ends in one. A directory that cannot
// be searched is a fault, named by Role: a mistyped one would otherwise
// pass for one without files; so is a name with nothing behind it, and a
// link that leads out of the run's places, each left out of the run.
// Nothing when the directory cannot be searched.
std::optional<std::vector<std::string>> FindPassFiles(const std::string& dir, const char* pattern,
                                                      std::string_view role, TRunPlaces& places,
                                                      TFaultList& faults) {
  const std::string prefix = DirPrefix(dir);
  std::vector<std::string> names;
  try {
    // An empty text searches the root, as the separator alone names it.
    CheckDirectory(dir.empty() ? prefix : dir, role);
    names = FindEntries(prefix, pattern);
  } catch (...) {
    faults.Note();
    return std::nullopt;
  }
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    try {
      // A dangling link would be created by the language file loaders,
      // outside the directory and even in a dry run.
      CheckPresent(prefix + name);
      places.CheckLink(prefix + name);
      paths.push_back(prefix + name);
    } catch (...) {
      faults.Note();
    }
  }
  return paths;
}

// The form files of Dir, then, when Recursive, those of each subdirectory
// in the order of their names, depth first. A link to a directory is not
// followed: it could lead out of the project, or round in a circle; nor is
// the directory whose identity is Skipped (FileIdentityOf), when given.
std::vector<std::string> FindFormFiles(const std::string& dir, bool recursive, const std::string& skipped,
                                       TRunPlaces& places, TFaultList& faults) {
  std::optional<std::vector<std::string>> found = FindPassFiles(dir, "*.dfm", "source directory", places, faults);
  if (!found) return {};
  std::vector<std::string> paths = std::move(*found);
  if (!recursive) return paths;
  const std::string prefix = DirPrefix(dir);
  std::vector<std::string> subs;
  try {
    subs = FindSubdirectories(prefix);
  } catch (...) {
    faults.Note();
  }
  for (const std::string& sub : subs) {
    // The backup directory inside a source tree holds copies of forms as
    // they were: cut as forms of the project, they would be backups no more.
    if (!skipped.empty() && FileIdentityOf(prefix + sub) == skipped) continue;
    std::vector<std::string> inner = FindFormFiles(prefix + sub, true, skipped, places, faults);
    paths.insert(paths.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
  }
  return paths;
}

// What tells one file from another however it is named ("src/A.dfm",
// "src/./A.dfm", the same folder reached through a bind mount, a second
// hard link): the file's identity on its disk, or where the system cannot
// tell, its path made absolute and plain.
// Size receives the file's size.
std::string SameFileKey(const std::string& fileName, uint64_t& size) {
  if (std::string identity = FileIdentityOf(fileName, &size); !identity.empty()) return identity;
  std::error_code ec;
  const std::filesystem::path plain = std::filesystem::weakly_canonical(fileName, ec);
  return ec ? fileName : plain.string();
}

// What the cut of a form's bytes gives, whichever file holds them, with the
// lines the walk over its text reported. What can be made of a form alone
// is made on the worker thread that cuts it.
struct TFormCut {
  TByteSpan From;    // the bytes cut
  TPiecedBytes Cut;  // long values are views of From
  std::shared_ptr<const TFormBindings> Bindings;
  size_t BindingsHash = 0;
  std::shared_ptr<const TBlockKeys> Keys;  // when the run has language files
  std::vector<int32_t> Lines;
  TFormFindings Findings;  // for the warnings
};

// One form file read and cut, or the error that stopped it.
struct TCutForm {
  THeldFile Held;
  TFileBytes Read;
  TFormCut Made;
  std::exception_ptr Error;
};

// Keeps the line numbers of a walk to show them later.
class TLineRecorder : public TRunObserver {
 public:
  void FileChanged(const std::string&) override {}
  void LineChanged(int32_t line) override { Lines.push_back(line); }
  std::vector<int32_t> Lines;
};

TFormCut CutFormBytes(TByteSpan bytes) {
  TFormCut made;
  TLineRecorder lines;
  TBindingList entries;
  TFormSurvey survey;
  TFormConverter converter(entries, &lines);
  converter.SetSurvey(&survey);
  made.From = bytes;
  made.Cut = converter.CutFormFile(bytes);
  made.Lines = std::move(lines.Lines);
  made.Bindings = std::make_shared<const TFormBindings>(entries);
  made.BindingsHash = made.Bindings->Hash();
  made.Findings = FindInForm(made.Bindings.get(), std::move(survey));
  return made;
}

// A form whose cut collected this many bindings is kept for its copies: a
// cut takes its time over LangProps items, while the digest that finds a
// copy reads every byte, pictures too, which the cut passes over.
constexpr size_t kCopyKeptFrom = 256;

// Copies, when given, holds what the cuts of form files that may have
// copies gave; Keys, when given, the keys of the bindings' texts.
TCutForm CutOneForm(const std::string& fileName, TFormCopies<TFormCut>* copies, TTextKeys* keys) {
  TCutForm form;
  try {
    form.Held = HoldFile(fileName);
    form.Read = form.Held.Map();
    const TByteSpan bytes = form.Read.Bytes();
    const TFormCopies<TFormCut>::TFound found = copies ? copies->Find(bytes) : TFormCopies<TFormCut>::TFound();
    if (const std::shared_ptr<const TFormCut>& earlier = found.Cut; earlier && earlier->From.size() == bytes.size()) {
      form.Made = *earlier;
      form.Made.From = bytes;
      form.Made.Cut = earlier->Cut.MovedTo(earlier->From, bytes);
    } else {
      form.Made = CutFormBytes(bytes);
      if (keys && form.Made.Bindings->Count() > 0)
        form.Made.Keys = std::make_shared<const TBlockKeys>(keys->KeysOf(*form.Made.Bindings));
      // Kept only when what was cut is what the digest is made of: not
      // while another program changes the file.
      if (found.Keep && form.Made.Bindings->Count() >= kCopyKeptFrom && !form.Read.Torn() && form.Held.Unchanged()) {
        // Its copies share its block of bindings, which the table files by
        // the keys of the first: they need none.
        auto kept = std::make_shared<TFormCut>(form.Made);
        kept->Keys.reset();
        copies->Keep(bytes, std::move(kept));
      }
    }
  } catch (...) {
    form.Error = NameFileInError(std::current_exception(), fileName, IsTextFormFile(form.Read.Bytes()));
  }
  // A file that another program cut short while it was read, or that was
  // being written while it was read and is no longer what was read: what
  // the cut made of it, or found wrong with it, is not the file.
  if (form.Read.Torn() || (form.Error && form.Held.Held() && !form.Held.Unchanged()))
    form.Error = std::make_exception_ptr(EFileChanged(fileName));
  return form;
}

// One language file converted or given bindings, or the error that stopped it.
struct TConvertedLang {
  THeldFile Held;
  std::string Target;
  TBytes Read;
  TPiecedBytes Converted;  // the property table a view of Table
  std::shared_ptr<const TBytes> Table;  // the run's property table written out, shared by every file
  bool LeftAlone = false;
  std::string Reason;
  size_t BindingsAdded = 0;
  bool HoldsBindings = false;               // it holds every binding of the run once the run is done
  std::shared_ptr<const TIdentSet> Idents;  // the identifiers it has texts for, for the warnings
  std::exception_ptr Error;
};

// A file in the old layout, converted into the 2.00 layout with the
// bindings of Table.
void ConvertOldLang(TConvertedLang& lang, const std::string& target, TBytes read, const TzLangProps& table) {
  TzLangConv converter(target, read);
  lang.Idents = IdentsOf(converter);
  lang.Converted = converter.ConvertToPieces(table, lang.Table);
  lang.Target = target;
  lang.Read = std::move(read);
  lang.HoldsBindings = true;
}

// A file in the 2.00 layout receives the bindings of Table that it lacks and
// keeps everything else; it is left alone when it holds them all already.
void AddBindingsToLang(TConvertedLang& lang, const std::string& target, TBytes read, const TzLangProps& table) {
  TzLangFileEdit file(target, read);
  lang.HoldsBindings = true;
  lang.Idents = IdentsOf(file);
  lang.BindingsAdded = file.AddProps(table);
  if (lang.BindingsAdded == 0) {
    lang.LeftAlone = true;
    lang.Reason = AlreadyConvertedText(target, read);
    if (table.PropCount() > 0) lang.Reason += " and holds every binding of the run";
    return;
  }
  lang.Target = file.FileName();
  lang.Read = std::move(read);
  lang.Converted = file.SaveToPieces(lang.Table);
}

// What becomes of a language file depends on its layout: one in the old
// layout is converted, one in the 2.00 layout receives the bindings it
// lacks, and one in the 1.50 layout is left alone, as its layout has no
// place for them.
TConvertedLang ConvertOneLang(const std::string& fileName, const TzLangProps& table) {
  TConvertedLang lang;
  try {
    const std::string target = ExpandLangFileName(fileName);
    try {
      lang.Held = HoldFile(target);
    } catch (const EFOpenError& e) {
      // The language files' open rule: a file that cannot be opened is one
      // that cannot be created.
      throw EFCreateError(target, e.Detail());
    }
    TBytes read = lang.Held.Read();
    switch (LangLayoutOf(read)) {
      case TLangLayout::Old:
        ConvertOldLang(lang, target, std::move(read), table);
        break;
      case TLangLayout::Version200:
        AddBindingsToLang(lang, target, std::move(read), table);
        break;
      case TLangLayout::Version150:
        lang.LeftAlone = true;
        lang.Reason = AlreadyConvertedText(target, read);
        break;
    }
  } catch (...) {
    lang.Error = NameFileInError(std::current_exception(), fileName, false);
  }
  return lang;
}

// The bindings of earlier runs, then those of each form file in turn, filed
// into one property table as the language files take them: the identifier
// number with its low 16 bits. Each form's are added, and their texts given
// their collation keys, as the form is taken, while the worker threads cut
// the next forms; they are taken from the blocks the run keeps anyway, so
// that they are not held once more for the filing.
class TBindingFiler {
 public:
  // Keys, when given, are those of the texts of Entries, or of a block equal
  // to it, views of keys that stay until the table is filed (TTextKeys).
  void Add(const std::shared_ptr<const TFormBindings>& entries, std::shared_ptr<const TBlockKeys> keys = nullptr) {
    if (!entries || entries->Count() == 0) return;
    const auto [at, first] = FNumbered.try_emplace(entries.get());
    std::vector<uint32_t>& numbers = at->second;
    for (size_t i = 0; i < entries->Count(); ++i) {
      const uint16_t ident = static_cast<uint16_t>(entries->Ident(i));
      if (!first) {
        FBatch.AddAgain(numbers[i], ident);
        continue;
      }
      const TzPropBinding binding = OldPropBinding(entries->Name(i), ident);
      if (keys)
        numbers.push_back(
            FBatch.Add(binding.Group, binding.Name, binding.Ident, keys->Groups[i], keys->Names[i]));
      else
        numbers.push_back(FBatch.Add(binding.Group, binding.Name, binding.Ident));
    }
    if (first) FBatch.MakeKeys();
  }

  TzLangProps File() {
    TzLangProps table;
    FBatch.FileInto(table);
    return table;
  }

 private:
  TzPropBatch FBatch;
  // Each block's names as the batch numbers them, for the block's next time.
  std::unordered_map<const TFormBindings*, std::vector<uint32_t>> FNumbered;
};

}  // namespace

TBindingList TConversionRun::PropList() const {
  TBindingList all;
  for (const auto& entries : FPropList) {
    for (size_t i = 0; entries && i < entries->Count(); ++i)
      all.push_back(TBinding{std::string(entries->Name(i)), entries->Ident(i)});
  }
  return all;
}

TConversionRun::TRunFiles TConversionRun::FindRunFiles(const std::vector<std::string>& sourceDirs,
                                                       const std::string& langDir, TFaultList& faults) const {
  TRunFiles files;
  files.LangDir = langDir;
  // A folder given twice, or inside another one given, yields its files once.
  std::set<std::string> seen;
  const std::string backupDir = FBackupDir.empty() ? std::string() : FileIdentityOf(FBackupDir);
  TRunPlaces places(sourceDirs, langDir, FBackupDir, FRecursive);
  for (const std::string& sourceDir : sourceDirs) {
    for (std::string& fileName : FindFormFiles(sourceDir, FRecursive, backupDir, places, faults)) {
      uint64_t size = 0;
      if (!seen.insert(SameFileKey(fileName, size)).second) continue;
      files.FormFiles.push_back(std::move(fileName));
      files.FormSizes.push_back(size);
    }
  }
  std::optional<std::vector<std::string>> langFiles =
      FindPassFiles(langDir, "*.lng", "language directory", places, faults);
  files.LangDirSearched = langFiles.has_value();
  if (langFiles) files.LangFiles = std::move(*langFiles);
  files.LinkedDirs = places.LinkedDirs();
  return files;
}

TConversionRun::TRunPlan TConversionRun::Plan(const TRunFiles& files, TRunObserver& observer, TReplaceSet* staging,
                                              bool keepRead, TFaultList& faults) const {
  TRunPlan plan;
  TRunReport& report = plan.Report;
  TWarningFinder warnings;
  // One form in several folders gives one block of bindings, held once; the
  // filing of the property table and the warnings take a block they met
  // before at a fraction of the cost.
  TSharedPool<TFormBindings> blocks;
  // A run stages each new file while the check has found no fault; from the
  // first on, nothing more is written and the check goes on alone, so that
  // it tells every fault at once.
  const auto stagingNow = [&]() -> TReplaceSet* { return faults.Empty() ? staging : nullptr; };
  const size_t fileCount = files.FormFiles.size() + files.LangFiles.size();
  // Every language file is given the same bindings, those of earlier runs
  // and of this one: they are filed into one property table.
  std::optional<TBindingFiler> filer;
  if (!files.LangFiles.empty()) {
    filer.emplace();
    for (const auto& entries : FPropList) filer->Add(entries);
  }

  // A form copied into several folders is cut once.
  TFormCopies<TFormCut> copies(files.FormSizes);
  std::optional<TTextKeys> keys;
  if (filer) keys.emplace();
  TInOrder<TCutForm> cutter(files.FormFiles.size(), [&](size_t i) {
    return CutOneForm(files.FormFiles[i], copies.MayBeCopy(i) ? &copies : nullptr, keys ? &*keys : nullptr);
  });
  // The machine's format settings, which every language file is given, are
  // read once, here, while the workers cut the first forms, rather than by
  // the first language file while the others wait. Should reading them
  // fail, the first language file fails as before.
  if (!files.LangFiles.empty()) {
    try {
      FormatSettings();
    } catch (...) {
    }
  }
  for (size_t i = 0; i < files.FormFiles.size(); ++i) {
    const std::string& fileName = files.FormFiles[i];
    observer.FileBegun(i, fileCount, fileName);
    observer.FileChanged(StripExt(ExtractFileName(fileName)));
    TCutForm cut = cutter.Take(i);
    for (const int32_t line : cut.Made.Lines) observer.LineChanged(line);
    CheckInterrupt();
    if (cut.Error) {
      faults.Note(cut.Error);
      continue;
    }

    TFormWork work{std::move(cut.Held), std::move(cut.Read)};
    TFormCut& made = cut.Made;
    TFormFileReport form{fileName, made.Bindings->Count(), !made.Cut.SameAs(work.Read.Bytes()),
                         blocks.Share(std::move(made.Bindings), made.BindingsHash), work.Held.Links()};
    report.BindingsCollected += form.Bindings;
    if (filer) filer->Add(form.Entries, std::move(made.Keys));
    warnings.NoteForm(std::move(made.Findings));
    if (form.Changes) {
      try {
        CheckReplaceable(fileName);
        if (TReplaceSet* set = stagingNow()) set->Add(std::move(work.Held), made.Cut, work.Read.Bytes());
      } catch (...) {
        faults.Note();
      }
    } else {
      // Nothing of it is written or backed up, and another run may have it.
      work.Held = THeldFile();
    }
    if (!form.Changes || !keepRead) work.Read = TFileBytes();
    report.FormFiles.push_back(std::move(form));
    plan.Forms.push_back(std::move(work));
  }
  plan.FormsStaged = staging ? staging->Count() : 0;

  const TzLangProps table = filer ? filer->File() : TzLangProps();
  filer.reset();
  keys.reset();
  size_t receiving = 0;  // language files that hold the bindings once the run is done
  size_t langFaults = 0;
  TInOrder<TConvertedLang> converter(files.LangFiles.size(),
                                     [&](size_t i) { return ConvertOneLang(files.LangFiles[i], table); });
  for (size_t i = 0; i < files.LangFiles.size(); ++i) {
    const std::string& fileName = files.LangFiles[i];
    observer.FileBegun(files.FormFiles.size() + i, fileCount, fileName);
    observer.FileChanged("Processing " + StripExt(ExtractFileName(fileName)));
    TConvertedLang converted = converter.Take(i);
    CheckInterrupt();
    if (converted.Error) {
      ++langFaults;
      faults.Note(converted.Error);
      continue;
    }
    const uint32_t links = converted.Held.Links();
    if (converted.LeftAlone) {
      converted.Held = THeldFile();
    } else {
      try {
        CheckReplaceable(converted.Target);
        if (TReplaceSet* set = stagingNow()) set->Add(std::move(converted.Held), converted.Converted);
      } catch (...) {
        ++langFaults;
        faults.Note();
      }
    }
    if (converted.LeftAlone || !keepRead) TBytes().swap(converted.Read);
    if (converted.HoldsBindings) ++receiving;
    warnings.NoteLang(converted.HoldsBindings ? std::move(converted.Idents) : nullptr);
    report.LangFiles.push_back(
        TLangFileReport{fileName, converted.LeftAlone, std::move(converted.Reason), converted.BindingsAdded, links});
    plan.Langs.push_back(TLangWork{std::move(converted.Held), std::move(converted.Target), std::move(converted.Read)});
  }
  if (TReplaceSet* set = stagingNow()) set->RenameFirst(plan.FormsStaged);

  // A damaged language file, or one in a directory that could not be
  // searched, might have received them: the refusal would then only repeat
  // its fault.
  if (report.BindingsCollected > 0 && receiving == 0 && langFaults == 0 && files.LangDirSearched) {
    faults.Note(std::make_exception_ptr(
        Exception("The form files hold " + Plural(report.BindingsCollected, "binding", "bindings") +
                  " but no language file in " + files.LangDir +
                  " would receive them (there is none in the old or the 2.00 layout); nothing was converted, "
                  "so that the bindings are not cut from the forms and lost")));
  }
  faults.RaiseAny();
  report.Warnings = warnings.Find(report, files.LangFiles.empty() ? nullptr : &table);
  if (FStrict && report.Warnings.WarningCount() > 0) throw EWarningsFound(std::make_shared<const TRunReport>(report));
  return plan;
}

std::vector<std::string> TConversionRun::RemoveLeftTemporaries(const TRunFiles& files) {
  // The directories of the run: those that hold its files, and those its
  // links lead to.
  std::vector<std::string> dirs{DirPrefix(files.LangDir)};
  const auto add = [&](std::string dir) {
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
  };
  for (const std::string& fileName : files.FormFiles)
    add(fileName.substr(0, fileName.size() - ExtractFileName(fileName).size()));
  for (const std::string& linked : files.LinkedDirs) add(DirPrefix(linked));
  std::vector<std::string> removed;
  for (const std::string& dir : dirs) {
    for (const std::string& name : orv::RemoveLeftTemporaries(dir)) removed.push_back(dir + name);
  }
  return removed;
}

std::vector<TBackupCopy> TConversionRun::BackUpFiles(const TRunPlan& plan, std::vector<std::string>& removed) const {
  // The files the run rewrites, with the bytes it read from them.
  std::vector<TBackupItem> items;
  for (size_t i = 0; i < plan.Forms.size(); ++i) {
    if (plan.Report.FormFiles[i].Changes)
      items.push_back({plan.Report.FormFiles[i].FileName, plan.Forms[i].Read.Bytes()});
  }
  for (size_t i = 0; i < plan.Langs.size(); ++i) {
    if (!plan.Report.LangFiles[i].LeftAlone) items.push_back({plan.Langs[i].Target, plan.Langs[i].Read});
  }
  return MakeBackups(FBackupDir, items, &removed);
}

void TConversionRun::Commit(TRunPlan& plan, TReplaceSet& set) {
  // The language files come first in the set.
  const size_t langFiles = set.Count() - plan.FormsStaged;

  // The bindings of the forms that were cut stay with the run object: the
  // window hands them to the language files again on its next press.
  // They are shared with the report, not copied.
  auto keepBindings = [&] {
    size_t formsDone = set.Done() > langFiles ? set.Done() - langFiles : 0;
    for (const TFormFileReport& form : plan.Report.FormFiles) {
      if (form.Changes) {
        if (formsDone == 0) break;
        --formsDone;
      }
      FPropList.push_back(form.Entries);
    }
  };
  try {
    set.Commit();
  } catch (const Exception& e) {
    keepBindings();
    if (set.Done() == 0) throw;
    throw Exception(e.Message() + " (" + Plural(set.Done(), "file was", "files were") +
                    " rewritten before it, the language files first)");
  }
  keepBindings();
}

// Every failure leaves the check and the run in the run's words.
TRunReport TConversionRun::Check(const std::vector<std::string>& sourceDirs, const std::string& langDir) try {
  const TInterruptScope interrupts;
  const TCollationScope collation;
  TSilentObserver silent;
  TFaultList faults;
  const TRunFiles files = FindRunFiles(sourceDirs, langDir, faults);
  TRunReport report = Plan(files, FCheckObserver ? *FCheckObserver : silent, nullptr, false, faults).Report;
  CheckInterrupt();
  return report;
} catch (...) {
  RaiseInRunWords();
}

TRunReport TConversionRun::Run(const std::vector<std::string>& sourceDirs, const std::string& langDir,
                               TRunObserver* observer) try {
  const TInterruptScope interrupts;
  TSilentObserver silent;
  TRunObserver& shown = observer ? *observer : silent;
  const TCollationScope collation;

  TFaultList faults;
  const TRunFiles files = FindRunFiles(sourceDirs, langDir, faults);
  std::vector<std::string> leftBehind = RemoveLeftTemporaries(files);
  // Each file is staged only if it is still the one the run read (the set
  // checks it once more just before the renames).
  TReplaceSet set;
  TRunPlan plan = Plan(files, shown, &set, !FBackupDir.empty(), faults);
  plan.Report.TemporariesRemoved = std::move(leftBehind);
  if (!FBackupDir.empty()) plan.Report.Backups = BackUpFiles(plan, plan.Report.TemporariesRemoved);
  Commit(plan, set);
  // A stop asked for during the renames, which finish first.
  CheckInterrupt(std::string(kRunComplete));
  return std::move(plan.Report);
} catch (...) {
  RaiseInRunWords();
}

}  // namespace orv
