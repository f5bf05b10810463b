#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "run_program.h"
#include "test_support.h"

namespace orv::test {

TOutcome RunOrvconv(const std::vector<std::string>& args, const std::string& env, const TStreams& streams) {
  const TTempDir capture;
  std::string command = env + (streams.Seconds > 0 ? " timeout -k 5 " + std::to_string(streams.Seconds) : "") + " '" +
                        ORVCONV_PATH + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  if (!streams.Input.empty()) command += " <'" + streams.Input + "'";
  command += " >'" + (streams.Output.empty() ? capture / "out" : streams.Output) + "' 2>'" + (capture / "err") + "'";
  const int status = std::system(command.c_str());
  const std::string out = streams.Output.empty() ? AsString(ReadBytes(capture / "out")) : std::string();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, AsString(ReadBytes(capture / "err"))};
}

}  // namespace orv::test
