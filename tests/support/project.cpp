/*
 * Builds small translation projects on disk and states what a run over them should report.
 * FormText and OldLangFile make the contents of forms and language files in memory; the project
 * constructors write them, or fixtures, below Source() and Lang(). Snapshot and ReadBindings read
 * files back for comparison. Warnings, Hints and WarningLines restate by hand the faults that the
 * TPlantedProject constructor plants, down to lines and columns, so a change to a planted form,
 * unit or language file has to be carried into all three where it shows.
 */
#include "project.h"

#include <filesystem>

#include "formstream/form_stream.h"
#include "langfile/lang_conv.h"
#include "os/files.h"
#include "os/paths.h"

namespace orv::test {

namespace fs = std::filesystem;

// Maps each path below Root, relative to it, to the file's whole content. Directories get an entry
// too, so that two snapshots also differ when only an empty directory came or went.
TSnapshot Snapshot(const std::string& root) {
  TSnapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    files[relative] = entry.is_regular_file() ? AsString(ReadBytes(entry.path().string())) : "<directory>";
  }
  return files;
}

// Keeps the order in which ReadTsv gives the rows. A value that does not begin with a number makes
// std::stol throw, which ends the test instead of giving a wrong binding.
TBindingList ReadBindings(const std::string& path) {
  TBindingList entries;
  for (const auto& [name, value] : ReadTsv(path)) entries.push_back({name, static_cast<int32_t>(std::stol(value))});
  return entries;
}

// The old layout is a count, then a pair of identifier and offset for each text, then the texts,
// each ended by a zero byte. Offsets count from the start of the texts, not of the file: for 100
// "Ab" and 101 "C" they are 0 and 3.
std::string OldLangFile(const std::vector<std::pair<uint16_t, std::string>>& idents) {
  std::string table;
  std::string pool;
  // Low byte first, and only 16 bits are kept, so the count and the offset of each text must stay
  // below 65536.
  const auto u16 = [&](size_t value) {
    table += static_cast<char>(value & 0xFF);
    table += static_cast<char>((value >> 8) & 0xFF);
  };
  u16(idents.size());
  for (const auto& [ident, text] : idents) {
    u16(ident);
    // The offset is the pool's size before the text is added; appending first would point behind
    // it.
    u16(pool.size());
    pool += text;
    pool += '\0';
  }
  return table + pool;
}

std::string FormText(const std::string& head, const std::vector<std::pair<std::string, int32_t>>& bindings,
                     const std::vector<std::string>& body) {
  std::string text = head + "\r\n  LangProps = <";
  // The line break stands before each item, not after it, so the closing bracket follows the last
  // end directly, and no bindings give "<>".
  for (const auto& [name, ident] : bindings)
    text += "\r\n    item\r\n      Prop = '" + name + "'\r\n      LangID = " + std::to_string(ident) + "\r\n    end";
  text += ">\r\n";
  for (const std::string& line : body) text += line + "\r\n";
  return text + "end\r\n";
}

// create_directory makes one level only, so the folder that holds these two must exist by now.
TProject::TProject() {
  fs::create_directory(Source());
  fs::create_directory(Lang());
}

// copy_file throws when the target exists, so a name can be added only once to a project.
void TProject::AddForm(const std::string& fixture, const std::string& name) const {
  fs::copy_file(DataPath(fixture), Source() + "/" + name);
}

void TProject::AddLang(const std::string& fixture, const std::string& name) const {
  fs::copy_file(DataPath(fixture), Lang() + "/" + name);
}

// Directories also get the execute bits, without which nobody could reach the files in them. The
// iterator does not visit Root() itself, so its own permissions stay as they are.
void TProject::OpenToEveryone() const {
  constexpr fs::perms kReadWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  for (const auto& entry : fs::recursive_directory_iterator(Root()))
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : kReadWrite);
}

// Gives the three forms different shapes: Form1 as the fixture has it, Form2 with LF line breaks,
// Form3 as UTF-8 behind a byte order mark. The mark is added after the conversion, which would
// otherwise take its bytes for Latin-1 letters.
TTextProject::TTextProject() {
  const std::string form1 = AsString(ReadBytes(DataPath("forms/Form1.txt")));
  const std::string form2 = AsString(ReadBytes(DataPath("forms/Form2.txt")));
  const std::string form3 = AsString(ReadBytes(DataPath("forms/Form3.txt")));
  Add(Source() + "/Form1.dfm", form1);
  Add(Source() + "/Form2.dfm", CrLfToLf(form2));
  Add(Source() + "/Form3.dfm", kBom + Latin1ToUtf8(form3));
  Add(Lang() + "/Example.lng", AsString(ReadBytes(DataPath("lang/Example.lng"))));
}

namespace {

// A language file with a text for each identifier: in the old layout, or
// in the 2.00 layout, written by hand here (no property table, no fonts).
std::string TextsOf(const std::vector<uint16_t>& idents) {
  std::vector<std::pair<uint16_t, std::string>> entries;
  for (const uint16_t ident : idents) entries.emplace_back(ident, "Text " + std::to_string(ident));
  return OldLangFile(entries);
}

// The identifiers that every language file of the planted project has.
std::vector<uint16_t> CommonIdents() {
  // Holds each identifier that the planted forms bind except 205, which the constructor adds file
  // by file.
  return {100, 101, 102, 103, 104, 105, 106, 107, 108, 110, 111, 112, 113, 114, 120,
          121, 130, 131, 140, 141, 142, 150, 151};
}

}  // namespace

TPlantedProject::TPlantedProject() {
  fs::create_directory(Source() + "/old");
  // Turns form text into a form file's bytes. Bindings in forms written this way have line and
  // column 0 in Warnings; those of Main.dfm, which stays text, have real positions.
  const auto binary = [](const std::string& text) { return AsString(TextToFormFile(text)); };
  // The main form, saved as text: a tool bar, a menu, a status bar, a frame.
  // Planted: btSave.Hint's identifier 205 has no text in German.lng;
  // btOpen.Caption is bound twice (102, then BTOPEN.Caption 107).
  WriteBytes(Source() + "/Main.dfm",
             FormText("object MainForm: TMainForm",
                      {{"Caption", 100},
                       {"Font.Name", 101},
                       {"btOpen.Caption", 102},
                       {"btOpen.Hint", 103},
                       {"btSave.Caption", 104},
                       {"btSave.Hint", 205},
                       {"mnuFile.Caption", 105},
                       {"lbStatus.Caption", 106},
                       {"Address1.edStreet.Hint", 108},
                       {"BTOPEN.Caption", 107}},
                      {"  Left = 200", "  Top = 100", "  Caption = 'Notes'", "  Font.Name = 'Tahoma'",
                       "  object ToolBar1: TToolBar", "    Align = alTop", "    object btOpen: TToolButton", "    end",
                       "    object btSave: TToolButton", "    end", "  end", "  object StatusBar1: TPanel",
                       "    object lbStatus: TLabel", "    end", "  end", "  inline Address1: TAddressFrame",
                       "    inherited edStreet: TEdit", "      Width = 200", "    end", "  end",
                       "  object MainMenu1: TMainMenu", "    object mnuFile: TMenuItem", "    end", "  end"}));
  // The about box. Planted: a binding to lbOldVersion, deleted long ago.
  WriteBytes(Source() + "/About.dfm",
             binary(FormText("object AboutBox: TAboutBox",
                             {{"Caption", 110}, {"lbVersion.Caption", 111}, {"lbOldVersion.Caption", 112},
                              {"btOk.Caption", 113}},
                             {"  object lbVersion: TLabel", "  end", "  object btOk: TButton", "  end"})));
  // Planted: an old copy of the about box, with the same form name, whose
  // btOk.Caption has another identifier.
  WriteBytes(Source() + "/old/About.dfm",
             binary(FormText("object AboutBox: TAboutBox", {{"Caption", 110}, {"btOk.Caption", 114}},
                             {"  object btOk: TButton", "  end"})));
  // The frame the main form places.
  WriteBytes(Source() + "/AddressFrame.dfm",
             binary(FormText("object AddressFrame: TAddressFrame", {{"lbStreet.Caption", 120}, {"lbTown.Caption", 121}},
                             {"  object lbStreet: TLabel", "  end", "  object edStreet: TEdit", "  end",
                              "  object lbTown: TLabel", "  end"})));
  // A base dialog, saved as text with LF line breaks, and a dialog
  // inherited from it, with their units. Planted: a binding of the
  // inherited dialog to btApply, in neither of them; btCancel lies in the
  // base dialog alone.
  WriteBytes(Source() + "/BaseDialog.dfm",
             CrLfToLf(FormText("object BaseDialog: TBaseDialog", {{"btOk.Caption", 130}, {"btCancel.Caption", 131}},
                               {"  object btOk: TButton", "  end", "  object btCancel: TButton", "  end"})));
  // The unit declares btOk but not btCancel, which only the form file has. The inherited dialog's
  // binding to btCancel is still expected to pass without a warning.
  WriteBytes(Source() + "/BaseDialog.pas",
             std::string("unit BaseDialog;\r\n\r\ninterface\r\n\r\ntype\r\n  TBaseDialog = class(TForm)\r\n"
                         "    btOk: TButton;\r\n  end;\r\n"));
  WriteBytes(Source() + "/Options.dfm",
             binary(FormText("inherited OptionsDialog: TOptionsDialog",
                             {{"Caption", 140}, {"cbAutoSave.Caption", 141}, {"btCancel.Caption", 131},
                              {"btApply.Caption", 142}},
                             {"  inherited btOk: TButton", "    Default = True", "  end",
                              "  object cbAutoSave: TCheckBox", "  end"})));
  // The comment in braces holds a class line that names TForm, and the real one puts the unit's
  // name before the class. The ancestor expected in WarningLines is BaseDialog.dfm, so a reader of
  // this unit must skip the first and understand the second.
  WriteBytes(Source() + "/Options.pas",
             std::string("unit Options;\r\n\r\ninterface\r\n\r\nuses BaseDialog;\r\n\r\ntype\r\n"
                         "  { TOptionsDialog = class(TForm) before the base dialog came }\r\n"
                         "  TOptionsDialog = class(BaseDialog.TBaseDialog)\r\n  end;\r\n"));
  // Planted: a report inherited from a form of a package, not the project's.
  WriteBytes(Source() + "/Report.dfm",
             FormText("inherited ReportForm: TReportForm", {{"Caption", 151}, {"lbTitle.Caption", 150}}));
  // No form here has the class TQuickReportBase, so the missing lbTitle is expected as a hint
  // about the ancestor, not as a component warning.
  WriteBytes(Source() + "/Report.pas",
             std::string("unit Report;\r\ntype\r\n  TReportForm = class(TQuickReportBase)\r\n"));

  // Planted: identifier 300 in English.lng alone, 205 not in German.lng,
  // 141 not in French.lng.
  std::vector<uint16_t> english = CommonIdents();
  // 205 is bound by btSave.Hint, so German.lng, which lacks it, earns a warning as well as a hint.
  // No form binds 300, so its absence from the other two files gives hints alone.
  english.push_back(205);
  english.push_back(300);
  std::vector<uint16_t> french = CommonIdents();
  std::erase(french, uint16_t{141});
  french.push_back(205);
  WriteBytes(Lang() + "/English.lng", TextsOf(english));
  WriteBytes(Lang() + "/German.lng", TextsOf(CommonIdents()));
  // French, already in the 2.00 layout, made from an old file.
  const std::string frenchOld = Lang() + "/French.lng";
  WriteBytes(frenchOld, TextsOf(french));
  // The converter gets the old bytes before the next line overwrites the same path with its
  // result.
  TzLangConv converter(frenchOld, ReadBytes(frenchOld));
  WriteBytes(frenchOld, converter.ConvertToBytes());
}

std::vector<TPlantedProject::TPlanted> TPlantedProject::Warnings() {
  return {
      {"identifierWithoutText", "src/Main.dfm", 24, 14, "MainForm.btSave.Hint", 205, "lang/German.lng"},
      {"identifierWithoutText", "src/Options.dfm", 0, 0, "OptionsDialog.cbAutoSave.Caption", 141, "lang/French.lng"},
      {"componentNotInForm", "src/About.dfm", 0, 0, "AboutBox.lbOldVersion.Caption", 112, ""},
      {"componentNotInForm", "src/Options.dfm", 0, 0, "OptionsDialog.btApply.Caption", 142, ""},
      {"conflictingBindings", "src/About.dfm", 0, 0, "AboutBox.btOk.Caption", 113, ""},
      {"conflictingBindings", "src/old/About.dfm", 0, 0, "AboutBox.btOk.Caption", 114, ""},
      {"conflictingBindings", "src/Main.dfm", 12, 14, "MainForm.btOpen.Caption", 102, ""},
      {"conflictingBindings", "src/Main.dfm", 40, 14, "MainForm.BTOPEN.Caption", 107, ""},
      {"duplicateFormName", "src/old/About.dfm", 0, 0, "", -1, ""},
  };
}

// One entry for each file and identifier it lacks. English.lng has none, since it holds every
// identifier that the other two have.
std::vector<TPlantedProject::TPlanted> TPlantedProject::Hints() {
  return {
      {"langFilesDisagree", "lang/French.lng", 0, 0, "", 141, "lang/French.lng"},
      {"langFilesDisagree", "lang/French.lng", 0, 0, "", 300, "lang/French.lng"},
      {"langFilesDisagree", "lang/German.lng", 0, 0, "", 205, "lang/German.lng"},
      {"langFilesDisagree", "lang/German.lng", 0, 0, "", 300, "lang/German.lng"},
      {"ancestorNotInRun", "src/Report.dfm", 0, 0, "", -1, ""},
  };
}

// The printed form of Warnings and Hints. The headings count entries, not lines: the four
// conflicting bindings make two lines, each naming both identifiers, and the four missing texts
// are gathered into one line for each language file.
std::vector<std::string> TPlantedProject::WarningLines() const {
  // As the run names the files: joined with the platform's separator.
  const std::string src = Source() + kPathDelim, lang = Lang() + kPathDelim;
  const std::string old = std::string("old") + kPathDelim;
  return {
      "Identifier without text: 2 warnings",
      "  " + src + "Main.dfm:24:14: MainForm.btSave.Hint: identifier 205 has no text in " + lang + "German.lng",
      "  " + src + "Options.dfm: OptionsDialog.cbAutoSave.Caption: identifier 141 has no text in " + lang + "French.lng",
      "Component not in the form: 2 warnings",
      "  " + src + "About.dfm: AboutBox.lbOldVersion.Caption: identifier 112: the form has no component lbOldVersion",
      "  " + src + "Options.dfm: OptionsDialog.btApply.Caption: identifier 142: neither the form nor its ancestor in " +
          src + "BaseDialog.dfm has a component btApply",
      "Conflicting bindings: 4 warnings",
      "  " + src + "About.dfm: AboutBox.btOk.Caption: identifier 113, and 114 at " + src + old +
          "About.dfm; the language files keep 114",
      "  " + src + "Main.dfm:12:14: MainForm.btOpen.Caption: identifier 102, and 107 at line 40, column 14; the "
                   "language files keep 107",
      "Duplicate form names: 1 warning",
      "  " + src + old + "About.dfm: the form AboutBox has the name of the form in " + src +
          "About.dfm: the bindings of both go into one group",
      "Language files that disagree: 4 hints",
      "  " + lang + "French.lng: no text for 2 identifiers that other language files have: 141, 300",
      "  " + lang + "German.lng: no text for 2 identifiers that other language files have: 205, 300",
      "Ancestor not in the run: 1 hint",
      "  " + src + "Report.dfm: the form is inherited and holds no component for 1 binding (ReportForm.lbTitle.Caption); "
                   "its ancestor's form is not in the run (no form of the run has the class TQuickReportBase that " +
          src + "Report.pas derives TReportForm from), so whether the components are there cannot be told",
  };
}

// Keeps the very bytes written, under the same path, so that a test can later compare the file
// with what it was.
void TTextProject::Add(const std::string& path, const std::string& bytes) {
  WriteBytes(path, bytes);
  FOriginals[path] = bytes;
}

}  // namespace orv::test
