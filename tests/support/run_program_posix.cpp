#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_program.h"
#include "test_support.h"

namespace orv::test {

namespace {

// Whether every user may run Path: the file and each directory above it
// open to others.
bool EveryoneCanRun(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
  for (std::filesystem::path dir = path.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (::stat(dir.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    if (dir == dir.root_path()) break;
  }
  return true;
}

// The program as some tests run it as another user (setpriv): a build in a
// folder only its owner can enter is copied once into a scratch directory
// that user can reach, kept until the tests end.
const std::string& ProgramForEveryUser() {
  static const TTempDir copies;
  static const std::string program = [] {
    if (EveryoneCanRun(ORVCONV_PATH)) return std::string(ORVCONV_PATH);
    const std::filesystem::path copy = std::filesystem::path(copies.Path()) / "orvconv";
    std::filesystem::copy_file(ORVCONV_PATH, copy);
    ::chmod(copy.c_str(), 0755);
    return copy.string();
  }();
  return program;
}

}  // namespace

TOutcome RunOrvconv(const std::vector<std::string>& args, const std::string& env, const TStreams& streams) {
  const TTempDir capture;
  std::string command = env + (streams.Seconds > 0 ? " timeout -k 5 " + std::to_string(streams.Seconds) : "") + " '" +
                        ProgramForEveryUser() + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  if (!streams.Input.empty()) command += " <'" + streams.Input + "'";
  command += " >'" + (streams.Output.empty() ? capture / "out" : streams.Output) + "' 2>'" + (capture / "err") + "'";
  const int status = std::system(command.c_str());
  const std::string out = streams.Output.empty() ? AsString(ReadBytes(capture / "out")) : std::string();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, AsString(ReadBytes(capture / "err"))};
}

std::optional<TOutcome> RunOrvconvOnTerminal(const std::vector<std::string>& args) {
  if (std::system("script -qfc true /dev/null >/dev/null 2>&1") != 0) return std::nullopt;
  const TTempDir capture;
  // Quoted twice: once for the shell that script starts, once for this one.
  std::string inner = "'" + ProgramForEveryUser() + "'";
  for (const std::string& arg : args) inner += " '" + arg + "'";
  inner += " >'" + (capture / "out") + "'";
  std::string quoted;
  for (const char c : inner) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  const std::string command =
      "script -qfec '" + quoted + "' '" + (capture / "terminal") + "' >/dev/null 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  std::string terminal = AsString(ReadBytes(capture / "terminal"));
  // What the program wrote, between script's own lines on what it started
  // and how it ended, where it writes them.
  if (terminal.starts_with("Script started")) terminal.erase(0, terminal.find('\n') + 1);
  if (const size_t end = terminal.rfind("\nScript done"); end != std::string::npos) terminal.erase(end);
  return TOutcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, AsString(ReadBytes(capture / "out")), terminal};
}

}  // namespace orv::test
