#pragma once

// The report of a run printed for scripts (orvconv --json).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "run/run_faults.h"
#include "run/run_report.h"

namespace orv {

// The report as one JSON object for programs, names and file names in UTF-8
// (those in the code page turned into it), on one line per file:
//
//   {"version": 1, "dryRun": false,
//    "formFiles": [
//     {"file": "src/Form1.dfm", "rewrite": true,
//      "bindings": [{"name": "Form1.Button1.Caption", "ident": 12}]},
//     {"file": "src/About.dfm", "rewrite": false, "bindings": []}],
//    "langFiles": [
//     {"file": "lang/En.lng", "action": "convert"},
//     {"file": "lang/De.lng", "action": "addBindings", "bindingsAdded": 3},
//     {"file": "lang/Fr.lng", "action": "leaveAlone", "reason": "... is already in the 1.50 layout"}],
//    "backups": [{"file": "src/Form1.dfm", "backup": "bak/Form1.dfm", "written": true}],
//    "temporariesRemoved": [],
//    "warnings": [
//     {"kind": "identifierWithoutText", "file": "src/Form1.dfm", "binding": "Form1.Button1.Caption",
//      "ident": 12, "langFile": "lang/De.lng", "message": "Form1.Button1.Caption: identifier 12 has ..."}],
//    "hints": [],
//    "errors": [],
//    "summary": {"formFiles": 2, "formFilesRewritten": 1, "formFilesLeftAsTheyWere": 1,
//                "bindingsCollected": 1, "langFilesConverted": 1, ...}}
//
// "version" is that of the JSON (kJsonFormatVersion). The summary holds the
// counts of SummaryLine: also "langFilesGivenBindings", "langFilesLeftAlone"
// (and "filesLeftAlone", the same count under its name of old), "warnings"
// and "hints". "errors" lists the faults that made the run fail, as
// FailureJson does: for a run that --strict failed, the message that says
// so; empty for a run that did not fail. A warning or hint has its "kind"
// (WarningKey), the "file" it names, with "line" and "column" in a form
// saved as text, the "binding", "ident" and "langFile" it is about where it
// is about one, and its "message" as the lines of the report word it. "rewrite" tells whether the form file is
// rewritten (it holds a LangProps property); "written" is false for a backup that was there already. For a dry run,
// "dryRun" is true and "backups" is empty: nothing is written.
std::string RunReportJson(const TRunReport& report, bool dryRun, uint32_t codePage,
                          const std::vector<TRunFault>& errors = {});

// A run that failed, printed for scripts: every fault listed (the first
// kFaultsListed of them), each with its "file" where it concerns one, its
// "line" and "column" in a form saved as text, and its "message", then the
// count and the message of the whole:
//
//   {"version": 1, "dryRun": false,
//    "errors": [
//     {"file": "src/A.dfm", "message": "src/A.dfm: Invalid stream format: ..."},
//     {"file": "src/B.dfm", "line": 3, "column": 7, "message": "src/B.dfm:3:7: ..."}],
//    "summary": {"errors": 2, "errorsNotListed": 0,
//                "message": "The check found 2 faults; nothing was written"}}
std::string FailureJson(const std::vector<TRunFault>& errors, size_t more, const std::string& message, bool dryRun,
                        uint32_t codePage);

}  // namespace orv
