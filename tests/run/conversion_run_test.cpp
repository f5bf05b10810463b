// The conversion run end to end, on projects built from the fixtures: form
// files with their expected results and bindings, and old language files.

#include "run/conversion_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>

#include "formpass/form_converter.h"
#include "formstream/form_stream.h"
#include "langfile/lang_conv.h"
#include "langfile/lang_file.h"
#include "langfile/lang_file_edit.h"
#include "base/errors.h"
#include "os/files.h"
#include "os/paths.h"
#include "project.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::AsBytes;
using test::AsString;
using test::DataPath;
using test::ReadBindings;
using test::ReadBytes;
using test::Snapshot;
using test::TProject;
using test::TSnapshot;
using test::WriteBytes;
using TRunRecorder = test::TRecorder<TRunObserver>;

const char* const kOldLangFiles[] = {"Example", "Order", "Mixed", "Shared", "Empty"};

// The identifier table of each old fixture once converted: number and text, in order.
std::vector<std::pair<uint16_t, std::string>> ExpectedIdents(const std::string& name) {
  if (name == "Example") return {{5, "World"}, {10, "Hello"}};
  if (name == "Order") return {{3, "d"}, {3, "b"}, {5, "a"}, {5, "c"}};
  if (name == "Shared") return {{1, "HelloWorld"}, {2, "HelloWorld"}, {3, "loWorld"}};
  if (name == "Empty") return {};
  // The texts of Mixed are Latin-1 characters written in UTF-8; the file holds them as Latin-1 bytes.
  std::vector<std::pair<uint16_t, std::string>> idents;
  for (const auto& [number, text] : test::ReadTsv(DataPath("lang/Mixed.expected.tsv")))
    idents.emplace_back(static_cast<uint16_t>(std::stoul(number)), test::Utf8ToLatin1(text));
  return idents;
}

std::string Fold(const std::string& text) {
  std::string folded = text;
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return folded;
}

// The bindings a language file must hold after receiving Entries: group and
// name (compared without regard to case, a later binding of a name taking
// its place) with the low 16 bits of the number.
using TBindingMap = std::map<std::pair<std::string, std::string>, uint16_t>;
TBindingMap ExpectedBindings(const TBindingList& entries) {
  TBindingMap map;
  for (const TBinding& entry : entries) {
    const size_t dot = entry.Name.find('.');
    const std::string group = dot == std::string::npos ? "" : entry.Name.substr(0, dot);
    const std::string name = dot == std::string::npos ? entry.Name : entry.Name.substr(dot + 1);
    map[{Fold(group), Fold(name)}] = static_cast<uint16_t>(entry.Ident);
  }
  return map;
}

TBindingMap StoredBindings(const TzLangFile& file) {
  TBindingMap map;
  const TzLangProps& props = file.Props();
  for (int32_t g = 0; g < props.GroupCount(); ++g)
    for (const TzPropItem& item : props.GetGroup(g)) map[{Fold(props.GroupName(g)), Fold(item.Name)}] = item.Ident;
  return map;
}

TEST(ConversionRunTest, ConvertsAProjectEndToEnd) {
  TProject project;
  std::vector<std::string> forms = test::FixtureNames("forms", ".dfm");
  ASSERT_GE(forms.size(), 13u);
  for (const std::string& name : forms) project.AddForm("forms/" + name + ".dfm", name + ".dfm");
  for (const char* name : kOldLangFiles)
    project.AddLang(std::string("lang/") + name + ".lng", std::string(name) + ".lng");

  TConversionRun run;
  TRunRecorder observer;
  const TRunReport report = run.Run(project.Source(), project.Lang(), &observer);

  // The run walks the form files in name order, without regard to case.
  std::sort(forms.begin(), forms.end(), [](const std::string& a, const std::string& b) { return Fold(a) < Fold(b); });
  TBindingList expected;
  ASSERT_EQ(report.FormFiles.size(), forms.size());
  for (size_t i = 0; i < forms.size(); ++i) {
    SCOPED_TRACE(forms[i]);
    const std::string path = project.Source() + kPathDelim + forms[i] + ".dfm";
    EXPECT_EQ(report.FormFiles[i].FileName, path);
    EXPECT_TRUE(ReadBytes(path) == ReadBytes(DataPath("forms/" + forms[i] + ".expected.dfm")));
    const TBindingList bindings = ReadBindings(DataPath("forms/" + forms[i] + ".bindings.tsv"));
    EXPECT_EQ(report.FormFiles[i].Bindings, bindings.size());
    expected.insert(expected.end(), bindings.begin(), bindings.end());
  }
  EXPECT_EQ(run.PropList(), expected);
  EXPECT_EQ(report.BindingsCollected, expected.size());
  EXPECT_EQ(report.LangFilesConverted(), std::size(kOldLangFiles));
  EXPECT_EQ(report.FilesLeftAlone(), 0u);

  for (const char* name : kOldLangFiles) {
    SCOPED_TRACE(name);
    const std::string path = project.Lang() + "/" + name + ".lng";
    const TzLangFile file(path, ReadBytes(path));
    std::vector<std::pair<uint16_t, std::string>> idents;
    for (const TzIdentRec& ident : file.Idents()) {
      idents.emplace_back(ident.Ident, ident.Text);
      EXPECT_EQ(ident.Tag, 0);
    }
    EXPECT_EQ(idents, ExpectedIdents(name));
    EXPECT_EQ(StoredBindings(file), ExpectedBindings(expected));
    EXPECT_NE(std::find(observer.Files.begin(), observer.Files.end(), std::string("Processing ") + name),
              observer.Files.end());
  }
  EXPECT_EQ(observer.Files.front(), forms.front());
  EXPECT_GT(observer.Lines.size(), 0u);

  // Nothing left behind but the project's own files.
  EXPECT_EQ(Snapshot(project.Root()).size(), 2 + forms.size() + std::size(kOldLangFiles));

  // A second run, by the same window or a new one, changes no byte.
  const TSnapshot converted = Snapshot(project.Root());
  for (TConversionRun* again : {&run, new TConversionRun}) {
    const TRunReport second = again->Run(project.Source(), project.Lang(), nullptr);
    EXPECT_EQ(second.BindingsCollected, 0u);
    EXPECT_EQ(second.LangFilesConverted(), 0u);
    EXPECT_EQ(second.FilesLeftAlone(), std::size(kOldLangFiles));
    EXPECT_EQ(Snapshot(project.Root()), converted);
    if (again != &run) delete again;
  }
}

// The form files are cut side by side, but what the window is shown comes
// in the order of the files, as a run one file after another shows it: each
// caption, then the lines of its walk. Two damaged form files are both
// told, in the order of the files, and the run goes on to the end.
TEST(ConversionRunTest, ShowsTheFormsInOrder) {
  TProject project;
  std::vector<std::string> forms = test::FixtureNames("forms", ".dfm");
  for (const std::string& name : forms) project.AddForm("forms/" + name + ".dfm", name + ".dfm");
  project.AddLang("lang/Example.lng", "Example.lng");
  std::sort(forms.begin(), forms.end(), [](const std::string& a, const std::string& b) { return Fold(a) < Fold(b); });

  TRunRecorder expected;
  for (const std::string& name : forms) {
    expected.FileChanged(name);
    TBindingList entries;
    TFormConverter converter(entries, &expected);
    converter.CutFormFile(ReadBytes(DataPath("forms/" + name + ".dfm")));
  }
  expected.FileChanged("Processing Example");
  TRunRecorder shown;
  TConversionRun run;
  run.Check(project.Source(), project.Lang());
  run.Run(project.Source(), project.Lang(), &shown);
  EXPECT_EQ(shown.Calls, expected.Calls);

  TProject damaged;
  for (const std::string& name : forms) damaged.AddForm("forms/" + name + ".dfm", name + ".dfm");
  damaged.AddForm("forms-extra/Truncated.dfm", "Zy.dfm");
  WriteBytes(damaged.Source() + "/Zz.dfm", std::string("not a form"));
  damaged.AddLang("lang/Example.lng", "Example.lng");
  TRunRecorder stopped;
  TConversionRun second;
  try {
    second.Run(damaged.Source(), damaged.Lang(), &stopped);
    ADD_FAILURE() << "no error";
  } catch (const ERunFaults& e) {
    ASSERT_EQ(e.Faults().size(), 2u);
    EXPECT_EQ(e.Faults()[0].FileName, damaged.Source() + kPathDelim + "Zy.dfm");
    EXPECT_NE(e.Faults()[0].Message.find("Zy.dfm: "), std::string::npos) << e.Faults()[0].Message;
    EXPECT_EQ(e.Faults()[1].FileName, damaged.Source() + kPathDelim + "Zz.dfm");
    EXPECT_EQ(e.Message(), "The check found 2 faults; nothing was written");
  }
  ASSERT_FALSE(stopped.Calls.empty());
  EXPECT_EQ(stopped.Calls.back(), "Processing Example");
}

// The language files are converted side by side too, and shown in order;
// two damaged ones are both told, in order, each with its own message.
TEST(ConversionRunTest, ShowsTheLanguageFilesInOrder) {
  const std::string example = AsString(ReadBytes(DataPath("lang/Example.lng")));
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  for (const char* name : {"Ca", "Cb", "Cc", "Cd", "Ce"})
    project.AddLang("lang/Example.lng", std::string(name) + ".lng");
  TRunRecorder shown;
  TConversionRun run;
  run.Run(project.Source(), project.Lang(), &shown);
  EXPECT_EQ(
      std::vector<std::string>(shown.Calls.end() - 5, shown.Calls.end()),
      (std::vector<std::string>{"Processing Ca", "Processing Cb", "Processing Cc", "Processing Cd", "Processing Ce"}));

  TProject damaged;
  damaged.AddForm("forms/Form1.dfm", "Form1.dfm");
  for (const char* name : {"Ca", "Cb", "Cc"}) damaged.AddLang("lang/Example.lng", std::string(name) + ".lng");
  WriteBytes(damaged.Lang() + "/Cd.lng", example.substr(0, example.size() / 2));
  WriteBytes(damaged.Lang() + "/Ce.lng", std::string("\x05\x00\x01\x00\x00", 5));
  std::vector<std::string> alone;
  for (const char* name : {"Cd.lng", "Ce.lng"}) {
    try {
      // The name as the run's directory search makes it.
      TzLangConv(damaged.Lang() + kPathDelim + name).ConvertToBytes();
    } catch (const Exception& e) {
      alone.push_back(e.Message());
    }
  }
  ASSERT_EQ(alone.size(), 2u);
  TRunRecorder stopped;
  TConversionRun second;
  try {
    second.Run(damaged.Source(), damaged.Lang(), &stopped);
    ADD_FAILURE() << "no error";
  } catch (const ERunFaults& e) {
    ASSERT_EQ(e.Faults().size(), 2u);
    EXPECT_EQ(e.Faults()[0].Message, alone[0]);
    EXPECT_EQ(e.Faults()[1].Message, alone[1]);
  }
  EXPECT_EQ(stopped.Calls.back(), "Processing Ce");
}

// A later press hands every language file the bindings of the earlier
// presses again: an old file added after the first press ends up byte for
// byte like the same file converted in it.
TEST(ConversionRunTest, SecondPressHandsEarlierBindingsOver) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  project.AddForm("forms/Form2.dfm", "Form2.dfm");
  project.AddLang("lang/Example.lng", "First.lng");

  TConversionRun run;
  run.Run(project.Source(), project.Lang(), nullptr);
  const TBindingList afterFirst = run.PropList();
  ASSERT_FALSE(afterFirst.empty());

  project.AddLang("lang/Example.lng", "Second.lng");
  const TRunReport second = run.Run(project.Source(), project.Lang(), nullptr);
  EXPECT_EQ(second.BindingsCollected, 0u);
  EXPECT_EQ(second.LangFilesConverted(), 1u);
  EXPECT_EQ(run.PropList(), afterFirst);
  EXPECT_TRUE(ReadBytes(project.Lang() + "/Second.lng") == ReadBytes(project.Lang() + "/First.lng"));
}

// What goes wrong in a run is found before the first file is written: the
// failing file is the last of its pass, so that a run without the check
// would have written the files before it.
TEST(ConversionRunTest, FailingRunWritesNothing) {
  struct Case {
    const char* name;
    std::function<void(TProject&)> spoil;
    // The start of the message; "{src}" stands for the source directory with
    // the separator after it, "{model}" for the name of lang/Zz.lng as the
    // language file normalises it.
    std::string message;
    bool unprivileged;
  } cases[] = {
      {"damaged language file",
       [](TProject& p) { WriteBytes(p.Lang() + "/Zz.lng", std::string("\x05\x00\x01\x00\x00", 5)); },
       "The identifier table of {model} ", false},
      {"directory named like a language file", [](TProject& p) { fs::create_directory(p.Lang() + "/Zz.lng"); },
       "Cannot create file {model}", false},
      {"read-only language file",
       [](TProject& p) {
         p.AddLang("lang/Order.lng", "Zz.lng");
         p.OpenToEveryone();
         ::chmod((p.Lang() + "/Zz.lng").c_str(), 0444);
       },
       "Cannot create file {model}", true},
      // A form file in text form is converted; a text that is no form is not.
      {"form file that is neither form",
       [](TProject& p) { WriteBytes(p.Source() + "/Zz.dfm", std::string("objects Zz: TForm\r\nend\r\n")); },
       "{src}Zz.dfm: Invalid stream format", false},
      {"truncated form file", [](TProject& p) { p.AddForm("forms-extra/Truncated.dfm", "Zz.dfm"); },
       "{src}Zz.dfm: Invalid stream format: ", false},
      {"read-only form file with bindings",
       [](TProject& p) {
         p.AddForm("forms/Form3.dfm", "Zz.dfm");
         p.OpenToEveryone();
         ::chmod((p.Source() + "/Zz.dfm").c_str(), 0444);
       },
       "Cannot create file {src}Zz.dfm", true},
      {"LangProps item with a third property",
       [](TProject& p) {
         WriteBytes(p.Source() + "/Zz.dfm", TextToFormFile("object Zz: TForm\r\n"
                                                           "  LangProps = <\r\n"
                                                           "    item\r\n"
                                                           "      Name = 'Button1.Caption'\r\n"
                                                           "      ID = 12\r\n"
                                                           "      Extra = 1\r\n"
                                                           "    end>\r\n"
                                                           "end\r\n"));
       },
       "{src}Zz.dfm: Not a right Collecltion object", false},
      {"identifier that is no number",
       [](TProject& p) {
         WriteBytes(p.Source() + "/Zz.dfm", TextToFormFile("object Zz: TForm\r\n"
                                                           "  LangProps = <\r\n"
                                                           "    item\r\n"
                                                           "      Name = 'Button1.Caption'\r\n"
                                                           "      ID = 'twelve'\r\n"
                                                           "    end>\r\n"
                                                           "end\r\n"));
       },
       "{src}Zz.dfm: ''twelve'' is not a valid integer value", false},
      {"directory named like a form file", [](TProject& p) { fs::create_directory(p.Source() + "/Zz.dfm"); },
       "Cannot open file {src}Zz.dfm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject project;
    project.AddForm("forms/Form1.dfm", "Form1.dfm");
    project.AddForm("forms/Form2.dfm", "Form2.dfm");
    project.AddLang("lang/Example.lng", "Example.lng");
    c.spoil(project);
    if (!c.unprivileged) project.OpenToEveryone();
    const TSnapshot before = Snapshot(project.Root());
    std::string start = c.message;
    const std::string model = ExpandLangFileName(project.Lang() + kPathDelim + "Zz.lng");
    for (const auto& [mark, text] : {std::pair{"{src}", project.Source() + kPathDelim}, std::pair{"{model}", model}}) {
      if (const size_t at = start.find(mark); at != std::string::npos)
        start.replace(at, std::string_view(mark).size(), text);
    }

    auto attempt = [&]() -> int {
      TConversionRun run;
      try {
        run.Run(project.Source(), project.Lang(), nullptr);
      } catch (const Exception& e) {
        if (e.Message().rfind(start, 0) != 0) {
          ADD_FAILURE() << "message: " << e.Message();
          return 2;
        }
        return run.PropList().empty() ? 0 : 3;
      }
      return 1;
    };
    EXPECT_EQ(c.unprivileged ? test::RunUnprivileged(attempt) : attempt(), 0);
    EXPECT_EQ(Snapshot(project.Root()), before);
  }
}

// A mistyped directory stops the check and the run before anything is
// written: searched as one without files, it would have every language file
// converted without the bindings of the forms.
TEST(ConversionRunTest, RefusesDirectoriesItCannotSearch) {
  enum TFault { kMissing, kFile, kUnlistable, kEmpty };
  struct Case {
    const char* name;
    bool source;  // the source directory spoilt, else the language directory
    TFault fault;
    const char* message;  // empty: the run goes through
  } cases[] = {
      {"missing source", true, kMissing, "The source directory {} does not exist"},
      {"missing language directory", false, kMissing, "The language directory {} does not exist"},
      {"source is a file", true, kFile, "The source directory {} is not a directory"},
      {"language directory is a file", false, kFile, "The language directory {} is not a directory"},
      {"unlistable source", true, kUnlistable, "Cannot list the source directory {}: Permission denied"},
      {"unlistable language directory", false, kUnlistable, "Cannot list the language directory {}: Permission denied"},
      {"empty source", true, kEmpty, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    // Windows has no mode bits that keep a directory from being listed.
    if (c.fault == kUnlistable) continue;
#endif
    TProject project;
    project.AddForm("forms/Form1.dfm", "Form1.dfm");
    project.AddLang("lang/Example.lng", "Example.lng");
    const std::string spoilt = project / (c.source ? "other" : "lang2");
    if (c.fault == kFile) WriteBytes(spoilt, std::string("x"));
    if (c.fault == kUnlistable || c.fault == kEmpty) fs::create_directory(spoilt);
    project.OpenToEveryone();
    if (c.fault == kUnlistable) ::chmod(spoilt.c_str(), 0333);
    const std::string source = c.source ? spoilt : project.Source();
    const std::string lang = c.source ? project.Lang() : spoilt;
    std::string expected = c.message;
    if (const size_t at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, spoilt);
    const TSnapshot before = Snapshot(project.Root());

    auto attempt = [&]() -> int {
      int failures = 0;
      for (const bool dryRun : {true, false}) {
        TConversionRun run;
        std::string message;
        try {
          if (dryRun)
            run.Check(source, lang);
          else
            run.Run(source, lang, nullptr);
        } catch (const Exception& e) {
          message = e.Message();
        }
        if (message != expected) {
          ADD_FAILURE() << (dryRun ? "check" : "run") << ": " << message;
          ++failures;
        }
      }
      return failures;
    };
    EXPECT_EQ(c.fault == kUnlistable ? test::RunUnprivileged(attempt) : attempt(), 0);
    if (*c.message) {
      EXPECT_EQ(Snapshot(project.Root()), before);
    }
  }
}

#ifndef _WIN32  // the ANSI file functions of Windows take no path this long
// Every name the file system allows converts: names of 255 bytes, in ASCII
// and in UTF-8, give the bytes that short names give.
TEST(ConversionRunTest, ConvertsFilesWithTheLongestNames) {
  std::string accents;
  for (int i = 0; i < 125; ++i) accents += "\xC3\xA9";
  const struct {
    const char* name;
    std::string form, lang;
  } cases[] = {
      {"ASCII", std::string(251, 'f') + ".dfm", std::string(251, 'l') + ".lng"},
      {"UTF-8", "F" + accents + ".dfm", "L" + accents + ".lng"},
  };
  TProject plain;
  plain.AddForm("forms/Form1.dfm", "Form1.dfm");
  plain.AddLang("lang/Example.lng", "Example.lng");
  TConversionRun().Run(plain.Source(), plain.Lang(), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.form.size(), 255u);
    ASSERT_EQ(c.lang.size(), 255u);
    TProject project;
    project.AddForm("forms/Form1.dfm", c.form);
    project.AddLang("lang/Example.lng", c.lang);
    const TRunReport report = TConversionRun().Run(project.Source(), project.Lang(), nullptr);
    EXPECT_EQ(report.LangFilesConverted(), 1u);
    EXPECT_EQ(ReadBytes(project.Source() + "/" + c.form), ReadBytes(plain / "src/Form1.dfm"));
    EXPECT_EQ(ReadBytes(project.Lang() + "/" + c.lang), ReadBytes(plain / "lang/Example.lng"));
    EXPECT_EQ(Snapshot(project.Root()).size(), 4u) << "a temporary file was left behind";
  }
}
#endif  // !_WIN32

#ifndef _WIN32  // symbolic links need a privilege on Windows
// A symbolic link whose target does not exist is refused by name before any
// file is opened: the language file loaders would create the target, outside
// the two directories, in a check as in a run.
// A language file under two names in the language directory (a link to it
// beside it, a second hard link) converts under each: the run does not wait
// for itself.
TEST(ConversionRunTest, ConvertsAFileThatHasTwoNames) {
  TProject plain, project;
  for (TProject* p : {&plain, &project}) {
    p->AddForm("forms/Form1.dfm", "Form1.dfm");
    p->AddLang("lang/Example.lng", "Example.lng");
  }
  fs::create_symlink("Example.lng", project.Lang() + "/Default.lng");
  fs::create_hard_link(project.Lang() + "/Example.lng", project.Lang() + "/Copy.lng");
  TConversionRun().Run(plain.Source(), plain.Lang(), nullptr);
  const TRunReport report = TConversionRun().Run(project.Source(), project.Lang(), nullptr);
  EXPECT_EQ(report.LangFilesConverted(), 3u);
  const TBytes converted = ReadBytes(plain.Lang() + "/Example.lng");
  for (const char* name : {"Example.lng", "Default.lng", "Copy.lng"})
    EXPECT_EQ(ReadBytes(project.Lang() + "/" + name), converted) << name;
  EXPECT_TRUE(fs::is_symlink(project.Lang() + "/Default.lng"));
}

TEST(ConversionRunTest, RefusesADanglingLinkAndCreatesNothing) {
  for (const char* ghost : {"lang/Ghost.lng", "src/Ghost.dfm"}) {
    for (const bool dryRun : {true, false}) {
      SCOPED_TRACE(std::string(ghost) + (dryRun ? ", check" : ", run"));
      TProject project;
      project.AddForm("forms/Form1.dfm", "Form1.dfm");
      project.AddLang("lang/Example.lng", "Example.lng");
      const test::TTempDir elsewhere;
      const std::string target = elsewhere / "Ghost.target";
      fs::create_symlink(target, project / ghost);
      const TSnapshot before = Snapshot(project.Root());

      TConversionRun run;
      std::string message;
      try {
        if (dryRun)
          run.Check(project.Source(), project.Lang());
        else
          run.Run(project.Source(), project.Lang(), nullptr);
      } catch (const Exception& e) {
        message = e.Message();
      }
      EXPECT_EQ(message,
                "Cannot open file " + (project / ghost) + ": it is a link to " + target + ", which does not exist");
      EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
      EXPECT_EQ(Snapshot(project.Root()), before);
    }
  }
}

// A form or language file that is a symbolic link is followed only where it
// leads into the directories of the run (the source directories, with their
// subdirectories when recursive, and the language directory; not a backup
// directory among them): its target is converted there, in place, and a
// temporary file a killed run left beside the target is removed. One that
// leads anywhere else is refused by the check and the run alike, before
// anything is written. A backup directory is where the user put it, link or
// not, and a link inside it is never written through.
TEST(ConversionRunTest, FollowsLinksOnlyIntoTheDirectoriesOfTheRun) {
  using TMake = std::function<void(const TProject&, const test::TTempDir&)>;
  using TExpect = std::function<void(const TProject&, const test::TTempDir&, const TRunReport&)>;
  const TExpect converted = [](const TProject& p, const test::TTempDir&, const TRunReport& report) {
    EXPECT_EQ(report.LangFilesConverted(), 1u);
    EXPECT_TRUE(ReadBytes(p.Source() + "/Form1.dfm") == ReadBytes(DataPath("forms/Form1.expected.dfm")));
  };
  struct Case {
    const char* name;
    bool recursive;
    const char* backup;  // relative to the project; "" for none
    TMake make;
    const char* refused;  // the link refused, relative to the project; "" when the run converts
    const char* target;   // where the refused link leads, relative to the scratch directory elsewhere
    TExpect expect;
  } cases[] = {
      {"a language file leading out", false, "",
       [](const TProject& p, const test::TTempDir& elsewhere) {
         fs::copy_file(DataPath("lang/Example.lng"), elsewhere / "Out.lng");
         fs::create_symlink(elsewhere / "Out.lng", p.Lang() + "/Out.lng");
       },
       "lang/Out.lng", "Out.lng", nullptr},
      {"a form file leading out", true, "",
       [](const TProject& p, const test::TTempDir& elsewhere) {
         fs::copy_file(DataPath("forms/Form2.dfm"), elsewhere / "Out.dfm");
         fs::create_directory(p / "src/sub");
         fs::create_symlink(elsewhere / "Out.dfm", p / "src/sub/Out.dfm");
       },
       "src/sub/Out.dfm", "Out.dfm", nullptr},
      {"a form file leading into a subdirectory of a run that is not recursive", false, "",
       [](const TProject& p, const test::TTempDir&) {
         fs::create_directory(p / "src/keep");
         fs::copy_file(DataPath("forms/Form2.dfm"), p / "src/keep/Real.frm");
         fs::create_symlink("keep/Real.frm", p / "src/Linked.dfm");
       },
       "src/Linked.dfm", nullptr, nullptr},
      {"a form file leading into the backup directory in the tree", true, "src/backup",
       [](const TProject& p, const test::TTempDir&) {
         fs::create_directory(p / "src/backup");
         fs::copy_file(DataPath("forms/Form2.dfm"), p / "src/backup/Form2.dfm");
         fs::create_symlink("backup/Form2.dfm", p / "src/Form2.dfm");
       },
       "src/Form2.dfm", nullptr, nullptr},
      {"a form file leading into a subdirectory of a recursive run", true, "",
       [](const TProject& p, const test::TTempDir&) {
         fs::create_directory(p / "src/keep");
         fs::copy_file(DataPath("forms/Form2.dfm"), p / "src/keep/Real.frm");
         fs::create_symlink("keep/Real.frm", p / "src/Linked.dfm");
         WriteBytes(p / "src/keep/.Real.frm.orv-Ab12Cd", std::string("left by a killed run"));
       },
       "", nullptr,
       [&](const TProject& p, const test::TTempDir& elsewhere, const TRunReport& report) {
         converted(p, elsewhere, report);
         EXPECT_TRUE(fs::is_symlink(p / "src/Linked.dfm"));
         EXPECT_TRUE(ReadBytes(p / "src/keep/Real.frm") == ReadBytes(DataPath("forms/Form2.expected.dfm")));
         EXPECT_FALSE(fs::exists(p / "src/keep/.Real.frm.orv-Ab12Cd"));
         ASSERT_EQ(report.TemporariesRemoved.size(), 1u);
         EXPECT_EQ(ExtractFileName(report.TemporariesRemoved[0]), ".Real.frm.orv-Ab12Cd");
       }},
      {"a language file leading into the source directory", false, "",
       [](const TProject& p, const test::TTempDir&) {
         fs::remove(p.Lang() + "/Example.lng");
         fs::copy_file(DataPath("lang/Example.lng"), p.Source() + "/Example.txt");
         fs::create_symlink("../src/Example.txt", p.Lang() + "/Example.lng");
       },
       "", nullptr,
       [&](const TProject& p, const test::TTempDir& elsewhere, const TRunReport& report) {
         converted(p, elsewhere, report);
         EXPECT_TRUE(fs::is_symlink(p.Lang() + "/Example.lng"));
         EXPECT_FALSE(ReadBytes(p.Source() + "/Example.txt") == ReadBytes(DataPath("lang/Example.lng")));
         EXPECT_TRUE(ReadBytes(p.Source() + "/Example.txt") == ReadBytes(p.Lang() + "/Example.lng"));
       }},
      {"a backup directory that is a link", false, "backup",
       [](const TProject& p, const test::TTempDir& elsewhere) {
         fs::create_directory_symlink(elsewhere.Path(), p / "backup");
       },
       "", nullptr,
       [&](const TProject& p, const test::TTempDir& elsewhere, const TRunReport& report) {
         converted(p, elsewhere, report);
         EXPECT_TRUE(fs::is_symlink(p / "backup"));
         EXPECT_EQ(elsewhere.Entries(), (std::vector<std::string>{"Example.lng", "Form1.dfm"}));
         EXPECT_TRUE(ReadBytes(elsewhere / "Form1.dfm") == ReadBytes(DataPath("forms/Form1.dfm")));
       }},
      {"a backup directory holding a link where a copy would go", false, "backup",
       [](const TProject& p, const test::TTempDir& elsewhere) {
         WriteBytes(elsewhere / "Example.lng", std::string("not a backup"));
         fs::create_directory(p / "backup");
         fs::create_symlink(elsewhere / "Example.lng", p / "backup/Example.lng");
       },
       "", nullptr,
       [&](const TProject& p, const test::TTempDir& elsewhere, const TRunReport& report) {
         converted(p, elsewhere, report);
         EXPECT_EQ(AsString(ReadBytes(elsewhere / "Example.lng")), "not a backup");
         EXPECT_TRUE(ReadBytes(p / "backup/Example.lng.~1~") == ReadBytes(DataPath("lang/Example.lng")));
       }},
  };
  for (const Case& c : cases) {
    for (const bool dryRun : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (dryRun ? ", check" : ", run"));
      TProject project;
      project.AddForm("forms/Form1.dfm", "Form1.dfm");
      project.AddLang("lang/Example.lng", "Example.lng");
      const test::TTempDir elsewhere;
      c.make(project, elsewhere);
      const TSnapshot before = Snapshot(project.Root()), outside = Snapshot(elsewhere.Path());

      TConversionRun run;
      run.SetRecursive(c.recursive);
      if (*c.backup) run.SetBackupDir(project / c.backup);
      std::string message;
      TRunReport report;
      try {
        report = dryRun ? run.Check(project.Source(), project.Lang())
                        : run.Run(project.Source(), project.Lang(), nullptr);
      } catch (const Exception& e) {
        message = e.Message();
      }
      if (*c.refused) {
        const std::string target = c.target ? elsewhere / c.target : fs::read_symlink(project / c.refused).string();
        EXPECT_EQ(message, "Cannot open file " + (project / c.refused) + ": it is a link to " + target +
                               ", outside the directories of the run; nothing outside them is written");
      } else {
        EXPECT_EQ(message, "");
      }
      if (*c.refused || dryRun) {
        EXPECT_EQ(Snapshot(project.Root()), before);
      } else {
        c.expect(project, elsewhere, report);
      }
      if (*c.refused || dryRun || !*c.backup) {
        EXPECT_EQ(Snapshot(elsewhere.Path()), outside);
      }
    }
  }
}
#endif  // !_WIN32

// The form files of several folders in one run: each folder's files in the
// order given, subfolders by name when recursive, every file once, and no
// link to a directory followed.
TEST(ConversionRunTest, TakesTheFormsOfSeveralFolders) {
  TProject project;
  project.AddLang("lang/Example.lng", "Example.lng");
  for (const char* dir : {"src/b", "src/b/Inner", "src/a", "outside"}) fs::create_directories(project / dir);
  project.AddForm("forms/Form1.dfm", "Top.dfm");
  for (const char* path : {"src/b/B.dfm", "src/b/Inner/Deep.dfm", "src/a/A.dfm", "outside/Out.dfm"})
    fs::copy_file(DataPath("forms/Form2.dfm"), project / path);
#ifndef _WIN32  // symbolic links need a privilege on Windows
  // Followed, the link would bring a folder from outside the tree.
  fs::create_directory_symlink(project / "outside", project / "src/Link");
#endif
  const std::string src = project.Source(), a = project / "src/a", b = project / "src/b";

  struct Case {
    const char* name;
    std::vector<std::string> dirs;
    bool recursive;
    std::vector<std::string> forms;  // relative to the project
  } cases[] = {
      {"two folders in the order given", {b, a}, false, {"src/b/B.dfm", "src/a/A.dfm"}},
      {"one folder given twice", {a, a + "/", a}, false, {"src/a/A.dfm"}},
      {"recursive", {src}, true, {"src/Top.dfm", "src/a/A.dfm", "src/b/B.dfm", "src/b/Inner/Deep.dfm"}},
      {"recursive over a folder given before",
       {b, src},
       true,
       {"src/b/B.dfm", "src/b/Inner/Deep.dfm", "src/Top.dfm", "src/a/A.dfm"}},
      {"not recursive", {src}, false, {"src/Top.dfm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TConversionRun run;
    run.SetRecursive(c.recursive);
    const TRunReport report = run.Check(c.dirs, project.Lang());
    std::vector<std::string> forms;
    for (const TFormFileReport& form : report.FormFiles)
      forms.push_back(fs::relative(fs::weakly_canonical(form.FileName), project.Root()).generic_string());
    EXPECT_EQ(forms, c.forms);
  }

  // A run cuts every form it found, and the language file receives the bindings of all of them.
  TConversionRun run;
  run.SetRecursive(true);
  const TRunReport report = run.Run(std::vector<std::string>{src}, project.Lang(), nullptr);
  EXPECT_EQ(report.FormFiles.size(), 4u);
  EXPECT_EQ(report.LangFilesConverted(), 1u);
  EXPECT_TRUE(ReadBytes(project / "src/b/Inner/Deep.dfm") == ReadBytes(DataPath("forms/Form2.expected.dfm")));
  EXPECT_TRUE(ReadBytes(project / "outside/Out.dfm") == ReadBytes(DataPath("forms/Form2.dfm")));
}

// A form copied into several folders is cut once: each copy is rewritten,
// shown and filed as cutting it alone would. A form of the same size that
// differs in one identifier is no copy; forms saved as text have copies too.
TEST(ConversionRunTest, CopiesOfAFormConvertAsEachAlone) {
  // Many bindings and a picture: a form kept for its copies, whose new
  // bytes view the picture in the file read.
  std::vector<std::pair<std::string, int32_t>> bindings;
  for (int i = 0; i < 300; ++i) bindings.emplace_back("lb" + std::to_string(i) + ".Caption", 1000 + i);
  std::vector<std::string> body = {"  object Image1: TImage", "    Picture.Data = {"};
  for (int line = 0; line < 64; ++line) body.push_back("      " + std::string(64, "0123456789ABCDEF"[line % 16]));
  body.insert(body.end(), {"    }", "  end"});
  std::vector<std::pair<std::string, int32_t>> changed = bindings;
  changed[150].second = 1999;
  const std::string form = AsString(TextToFormFile(test::FormText("object Main: TMain", bindings, body)));
  const std::string other = AsString(TextToFormFile(test::FormText("object Main: TMain", changed, body)));
  ASSERT_EQ(form.size(), other.size());
  const std::string text = test::FormText("object Other: TOther", bindings);
  std::vector<std::pair<uint16_t, std::string>> idents;
  for (uint16_t i = 1000; i < 1300; ++i) idents.emplace_back(i, "text " + std::to_string(i));
  const std::string lang = test::OldLangFile(idents);
  // A form is kept for its copies once a second copy is met; the copies
  // after it come after the forms the run may cut at once, so that they
  // find it cut, however many cores the machine has.
  std::vector<std::pair<std::string, std::string>> files = {{"src/A.dfm", form}, {"src/T.dfm", text}};
  const auto addForms = [&](const std::string& dir) {
    for (int i = 10; i < 27; ++i) {
      const std::string name = "Form" + std::to_string(i);
      files.emplace_back(dir + name + ".dfm", AsString(TextToFormFile(test::FormText(
                                                  "object " + name + ": T" + name, {{"Caption", 1000 + i}}))));
    }
  };
  addForms("src/f/");
  files.insert(files.end(), {{"src/g/A.dfm", form}, {"src/g/T.dfm", text}});
  addForms("src/h/");
  files.insert(files.end(), {{"src/x/A.dfm", form}, {"src/y/A.dfm", other}, {"src/z/T.dfm", text}});

  TProject project;
  for (const auto& [path, bytes] : files) {
    fs::create_directories(fs::path(project / path).parent_path());
    WriteBytes(project / path, bytes);
  }
  WriteBytes(project / "lang/En.lng", lang);
  TRunRecorder shown;
  TConversionRun run;
  run.SetRecursive(true);
  const TRunReport report = run.Run(project.Source(), project.Lang(), &shown);

  ASSERT_EQ(report.FormFiles.size(), files.size());
  TRunRecorder expected;
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& [path, bytes] = files[i];
    SCOPED_TRACE(path);
    TProject alone;
    WriteBytes(alone / "src/Form.dfm", bytes);
    WriteBytes(alone / "lang/En.lng", lang);
    const TRunReport own = TConversionRun().Run(alone.Source(), alone.Lang(), nullptr);
    EXPECT_EQ(AsString(ReadBytes(project / path)), AsString(ReadBytes(alone / "src/Form.dfm")));
    ASSERT_EQ(report.FormFiles[i].Bindings, own.FormFiles[0].Bindings);
    for (size_t b = 0; b < own.FormFiles[0].Bindings; ++b) {
      EXPECT_EQ(report.FormFiles[i].Entries->Name(b), own.FormFiles[0].Entries->Name(b));
      EXPECT_EQ(report.FormFiles[i].Entries->Ident(b), own.FormFiles[0].Entries->Ident(b));
    }
    expected.FileChanged(fs::path(path).stem().string());
    TBindingList entries;
    TFormConverter converter(entries, &expected);
    converter.CutFormFile(AsBytes(bytes));
  }
  expected.FileChanged("Processing En");
  EXPECT_EQ(shown.Calls, expected.Calls);
  // The language file has the bindings of every form, the last copy's identifier last.
  const TzLangFile file(project / "lang/En.lng", ReadBytes(project / "lang/En.lng"));
  EXPECT_EQ(file.Props().FindProp("Main", "lb150.Caption")->Ident, 1999);
  EXPECT_EQ(file.Props().FindProp("Main", "lb151.Caption")->Ident, 1151);
  EXPECT_EQ(file.Props().FindProp("Other", "lb150.Caption")->Ident, 1150);
  EXPECT_EQ(file.Props().PropCount(), 617u);
}

TEST(ConversionRunTest, RefusesToDropBindings) {
  struct Case {
    const char* name;
    std::vector<std::string> langFixtures;
  } cases[] = {
      {"no language file", {}},
      {"only files in the 1.50 layout", {"lang/German150.lng"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject project;
    project.AddForm("forms/Form1.dfm", "Form1.dfm");
    for (const std::string& fixture : c.langFixtures) project.AddLang(fixture, fs::path(fixture).filename().string());
    const TSnapshot before = Snapshot(project.Root());
    TConversionRun run;
    for (bool dryRun : {true, false}) {
      try {
        dryRun ? run.Check(project.Source(), project.Lang()) : run.Run(project.Source(), project.Lang(), nullptr);
        ADD_FAILURE() << "not refused";
      } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("5 bindings"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(project.Lang()), std::string::npos) << e.Message();
      }
    }
    EXPECT_EQ(Snapshot(project.Root()), before);
    EXPECT_TRUE(run.PropList().empty());
  }
}

// Form files without bindings, or none at all, need no language file.
TEST(ConversionRunTest, NothingToDropNeedsNoLanguageFile) {
  TProject project;
  EXPECT_EQ(TConversionRun().Run(project.Source(), project.Lang(), nullptr).FormFiles.size(), 0u);
  project.AddForm("forms/Form7.dfm", "Form7.dfm");  // holds no binding
  const TRunReport report = TConversionRun().Run(project.Source(), project.Lang(), nullptr);
  EXPECT_EQ(report.FormFiles.size(), 1u);
  EXPECT_EQ(report.BindingsCollected, 0u);
  EXPECT_TRUE(ReadBytes(project.Source() + "/Form7.dfm") == ReadBytes(DataPath("forms/Form7.expected.dfm")));
}

// A 1.50 file has no place for the bindings of a run: it is left as it is.
TEST(ConversionRunTest, LeavesConvertedLanguageFilesAlone) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  project.AddLang("lang/German150.lng", "German.lng");
  project.AddLang("lang/Example.lng", "Example.lng");
  TConversionRun run;
  const TRunReport report = run.Run(project.Source(), project.Lang(), nullptr);
  ASSERT_EQ(report.LangFiles.size(), 2u);
  EXPECT_FALSE(report.LangFiles[0].LeftAlone);  // Example
  EXPECT_TRUE(report.LangFiles[1].LeftAlone);   // German
  // The reason names the file (lower-cased on Windows, as the language file model names it).
  EXPECT_NE(Fold(report.LangFiles[1].Reason).find("german.lng"), std::string::npos) << report.LangFiles[1].Reason;
  EXPECT_TRUE(ReadBytes(project.Lang() + "/German.lng") == ReadBytes(DataPath("lang/German150.lng")));
}

TEST(ConversionRunTest, CheckFindsWhatTheRunWouldDoAndWritesNothing) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  project.AddForm("forms/Form7.dfm", "Form7.dfm");
  project.AddLang("lang/Example.lng", "Example.lng");
  project.AddLang("lang/German200.lng", "German.lng");
  const TSnapshot before = Snapshot(project.Root());
  TConversionRun run;
  const TRunReport report = run.Check(project.Source(), project.Lang());
  EXPECT_EQ(Snapshot(project.Root()), before);
  EXPECT_TRUE(run.PropList().empty());

  ASSERT_EQ(report.FormFiles.size(), 2u);
  EXPECT_EQ(report.FormFiles[0].Bindings, 5u);
  EXPECT_TRUE(report.FormFiles[0].Changes);
  EXPECT_EQ(report.FormFiles[1].Bindings, 0u);
  EXPECT_EQ(report.BindingsCollected, 5u);
  ASSERT_EQ(report.LangFiles.size(), 2u);
  EXPECT_TRUE(report.LangFiles[0].Converted());
  EXPECT_TRUE(report.LangFiles[1].GivenBindings());  // German, already in the 2.00 layout
  EXPECT_EQ(report.LangFiles[1].BindingsAdded, 5u);
}

// Names are matched without regard to case; a separator at the end of the
// directory text stands for the one between it and the names.
TEST(ConversionRunTest, MatchesNamesWithoutRegardToCase) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "FORM1.DFM");
  project.AddLang("lang/Example.lng", "Main.Form.Lng");
  TConversionRun run;
  TRunRecorder observer;
  const TRunReport report = run.Run(project.Source() + "/", project.Lang(), &observer);
  ASSERT_EQ(report.FormFiles.size(), 1u);
  EXPECT_EQ(report.FormFiles[0].FileName, project.Source() + "/FORM1.DFM");
  EXPECT_TRUE(ReadBytes(project.Source() + "/FORM1.DFM") == ReadBytes(DataPath("forms/Form1.expected.dfm")));
  ASSERT_EQ(report.LangFiles.size(), 1u);
  EXPECT_FALSE(report.LangFiles[0].LeftAlone);
  EXPECT_EQ(observer.Files.back(), "Processing Main");
  const std::string path = project.Lang() + "/Main.Form.Lng";
  EXPECT_EQ(StoredBindings(TzLangFile(path, ReadBytes(path))).size(), 5u);
}

// ---------------------------------------------------------------------------
// Language files already in the 2.00 layout receive the bindings they lack.

// A binding as a language file stores it: group, name (as spelt) and number.
using TStoredProp = std::tuple<std::string, std::string, uint16_t>;
using TStoredProps = std::vector<TStoredProp>;

// The bindings of File in stored order, but those of the groups in Skip.
TStoredProps StoredProps(const TzLangFile& file, const std::vector<std::string>& skip = {}) {
  TStoredProps stored;
  const TzLangProps& props = file.Props();
  for (int32_t g = 0; g < props.GroupCount(); ++g) {
    if (std::find(skip.begin(), skip.end(), props.GroupName(g)) != skip.end()) continue;
    for (const TzPropItem& item : props.GetGroup(g)) stored.emplace_back(props.GroupName(g), item.Name, item.Ident);
  }
  return stored;
}

// A binary form file of the form Form whose LangProps hold Items (property, number).
TBytes FormWithBindings(const std::string& form, const std::vector<std::pair<std::string, int>>& items) {
  std::string text = "object " + form + ": TForm\r\n  LangProps = <";
  for (const auto& [name, ident] : items)
    text += "\r\n    item\r\n      Name = '" + name + "'\r\n      ID = " + std::to_string(ident) + "\r\n    end";
  return TextToFormFile(text + ">\r\nend\r\n");
}

// German200 (its own header, fonts, strings, tagged identifiers and the
// groups Form1 and Form2) holding Held as well.
TBytes German200Holding(const TStoredProps& held) {
  TzLangFileEdit file("/f/German.lng", ReadBytes(DataPath("lang/German200.lng")));
  for (const auto& [group, name, ident] : held) file.AddProp(group, name, ident);
  return file.SaveToBytes();
}

TEST(ConversionRunTest, GivesBindingsToFilesInThe200Layout) {
  struct TForm {
    std::string Name;
    std::vector<std::pair<std::string, int>> Items;
  };
  struct Case {
    const char* name;
    TStoredProps held;         // in the file before the run, besides German200's own groups
    std::vector<TForm> forms;  // the run's form files
    size_t added;              // 0: the file is left alone, byte for byte
    TStoredProps expected;     // read back, but German200's own groups
  } cases[] = {
      {"new bindings",
       {{"Main", "Label1.Caption", 7}},
       {{"Main", {{"Button1.Caption", 12}, {"Label1.Caption", 7}}}, {"Other", {{"Edit1.Hint", 3}}}},
       2,
       {{"Main", "Button1.Caption", 12}, {"Main", "Label1.Caption", 7}, {"Other", "Edit1.Hint", 3}}},
      {"every binding already there",
       {{"Main", "Button1.Caption", 12}, {"Main", "Label1.Caption", 7}},
       {{"Main", {{"Label1.Caption", 7}, {"Button1.Caption", 12}}}},
       0,
       {{"Main", "Button1.Caption", 12}, {"Main", "Label1.Caption", 7}}},
      {"the same name in another letter case, the same number",
       {{"Main", "Button1.Caption", 12}},
       {{"MAIN", {{"button1.CAPTION", 12}}}},
       0,
       {{"Main", "Button1.Caption", 12}}},
      {"the same name with another number",
       {{"Main", "Button1.Caption", 12}},
       {{"Main", {{"Button1.Caption", 20}}}},
       1,
       {{"Main", "Button1.Caption", 20}}},
      {"the same name in another letter case with another number",
       {{"Main", "Button1.Caption", 12}},
       {{"MAIN", {{"BUTTON1.caption", 20}, {"Button2.Caption", 21}}}},
       2,
       {{"Main", "Button1.Caption", 20}, {"Main", "Button2.Caption", 21}}},
      {"a group German200 already has", {}, {{"Form2", {{"x", 1}}}}, 1, {}},
  };
  const TzLangFile german("/f/German.lng", ReadBytes(DataPath("lang/German200.lng")));
  const std::vector<std::string> germanGroups = {"Form1", "Form2"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject project;
    for (const TForm& form : c.forms)
      WriteBytes(project.Source() + "/" + form.Name + ".dfm", FormWithBindings(form.Name, form.Items));
    const TBytes before = German200Holding(c.held);
    const std::string path = project.Lang() + "/German.lng";
    WriteBytes(path, before);

    TConversionRun run;
    const TRunReport checked = run.Check(project.Source(), project.Lang());
    EXPECT_TRUE(ReadBytes(path) == before);
    const TRunReport report = run.Run(project.Source(), project.Lang(), nullptr);
    for (const TRunReport* r : {&checked, &report}) {
      ASSERT_EQ(r->LangFiles.size(), 1u);
      EXPECT_EQ(r->LangFiles[0].BindingsAdded, c.added);
      EXPECT_EQ(r->LangFiles[0].LeftAlone, c.added == 0);
      EXPECT_FALSE(r->LangFiles[0].Converted());
    }
    // The forms give up their bindings either way: the language file holds them.
    for (const TFormFileReport& form : report.FormFiles)
      EXPECT_TRUE(ReadBytes(form.FileName) ==
                  TextToFormFile("object " + StripExt(ExtractFileName(form.FileName)) + ": TForm\r\nend\r\n"));

    const TBytes after = ReadBytes(path);
    if (c.added == 0) {
      EXPECT_TRUE(after == before);
      EXPECT_NE(report.LangFiles[0].Reason.find("holds every binding"), std::string::npos)
          << report.LangFiles[0].Reason;
    }
    const TzLangFile file(path, after);
    EXPECT_EQ(StoredProps(file, germanGroups), c.expected);
    if (c.forms[0].Name == "Form2") {
      // Form2 of German200 holds one binding; the run's comes beside it.
      const TStoredProps form2 = StoredProps(file, {"Form1"});
      EXPECT_EQ(form2.size(), StoredProps(german, {"Form1"}).size() + 1);
      EXPECT_NE(std::find(form2.begin(), form2.end(), TStoredProp{"Form2", "x", 1}), form2.end());
    } else {
      EXPECT_EQ(StoredProps(file, {"Main", "Other"}), StoredProps(german));
    }
    // Everything else is kept; the header is not stamped anew.
    EXPECT_EQ(file.Header(), german.Header());
    EXPECT_EQ(file.Fonts(), german.Fonts());
    EXPECT_EQ(file.FontLead(), german.FontLead());
    EXPECT_EQ(file.Strings(), german.Strings());
    EXPECT_EQ(file.Idents(), german.Idents());
    EXPECT_EQ(file.TailByte(), german.TailByte());
  }
}

// A project whose forms lie in two folders converts folder by folder, from
// the command line (a new run each time) or from the window (one run object,
// pressed again): the language files end up as from one run over all forms,
// and a press over a folder already done rewrites nothing.
TEST(ConversionRunTest, ConvertsFolderByFolder) {
  const char* const formsA[] = {"Form1", "Form2"};
  const char* const formsB[] = {"Form3", "Form5"};
  auto addLangs = [](const TProject& p) {
    p.AddLang("lang/Example.lng", "Example.lng");
    p.AddLang("lang/Order.lng", "Order.lng");
  };
  TProject together;
  for (const char* name : formsA) together.AddForm(std::string("forms/") + name + ".dfm", std::string(name) + ".dfm");
  for (const char* name : formsB) together.AddForm(std::string("forms/") + name + ".dfm", std::string(name) + ".dfm");
  addLangs(together);
  TConversionRun().Run(together.Source(), together.Lang(), nullptr);

  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "command line");
    TProject project;
    const std::string folderB = project / "srcB";
    fs::create_directories(folderB);
    for (const char* name : formsA) project.AddForm(std::string("forms/") + name + ".dfm", std::string(name) + ".dfm");
    for (const char* name : formsB)
      fs::copy_file(DataPath(std::string("forms/") + name + ".dfm"), folderB + "/" + name + ".dfm");
    addLangs(project);

    TConversionRun pressed;
    auto run = [&](const std::string& source) {
      return window ? pressed.Run(source, project.Lang(), nullptr)
                    : TConversionRun().Run(source, project.Lang(), nullptr);
    };
    const TRunReport first = run(project.Source());
    EXPECT_EQ(first.LangFilesConverted(), 2u);
    const TRunReport second = run(folderB);
    EXPECT_EQ(second.LangFilesConverted(), 0u);
    EXPECT_EQ(second.LangFilesGivenBindings(), 2u);
    EXPECT_GT(second.LangFiles[0].BindingsAdded, 0u);

    for (const char* name : {"Example", "Order"}) {
      SCOPED_TRACE(name);
      const std::string path = project.Lang() + "/" + name + ".lng";
      const std::string whole = together.Lang() + "/" + name + ".lng";
      const TzLangFile file(path, ReadBytes(path));
      const TzLangFile expected(whole, ReadBytes(whole));
      EXPECT_EQ(StoredProps(file), StoredProps(expected));
      EXPECT_EQ(file.Idents(), expected.Idents());
    }
    for (const char* name : formsB)
      EXPECT_TRUE(ReadBytes(folderB + "/" + name + ".dfm") ==
                  ReadBytes(DataPath(std::string("forms/") + name + ".expected.dfm")));

    // The same folder once more: every language file holds every binding.
    const TSnapshot done = Snapshot(project.Root());
    const TRunReport again = run(folderB);
    EXPECT_EQ(again.FilesLeftAlone(), 2u);
    EXPECT_EQ(Snapshot(project.Root()), done);
  }
}

}  // namespace
}  // namespace orv
