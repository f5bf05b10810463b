/*
 * Gives tests their fixture paths, file and text conversions, scratch directories, and ways to run
 * a piece of a test as another user or in another process. What depends on the system is written
 * twice, for Windows and for POSIX. On POSIX the two runners meet in one flag: RunUnprivileged
 * raises it around its body and DataPath, which FixtureNames also goes through, throws while it is
 * up, so fixtures have to be copied into a scratch directory first. A forked child hands back its
 * result as an exit status or through a pipe.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "os/windows_api.h"
#else
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace orv::test {

#ifdef _WIN32

namespace {

// The fixture directory is named as the build machine names it. Built on
// Linux and run under Wine, that is a Unix path, which Wine shows through a
// drive letter: wine_get_dos_file_name gives that name. On Windows itself
// the function does not exist and the path is a Windows path already.
std::string DataDir() {
  using TDosFileName = WCHAR*(CDECL*)(const char*);
  static const std::string dir = [] {
    std::string path = ORV_TEST_DATA;
    const auto dosFileName = reinterpret_cast<TDosFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    // Only a path that begins with "/" under Wine needs translating; otherwise the built-in path
    // is used as it stands.
    if (path.empty() || path[0] != '/' || !dosFileName) return path;
    WCHAR* wide = dosFileName(path.c_str());
    if (!wide) return path;
    char ansi[MAX_PATH * 4];
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, nullptr, nullptr) > 0) path = ansi;
    // Wine allocates the name on the process heap, so it is freed there, after the conversion has
    // copied it.
    HeapFree(GetProcessHeap(), 0, wide);
    return path;
  }();
  return dir;
}

}  // namespace

std::string DataPath(const std::string& relative) { return DataDir() + "\\" + relative; }

#else

namespace {

// Set while a body of RunUnprivileged runs.
bool gUnprivileged = false;

class TUnprivilegedScope {
 public:
  TUnprivilegedScope() { gUnprivileged = true; }
  ~TUnprivilegedScope() { gUnprivileged = false; }
};

}  // namespace

std::string DataPath(const std::string& relative) {
  // The fixtures lie in the checkout, which need not be open to the
  // unprivileged user: failing here on every machine keeps a test from
  // passing only where the checkout happens to be readable.
  if (gUnprivileged) throw std::logic_error("the unprivileged user reads the fixture " + relative + "; copy it before");
  return std::string(ORV_TEST_DATA) + "/" + relative;
}

#endif

std::vector<std::string> FixtureNames(const std::string& dir, const std::string& ending) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(DataPath(dir))) {
    const std::string name = entry.path().filename().string();
    // The first dot must be the one that begins the ending. With ".dfm", "Form1.dfm" has its first
    // dot at 5 = 9 - 4 and is taken; "Form1.expected.dfm" has it at 5, not 14, and is passed over.
    if (name.size() > ending.size() && name.ends_with(ending) && name.find('.') == name.size() - ending.size()) {
      names.push_back(name.substr(0, name.size() - ending.size()));
    }
  }
  // A directory iterator gives entries in no set order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::pair<std::string, std::string>> ReadTsv(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::istringstream in(AsString(ReadBytes(path)));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t tab = line.find('\t');
    // Only the first tab splits, so a value may hold tabs itself.
    rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return rows;
}

TBytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // EXPECT does not leave the function: after a failed open the test is marked failed and the
  // caller gets empty bytes.
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, TByteSpan bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

void WriteBytes(const std::string& path, const std::string& bytes) { WriteBytes(path, AsBytes(bytes)); }

std::string AsString(TByteSpan bytes) { return std::string(bytes.begin(), bytes.end()); }

TBytes AsBytes(const std::string& text) { return TBytes(text.begin(), text.end()); }

std::string Latin1ToUtf8(const std::string& text) {
  std::string utf8;
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below as
    // ASCII.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      utf8 += ch;
    } else {
      // The top two bits go into the lead byte, the low six into the next: 0xE9 gives 0xC3 0xA9.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

std::string Utf8ToLatin1(const std::string& text) {
  std::string latin1;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte == 0xC2 || byte == 0xC3) && i + 1 < text.size()) {
      // Lead bytes 0xC2 and 0xC3 cover just U+0080 to U+00FF: 0xC3 0xA9 gives 0xC0 | 0x29 = 0xE9.
      // Other bytes are copied unchanged.
      latin1 += static_cast<char>(((byte & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      latin1 += text[i];
    }
  }
  return latin1;
}

std::string CrLfToLf(const std::string& text) {
  std::string lf;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR without an LF after it stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lf += text[i];
  }
  return lf;
}

#ifdef _WIN32

TTempDir::TTempDir() {
  char temp[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof temp, temp);
  EXPECT_GT(length, 0u);
  std::string base(temp, length);
  for (unsigned attempt = GetTickCount() ^ GetCurrentProcessId();; ++attempt) {
    FPath = base + "orv-test-" + std::to_string(attempt);
    if (CreateDirectoryA(FPath.c_str(), nullptr)) break;
    // A name already taken leads to the next number; another error would come back at each
    // attempt, so it ends the loop.
    if (const DWORD error = GetLastError(); error != ERROR_ALREADY_EXISTS) {
      ADD_FAILURE() << "cannot create " << FPath << ": error " << error;
      break;
    }
  }
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // Read-only files left by a test cannot be deleted: the mark goes first.
  for (auto it = std::filesystem::recursive_directory_iterator(FPath, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    SetFileAttributesA(it->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(FPath, ec);
}

#else

TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  // mkdtemp has put the real name into the pattern in place. It makes the directory for its owner
  // alone, hence the chmod, which the umask does not cut down.
  FPath = pattern;
  ::chmod(FPath.c_str(), 0777);
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // Read-only directories left by a test are opened up again first.
  for (auto it = std::filesystem::recursive_directory_iterator(FPath, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // The iterator enters a directory only at the next increment, so the mode is changed in time
    // for the walk to read it.
    if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0777);
  }
  std::filesystem::remove_all(FPath, ec);
}

#endif  // _WIN32

std::vector<std::string> TTempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FPath)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

#ifdef _WIN32

// Windows refuses a read-only file to every user alike.
int RunUnprivileged(const std::function<int()>& body) { return body(); }

std::string MessageInAnotherProcess(const std::function<void()>& act) {
  try {
    act();
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

#else

int RunUnprivileged(const std::function<int()>& body) {
  if (::geteuid() != 0) {
    TUnprivilegedScope scope;
    return body();
  }
  ::fflush(nullptr);
  // Output still in the buffers would be copied into the child and could appear twice, so it is
  // flushed before the fork.
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The user goes last: once root is given up, the groups can no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
        ::setresuid(65534, 65534, 65534) != 0)
      ::_exit(125);
    gUnprivileged = true;
    int result = 1;
    // An exception must not leave this block, or the child would carry on with the parent's tests.
    // _exit likewise skips the destructors of objects copied from the parent, whose scratch
    // directories are still in use.
    try {
      result = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      result = 124;
    } catch (...) {
      result = 124;
    }
    ::_exit(result);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit status keeps eight bits, so Body's result has to lie within 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string MessageInAnotherProcess(const std::function<void()>& act) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "no pipe";
  ::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    std::string message;
    try {
      act();
    } catch (const std::exception& e) {
      message = e.what();
    }
    const ssize_t written = ::write(pipeEnds[1], message.data(), message.size());
    ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  std::string message;
  char chunk[256];
  // The read ends only when no write end is open, so the parent has closed its own. Reading comes
  // before waitpid because a child with a message larger than the pipe holds would otherwise block
  // forever.
  for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;) message.append(chunk, static_cast<size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return message;
}

#endif  // _WIN32

}  // namespace orv::test
