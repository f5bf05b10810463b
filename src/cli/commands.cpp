/*
 * Holds the table of the commands and builds the help out of it. Lookup, usage lines and the
 * command list all read the same rows, so a new row shows up in each of them. The help is put
 * together as a string, which the caller prints; the help command, whose function stands here,
 * writes it to the output stream. The three file commands share one function, which tells them
 * apart by the command name at the front of its arguments.
 */
#include "cli/commands.h"

#include "cli/exit_status.h"
#include "cli/inspect_commands.h"
#include "cli/option_parser.h"

namespace orv {

namespace {

// The help of the program after its usage lines: what it does and the
// options of a run.
constexpr const char* kDescription =
    "Upgrades a project from version 1.1 to version 2.0 of the Orvell multi-language\n"
    "pack: cuts the LangProps bindings out of every form file (*.dfm) of the source\n"
    "directory and rewrites every language file (*.lng) of the language directory in\n"
    "the 2.00 layout with those bindings. Every file is read and checked before the\n"
    "first one is written; when any would fail, every fault found is told and\n"
    "nothing is written. On a terminal, standard error shows how far a run is.\n"
    "\n"
    "Options:\n"
    "      --source=DIR      the project's source directory, where the form files\n"
    "                        lie; given more than once, the form files of each\n"
    "                        directory in the order given\n"
    "  -r, --recursive       take the form files of every subdirectory of a source\n"
    "                        directory too (links to directories are not followed)\n"
    "      --lang=DIR        the directory where the language files lie\n"
    "  -n, --dry-run         check every file and print what would change; write\n"
    "                        nothing\n"
    "      --backup-dir=DIR  copy every file to be rewritten into DIR first, under\n"
    "                        its own name (NAME.~1~, ... when that would overwrite\n"
    "                        another file); --backup=DIR is the same\n"
    "  -q, --quiet           print errors only: no line per file, no warnings, no\n"
    "                        summary, and no progress on a terminal\n"
    "      --json            print the report as one JSON object for programs: the\n"
    "                        files, their bindings, what changes, what is left\n"
    "                        alone and why, the backups, the warnings; for a run\n"
    "                        that fails, every fault\n"
    "      --strict          make the warnings faults: a run that finds any writes\n"
    "                        nothing and fails\n"
    "  -h, --help            show this text; so does /? alone\n"
    "  -V, --version         show the version, the copyright and the licence\n"
    "\n"
    "A long option may be shortened while it stays unique; -- ends the options.\n";

// Kept apart from kDescription because the list of commands goes between the two. The leading line
// break gives the blank line after that list, and the numbers have to agree with the constants in
// exit_status.h.
constexpr const char* kExitStatus =
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  the run or the command failed, with nothing written, or a write error\n"
    "  2  a usage error\n"
    "  3  the run wrote every file, but its report could not be written\n"
    "A run that Ctrl+C, SIGTERM or SIGHUP stopped ends by that signal after its\n"
    "message, with every file as it was or, once its renames had begun, with\n"
    "every file written.\n";

// orvconv help [COMMAND]: the help of the program, or that of COMMAND.
int RunHelpCommand(const TCommandCall& call) {
  TParsedArgs parsed;
  // The empty rule list means that this command knows no options of its own; what ParseOptions
  // objects to becomes a usage error that ends in "for help".
  if (const auto error = ParseOptions(call.Args, {}, parsed)) return UsageError(*error + " for help", call.Err);
  if (parsed.Operands.size() > 1) return UsageError("too many commands for help", call.Err);
  // The word "help" leads to the program's help as well: its row has a null Help, so CommandHelp
  // would give the same text.
  if (parsed.Operands.empty() || parsed.Operands[0] == "help") {
    call.Out << ProgramHelp();
    return kExitSuccess;
  }
  const TCommand* command = FindCommand(parsed.Operands[0]);
  if (!command) return UsageError("unknown command '" + parsed.Operands[0] + "'", call.Err);
  call.Out << CommandHelp(*command);
  return kExitSuccess;
}

// The order of the rows is the order of the usage lines and of the command list. A help text
// starts after its usage line, which CommandHelp makes from the first two fields, so changed
// operands are edited in the second field and, where the text speaks of them, in the help too. The
// last field is true for help alone, whose entry in the list then reads "help [COMMAND]".
constexpr TCommand kCommands[] = {
    {"dump", "[--json] FILE", "show a language file of any layout, as text or JSON",
     "Prints the language file FILE, of any layout (the old one of pack 1.1, 1.50\n"
     "or 2.00): the layout, the header fields, the fonts, the string block, the\n"
     "property groups with their bindings and the identifiers with their texts.\n"
     "Texts are decoded from the system's ANSI code page into UTF-8. A FILE of -\n"
     "is standard input. Nothing is written.\n"
     "\n"
     "Options:\n"
     "      --json    print one JSON object for programs instead\n"
     "  -h, --help    show this text\n",
     RunInspectionCommand, false},
    {"form2text", "FILE [OUT]", "write the text form of a binary form file",
     "Writes the text form of the binary form file FILE (CR LF line breaks, ANSI)\n"
     "to OUT, or to standard output without OUT or for an OUT of -. A FILE of -\n"
     "is standard input. OUT is replaced in one step: a failure leaves it as it\n"
     "was.\n"
     "\n"
     "Options:\n"
     "  -h, --help    show this text\n",
     RunInspectionCommand, false},
    {"text2form", "FILE [OUT]", "turn a form text into a binary form file",
     "Turns the form text FILE into a binary form file, written to OUT, or over\n"
     "FILE itself without OUT. A FILE of - is standard input, an OUT of - (or no\n"
     "OUT after a FILE of -) standard output. The file is replaced in one step: a\n"
     "failure leaves it as it was.\n"
     "\n"
     "A text that begins with the UTF-8 byte-order mark is read as UTF-8 and\n"
     "turned into the ANSI code page; a text without it is read byte for byte, as\n"
     "form2text writes it, so that form2text and text2form give back the same\n"
     "bytes.\n"
     "\n"
     "Options:\n"
     "  -h, --help    show this text\n",
     RunInspectionCommand, false},
    {"help", "[COMMAND]", "show this text, or the help of COMMAND", nullptr, RunHelpCommand, true},
};

}  // namespace

// The span looks into a static table, so it stays valid for the whole run.
std::span<const TCommand> Commands() { return kCommands; }

// Compares whole names, with case: "dump" is found, "Dump" and "dum" give null. The pointer leads
// into the static table, so the caller must not free it.
const TCommand* FindCommand(std::string_view name) {
  for (const TCommand& command : kCommands) {
    if (name == command.Name) return &command;
  }
  return nullptr;
}

std::string CommandHelp(const TCommand& command) {
  // Has to come first: the line below appends Help to a string, which a null pointer does not
  // allow.
  if (!command.Help) return ProgramHelp();
  return std::string("Usage: orvconv ") + command.Name + " " + command.Operands + "\n" + command.Help;
}

// The usage lines (help2man takes the first after "Usage:" and those after
// "  or:" as the synopsis), what the program does, its options, its
// commands and its exit statuses.
std::string ProgramHelp() {
  std::string text = "Usage: orvconv --source DIR --lang DIR [OPTION]...\n";
  // The row of dump, for example, gives "  or:  orvconv dump [--json] FILE".
  for (const TCommand& command : kCommands)
    text += std::string("  or:  orvconv ") + command.Name + " " + command.Operands + "\n";
  text += kDescription;
  text += "\nCommands:\n";
  for (const TCommand& command : kCommands) {
    std::string name = command.Name;
    if (command.ListWithOperands) name = name + " " + command.Operands;
    // Pads the name to 20 characters so that the summaries line up: "dump" gets 16 blanks, "help
    // [COMMAND]" gets 6. A longer name would be cut at 20, so it would need a wider column here.
    name.resize(20, ' ');
    text += "  " + name + command.Summary + "\n";
  }
  text += "'orvconv COMMAND --help' shows the help of COMMAND too.\n";
  return text + kExitStatus;
}

}  // namespace orv
