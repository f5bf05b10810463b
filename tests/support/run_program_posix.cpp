#include <sys/wait.h>

#include <cstdlib>

#include "run_program.h"
#include "test_support.h"

namespace orv::test {

TOutcome RunOrvconv(const std::vector<std::string>& args, const std::string& env, const std::string& input) {
  const TTempDir capture;
  std::string command = env + " '" + ORVCONV_PATH + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  if (!input.empty()) command += " <'" + input + "'";
  command += " >'" + (capture / "out") + "' 2>'" + (capture / "err") + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, AsString(ReadBytes(capture / "out")),
          AsString(ReadBytes(capture / "err"))};
}

}  // namespace orv::test
