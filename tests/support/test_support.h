#pragma once

// Helpers shared by the tests: fixture files, scratch directories, and
// running a piece of a test as an unprivileged user (root passes every
// permission check, so read-only cases need another user).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"

namespace orv::test {

// The path of a file under tests/data.
std::string DataPath(const std::string& relative);

// The names of the fixtures of a directory under tests/data that end in
// Ending (".dfm") with no other dot, without the ending, sorted.
std::vector<std::string> FixtureNames(const std::string& dir, const std::string& ending);

// The rows of a "name<TAB>value" file (the expected bindings and tables of
// the fixtures); blank lines are skipped, a CR before the LF is dropped.
std::vector<std::pair<std::string, std::string>> ReadTsv(const std::string& path);

// The bytes of a file; fails the test when it cannot be read.
TBytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, TByteSpan bytes);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string AsString(TByteSpan bytes);
TBytes AsBytes(const std::string& text);
// Latin-1 text (the fixtures' form texts) as UTF-8.
std::string Latin1ToUtf8(const std::string& text);
// The characters of a UTF-8 text that Latin-1 holds, as Latin-1 bytes.
std::string Utf8ToLatin1(const std::string& text);
// Text with each CR LF line break as LF alone.
std::string CrLfToLf(const std::string& text);

// The byte-order mark that begins a form text saved in UTF-8.
inline const std::string kBom = "\xEF\xBB\xBF";

// A fresh directory, removed with everything in it when the object goes.
// It is open to every user, so that an unprivileged child can work in it.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }
  // The names of the entries, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string FPath;
};

// Runs Body in a child process as the unprivileged user 65534 when this
// process is root, and as this user otherwise. Body returns 0 on success;
// the result is what it returned, or -1 when the child did not end normally.
// Body works on scratch directories only: the checkout and the build
// directory may be closed to that user, so whatever it needs from the
// fixtures is read or copied before. On POSIX, DataPath throws inside Body to
// keep it so.
int RunUnprivileged(const std::function<int()>& body);

// What another process meets when it runs Act now: "" when Act raises
// nothing, else the message of what it raises. Act runs in a child
// process; on Windows, where a process shares none of its holds of a file
// with itself, in this one, which stands in for another there.
std::string MessageInAnotherProcess(const std::function<void()>& act);

}  // namespace orv::test
