/*
 * Checks how a run's report is put into words, and how a form's bindings are held. The reports are
 * filled in by hand with made-up paths, so each count and wording follows from the fields set here
 * and not from a conversion. One report goes through the summary twice, as a real run and as a dry
 * run, since the two differ in their verbs but must agree in their counts. The lines per file are
 * gathered through a callback and compared as one list, so their order matters as much as their
 * words. The binding block is checked by reading back what a list put into it.
 */
#include "run/run_report.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(RunReportTest, CountsAndSummaryLines) {
  // Each row gives the language files alone; the form files are the same for every row. In the
  // second row En.lng counts as converted, De.lng as left alone because its flag is true, and
  // Fr.lng as given bindings because of its 3, which makes 1, 1 and 1.
  struct Case {
    const char* name;
    std::vector<TLangFileReport> langFiles;
    size_t converted, givenBindings, leftAlone;
    const char* summary;
    const char* drySummary;
  } cases[] = {
      {"converted and left alone",
       {{"lang/En.lng", false, ""}, {"lang/De.lng", true, "already converted"}},
       1,
       0,
       1,
       "Converting complete: 2 form files read (1 rewritten, 1 left as it was), 3 bindings collected, 1 language "
       "file converted, 1 language file left alone",
       "Dry run, nothing written: 2 form files read (1 to rewrite, 1 to leave as it is), 3 bindings collected, 1 "
       "language file to convert, 1 language file to leave alone"},
      // A 2.00 file that receives bindings is counted apart from the converted ones.
      {"given bindings too",
       {{"lang/En.lng", false, ""}, {"lang/De.lng", true, "already converted"}, {"lang/Fr.lng", false, "", 3}},
       1,
       1,
       1,
       "Converting complete: 2 form files read (1 rewritten, 1 left as it was), 3 bindings collected, 1 language "
       "file converted, 1 language file given bindings, 1 language file left alone",
       "Dry run, nothing written: 2 form files read (1 to rewrite, 1 to leave as it is), 3 bindings collected, 1 "
       "language file to convert, 1 language file to give bindings, 1 language file to leave alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRunReport report;
    // One form of each sort, so both halves of the parentheses appear, each in the singular.
    // BindingsCollected is set by hand here and must agree with the 3 and 0 of these entries.
    report.FormFiles = {{"src/Form1.dfm", 3, true}, {"src/Form2.dfm", 0, false}};
    report.BindingsCollected = 3;
    report.LangFiles = c.langFiles;
    EXPECT_EQ(report.LangFilesConverted(), c.converted);
    EXPECT_EQ(report.LangFilesGivenBindings(), c.givenBindings);
    EXPECT_EQ(report.FilesLeftAlone(), c.leftAlone);
    EXPECT_EQ(report.FormFilesRewritten(), 1u);
    EXPECT_EQ(SummaryLine(report, false), c.summary);
    EXPECT_EQ(SummaryLine(report, true), c.drySummary);
  }

  // With nothing counted, the parentheses after the form files and the part on given bindings drop
  // out, while the other counts stay as 0 with a plural noun.
  const TRunReport empty;
  EXPECT_EQ(SummaryLine(empty, false),
            "Converting complete: 0 form files read, 0 bindings collected, 0 language files converted, 0 language "
            "files left alone");

  // The form files that are kept as they were, in the singular and plural.
  TRunReport kept;
  // Two of the three forms are not rewritten, which turns "left as it was" into "left as they
  // were". The comparison stops at the closing parenthesis, because the bindings are not the point
  // here.
  kept.FormFiles = {{"src/A.dfm", 0, false}, {"src/B.dfm", 0, false}, {"src/C.dfm", 2, true}};
  EXPECT_TRUE(SummaryLine(kept, false)
                  .starts_with("Converting complete: 3 form files read (1 rewritten, 2 left as "
                               "they were), "))
      << SummaryLine(kept, false);
  EXPECT_TRUE(SummaryLine(kept, true)
                  .starts_with("Dry run, nothing written: 3 form files read (1 to rewrite, 2 to "
                               "leave as they are), "))
      << SummaryLine(kept, true);

  // Warnings and hints come last, when there are any.
  struct Counted {
    // Conflicts and duplicates are added up as warnings, disagreements are hints: 2 conflicts and
    // 1 duplicate end in "3 warnings", while 1 duplicate and 4 disagreements end in "1 warning, 4
    // hints". A count of zero adds no words.
    size_t conflicts, duplicates, disagreements;
    const char* end;
  } counted[] = {
      {1, 0, 0, "0 language files left alone, 1 warning"},
      {2, 1, 0, "0 language files left alone, 3 warnings"},
      {0, 0, 1, "0 language files left alone, 1 hint"},
      {0, 1, 4, "0 language files left alone, 1 warning, 4 hints"},
  };
  for (const Counted& c : counted) {
    TRunReport report;
    // Counts has one slot per kind, found by the enumerator's value, so the cast must go with the
    // kind whose count is set.
    report.Warnings.Counts[static_cast<size_t>(TWarningKind::ConflictingBindings)] = c.conflicts;
    report.Warnings.Counts[static_cast<size_t>(TWarningKind::DuplicateFormName)] = c.duplicates;
    report.Warnings.Counts[static_cast<size_t>(TWarningKind::LangFilesDisagree)] = c.disagreements;
    EXPECT_TRUE(SummaryLine(report, false).ends_with(c.end)) << SummaryLine(report, false);
    // Makes the dry run's ending out of the real one: "0 language files " takes up 17 characters
    // and "left alone" the next 10. Each row of the table must therefore begin with these same
    // words, or the cut falls in the wrong place.
    EXPECT_TRUE(SummaryLine(report, true).ends_with(std::string(c.end).replace(17, 10, "to leave alone")))
        << SummaryLine(report, true);
  }
}

// Each file's line, kind by kind, and at most MaxLines of each kind with
// the rest counted.
TEST(RunReportTest, FileLinesOfEachKindUpToTheirCap) {
  // The entries cover both outcomes of a backup, a form with a second hard link, one without
  // bindings and one with a single binding, and the three outcomes of a language file. Uncapped,
  // that makes 1 + 2 + 3 + 3 = 9 lines.
  TRunReport report;
  report.TemporariesRemoved = {"src/Form1.dfm.orv-tmp"};
  report.Backups = {{"src/Form1.dfm", "bak/Form1.dfm", true}, {"lang/En.lng", "bak/En.lng", false}};
  report.FormFiles = {{"src/Form1.dfm", 3, true, nullptr, 2}, {"src/Form2.dfm", 0, false}, {"src/Form3.dfm", 1, true}};
  report.LangFiles = {
      {"lang/En.lng", false, ""}, {"lang/De.lng", true, "already converted"}, {"lang/Fr.lng", false, "", 3}};
  struct Case {
    const char* name;
    bool dryRun;
    // 0 means no cap. With 1, each kind shows its first entry and then one line that counts the
    // rest: 2 backups leave "1 more backup copy", 3 form files leave "2 more form files". The
    // single temporary file has no rest, so no such line follows it.
    size_t maxLines;
    std::vector<std::string> lines;
  } cases[] = {
      {"every line of a run",
       false,
       0,
       {"removed src/Form1.dfm.orv-tmp, a temporary file of a run that could not finish",
        "backup of src/Form1.dfm: bak/Form1.dfm", "backup of lang/En.lng: bak/En.lng (already there)",
        "form file src/Form1.dfm: 3 bindings (a file of 2 hard links: the other name keeps the old bytes)",
        "form file src/Form2.dfm: 0 bindings, no LangProps property: left as it is",
        "form file src/Form3.dfm: 1 binding", "language file lang/En.lng: converted",
        "language file lang/De.lng: left alone (already converted)", "language file lang/Fr.lng: 3 bindings added"}},
      {"a dry run's words",
       true,
       0,
       {"removed src/Form1.dfm.orv-tmp, a temporary file of a run that could not finish",
        "backup of src/Form1.dfm: bak/Form1.dfm", "backup of lang/En.lng: bak/En.lng (already there)",
        "form file src/Form1.dfm: 3 bindings (a file of 2 hard links: the other name keeps the old bytes)",
        "form file src/Form2.dfm: 0 bindings, no LangProps property: left as it is",
        "form file src/Form3.dfm: 1 binding", "language file lang/En.lng: to be converted",
        "language file lang/De.lng: to be left alone (already converted)",
        "language file lang/Fr.lng: 3 bindings to be added"}},
      {"one line of each kind, the rest counted",
       false,
       1,
       {"removed src/Form1.dfm.orv-tmp, a temporary file of a run that could not finish",
        "backup of src/Form1.dfm: bak/Form1.dfm", "and 1 more backup copy",
        "form file src/Form1.dfm: 3 bindings (a file of 2 hard links: the other name keeps the old bytes)",
        "and 2 more form files", "language file lang/En.lng: converted", "and 2 more language files"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    ForEachFileLine(report, c.dryRun, c.maxLines, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

// A form's bindings held as one block of names give back each name and
// identifier as they came, whatever the lengths around it.
TEST(RunReportTest, FormBindingsKeepEachNameAndIdent) {
  // The rows aim at the edges of a block of joined names: no entry at all, names of length zero at
  // both ends, a name of 300 characters, and a zero byte inside a name, which needs the explicit
  // length 3. Identifiers include a negative one and 65536, which does not fit in 16 bits.
  struct Case {
    const char* name;
    TBindingList list;
  } cases[] = {
      {"none", {}},
      {"an empty name first and last", {{"", 1}, {"Form1.Caption", -2}, {"", 65536}}},
      {"long and short names",
       {{"Form1.Panel1.Button1.Caption", 3}, {"F.x", 4}, {std::string(300, 'n'), 5}, {"Form1.Hint", 0}}},
      {"bytes of a code page and a zero byte", {{"Form\xe9.Caption", 7}, {std::string("a\0b", 3), 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFormBindings held(c.list);
    // The loop below indexes the block by the list's size, so a wrong count has to end the test
    // before anything is read.
    ASSERT_EQ(held.Count(), c.list.size());
    for (size_t i = 0; i < c.list.size(); ++i) {
      EXPECT_EQ(held.Name(i), c.list[i].Name) << i;
      EXPECT_EQ(held.Ident(i), c.list[i].Ident) << i;
    }
  }
}

}  // namespace
}  // namespace orv
