#include "app/option_parser.h"

#include <getopt.h>

namespace orv {

namespace {

// getopt_long gives back this plus the index of the spec for a long option.
constexpr int kLongOptionBase = 256;

const TOptionSpec* SpecOfCode(int code, std::span<const TOptionSpec> specs) {
  for (size_t i = 0; i < specs.size(); ++i) {
    if (code == kLongOptionBase + static_cast<int>(i) || (specs[i].Short != 0 && code == specs[i].Short))
      return &specs[i];
  }
  return nullptr;
}

// The getopt_long short option string: ":" first, so that a missing value
// is told apart from an unknown option and getopt prints nothing itself.
std::string ShortOptions(std::span<const TOptionSpec> specs) {
  std::string shortOptions = ":";
  for (const TOptionSpec& spec : specs) {
    if (spec.Short == 0) continue;
    shortOptions += spec.Short;
    if (spec.ValueNeeds) shortOptions += ':';
  }
  return shortOptions;
}

std::vector<option> LongOptions(std::span<const TOptionSpec> specs) {
  std::vector<option> longOptions;
  for (size_t i = 0; i < specs.size(); ++i) {
    longOptions.push_back({specs[i].Name, specs[i].ValueNeeds ? required_argument : no_argument, nullptr,
                           kLongOptionBase + static_cast<int>(i)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  return longOptions;
}

// The text for an argument that getopt_long refused without naming an
// option (Arg, as given): an abbreviation of more than one long name, or
// no option at all.
std::string UnknownLongOption(const std::string& arg, std::span<const TOptionSpec> specs) {
  const std::string name = arg.substr(2, arg.find('=') - 2);
  std::string candidates;
  int matches = 0;
  for (const TOptionSpec& spec : specs) {
    if (name.empty() || std::string(spec.Name).rfind(name, 0) != 0) continue;
    candidates += std::string(matches++ ? ", --" : "--") + spec.Name;
  }
  if (matches > 1) return "option '--" + name + "' is ambiguous: " + candidates;
  return "unknown argument '" + arg + "'";
}

// The text for the option getopt_long refused with Code (':' for a missing
// value, '?' otherwise); Arg is the last argument it read, which is the
// refused one for a long option.
std::string OptionError(int code, const std::string& arg, std::span<const TOptionSpec> specs) {
  const TOptionSpec* spec = SpecOfCode(optopt, specs);
  if (code == ':' && spec && spec->ValueNeeds) return std::string("--") + spec->Name + " needs " + spec->ValueNeeds;
  // A known option refused: a value given to one that takes none.
  if (spec) return "unknown argument '" + arg + "'";
  if (optopt != 0) return std::string("unknown argument '-") + static_cast<char>(optopt) + "'";
  return UnknownLongOption(arg, specs);
}

}  // namespace

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, std::span<const TOptionSpec> specs,
                                        TParsedArgs& parsed) {
  // getopt_long reorders the elements of argv: it gets copies.
  std::vector<std::string> storage = args;
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());
  const std::string shortOptions = ShortOptions(specs);
  const std::vector<option> longOptions = LongOptions(specs);
  // getopt_long keeps its place in globals: 0 starts it afresh (glibc and
  // mingw-w64 alike), so that one process may read many command lines.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    if (code == ':' || code == '?') return OptionError(code, optind > 0 ? argv[optind - 1] : "", specs);
    parsed.Options.push_back({SpecOfCode(code, specs), optarg ? optarg : ""});
  }
  for (int i = optind; i < argc; ++i) parsed.Operands.push_back(argv[i]);
  return std::nullopt;
}

}  // namespace orv
