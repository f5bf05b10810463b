#include "run/run_report.h"

#include "winlocale/code_page.h"
#include "base/text.h"

namespace orv {

TFormBindings::TFormBindings(const TBindingList& list) {
  size_t size = 0;
  for (const TBinding& entry : list) size += entry.Name.size();
  FNames.reserve(size);
  FEntries.reserve(list.size());
  for (const TBinding& entry : list) {
    FNames += entry.Name;
    FEntries.push_back(TEntry{FNames.size(), entry.Ident});
  }
}

std::string_view TFormBindings::Name(size_t index) const {
  const size_t begin = index == 0 ? 0 : FEntries[index - 1].NameEnd;
  return std::string_view(FNames).substr(begin, FEntries[index].NameEnd - begin);
}

size_t TRunReport::LangFilesConverted() const {
  size_t n = 0;
  for (const TLangFileReport& file : LangFiles) n += file.Converted() ? 1 : 0;
  return n;
}

size_t TRunReport::LangFilesGivenBindings() const {
  size_t n = 0;
  for (const TLangFileReport& file : LangFiles) n += file.GivenBindings() ? 1 : 0;
  return n;
}

size_t TRunReport::FilesLeftAlone() const {
  size_t n = 0;
  for (const TLangFileReport& file : LangFiles) n += file.LeftAlone ? 1 : 0;
  return n;
}

size_t TRunReport::FormFilesRewritten() const {
  size_t n = 0;
  for (const TFormFileReport& file : FormFiles) n += file.Changes ? 1 : 0;
  return n;
}

std::string SummaryLine(const TRunReport& report, bool dryRun) {
  std::string line = dryRun ? "Dry run, nothing written: " : "Converting complete: ";
  line += Plural(report.FormFiles.size(), "form file", "form files") + " read";
  if (!report.FormFiles.empty()) {
    const size_t rewritten = report.FormFilesRewritten();
    const size_t kept = report.FormFiles.size() - rewritten;
    line += " (" + std::to_string(rewritten) + (dryRun ? " to rewrite, " : " rewritten, ") + std::to_string(kept);
    if (dryRun)
      line += kept == 1 ? " to leave as it is)" : " to leave as they are)";
    else
      line += kept == 1 ? " left as it was)" : " left as they were)";
  }
  line += ", " + Plural(report.BindingsCollected, "binding", "bindings") + " collected, ";
  line += Plural(report.LangFilesConverted(), "language file", "language files");
  line += dryRun ? " to convert, " : " converted, ";
  if (const size_t given = report.LangFilesGivenBindings(); given > 0) {
    line += Plural(given, "language file", "language files");
    line += dryRun ? " to give bindings, " : " given bindings, ";
  }
  line += Plural(report.FilesLeftAlone(), "language file", "language files");
  line += dryRun ? " to leave alone" : " left alone";
  if (!report.TemporariesRemoved.empty()) {
    line += ", " + Plural(report.TemporariesRemoved.size(), "temporary file", "temporary files") +
            " of an unfinished run removed";
  }
  if (const size_t warnings = report.Warnings.WarningCount(); warnings > 0)
    line += ", " + Plural(warnings, "warning", "warnings");
  if (const size_t hints = report.Warnings.HintCount(); hints > 0) line += ", " + Plural(hints, "hint", "hints");
  return line;
}

}  // namespace orv
