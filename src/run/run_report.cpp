/*
 * Packs a form's bindings into one compact block and words the report of a real or dry run as
 * text. Names lie end to end in a single string, cut apart by the end offsets stored beside the
 * identifiers, and comparison and hashing work on that packed form. The report's counts are worked
 * out from its file lists at each call and feed the summary line, while the lines per file are
 * handed one at a time to the caller's function.
 */
#include "run/run_report.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "winlocale/code_page.h"
#include "base/text.h"

namespace orv {

// The first pass adds up the name lengths so that FNames is allocated once. The names "Caption"
// and "Hint" become "CaptionHint" with the ends 7 and 11.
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

// Equal joined names are not enough: "ab", "c" and "a", "bc" both join to "abc", but their ends
// are 2, 3 and 1, 3.
bool TFormBindings::operator==(const TFormBindings& other) const {
  return FEntries == other.FEntries && FNames == other.FNames;
}

size_t TFormBindings::Hash() const {
  uint64_t hash = std::hash<std::string_view>()(FNames);
  // Ident fills the lower 32 bits and NameEnd is shifted into the upper ones; the cast to uint32_t
  // keeps a negative Ident from spreading its sign over them. Each step multiplies the hash so
  // far, which makes the order of the entries count.
  for (const TEntry& entry : FEntries)
    hash = (hash ^ static_cast<uint32_t>(entry.Ident) ^ (uint64_t{entry.NameEnd} << 32)) * 0x9E3779B97F4A7C15ull;
  // Folds the upper half in, so that it still matters where size_t has 32 bits.
  return static_cast<size_t>(hash ^ (hash >> 32));
}

// Index must be below Count(). With the ends 7 and 11, index 1 gives the 4 characters from 7 on.
// The view points into FNames and is good only as long as this object keeps that string.
std::string_view TFormBindings::Name(size_t index) const {
  const size_t begin = index == 0 ? 0 : FEntries[index - 1].NameEnd;
  return std::string_view(FNames).substr(begin, FEntries[index].NameEnd - begin);
}

// A language file is either left alone, given bindings or converted, so this count and the two
// that follow add up to the size of LangFiles.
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
  // A run without form files gets no bracket, which would only hold zeros.
  if (!report.FormFiles.empty()) {
    const size_t rewritten = report.FormFilesRewritten();
    // Cannot wrap below zero, as the rewritten files are counted from the same list.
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
  // Zero is passed over here, whereas the converted and left alone counts are given even when they
  // are zero.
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

namespace {

// What a file with hard links is told: the replacement is a new file under
// this name alone.
std::string HardLinksNote(uint32_t links) {
  // With 3 links the note says that the other 2 names keep the old bytes; with 0 or 1 there is no
  // other name and the note is empty.
  if (links <= 1) return {};
  return " (a file of " + std::to_string(links) + " hard links: " +
         (links == 2 ? std::string("the other name keeps") : "the other " + std::to_string(links - 1) + " names keep") +
         " the old bytes)";
}

// Gives Line for each of Items through Text, at most MaxLines of them (0: no
// limit), then a line that counts the rest as More (singular, plural).
template <class TItem, class TText>
void ForEachLineOf(const std::vector<TItem>& items, size_t maxLines, const char* one, const char* many,
                   const TText& text, const std::function<void(const std::string&)>& line) {
  // With 5 items and a limit of 2, two lines are followed by one that counts the other 3. A list
  // that just fits the limit gets no such line.
  const size_t shown = maxLines == 0 ? items.size() : std::min(items.size(), maxLines);
  for (size_t i = 0; i < shown; ++i) line(text(items[i]));
  if (shown < items.size()) line("and " + Plural(items.size() - shown, one, many));
}

}  // namespace

void ForEachFileLine(const TRunReport& report, bool dryRun, size_t maxLines,
                     const std::function<void(const std::string&)>& line) {
  // The limit holds for each of the four lists by itself: at 10, up to 44 lines can come out,
  // counting lines included.
  ForEachLineOf(
      report.TemporariesRemoved, maxLines, "more temporary file removed", "more temporary files removed",
      [](const std::string& name) {
        return "removed " + ShownText(name) + ", a temporary file of a run that could not finish";
      },
      line);
  ForEachLineOf(
      report.Backups, maxLines, "more backup copy", "more backup copies",
      [](const TBackupCopy& copy) {
        return "backup of " + ShownText(copy.FileName) + ": " + ShownText(copy.BackupName) +
               (copy.Written ? "" : " (already there)");
      },
      line);
  ForEachLineOf(
      report.FormFiles, maxLines, "more form file", "more form files",
      [](const TFormFileReport& form) {
        // The note on hard links goes only with a form that is rewritten, because one left as it
        // is keeps sharing its bytes with its other names.
        return "form file " + ShownText(form.FileName) + ": " + Plural(form.Bindings, "binding", "bindings") +
               (form.Changes ? HardLinksNote(form.Links) : ", no LangProps property: left as it is");
      },
      line);
  ForEachLineOf(
      report.LangFiles, maxLines, "more language file", "more language files",
      [dryRun](const TLangFileReport& lang) {
        std::string text = "language file " + ShownText(lang.FileName) + ": ";
        // LeftAlone is tested first and returns, so what reaches the last line is neither left
        // alone nor given bindings, which is what Converted() means.
        if (lang.LeftAlone)
          return text + (dryRun ? "to be left alone (" : "left alone (") + ShownText(lang.Reason) + ")";
        if (lang.GivenBindings()) {
          return text + Plural(lang.BindingsAdded, "binding", "bindings") + (dryRun ? " to be added" : " added") +
                 HardLinksNote(lang.Links);
        }
        return text + (dryRun ? "to be converted" : "converted") + HardLinksNote(lang.Links);
      },
      line);
}

}  // namespace orv
