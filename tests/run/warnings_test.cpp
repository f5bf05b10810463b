// The warnings of a run, kind by kind, on small projects: binary forms and
// forms saved as text, inherited forms with and without their ancestors,
// frames, nested components; and what a strict run does with them.

#include "run/warnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formstream/form_stream.h"
#include "langfile/lang_file_edit.h"
#include "os/files.h"
#include "os/paths.h"
#include "project.h"
#include "run/conversion_run.h"

namespace orv {
namespace {

using test::AsString;
using test::DataPath;
using test::FormText;
using test::OldLangFile;
using test::ReadBytes;
using test::Snapshot;
using test::TProject;
using test::TSnapshot;
using test::WriteBytes;

// The binary form file of a form text.
std::string Binary(const std::string& text) { return AsString(TextToFormFile(text)); }

// A language file in the old layout with a text for each of Idents.
std::string Lang(const std::vector<uint16_t>& idents) {
  // The identifier is part of its text, so {1, 3} gives "text 1" and "text 3". A test makes a text
  // missing by leaving its identifier out of the list.
  std::vector<std::pair<uint16_t, std::string>> entries;
  for (const uint16_t ident : idents) entries.emplace_back(ident, "text " + std::to_string(ident));
  return OldLangFile(entries);
}

// The same in the 2.00 layout.
std::string Lang200(const std::vector<uint16_t>& idents) {
  // Starts from empty bytes, so the file holds just the texts added below and no bindings yet. The
  // result comes back as bytes, and the caller picks the path they are written to.
  TzLangFileEdit file("New.lng", TBytes());
  for (const uint16_t ident : idents) file.AddIdent(ident, "text", 0);
  return AsString(file.SaveToBytes());
}

// A warning in a few words: its kind, its file (and place), its binding and
// identifier and language file where it has them; paths within the project.
std::string Describe(const TWarning& warning, const std::string& root) {
  // The run joins names with the platform's separator.
  const auto relative = [&](std::string path) {
    // Only the length of root is used, so its own separators can stay as they are. The path must
    // lie under root: the cut takes off root and the one separator after it, and substr throws
    // when the path is shorter than that, as an empty one would be.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path.substr(root.size() + 1);
  };
  // The parts come in a fixed order, for example "identifierWithoutText src/Main.dfm:8:14
  // Main.btOk.Caption #2 in lang/De.lng". The expected strings of the tests rely on it.
  std::string text = std::string(WarningKey(warning.Kind)) + " " + relative(warning.File);
  // A line of 0 stands for no known place, as for a binary form; the file then stands alone,
  // without ":0:0".
  if (warning.Place.Line > 0)
    text += ":" + std::to_string(warning.Place.Line) + ":" + std::to_string(warning.Place.Column);
  if (!warning.Binding.empty()) text += " " + warning.Binding;
  // Tests whether there is an identifier, not its value, so an identifier of 0 would still be
  // printed.
  if (warning.Ident) text += " #" + std::to_string(*warning.Ident);
  // A warning about language files that disagree has the language file as its own file, and naming
  // it twice would say nothing more. The test for an empty name comes first, because relative
  // cannot cut an empty path.
  if (!warning.LangFile.empty() && warning.LangFile != warning.File) text += " in " + relative(warning.LangFile);
  return text;
}

// Keeps the order in which the report hands out its warnings, so a comparison with the result
// checks the order too.
std::vector<std::string> DescribeAll(const TRunReport& report, const std::string& root) {
  std::vector<std::string> all;
  ForEachWarning(report, [&](const TWarning& warning) { all.push_back(Describe(warning, root)); });
  return all;
}

// A file to be written before the run. Its bytes go to disk unchanged, so the same form can be
// given as text or passed through Binary first.
struct TFile {
  std::string Path;  // within the project: "src/Main.dfm", "lang/En.lng"
  std::string Bytes;
};

// One project and the full list of warnings it must give. An empty Expected means that no warning
// of any kind may appear, so a case must also avoid warnings it is not about, for instance by
// having a text for each identifier it binds.
struct TCase {
  const char* Name;
  std::vector<TFile> Files;
  std::vector<std::string> Expected;  // as Describe gives them, in order
};

// Checks every case on a project of its files, with the forms of the
// source directory's subdirectories too.
void ExpectWarnings(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case has a project and a run of its own, so neither files nor collected bindings pass
    // from one case to the next.
    TProject project;
    for (const TFile& file : c.Files) {
      // Cases name folders of their own, such as src/forms or src/old, which have to exist before
      // a file is written into them. A folder that is already there is no error.
      std::filesystem::create_directories(std::filesystem::path(project / file.Path).parent_path());
      WriteBytes(project / file.Path, file.Bytes);
    }
    TConversionRun run;
    // Without this the forms in subfolders would not be read, and the cases about inherited or
    // duplicate forms in two folders would find nothing.
    run.SetRecursive(true);
    const TRunReport report = run.Check(project.Source(), project.Lang());
    EXPECT_EQ(DescribeAll(report, project.Root()), c.Expected);
  }
}

// Texts for 1, 2 and 3. Cases about other kinds of warning bind to these identifiers, so that no
// missing text gets into their results.
const std::string kEnglish = Lang({1, 2, 3});

// Warnings come binding by binding, and for each binding language file by language file. With
// En.lng {1, 2, 3}, De.lng {1, 3} and Fr.lng {1}, identifier 2 is missing from two files and 3
// from one, which gives three warnings, and then the same three gaps again as disagreements
// between the files. A lone language file has nothing to disagree with. In the last case 65537 is
// 65536 + 1, so its low 16 bits are 1, which has a text.
TEST(WarningsTest, IdentifierWithoutText) {
  const std::string form = FormText("object Main: TMain", {{"Caption", 1}, {"btOk.Caption", 2}, {"Hint", 3}},
                                    {"  object btOk: TButton", "  end"});
  ExpectWarnings({
      {"every text there", {{"src/Main.dfm", Binary(form)}, {"lang/En.lng", kEnglish}}, {}},
      {"a binary form, two language files lacking texts",
       {{"src/Main.dfm", Binary(form)},
        {"lang/En.lng", kEnglish},
        {"lang/De.lng", Lang({1, 3})},
        {"lang/Fr.lng", Lang({1})}},
       {"identifierWithoutText src/Main.dfm Main.btOk.Caption #2 in lang/De.lng",
        "identifierWithoutText src/Main.dfm Main.btOk.Caption #2 in lang/Fr.lng",
        "identifierWithoutText src/Main.dfm Main.Hint #3 in lang/Fr.lng", "langFilesDisagree lang/De.lng #2",
        "langFilesDisagree lang/Fr.lng #2", "langFilesDisagree lang/Fr.lng #3"}},
      {"a form saved as text gives the place",
       {{"src/Main.dfm", form}, {"lang/De.lng", Lang({1, 3})}},
       {"identifierWithoutText src/Main.dfm:8:14 Main.btOk.Caption #2 in lang/De.lng"}},
      {"a file in the 2.00 layout, which receives the bindings",
       {{"src/Main.dfm", Binary(form)}, {"lang/New.lng", Lang200({1, 2})}},
       {"identifierWithoutText src/Main.dfm Main.Hint #3 in lang/New.lng"}},
      {"a file in the 1.50 layout receives none and is not looked at",
       {{"src/Main.dfm", Binary(form)},
        {"lang/En.lng", kEnglish},
        {"lang/Old.lng", AsString(ReadBytes(DataPath("lang/German150.lng")))}},
       {}},
      {"the language files take the identifier's low 16 bits",
       {{"src/Main.dfm", Binary(FormText("object Main: TMain", {{"Caption", 65537}}))}, {"lang/En.lng", kEnglish}},
       {}},
  });
}

// A file in the 2.00 layout that holds every binding already is left alone,
// but it holds them: its missing texts are warned about too.
TEST(WarningsTest, IdentifierWithoutTextInAFileLeftAlone) {
  // Needs two passes: the first moves the bindings into the language file, the second meets a file
  // that has them already. Identifier 2 has no text in either.
  TProject project;
  WriteBytes(project / "src/Main.dfm", Binary(FormText("object Main: TMain", {{"Caption", 1}, {"Hint", 2}})));
  WriteBytes(project / "lang/New.lng", Lang200({1}));
  TConversionRun run;
  // Run for its effect on New.lng alone; its report is not looked at.
  run.Run(project.Source(), project.Lang(), nullptr);
  // The bindings are in the language file now; the form holds them again.
  WriteBytes(project / "src/Main.dfm", Binary(FormText("object Main: TMain", {{"Caption", 1}, {"Hint", 2}})));
  // A new run object, so that nothing collected by the first can affect this check.
  const TRunReport third = TConversionRun().Check(project.Source(), project.Lang());
  // Makes sure that the file really was left alone. Otherwise the warning below could come from a
  // file that receives bindings, which is a case the test above covers already.
  EXPECT_EQ(third.FilesLeftAlone(), 1u);
  EXPECT_EQ(DescribeAll(third, project.Root()),
            std::vector<std::string>{"identifierWithoutText src/Main.dfm Main.Hint #2 in lang/New.lng"});
}

// A binding is looked up by the part before its first dot, so both the objects of the form and the
// properties it stores matter here.
TEST(WarningsTest, ComponentNotInTheForm) {
  // Nested components, a frame with an object of it that the form changes,
  // properties the top object stores.
  const std::vector<std::string> body = {"  Caption = 'Main'",
                                         "  Font.Name = 'Arial'",
                                         "  object Panel1: TPanel",
                                         "    object GroupBox1: TGroupBox",
                                         "      object btOk: TButton",
                                         "      end",
                                         "    end",
                                         "  end",
                                         "  inline Address1: TAddressFrame",
                                         "    inherited edStreet: TEdit",
                                         "    end",
                                         "  end"};
  // Of these eight bindings just two must be warned about. btOk is found two levels down, inside
  // Panel1 and GroupBox1, and BTOK in spite of its letter case; Address1.edStreet goes through the
  // frame; Font.Name is a property the form stores; Caption names no component at all. That leaves
  // lbGone.Caption and Hint.Text. Panel1.lbGone.Caption gives no warning, since Panel1 is there.
  const std::string form = FormText("object Main: TMain",
                                    {{"Caption", 1},
                                     {"btOk.Caption", 1},
                                     {"BTOK.Hint", 1},
                                     {"Address1.edStreet.Text", 1},
                                     {"Font.Name", 1},
                                     {"lbGone.Caption", 1},
                                     {"Hint.Text", 1},
                                     {"Panel1.lbGone.Caption", 1}},
                                    body);
  const TFile lang{"lang/En.lng", kEnglish};
  ExpectWarnings({
      {"a binary form",
       {{"src/Main.dfm", Binary(form)}, lang},
       {"componentNotInForm src/Main.dfm Main.lbGone.Caption #1", "componentNotInForm src/Main.dfm Main.Hint.Text #1"}},
      {"a form saved as text",
       {{"src/Main.dfm", form}, lang},
       {"componentNotInForm src/Main.dfm:24:14 Main.lbGone.Caption #1",
        "componentNotInForm src/Main.dfm:28:14 Main.Hint.Text #1"}},
      {"a frame's own form file",
       {{"src/Address.dfm",
         Binary(FormText("object AddressFrame: TAddressFrame", {{"edStreet.Text", 1}, {"edTown.Text", 1}},
                         {"  object edStreet: TEdit", "  end"}))},
        lang},
       {"componentNotInForm src/Address.dfm AddressFrame.edTown.Text #1"}},
  });
}

// An inherited form stores its own additions, so a component missing from it may still come from
// its ancestor. The ancestor is found in two steps: the unit beside the form names the ancestor
// class, and a form of the run has that class.
TEST(WarningsTest, ComponentOfAnInheritedForm) {
  const std::string base = Binary(FormText("object Base: TBase", {}, {"  object btOk: TButton", "  end"}));
  // One binding for each outcome: btOk is in the ancestor only, btHelp in this form, lbGone in
  // neither.
  const std::string child =
      FormText("inherited Child: TChild", {{"btOk.Caption", 1}, {"btHelp.Caption", 1}, {"lbGone.Caption", 1}},
               {"  object btHelp: TButton", "  end"});
  // The class in the comment is a decoy. If the comment were read as code, the ancestor would be
  // TWrong, which no form here has, and the form's components could not be told.
  const std::string unit = "unit Child;\r\n{ TChild = class(TWrong) }\r\ntype\r\n  TChild = class(TBase)\r\n";
  const TFile lang{"lang/En.lng", kEnglish};
  // Where the ancestor cannot be found, one ancestorNotInRun replaces the warnings about
  // components, because btOk and lbGone then look alike. It is left out when the form itself
  // accounts for each of its bindings. The last case climbs two steps, from Last over Middle to
  // Base: btHelp comes from Middle, btOk from Base, and x.y from nowhere.
  ExpectWarnings({
      {"the ancestor in the project, found by its class",
       {{"src/Base.dfm", base}, {"src/forms/Child.dfm", Binary(child)}, {"src/forms/Child.pas", unit}, lang},
       {"componentNotInForm src/forms/Child.dfm Child.lbGone.Caption #1"}},
      {"a form saved as text, its unit in another letter case",
       {{"src/Base.dfm", base}, {"src/Child.dfm", child}, {"src/CHILD.PAS", unit}, lang},
       {"componentNotInForm src/Child.dfm:12:14 Child.lbGone.Caption #1"}},
      {"no unit beside it: cannot be told",
       {{"src/Base.dfm", base}, {"src/Child.dfm", Binary(child)}, lang},
       {"ancestorNotInRun src/Child.dfm"}},
      {"its ancestor not a form of the run: cannot be told",
       {{"src/Child.dfm", Binary(child)}, {"src/Child.pas", unit}, lang},
       {"ancestorNotInRun src/Child.dfm"}},
      {"every binding in the form itself: no ancestor needed",
       {{"src/Child.dfm", Binary(FormText("inherited Child: TChild", {{"btHelp.Caption", 1}, {"Caption", 1}},
                                          {"  object btHelp: TButton", "  end"}))},
        lang},
       {}},
      {"an ancestor inherited in turn",
       {{"src/Base.dfm", base},
        {"src/Middle.dfm", Binary(FormText("inherited Middle: TMiddle", {}, {"  object btHelp: TButton", "  end"}))},
        {"src/Middle.pas", "type TMiddle = class(TBase);"},
        {"src/Last.dfm",
         Binary(FormText("inherited Last: TLast", {{"btOk.Caption", 1}, {"btHelp.Hint", 1}, {"x.y", 1}}))},
        {"src/Last.pas", "type TLast = class(Middle.TMiddle)"},
        lang},
       {"componentNotInForm src/Last.dfm Last.x.y #1"}},
  });
}

// A conflict is one property bound to different identifiers, and each binding that takes part gets
// its own warning. Identifiers are compared by their low 16 bits, so 10 and 65546, which is 65536
// + 10, do not conflict.
TEST(WarningsTest, ConflictingBindings) {
  const TFile lang{"lang/En.lng", Lang({10, 11, 12})};
  // Conflicts come grouped by property, in the order in which each property was first bound. In
  // the case with three files, Main.Caption is first met in A.dfm, so its second warning, from
  // C.dfm, stands ahead of those for Other.Hint in B.dfm, although that conflict was complete
  // earlier. In the case beyond ASCII, the name with a plain e is a different form: letter case is
  // ignored, accents are not.
  ExpectWarnings({
      {"one form, letter case ignored",
       {{"src/Main.dfm", FormText("object Main: TMain", {{"Caption", 10}, {"CAPTION", 11}, {"Hint", 12}})}, lang},
       {"conflictingBindings src/Main.dfm:4:14 Main.Caption #10",
        "conflictingBindings src/Main.dfm:8:14 Main.CAPTION #11"}},
      {"the same identifier twice is no conflict",
       {{"src/Main.dfm", Binary(FormText("object Main: TMain", {{"Caption", 10}, {"Caption", 10}}))}, lang},
       {}},
      {"nor one the language files take as the same",
       {{"src/Main.dfm", Binary(FormText("object Main: TMain", {{"Caption", 10}, {"Caption", 65546}}))}, lang},
       {}},
      {"two forms of one name",
       {{"src/A.dfm", Binary(FormText("object Main: TMain", {{"Caption", 10}}))},
        {"src/old/B.dfm", Binary(FormText("object MAIN: TMain", {{"caption", 12}}))},
        lang},
       {"conflictingBindings src/A.dfm Main.Caption #10", "conflictingBindings src/old/B.dfm MAIN.caption #12",
        "duplicateFormName src/old/B.dfm"}},
      {"in the order of their first bindings, not of their finding",
       {{"src/A.dfm", Binary(FormText("object Main: TMain", {{"Caption", 10}}))},
        {"src/B.dfm", Binary(FormText("object Other: TOther", {{"Hint", 11}, {"Hint", 12}}))},
        {"src/old/C.dfm", Binary(FormText("object Main: TMain", {{"Caption", 12}}))},
        lang},
       {"conflictingBindings src/A.dfm Main.Caption #10", "conflictingBindings src/old/C.dfm Main.Caption #12",
        "conflictingBindings src/B.dfm Other.Hint #11", "conflictingBindings src/B.dfm Other.Hint #12",
        "duplicateFormName src/old/C.dfm"}},
      // Names beyond ASCII (here in code page 1252) are told apart as the
      // property table tells them apart: letter case ignored for every letter.
      {"two forms of one name beyond ASCII",
       {{"src/A.dfm", Binary(FormText("object Fen\xEAtre: TFenetre", {{"Caption", 10}}))},
        {"src/B.dfm", Binary(FormText("object FEN\xCATRE: TFenetre", {{"Caption", 11}}))},
        {"src/C.dfm", Binary(FormText("object Fenetre: TFenetre", {{"Caption", 12}}))},
        lang},
       {"conflictingBindings src/A.dfm Fen\xEAtre.Caption #10", "conflictingBindings src/B.dfm FEN\xCATRE.Caption #11",
        "duplicateFormName src/B.dfm"}},
  });
}

// The words of a conflict name the other bindings and the identifier the
// language files keep: the last one's, by the property table's own rule.
TEST(WarningsTest, ConflictSaysWhichIdentifierIsKept) {
  TProject project;
  WriteBytes(project / "src/Main.dfm",
             FormText("object Main: TMain", {{"Caption", 10}, {"caption", 11}, {"Caption", 10}}));
  // Texts for both identifiers, so that the messages gathered below are those of the conflict
  // alone.
  WriteBytes(project / "lang/En.lng", Lang({10, 11}));
  TConversionRun run;
  const TRunReport report = run.Run(project.Source(), project.Lang(), nullptr);
  std::vector<std::string> messages;
  ForEachWarning(report, [&](const TWarning& warning) { messages.push_back(warning.Message); });
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Main.Caption: identifier 10, and 11 at line 8, column 14, 10 at line 12, column 14; "
                          "the language files keep 10",
                          "Main.caption: identifier 11, and 10 at line 4, column 14, 10 at line 12, column 14; "
                          "the language files keep 10",
                          "Main.Caption: identifier 10, and 10 at line 4, column 14, 11 at line 8, column 14; "
                          "the language files keep 10"}));
  // Reads back what the run wrote, to prove that "keep 10" in the messages is what really
  // happened. The name is asked for in capitals because the table ignores letter case.
  const TzLangFile file(project / "lang/En.lng", ReadBytes(project / "lang/En.lng"));
  EXPECT_EQ(file.Props().FindProp("Main", "CAPTION")->Ident, 10);

  // A property bound many times: the words name ten of the others and
  // count the rest, so that the warnings of N bindings do not grow as N * N.
  std::vector<std::pair<std::string, int32_t>> many;
  // Thirteen bindings leave twelve others for each message, two more than the ten it names.
  for (int32_t ident = 1; ident <= 13; ++ident) many.emplace_back("Hint", ident);
  // A binary form this time, so the messages give no lines and columns.
  WriteBytes(project / "src/Main.dfm", Binary(FormText("object Main: TMain", many)));
  messages.clear();
  ForEachWarning(TConversionRun().Check(project.Source(), project.Lang()), [&](const TWarning& warning) {
    // En.lng has texts for 10 and 11 only, so most of the thirteen identifiers also give warnings
    // about a missing text, which must not be counted here.
    if (warning.Kind == TWarningKind::ConflictingBindings) messages.push_back(warning.Message);
  });
  // Ends the test on a wrong count, since front and back must not be called on an empty vector.
  ASSERT_EQ(messages.size(), 13u);
  // The others are listed in binding order without the message's own: for identifier 1 they are 2
  // to 11 by name, with 12 and 13 as the "2 more".
  EXPECT_EQ(messages.front(),
            "Main.Hint: identifier 1, and 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, and 2 more; the language files keep 13");
  // For identifier 13 the others begin at 1, so 1 to 10 are named and 11 and 12 are counted.
  EXPECT_EQ(messages.back(),
            "Main.Hint: identifier 13, and 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, and 2 more; the language files keep 13");
}

// One form in several folders gives one block of bindings, held once by the
// report and taken again as such by the property table and the search for
// conflicts: what they make of it is what each copy's own bindings would
// make. The language files keep the identifier of the last copy.
TEST(WarningsTest, OneFormInSeveralFolders) {
  TProject project;
  // The same bytes go to src, src/x and src/z. The copy in src/y differs and comes between them in
  // the order of the run, which is what makes the last copy matter.
  const std::string form = Binary(FormText("object Main: TMain", {{"Caption", 10}, {"Hint", 11}}));
  for (const char* dir : {"src/x", "src/y", "src/z"}) std::filesystem::create_directories(project / dir);
  WriteBytes(project / "src/A.dfm", form);
  WriteBytes(project / "src/x/A.dfm", form);
  WriteBytes(project / "src/y/A.dfm", Binary(FormText("object Main: TMain", {{"Caption", 12}})));
  WriteBytes(project / "src/z/A.dfm", form);
  WriteBytes(project / "lang/En.lng", Lang({10, 11, 12}));
  TConversionRun run;
  run.SetRecursive(true);
  const TRunReport report = run.Run(project.Source(), project.Lang(), nullptr);

  ASSERT_EQ(report.FormFiles.size(), 4u);
  // Files 0, 1 and 3 are the equal copies and have the same Entries; file 2 is the one from src/y,
  // with bindings of its own.
  EXPECT_EQ(report.FormFiles[0].Entries, report.FormFiles[1].Entries);
  EXPECT_EQ(report.FormFiles[0].Entries, report.FormFiles[3].Entries);
  EXPECT_NE(report.FormFiles[0].Entries, report.FormFiles[2].Entries);
  // Each copy counts in full, shared block or not: 2 + 2 + 1 + 2 = 7.
  EXPECT_EQ(report.BindingsCollected, 7u);
  // Caption is bound to 10, 10, 12 and 10, so each of the four copies takes part in the conflict.
  // Hint is 11 wherever it appears and gives none. The first form of the name is not a duplicate,
  // the three after it are.
  EXPECT_EQ(DescribeAll(report, project.Root()),
            (std::vector<std::string>{
                "conflictingBindings src/A.dfm Main.Caption #10", "conflictingBindings src/x/A.dfm Main.Caption #10",
                "conflictingBindings src/y/A.dfm Main.Caption #12", "conflictingBindings src/z/A.dfm Main.Caption #10",
                "duplicateFormName src/x/A.dfm", "duplicateFormName src/y/A.dfm", "duplicateFormName src/z/A.dfm"}));
  const TzLangFile file(project / "lang/En.lng", ReadBytes(project / "lang/En.lng"));
  // 10 comes from src/z, the last copy. If a shared block were taken only where it first appears,
  // the 12 from src/y would be the last one and would be kept instead.
  EXPECT_EQ(file.Props().FindProp("Main", "Caption")->Ident, 10);
  EXPECT_EQ(file.Props().FindProp("Main", "Hint")->Ident, 11);
  // The seven bindings come down to two properties, Caption and Hint.
  EXPECT_EQ(file.Props().PropCount(), 2u);
}

// The first form of a name goes without a warning and each later one gets it. Names decide and not
// classes: MAIN of class TOther still clashes with Main, and a form with no bindings counts as
// well.
TEST(WarningsTest, DuplicateFormNames) {
  const TFile lang{"lang/En.lng", kEnglish};
  ExpectWarnings({
      {"in two folders, letter case ignored, bindings or none",
       {{"src/Main.dfm", Binary(FormText("object Main: TMain", {{"Caption", 1}}))},
        {"src/a/Main.dfm", FormText("object main: TMain", {})},
        {"src/b/Other.dfm", Binary(FormText("object MAIN: TOther", {{"Hint", 2}}))},
        lang},
       {"duplicateFormName src/a/Main.dfm", "duplicateFormName src/b/Other.dfm"}},
      {"a form without a name goes by its class",
       {{"src/A.dfm", Binary(FormText("object TData", {}))}, {"src/B.dfm", Binary(FormText("object TData", {}))}, lang},
       {"duplicateFormName src/B.dfm"}},
  });
}

// The lines of the command line and the window: a heading per kind, then
// one line per warning, a binding's language files on one line.
TEST(WarningsTest, LinesGroupedByKind) {
  TProject project;
  WriteBytes(project / "src/Main.dfm",
             FormText("object Main: TMain", {{"lbGone.Caption", 4}, {"Caption", 1}, {"caption", 2}, {"Hint", 5}}));
  WriteBytes(project / "lang/De.lng", Lang({1, 2, 3}));
  WriteBytes(project / "lang/En.lng", Lang({1, 2}));
  const TRunReport report = TConversionRun().Check(project.Source(), project.Lang());
  const std::string form = project.Source() + kPathDelim + "Main.dfm";
  const std::string de = project.Lang() + kPathDelim + "De.lng", en = project.Lang() + kPathDelim + "En.lng";
  std::vector<std::string> lines;
  ForEachWarningLine(report, 0, [&](const std::string& line) { lines.push_back(line); });
  // The headings count warnings, not lines: 2 bindings missing from 2 language files are 4
  // warnings on 2 lines, and the 2 warnings of the conflict share one line placed at its first
  // binding.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Identifier without text: 4 warnings",
                       "  " + form + ":4:14: Main.lbGone.Caption: identifier 4 has no text in " + de + ", " + en,
                       "  " + form + ":16:14: Main.Hint: identifier 5 has no text in " + de + ", " + en,
                       "Component not in the form: 1 warning",
                       "  " + form + ":4:14: Main.lbGone.Caption: identifier 4: the form has no component lbGone",
                       "Conflicting bindings: 2 warnings",
                       "  " + form +
                           ":8:14: Main.Caption: identifier 1, and 2 at line 12, column 14; the language "
                           "files keep 2",
                       "Language files that disagree: 1 hint",
                       "  " + en + ": no text for 1 identifier that other language files have: 3",
                   }));
  // 4 missing texts, 1 missing component and 2 conflicting bindings; the disagreement counts as a
  // hint.
  EXPECT_EQ(report.Warnings.WarningCount(), 7u);
  EXPECT_EQ(report.Warnings.HintCount(), 1u);

  // At most one line under each heading, and a line for the rest.
  lines.clear();
  ForEachWarningLine(report, 1, [&](const std::string& line) { lines.push_back(line); });
  // The same number of lines as without a cap, because the line for the rest takes the place of
  // the one for Main.Hint. The text of that line, checked next, is what tells the two apart.
  EXPECT_EQ(lines.size(), 9u);
  // The rest is counted in lines: the one held back stands for two warnings, one per language
  // file.
  EXPECT_EQ(lines[2], "  ... and 1 more");
  EXPECT_EQ(lines[3], "Component not in the form: 1 warning");
}

// A strict run that finds warnings writes nothing and carries its report;
// hints alone do not stop it.
TEST(WarningsTest, StrictRunWritesNothing) {
  // The form binds identifiers 1 and 2 and the language file has a text for 1 only, which gives
  // exactly one warning.
  TProject project;
  WriteBytes(project / "src/Main.dfm", Binary(FormText("object Main: TMain", {{"Caption", 1}, {"Hint", 2}})));
  WriteBytes(project / "lang/En.lng", Lang({1}));
  // Taken before either attempt, so that each can be compared with the untouched project.
  const TSnapshot before = Snapshot(project.Root());
  TConversionRun run;
  run.SetStrict(true);
  // Check and Run must fail in the same way. Check goes first, and the same run object is used for
  // both.
  for (const bool check : {true, false}) {
    try {
      if (check)
        run.Check(project.Source(), project.Lang());
      else
        run.Run(project.Source(), project.Lang(), nullptr);
      // Reached only when nothing was thrown; without it a strict run that went through would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EWarningsFound& e) {
      // The exception is the one way to the report here, since a call that throws returns nothing.
      EXPECT_EQ(e.Report().Warnings.WarningCount(), 1u);
      EXPECT_EQ(e.Report().FormFiles.size(), 1u);
      EXPECT_EQ(e.Message(),
                "The run found 1 warning, and a strict run writes nothing when it finds any; nothing was written");
    }
    EXPECT_EQ(Snapshot(project.Root()), before);
  }
  // The run object must not keep the bindings of a run that was stopped.
  EXPECT_TRUE(run.PropList().empty());

  // Now each bound identifier has a text, and the 3 that only De.lng has gives a hint. The same
  // object, still strict, has to convert both files in spite of having thrown twice before.
  WriteBytes(project / "lang/En.lng", Lang({1, 2}));
  WriteBytes(project / "lang/De.lng", Lang({1, 2, 3}));
  const TRunReport report = run.Run(project.Source(), project.Lang(), nullptr);
  EXPECT_EQ(report.Warnings.HintCount(), 1u);
  EXPECT_EQ(report.LangFilesConverted(), 2u);
}

// The unit's text is searched for the declaration of one class, and the name that comes first in
// its parentheses is the ancestor.
TEST(WarningsTest, AncestorClassOfAUnit) {
  struct Case {
    const char* Name;
    const char* Unit;
    // No value means that the unit does not tell the ancestor, either because the class is not
    // declared there or because it names none.
    std::optional<std::string> Ancestor;
  };
  // The decoys use each form of comment and a quoted text, each with another ancestor, so a wrong
  // answer shows which one was read. "TChild = class;" has no parentheses, so the search must go
  // on past it, and past TOther, to the full declaration. In a list such as (TBase,IFace) only the
  // first name counts, and Forms.TForm loses its unit's name.
  const Case cases[] = {
      {"plain", "type\n  TChild = class(TBase)\n  end;", "TBase"},
      {"letter case and no blanks", "TYPE tchild=CLASS(TBase,IFace)", "TBase"},
      {"a unit's name in front", "TChild = class(Forms.TForm)", "TForm"},
      {"comments and texts passed over",
       "{ TChild = class(TA) } (* TChild = class(TB) *) // TChild = class(TC)\n s := 'TChild = class(TD)';\n"
       "TChild = class(TE)",
       "TE"},
      {"a declaration ahead of the class", "TChild = class;\nTOther = class(TX)\nTChild = class(TBase)", "TBase"},
      {"another class only", "TOther = class(TBase)", std::nullopt},
      {"no ancestor given", "TChild = class\nend;", std::nullopt},
      {"a comment never closed", "TChild = class(TBase) { TChild", "TBase"},
      {"empty", "", std::nullopt},
  };
  // Each row asks for TChild in this spelling, so the row with "tchild" shows that letter case is
  // ignored.
  for (const Case& c : cases) EXPECT_EQ(AncestorClassOf(c.Unit, "TChild"), c.Ancestor) << c.Name;
}

}  // namespace
}  // namespace orv
