#include "cli/option_parser.h"

#include <getopt.h>

namespace orv {

namespace {

// getopt_long gives back this plus the index of a long option in the table.
constexpr int kLongOptionBase = 256;

const TOptionRule* RuleOfCode(int code, std::span<const TOptionRule> rules) {
  for (size_t i = 0; i < rules.size(); ++i) {
    if (code == kLongOptionBase + static_cast<int>(i) || (rules[i].Short != 0 && code == rules[i].Short))
      return &rules[i];
  }
  return nullptr;
}

// The getopt_long short option string: ":" first, so that a missing value
// is told apart from an unknown option and getopt prints nothing itself.
std::string ShortOptions(std::span<const TOptionRule> rules) {
  std::string shortOptions = ":";
  for (const TOptionRule& rule : rules) {
    if (rule.Short == 0) continue;
    shortOptions += rule.Short;
    if (rule.ValueNeeds) shortOptions += ':';
  }
  return shortOptions;
}

std::vector<option> LongOptions(std::span<const TOptionRule> rules) {
  std::vector<option> longOptions;
  for (size_t i = 0; i < rules.size(); ++i) {
    longOptions.push_back({rules[i].Name, rules[i].ValueNeeds ? required_argument : no_argument, nullptr,
                           kLongOptionBase + static_cast<int>(i)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  return longOptions;
}

// The text for an argument that getopt_long refused without naming an
// option (Arg, as given): an abbreviation of more than one long name, or
// no option at all.
std::string UnknownLongOption(const std::string& arg, std::span<const TOptionRule> rules) {
  const std::string name = arg.substr(2, arg.find('=') - 2);
  std::string candidates;
  int matches = 0;
  for (const TOptionRule& rule : rules) {
    if (name.empty() || std::string(rule.Name).rfind(name, 0) != 0) continue;
    candidates += std::string(matches++ ? ", --" : "--") + rule.Name;
  }
  if (matches > 1) return "option '--" + name + "' is ambiguous: " + candidates;
  return "unknown argument '" + arg + "'";
}

// The text for the option getopt_long refused with Code (':' for a missing
// value, '?' otherwise); Arg is the last argument it read, which is the
// refused one for a long option.
std::string OptionError(int code, const std::string& arg, std::span<const TOptionRule> rules) {
  const TOptionRule* rule = RuleOfCode(optopt, rules);
  if (code == ':' && rule && rule->ValueNeeds) return std::string("--") + rule->Name + " needs " + rule->ValueNeeds;
  // A known option refused: a value given to one that takes none.
  if (rule) return "unknown argument '" + arg + "'";
  if (optopt != 0) return std::string("unknown argument '-") + static_cast<char>(optopt) + "'";
  return UnknownLongOption(arg, rules);
}

}  // namespace

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, std::span<const TOptionRule> rules,
                                        TParsedArgs& parsed) {
  // getopt_long reorders the elements of argv: it gets copies.
  std::vector<std::string> storage = args;
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());
  const std::string shortOptions = ShortOptions(rules);
  const std::vector<option> longOptions = LongOptions(rules);
  // getopt_long keeps its place in globals: 0 starts it afresh (glibc and
  // mingw-w64 alike), so that one process may read many command lines.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    if (code == ':' || code == '?') return OptionError(code, optind > 0 ? argv[optind - 1] : "", rules);
    parsed.Options.push_back({RuleOfCode(code, rules), optarg ? optarg : ""});
  }
  for (int i = optind; i < argc; ++i) parsed.Operands.push_back(argv[i]);
  return std::nullopt;
}

}  // namespace orv
