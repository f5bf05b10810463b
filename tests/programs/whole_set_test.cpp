// The files of a run are replaced all together or not at all: whatever
// would make a rename fail once the renames have begun is found before the
// first file is written. And what a replaced file keeps of the old one:
// its group, its access control list, its extended attributes; a file with
// hard links is said to have them. The program itself, on the real file
// system: attributes set with chattr, a bind mount made in a mount
// namespace of its own (unshare), an unprivileged user (setpriv). A case
// the machine cannot make is skipped, saying why.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "project.h"
#include "run/error_text.h"
#include "run_program.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::AsString;
using test::DataPath;
using test::ReadBytes;
using test::RunOrvconv;
using test::Snapshot;
using test::TOutcome;
using test::TProject;
using test::TSnapshot;
using test::WriteBytes;

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Two forms with bindings and an old language file; the language file is
// renamed first, so a rename failing at a form would leave it converted.
class TSetProject : public TProject {
 public:
  TSetProject() {
    AddForm("forms/Form1.dfm", "Form1.dfm");
    AddForm("forms/Form2.dfm", "Form2.dfm");
    AddLang("lang/Example.lng", "Example.lng");
    OpenToEveryone();
  }
  std::vector<std::string> Args() const { return {"--source", Source(), "--lang", Lang()}; }
};

// Runs the program as the unprivileged user 65534 (with the further groups
// Groups, "1234,1235"), which root passes for; as itself when not root.
std::string AsUser(const std::string& groups = "") {
  if (::geteuid() != 0) return "";
  return "setpriv --reuid=65534 --regid=65534 " + (groups.empty() ? "--clear-groups" : "--groups=" + groups);
}

struct TRefusalCase {
  const char* Name;
  // Makes the fault as root; false when this machine cannot (the reason in Why).
  std::function<bool(const TSetProject&, std::string& why)> Make;
  std::function<void(const TSetProject&)> Undo;  // before the project is removed; may be empty
  // What goes before the program: a user, a mount namespace.
  std::function<std::string(const TSetProject&)> Prefix;
  std::string File;    // the file refused, under the project
  std::string Reason;  // what the message says of it
};

TEST(WholeSetTest, ARenameThatWouldFailIsRefusedBeforeAnythingIsWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "the faults are made as root (chattr, chown, mount)";
  const auto chattr = [](const std::string& flag, const std::string& path) {
    return [flag, path](const TSetProject& p, std::string& why) {
      why = "chattr " + flag + " is not supported where the tests' scratch directories lie";
      return Shell("chattr " + flag + " '" + (p / path) + "'");
    };
  };
  const auto unchattr = [](const std::string& flag, const std::string& path) {
    return [flag, path](const TSetProject& p) { Shell("chattr " + flag + " '" + (p / path) + "'"); };
  };
  const auto asRoot = [](const TSetProject&) { return std::string(); };
  const TRefusalCase cases[] = {
      {"an immutable form file", chattr("+i", "src/Form2.dfm"), unchattr("-i", "src/Form2.dfm"), asRoot,
       "src/Form2.dfm", "it is marked immutable"},
      {"an append-only language file", chattr("+a", "lang/Example.lng"), unchattr("-a", "lang/Example.lng"), asRoot,
       "lang/Example.lng", "it is marked append-only"},
      {"an append-only language directory", chattr("+a", "lang"), unchattr("-a", "lang"), asRoot,
       "lang/Example.lng", "its directory is marked append-only"},
      {"a form of another user in a sticky directory",
       [](const TSetProject& p, std::string& why) {
         why = "no user to run as (setpriv)";
         return Shell("command -v setpriv") && ::chown(p.Source().c_str(), 0, 0) == 0 &&
                ::chmod(p.Source().c_str(), 01777) == 0 && ::chown((p / "src/Form2.dfm").c_str(), 1234, 1234) == 0 &&
                ::chmod((p / "src/Form2.dfm").c_str(), 0666) == 0 &&
                ::chown((p / "src/Form1.dfm").c_str(), 65534, 65534) == 0 &&
                ::chown(p.Lang().c_str(), 65534, 65534) == 0 &&
                ::chown((p / "lang/Example.lng").c_str(), 65534, 65534) == 0;
       },
       nullptr, [](const TSetProject&) { return AsUser(); }, "src/Form2.dfm",
       "it belongs to another user in a directory where only a file's owner may replace it (sticky)"},
      {"a form file that is a bind mount",
       [](const TSetProject& p, std::string& why) {
         why = "no mount namespace can be made here (unshare -m)";
         WriteBytes(p / "other.dfm", ReadBytes(DataPath("forms/Form2.dfm")));
         return Shell("unshare -m true");
       },
       nullptr,
       [](const TSetProject& p) {
         return "unshare -m sh -c 'mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"' sh '" + (p / "other.dfm") +
                "' '" + (p / "src/Form2.dfm") + "'";
       },
       "src/Form2.dfm", "it is a mount point"},
  };
  std::string skipped;
  for (const TRefusalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSetProject project;
    std::string why;
    if (!c.Make(project, why)) {
      if (c.Undo) c.Undo(project);
      skipped += std::string(skipped.empty() ? "" : "; ") + c.Name + ": " + why;
      continue;
    }
    const TSnapshot before = Snapshot(project.Root());
    for (const bool dry : {true, false}) {
      std::vector<std::string> args = project.Args();
      if (dry) args.push_back("--dry-run");
      const TOutcome run = RunOrvconv(args, c.Prefix(project));
      EXPECT_EQ(run.Status, 1) << run.Err;
      EXPECT_EQ(run.Err, "orvconv: " + ErrorMessageText("Cannot create file " + (project / c.File) + ": " + c.Reason) +
                             "\n");
      EXPECT_EQ(Snapshot(project.Root()), before) << (dry ? "dry run" : "run");
    }
    if (c.Undo) c.Undo(project);
  }
  if (!skipped.empty()) GTEST_SKIP() << "cases this machine cannot make: " << skipped;
}

// A user converting files of another user keeps their group, with the
// group's rights; a group the user cannot give, which has rights of its
// own, is refused before anything is written.
TEST(WholeSetTest, AReplacedFileKeepsItsGroupOrIsRefused) {
  if (::geteuid() != 0 || !Shell("command -v setpriv")) GTEST_SKIP() << "root and setpriv make the users";
  for (const bool member : {true, false}) {
    SCOPED_TRACE(member ? "a member of the group" : "not a member");
    const TSetProject project;
    // A member writes as the group; one who is not, as everyone else, and
    // the group's rights (reading alone) differ from everyone's.
    const mode_t mode = member ? 0664 : 0646;
    for (const char* path : {"src/Form1.dfm", "src/Form2.dfm", "lang/Example.lng"}) {
      ASSERT_EQ(::chown((project / path).c_str(), 1234, 1234), 0);
      ASSERT_EQ(::chmod((project / path).c_str(), mode), 0);
    }
    const TSnapshot before = Snapshot(project.Root());
    const TOutcome run = RunOrvconv(project.Args(), AsUser(member ? "1234" : "1235"));
    if (member) {
      EXPECT_EQ(run.Status, 0) << run.Err;
      for (const char* path : {"src/Form1.dfm", "src/Form2.dfm", "lang/Example.lng"}) {
        struct stat st;
        ASSERT_EQ(::stat((project / path).c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, 1234u) << path;
        EXPECT_EQ(st.st_mode & 07777, 0664u) << path;
      }
    } else {
      EXPECT_EQ(run.Status, 1);
      EXPECT_NE(run.Err.find("its group, which has rights of its own to it, cannot be kept: the user is not a member "
                             "of it"),
                std::string::npos)
          << run.Err;
      EXPECT_EQ(Snapshot(project.Root()), before);
    }
  }
}

// The attributes of a replaced file: a user attribute and an access
// control list (written as the system keeps it: version 2, then entries of
// tag, rights and id) come through the replacement as they were.
TEST(WholeSetTest, AReplacedFileKeepsItsAccessControlListAndAttributes) {
  const TSetProject project;
  const std::string form = project / "src/Form1.dfm";
  const std::string note = "kept by the convertor";
  if (::setxattr(form.c_str(), "user.note", note.data(), note.size(), 0) != 0)
    GTEST_SKIP() << "the tests' scratch directories hold no user attributes: " << std::strerror(errno);
  // user::rw-, user 1234 rw-, group::r--, mask::rw-, other::r--
  const unsigned char acl[] = {2, 0, 0, 0,                               //
                               1, 0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF,       // user of the file
                               2, 0, 6, 0, 0xD2, 0x04, 0, 0,             // user 1234
                               4, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF,       // group of the file
                               0x10, 0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF,    // mask
                               0x20, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF};  // others
  const bool withAcl = ::setxattr(form.c_str(), "system.posix_acl_access", acl, sizeof acl, 0) == 0;
  struct stat before;
  ASSERT_EQ(::stat(form.c_str(), &before), 0);

  const TOutcome run = RunOrvconv(project.Args());
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(ReadBytes(form) == ReadBytes(DataPath("forms/Form1.expected.dfm")));
  char value[256];
  const ssize_t size = ::getxattr(form.c_str(), "user.note", value, sizeof value);
  EXPECT_EQ(size >= 0 ? std::string(value, static_cast<size_t>(size)) : std::string(), note);
  struct stat after;
  ASSERT_EQ(::stat(form.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  if (withAcl) {
    unsigned char kept[256];
    const ssize_t length = ::getxattr(form.c_str(), "system.posix_acl_access", kept, sizeof kept);
    ASSERT_EQ(length, static_cast<ssize_t>(sizeof acl));
    EXPECT_TRUE(std::equal(acl, acl + sizeof acl, kept));
  }
}

// A folder reached twice under -r, through a bind mount inside the source
// directory, yields its forms once: files are told apart by what they are
// on the disk, not by their paths.
TEST(WholeSetTest, AFormReachedTwiceThroughABindMountIsReadOnce) {
  if (::geteuid() != 0 || !Shell("unshare -m true")) GTEST_SKIP() << "no mount namespace can be made here";
  const TSetProject project;
  fs::create_directories(project / "src/a");
  fs::create_directories(project / "src/b");
  fs::rename(project / "src/Form1.dfm", project / "src/a/Form1.dfm");
  const std::string mount = "unshare -m sh -c 'mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"' sh '" +
                            (project / "src/a") + "' '" + (project / "src/b") + "'";
  std::vector<std::string> args = project.Args();
  args.push_back("-r");
  const TOutcome run = RunOrvconv(args, mount);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("Converting complete: 2 form files read (2 rewritten, 0 left as they were), 10 bindings collected"), std::string::npos)
      << run.Out;
  EXPECT_TRUE(ReadBytes(project / "src/a/Form1.dfm") == ReadBytes(DataPath("forms/Form1.expected.dfm")));
}

// A replacement is a new file under one name: the other names of a file
// with hard links keep the old bytes, and the report says so.
TEST(WholeSetTest, AFileWithHardLinksIsSaidToHaveThem) {
  const TSetProject project;
  fs::create_hard_link(project / "src/Form1.dfm", project / "Form1.old");
  const TOutcome run = RunOrvconv(project.Args());
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("form file " + project.Source() +
                         "/Form1.dfm: 5 bindings (a file of 2 hard links: the other name keeps the old bytes)\n"),
            std::string::npos)
      << run.Out;
  EXPECT_TRUE(ReadBytes(project / "Form1.old") == ReadBytes(DataPath("forms/Form1.dfm")));
  EXPECT_TRUE(ReadBytes(project / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.expected.dfm")));
}

}  // namespace
}  // namespace orv
