/*
 * Turns the outcome of a run into one JSON object, for a run that got as far as a report and for
 * one that failed. Two entry points open the object, write the version and the dry run flag, and
 * hand one TJsonWriter from helper to helper, each of which adds its own member at the writer's
 * current position. The order of those calls is therefore the order of members in the output.
 * Names and messages are passed on with the caller's code page, so that they come out as UTF-8.
 */
#include "cli/run_report_json.h"

#include <string_view>
#include <utility>
#include <vector>

#include "cli/json_writer.h"
#include "winlocale/code_page.h"

namespace orv {

namespace {

// The member Name of the report: an array of one object per item, each on a
// line of its own, its members written by WriteMembers.
template <class TItem, class TWriteMembers>
void ObjectListJson(TJsonWriter& json, std::string_view name, const std::vector<TItem>& items,
                    TWriteMembers writeMembers) {
  // Depth 1 is for members of the report, depth 2 for their items and depth 3 for a list inside an
  // item. WriteMembers runs between BeginObject and EndObject, so it must close whatever it opens
  // itself.
  json.BreakLine(1);
  json.Key(name);
  json.BeginArray();
  for (const TItem& item : items) {
    json.BreakLine(2);
    json.BeginObject();
    writeMembers(item);
    json.EndObject();
  }
  json.EndArray();
}

void FormFilesJson(const TRunReport& report, uint32_t codePage, TJsonWriter& json) {
  ObjectListJson(json, "formFiles", report.FormFiles, [&](const TFormFileReport& form) {
    json.FileNameMember("file", form.FileName, codePage);
    json.BoolMember("rewrite", form.Changes);
    // The link count is given only for a file that is rewritten and has more than one link; a
    // missing member thus covers both other cases.
    if (form.Changes && form.Links > 1) json.NumberMember("hardLinks", form.Links);
    json.BreakLine(3);
    json.Key("bindings");
    json.BeginArray();
    // Entries may be null, which ends the loop at once and leaves "bindings" an empty array, so a
    // reader finds the member in either case.
    for (size_t i = 0; form.Entries && i < form.Entries->Count(); ++i) {
      json.BeginObject();
      json.StringMember("name", CodePageToUtf8(form.Entries->Name(i), codePage));
      json.NumberMember("ident", form.Entries->Ident(i));
      json.EndObject();
    }
    json.EndArray();
  });
}

void LangFilesJson(const TRunReport& report, uint32_t codePage, TJsonWriter& json) {
  ObjectListJson(json, "langFiles", report.LangFiles, [&](const TLangFileReport& lang) {
    json.FileNameMember("file", lang.FileName, codePage);
    // LeftAlone is tested first and so wins over GivenBindings; a file that is neither counts as
    // converted.
    json.StringMember("action", lang.LeftAlone ? "leaveAlone" : lang.GivenBindings() ? "addBindings" : "convert");
    if (lang.GivenBindings()) json.NumberMember("bindingsAdded", static_cast<int64_t>(lang.BindingsAdded));
    if (!lang.LeftAlone && lang.Links > 1) json.NumberMember("hardLinks", lang.Links);
    if (lang.LeftAlone) json.StringMember("reason", FileNameAsUtf8(lang.Reason, codePage));
  });
}

void BackupsJson(const TRunReport& report, uint32_t codePage, TJsonWriter& json) {
  ObjectListJson(json, "backups", report.Backups, [&](const TBackupCopy& copy) {
    json.FileNameMember("file", copy.FileName, codePage);
    json.FileNameMember("backup", copy.BackupName, codePage);
    json.BoolMember("written", copy.Written);
  });
}

// The temporary files of an unfinished run that the run removed, by name.
void TemporariesJson(const TRunReport& report, uint32_t codePage, TJsonWriter& json) {
  json.BreakLine(1);
  json.Key("temporariesRemoved");
  json.BeginArray();
  for (const std::string& name : report.TemporariesRemoved) json.FileName(name, codePage);
  json.EndArray();
}

// The warnings and the hints of the run: an array of each, one object per
// warning, each on a line of its own.
void WarningsJson(const TRunReport& report, uint32_t codePage, TJsonWriter& json) {
  // Two passes over the same warnings, first for "warnings", then for "hints", because the writer
  // only appends and cannot fill two arrays at once.
  for (const bool hints : {false, true}) {
    json.BreakLine(1);
    json.Key(hints ? "hints" : "warnings");
    json.BeginArray();
    ForEachWarning(report, [&](const TWarning& warning) {
      // Skips what belongs to the other array: with hints false, a warning whose kind is a hint is
      // passed over here and written in the second pass.
      if (IsHint(warning.Kind) != hints) return;
      json.BreakLine(2);
      json.BeginObject();
      json.StringMember("kind", WarningKey(warning.Kind));
      json.FileNameMember("file", warning.File, codePage);
      if (warning.Place.Line > 0) {
        json.NumberMember("line", warning.Place.Line);
        json.NumberMember("column", warning.Place.Column);
      }
      if (!warning.Binding.empty()) json.StringMember("binding", CodePageToUtf8(warning.Binding, codePage));
      // Tests whether an identifier is present, not its value, which is read only after the test.
      if (warning.Ident) json.NumberMember("ident", *warning.Ident);
      if (!warning.LangFile.empty()) json.FileNameMember("langFile", warning.LangFile, codePage);
      json.StringMember("message", FileNameAsUtf8(warning.Message, codePage));
      json.EndObject();
    });
    json.EndArray();
  }
}

// The faults that stopped a run, one object each, on a line of its own.
void ErrorsJson(const std::vector<TRunFault>& errors, uint32_t codePage, TJsonWriter& json) {
  json.BreakLine(1);
  json.Key("errors");
  json.BeginArray();
  for (const TRunFault& fault : errors) {
    json.BreakLine(2);
    json.BeginObject();
    if (!fault.FileName.empty()) json.FileNameMember("file", fault.FileName, codePage);
    if (fault.Line > 0) {
      json.NumberMember("line", fault.Line);
      json.NumberMember("column", fault.Column);
    }
    json.StringMember("message", FileNameAsUtf8(fault.Message, codePage));
    json.EndObject();
  }
  json.EndArray();
}

// The counts come from the report itself, so they describe the whole run. Files left as they were
// are a difference: with 2 form files and 1 rewritten it gives 1. The subtraction is unsigned, so
// the rewritten count must not exceed the number of form files.
void SummaryJson(const TRunReport& report, TJsonWriter& json) {
  json.BreakLine(1);
  json.Key("summary");
  json.BeginObject();
  const std::pair<const char*, size_t> counts[] = {
      {"formFiles", report.FormFiles.size()},
      {"formFilesRewritten", report.FormFilesRewritten()},
      {"formFilesLeftAsTheyWere", report.FormFiles.size() - report.FormFilesRewritten()},
      {"bindingsCollected", report.BindingsCollected},
      {"langFilesConverted", report.LangFilesConverted()},
      {"langFilesGivenBindings", report.LangFilesGivenBindings()},
      {"langFilesLeftAlone", report.FilesLeftAlone()},
      {"filesLeftAlone", report.FilesLeftAlone()},
      {"warnings", report.Warnings.WarningCount()},
      {"hints", report.Warnings.HintCount()},
  };
  for (const auto& [name, count] : counts) json.NumberMember(name, static_cast<int64_t>(count));
  json.EndObject();
}

}  // namespace

// Errors is written even when empty, so the member is there for a run that did not fail too.
std::string RunReportJson(const TRunReport& report, bool dryRun, uint32_t codePage,
                          const std::vector<TRunFault>& errors) {
  TJsonWriter json;
  json.BeginObject();
  json.NumberMember("version", kJsonFormatVersion);
  json.BoolMember("dryRun", dryRun);
  FormFilesJson(report, codePage, json);
  LangFilesJson(report, codePage, json);
  BackupsJson(report, codePage, json);
  TemporariesJson(report, codePage, json);
  WarningsJson(report, codePage, json);
  ErrorsJson(errors, codePage, json);
  SummaryJson(report, json);
  json.EndObject();
  return json.Take() + "\n";
}

// For a run without a report: no file lists, just the faults and a summary of its own. More is the
// number of faults left out of Errors, so the total is the sum of both: 20 listed and 5 more give
// "errors" 25 and "errorsNotListed" 5. Inside the summary "errors" is a number, while the outer
// "errors" is the array.
std::string FailureJson(const std::vector<TRunFault>& errors, size_t more, const std::string& message, bool dryRun,
                        uint32_t codePage) {
  TJsonWriter json;
  json.BeginObject();
  json.NumberMember("version", kJsonFormatVersion);
  json.BoolMember("dryRun", dryRun);
  ErrorsJson(errors, codePage, json);
  json.BreakLine(1);
  json.Key("summary");
  json.BeginObject();
  json.NumberMember("errors", static_cast<int64_t>(errors.size() + more));
  json.NumberMember("errorsNotListed", static_cast<int64_t>(more));
  json.StringMember("message", FileNameAsUtf8(message, codePage));
  json.EndObject();
  json.EndObject();
  return json.Take() + "\n";
}

}  // namespace orv
