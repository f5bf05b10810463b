// The program on machines less friendly than ours: an environment whose
// locale names cannot be read, a limit on the threads a user may start, a
// limit on the memory a process may take. Each ends in a result the user
// is told of, with every file whole and no temporary file left behind.
// POSIX only: the limits are set with prlimit(1), and as root the program
// runs as the unprivileged user 65534, since root passes the thread limit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "langfile/lang_file.h"
#include "project.h"
#include "run_program.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::DataPath;
using test::ReadBytes;
using test::RunOrvconv;
using test::Snapshot;
using test::TOutcome;
using test::TProject;
using test::TSnapshot;

// A project with two forms and an old language file, open to the user the
// program runs as.
class TLimitProject : public TProject {
 public:
  TLimitProject() {
    AddForm("forms/Form1.dfm", "Form1.dfm");
    AddForm("forms/Form2.dfm", "Form2.dfm");
    AddLang("lang/Example.lng", "Example.lng");
    OpenToEveryone();
  }
  std::vector<std::string> RunArgs() const { return {"--source", Source(), "--lang", Lang()}; }
  // The names of the entries of both directories: a temporary file left
  // behind shows here.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const std::string& dir : {Source(), Lang()})
      for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A program built with AddressSanitizer reserves terabytes of address
// space for its shadow memory and starts a thread of its own to look for
// leaks at its end: it cannot run under a limit of either at all.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const std::vector<std::string> kProjectEntries = {"Example.lng", "Form1.dfm", "Form2.dfm"};

bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0; }

// The command that puts Limit on the program (prlimit's options), as the
// unprivileged user 65534 when the tests run as root.
std::string Limited(const std::string& limit) {
  const std::string prlimit = "prlimit " + limit + " --";
  if (::geteuid() != 0) return prlimit;
  return "setpriv --reuid=65534 --regid=65534 --clear-groups " + prlimit;
}

// Every locale name ICU cannot read once crashed the run, the dry run too,
// and left a temporary file; now the run converts with the settings of
// English (United States), as for C, and warns.
TEST(MachineLimitsTest, UnreadableLocaleNamesGiveEnglishSettingsWithAWarning) {
  TLimitProject english;
  ASSERT_EQ(RunOrvconv(english.RunArgs(), "LC_ALL=C").Status, 0);
  const TzLangHeader expected = TzLangFile(english / "lang/Example.lng").Header();

  const char* const names[] = {"Luxembourgish_Luxembourg.1252", "de_DE@euro=", "Abcdefghijklm_DE", "en_US@calendar=",
                               "en_US@=y"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    TLimitProject project;
    const std::string env = std::string("LC_ALL='") + name + "'";
    const std::string warning = std::string("orvconv: warning: LC_ALL=") + name +
                                " names no locale that can be read; the settings of English (United States) are "
                                "used, as for C\n";
    const TSnapshot before = Snapshot(project.Root());
    std::vector<std::string> dryArgs = project.RunArgs();
    dryArgs.push_back("--dry-run");
    const TOutcome dry = RunOrvconv(dryArgs, env);
    EXPECT_EQ(dry.Status, 0) << dry.Err;
    EXPECT_EQ(dry.Err, warning);
    EXPECT_EQ(Snapshot(project.Root()), before);

    const TOutcome run = RunOrvconv(project.RunArgs(), env);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, warning);
    EXPECT_EQ(project.Entries(), kProjectEntries);
    const TzLangHeader header = TzLangFile(project / "lang/Example.lng").Header();
    EXPECT_EQ(header.ShortDateFmt, expected.ShortDateFmt);
    EXPECT_EQ(header.LongMonthNames[0], expected.LongMonthNames[0]);
    EXPECT_EQ(header.DecimalSep, expected.DecimalSep);

    const TOutcome dump = RunOrvconv({"dump", project / "lang/Example.lng"}, env);
    EXPECT_EQ(dump.Status, 0) << dump.Err;
    EXPECT_EQ(dump.Err, warning);
  }
}

// With a limit that leaves the run no thread, or one or two, the run works
// with those it gets, down to its own thread alone, and converts.
TEST(MachineLimitsTest, ARunThatCannotStartThreadsWorksWithFewer) {
  if (kSanitized) GTEST_SKIP() << "a sanitized program cannot run under a limit on threads";
  if (!HaveTool("prlimit") || (::geteuid() == 0 && !HaveTool("setpriv")))
    GTEST_SKIP() << "prlimit (and, as root, setpriv) are needed to limit the threads";
  for (const int processes : {1, 2, 3}) {
    SCOPED_TRACE("processes: " + std::to_string(processes));
    TLimitProject project;
    if (::geteuid() == 0) {
      for (const auto& entry : fs::recursive_directory_iterator(project.Root()))
        ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
    }
    const TOutcome run = RunOrvconv(project.RunArgs(), Limited("--nproc=" + std::to_string(processes)));
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(project.Entries(), kProjectEntries);
    EXPECT_TRUE(ReadBytes(project / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.expected.dfm")));
  }
}

// A form file larger than the memory the process may have: neither mapped
// nor read, and said so, never called changed.
TEST(MachineLimitsTest, AFileThatDoesNotFitIntoMemoryIsSaidSo) {
  if (kSanitized) GTEST_SKIP() << "a sanitized program cannot run under a limit on its address space";
  if (!HaveTool("prlimit")) GTEST_SKIP() << "prlimit is needed to limit the memory";
  TLimitProject project;
  // Sparse: it takes no room on the disk.
  const std::string big = project / "src/Big.dfm";
  {
    std::FILE* file = std::fopen(big.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    fs::resize_file(big, 4ull << 30);
  }
  const TSnapshot before = Snapshot(project / "lang");
  const TOutcome run = RunOrvconv(project.RunArgs(), "prlimit --as=1073741824 --");
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_EQ(run.Err, "orvconv: not enough memory to read " + big + ".\n");
  EXPECT_EQ(Snapshot(project / "lang"), before);
  EXPECT_TRUE(ReadBytes(project / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.dfm")));
}

// The descriptors a run keeps do not grow with its files: a project of a
// few thousand forms, more than four times the limit on open files.
TEST(MachineLimitsTest, AProjectOfThousandsOfFormsConvertsUnderALimitOf256OpenFiles) {
  if (!HaveTool("prlimit")) GTEST_SKIP() << "prlimit is needed to limit the open files";
  TLimitProject project;
  constexpr int kForms = 3000;
  for (int i = 0; i < kForms; ++i) project.AddForm("forms/Form1.dfm", "F" + std::to_string(i) + ".dfm");
  const TOutcome run = RunOrvconv(project.RunArgs(), "prlimit --nofile=256 --", {.Input = "", .Output = "", .Seconds = 300});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_NE(run.Out.find("Converting complete: " + std::to_string(kForms + 2) + " form files read"), std::string::npos)
      << run.Out.substr(run.Out.size() > 300 ? run.Out.size() - 300 : 0);
  for (const int i : {0, kForms / 2, kForms - 1})
    EXPECT_TRUE(ReadBytes(project / ("src/F" + std::to_string(i) + ".dfm")) ==
                ReadBytes(DataPath("forms/Form1.expected.dfm")))
        << i;
  EXPECT_EQ(fs::directory_iterator(project.Lang())->path().filename(), "Example.lng");
}

}  // namespace
}  // namespace orv
