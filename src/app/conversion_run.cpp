#include "app/conversion_run.h"

#include "app/form_converter.h"
#include "app/strip_ext.h"
#include "langfile/lang_conv.h"
#include "platform/dir_search.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace orv {

namespace {

// Shows nothing: the check works unseen, and a run may be driven without a display.
class TSilentObserver : public TRunObserver {
 public:
  void FileChanged(const std::string&) override {}
  void LineChanged(int32_t) override {}
};

// The directory search of one pass. The box text is used as it stands: the
// separator is appended to it for the search and for every path, whether the
// text already ends in one or not.
std::vector<std::string> FindPassFiles(const std::string& dir, const char* pattern) {
  const std::string prefix = dir + kPathDelim;
  std::vector<std::string> paths;
  for (const std::string& name : FindEntries(prefix, pattern)) paths.push_back(prefix + name);
  return paths;
}

void HandOver(TzLangConv& converter, const TPropList& entries) {
  // The identifier number reaches the language file with its low 16 bits.
  for (const TPropEntry& entry : entries) converter.AddOldProp(entry.Name, static_cast<uint16_t>(entry.Ident));
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

TConversionRun::TRunFiles TConversionRun::FindRunFiles(const std::string& sourceDir, const std::string& langDir) {
  TRunFiles files;
  files.LangDir = langDir;
  files.FormFiles = FindPassFiles(sourceDir, "*.dfm");
  files.LangFiles = FindPassFiles(langDir, "*.lng");
  return files;
}

TRunReport TConversionRun::CheckFiles(const TRunFiles& files) const {
  TRunReport report;
  // The bindings of earlier runs, then those of this run's form files: what
  // every language file of this run will be given.
  TPropList entries = FPropList;
  const size_t earlier = entries.size();

  for (const std::string& fileName : files.FormFiles) {
    const TBytes bytes = ReadFileWhole(fileName);
    TPropList scratch;
    TSilentObserver silent;
    TFormConverter converter(scratch, &silent);
    const size_t before = entries.size();
    const TBytes cut = converter.CutFormFile(bytes, entries);
    TFormFileReport form{fileName, entries.size() - before, cut != bytes};
    if (form.Changes) CheckReplaceable(fileName);
    report.FormFiles.push_back(std::move(form));
  }
  report.BindingsCollected = entries.size() - earlier;

  for (const std::string& fileName : files.LangFiles) {
    TLangFileReport lang{fileName, false, {}};
    try {
      TzLangConv converter(fileName);
      HandOver(converter, entries);
      converter.ConvertToBytes();
      CheckReplaceable(converter.FileName());
    } catch (const EAlreadyConverted& e) {
      lang.LeftAlone = true;
      lang.Reason = e.Message();
    }
    report.LangFiles.push_back(std::move(lang));
  }

  if (report.BindingsCollected > 0 && report.LangFilesConverted() == 0) {
    throw Exception("The form files hold " + Plural(report.BindingsCollected, "binding", "bindings") +
                    " but no language file in " + files.LangDir +
                    " would receive them (there is none in the old layout); nothing was converted, "
                    "so that the bindings are not cut from the forms and lost");
  }
  return report;
}

TRunReport TConversionRun::Check(const std::string& sourceDir, const std::string& langDir) {
  return CheckFiles(FindRunFiles(sourceDir, langDir));
}

TRunReport TConversionRun::Run(const std::string& sourceDir, const std::string& langDir, TRunObserver* observer) {
  TSilentObserver silent;
  TRunObserver& shown = observer ? *observer : silent;

  const TRunFiles files = FindRunFiles(sourceDir, langDir);
  TRunReport report = CheckFiles(files);

  // Form pass: every form file before any language file, so that every
  // binding of this run reaches every language file of it.
  const size_t earlier = FPropList.size();
  for (TFormFileReport& form : report.FormFiles) {
    const size_t before = FPropList.size();
    TFormConverter converter(FPropList, &shown);
    converter.ConvertFormFile(form.FileName);
    form.Bindings = FPropList.size() - before;
  }
  report.BindingsCollected = FPropList.size() - earlier;

  // Language pass.
  for (TLangFileReport& lang : report.LangFiles) lang.LeftAlone = !ConvertLangFile(lang.FileName, shown, lang.Reason);
  return report;
}

bool TConversionRun::ConvertLangFile(const std::string& fileName, TRunObserver& observer, std::string& reason) {
  observer.FileChanged("Processing " + StripExt(ExtractFileName(fileName)));
  try {
    TzLangConv converter(fileName);
    HandOver(converter, FPropList);
    converter.Convert();
  } catch (const EAlreadyConverted& e) {
    reason = e.Message();
    return false;
  }
  return true;
}

}  // namespace orv
