/*
 * Runs the commands that work on single named files and need no TRunner. Operands sorts the words
 * after the command name, RunInspectionCommand checks their number and calls the matching
 * converter, and an exception from the work becomes a message and exit status through Failed.
 */
#include "app/inspect_commands.h"

#include <exception>

#include "app/command_line.h"
#include "app/form_text_commands.h"
#include "app/lang_dump.h"
#include "formstream/form_stream.h"
#include "platform/files.h"

namespace orv {

namespace {

// The operands of a command: the arguments after its name. Options begin
// with "--"; a lone "-" or anything else is an operand.
struct TOperands {
  std::vector<std::string> Files;
  bool Json = false;
  // The first unknown option, or empty when there is none.
  std::string Unknown;
};

TOperands Operands(const std::vector<std::string>& args, bool takesJson) {
  TOperands operands;
  for (size_t i = 1; i < args.size(); ++i) {
    // Only dump knows --json; for the other commands it is an unknown option. After the first
    // unknown option, further ones land in Files, which does no harm because Unknown is reported
    // before Files is looked at.
    if (takesJson && args[i] == "--json")
      operands.Json = true;
    else if (args[i].rfind("--", 0) == 0 && operands.Unknown.empty())
      operands.Unknown = args[i];
    else
      operands.Files.push_back(args[i]);
  }
  return operands;
}

}  // namespace

bool IsInspectionCommand(const std::vector<std::string>& args) {
  return !args.empty() && (args[0] == "dump" || args[0] == "form2text" || args[0] == "text2form");
}

int RunInspectionCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Args must have passed IsInspectionCommand; at() throws on an empty list, and this line lies
  // outside the try block.
  const std::string& command = args.at(0);
  const TOperands operands = Operands(args, command == "dump");
  if (!operands.Unknown.empty()) return UsageError("unknown argument '" + operands.Unknown + "' for " + command, err);
  const size_t most = command == "dump" ? 1 : 2;
  if (operands.Files.empty()) return UsageError(command + " needs a file", err);
  if (operands.Files.size() > most) return UsageError("too many files for " + command, err);
  const std::string& file = operands.Files[0];
  try {
    if (command == "dump") {
      out << DumpLangFile(file, operands.Json ? TDumpFormat::Json : TDumpFormat::Text);
    } else if (command == "form2text") {
      if (operands.Files.size() == 2)
        ConvertFormFileToText(file, operands.Files[1]);
      else
        out << FormFileToText(ReadFileWhole(file));
    } else {
      // Without OUT the input file is also the target, so the form text is replaced by its binary
      // form.
      ConvertTextToFormFile(file, operands.Files.size() == 2 ? operands.Files[1] : file);
    }
    out.flush();
    return kExitSuccess;
  } catch (const std::exception& e) {
    return Failed(e, out, err);
  }
}

}  // namespace orv
