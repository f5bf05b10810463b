#include "cli/inspect_commands.h"

#include <exception>
#include <iterator>
#include <string_view>

#include "cli/command_line.h"
#include "run/error_text.h"
#include "cli/form_text_commands.h"
#include "cli/lang_dump.h"
#include "cli/option_parser.h"
#include "formstream/form_stream.h"
#include "winlocale/code_page.h"
#include "base/errors.h"
#include "os/files.h"

namespace orv {

namespace {

constexpr TInspectionCommand kCommands[] = {
    {"dump", "[--json] FILE", "show a language file of any layout, as text or JSON"},
    {"form2text", "FILE [OUT]", "write the text form of a binary form file"},
    {"text2form", "FILE [OUT]", "turn a form text into a binary form file"},
};

// What each command does, after its usage line.
constexpr const char* kDumpHelp =
    "Prints the language file FILE, of any layout (the old one of pack 1.1, 1.50\n"
    "or 2.00): the layout, the header fields, the fonts, the string block, the\n"
    "property groups with their bindings and the identifiers with their texts.\n"
    "Texts are decoded from the system's ANSI code page into UTF-8. A FILE of -\n"
    "is standard input. Nothing is written.\n"
    "\n"
    "Options:\n"
    "      --json    print one JSON object for programs instead\n"
    "  -h, --help    show this text\n";

constexpr const char* kFormToTextHelp =
    "Writes the text form of the binary form file FILE (CR LF line breaks, ANSI)\n"
    "to OUT, or to standard output without OUT or for an OUT of -. A FILE of -\n"
    "is standard input. OUT is replaced in one step: a failure leaves it as it\n"
    "was.\n"
    "\n"
    "Options:\n"
    "  -h, --help    show this text\n";

constexpr const char* kTextToFormHelp =
    "Turns the form text FILE (ANSI or UTF-8, with or without a byte-order mark)\n"
    "into a binary form file, written to OUT, or over FILE itself without OUT.\n"
    "A FILE of - is standard input, an OUT of - (or no OUT after a FILE of -)\n"
    "standard output. The file is replaced in one step: a failure leaves it as\n"
    "it was.\n"
    "\n"
    "Options:\n"
    "  -h, --help    show this text\n";

constexpr TOptionRule kDumpOptions[] = {{"json", 0, nullptr}, {"help", 'h', nullptr}};
constexpr TOptionRule kFileOptions[] = {{"help", 'h', nullptr}};

const TInspectionCommand* FindCommand(std::string_view name) {
  for (const TInspectionCommand& command : kCommands) {
    if (name == command.Name) return &command;
  }
  return nullptr;
}

// The file name that stands for standard input or standard output.
constexpr const char* kStandardStream = "-";

// The bytes of File, or all of In for "-", read whole.
TBytes ReadInput(const std::string& file, std::istream& in) {
  if (file != kStandardStream) return ReadFileWhole(file);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw EReadError("Cannot read standard input");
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
    std::rethrow_exception(NameFileInError({name, std::string(), command == "text2form"}));
  }
}

// Runs Command on Files, which it has checked; gives the exit status.
int RunOnFiles(const std::string& command, const std::vector<std::string>& files, bool json, std::istream& in,
               std::ostream& out, std::ostream& err) {
  const std::string& file = files[0];
  try {
    const std::string result = ReadAndConvert(command, file, json, in);
    if (command == "dump")
      out << result;
    else
      WriteOutput(files.size() == 2 ? files[1] : command == "form2text" ? kStandardStream : file, BytesOf(result), out);
    out.flush();
    return kExitSuccess;
  } catch (const std::exception& e) {
    return Failed(e, out, err);
  }
}

}  // namespace

std::span<const TInspectionCommand> InspectionCommands() { return kCommands; }

std::optional<std::string> InspectionCommandHelp(const std::string& name) {
  const TInspectionCommand* command = FindCommand(name);
  if (!command) return std::nullopt;
  const std::string_view text = name == "dump" ? kDumpHelp : name == "form2text" ? kFormToTextHelp : kTextToFormHelp;
  return std::string("Usage: orvconv ") + command->Name + " " + command->Operands + "\n" + std::string(text);
}

bool IsInspectionCommand(const std::vector<std::string>& args) { return !args.empty() && FindCommand(args[0]); }

int RunInspectionCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  const std::string& command = args.at(0);
  TParsedArgs parsed;
  const bool dump = command == "dump";
  if (const auto error = ParseOptions(
          args, dump ? std::span<const TOptionRule>(kDumpOptions) : std::span<const TOptionRule>(kFileOptions), parsed))
    return UsageError(*error + " for " + command, err);
  bool json = false;
  for (const TGivenOption& given : parsed.Options) {
    if (std::string_view(given.Rule->Name) == "help") {
      out << *InspectionCommandHelp(command);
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
