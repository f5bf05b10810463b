#include "cli/inspect_commands.h"

#include <exception>
#include <iterator>
#include <string_view>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "run/error_text.h"
#include "cli/form_text_commands.h"
#include "cli/lang_dump.h"
#include "cli/option_parser.h"
#include "formstream/form_stream.h"
#include "os/console.h"
#include "winlocale/code_page.h"
#include "base/errors.h"
#include "os/files.h"

namespace orv {

namespace {

constexpr TOptionRule kDumpOptions[] = {{"json", 0, nullptr}, {"help", 'h', nullptr}};
constexpr TOptionRule kFileOptions[] = {{"help", 'h', nullptr}};

// The file name that stands for standard input or standard output.
constexpr const char* kStandardStream = "-";

// The bytes of File, or all of In for "-", read whole.
TBytes ReadInput(const std::string& file, std::istream& in) {
  if (file != kStandardStream) return ReadFileWhole(file);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw EReadError("standard input", std::string(), "Cannot read standard input");
  return TBytes(bytes.begin(), bytes.end());
}

// Replaces File with Bytes, or writes them to Out for "-".
void WriteOutput(const std::string& file, TByteSpan bytes, std::ostream& out) {
  if (file == kStandardStream)
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  else
    ReplaceFile(file, bytes);
}

TByteSpan BytesOf(const std::string& text) {
  return TByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// What Command makes of File, read from disk or from In: the dump, or the
// bytes to write. A failure names the file.
std::string ReadAndConvert(const std::string& command, const std::string& file, bool json, std::istream& in) {
  const std::string name = file == kStandardStream ? "standard input" : file;
  try {
    const TBytes input = ReadInput(file, in);
    if (command == "dump")
      return DumpLangFile(name, input, json ? TDumpFormat::Json : TDumpFormat::Text, AnsiCodePage());
    if (command == "form2text") return FormFileToText(input);
    const TBytes form = TextFormToFormFile(input, AnsiCodePage());
    return std::string(form.begin(), form.end());
  } catch (...) {
    std::rethrow_exception(NameFileInError(std::current_exception(), name, command == "text2form"));
  }
}

// Runs Command on Files, which it has checked; gives the exit status.
int RunOnFiles(const std::string& command, const std::vector<std::string>& files, bool json, std::istream& in,
               std::ostream& out, std::ostream& err) {
  const std::string& file = files[0];
  try {
    const std::string result = ReadAndConvert(command, file, json, in);
    if (command == "dump") {
      // A dump is UTF-8, whatever the code page of the file's texts.
      SetConsoleCodePage(out, kUtf8CodePage);
      out << result;
    } else {
      WriteOutput(files.size() == 2 ? files[1] : command == "form2text" ? kStandardStream : file, BytesOf(result), out);
    }
    out.flush();
    return kExitSuccess;
  } catch (const std::exception& e) {
    return Failed(e, out, err);
  }
}

}  // namespace

int RunInspectionCommand(const TCommandCall& call) {
  const std::vector<std::string>& args = call.Args;
  std::istream& in = call.In;
  std::ostream& out = call.Out;
  std::ostream& err = call.Err;
  const std::string& command = args.at(0);
  TParsedArgs parsed;
  const bool dump = command == "dump";
  if (const auto error = ParseOptions(
          args, dump ? std::span<const TOptionRule>(kDumpOptions) : std::span<const TOptionRule>(kFileOptions), parsed))
    return UsageError(*error + " for " + command, err);
  bool json = false;
  for (const TGivenOption& given : parsed.Options) {
    if (std::string_view(given.Rule->Name) == "help") {
      out << CommandHelp(call.Command);
      return kExitSuccess;
    }
    json = true;
  }
  const std::vector<std::string>& files = parsed.Operands;
  const size_t most = dump ? 1 : 2;
  if (files.empty()) return UsageError(command + " needs a file", err);
  if (files.size() > most) return UsageError("too many files for " + command, err);
  return RunOnFiles(command, files, json, in, out, err);
}

}  // namespace orv
