#pragma once

// The report of a run printed for scripts (orvconv --json).

#include <cstdint>
#include <string>

#include "run/run_report.h"

namespace orv {

// The report as one JSON object for programs, names and file names in UTF-8
// (those in the code page turned into it), on one line per file:
//
//   {"dryRun": false,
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
//    "summary": {"formFiles": 2, "bindingsCollected": 1, "langFilesConverted": 1, ...}}
//
// The summary holds the counts of SummaryLine: also "langFilesGivenBindings",
// "filesLeftAlone", "warnings" and "hints". A warning or hint has its "kind"
// (WarningKey), the "file" it names, with "line" and "column" in a form
// saved as text, the "binding", "ident" and "langFile" it is about where it
// is about one, and its "message" as the lines of the report word it. "rewrite" tells whether the form file is rewritten (it holds a LangProps
// property); "written" is false for a backup that was there already. For a
// dry run, "dryRun" is true and "backups" is empty: nothing is written.
std::string RunReportJson(const TRunReport& report, bool dryRun, uint32_t codePage);

}  // namespace orv
