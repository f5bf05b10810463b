#pragma once

// The options of the command line, read by the rules its users know from
// other programs (getopt_long):
//
//   --name=value and --name value     a long option's value
//   --na                              any unique abbreviation of a long name
//   -n -q, or together -nq            the short forms of options without value
//   --                                ends the options; all that follows is
//                                     an operand, as is a lone "-"
//
// Options and operands may come in any order. An unknown option, a missing
// value, a value given to an option that takes none and an ambiguous
// abbreviation are errors, described in a line for the user.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv {

// One option a command accepts.
struct TOptionRule {
  const char* Name;        // the long name, without "--"
  char Short;              // the short form, or 0 when there is none
  const char* ValueNeeds;  // what the value is ("a directory"), or nullptr when it takes none
};

// One option as given: which one, and its value.
struct TGivenOption {
  const TOptionRule* Rule;
  std::string Value;
};

struct TParsedArgs {
  std::vector<TGivenOption> Options;  // in the order given
  std::vector<std::string> Operands;
};

// Reads Args, whose first element names the command and is skipped, by the
// options Rules. Gives an error text ("unknown argument '--force'"), or
// nothing when every option is known and complete.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, std::span<const TOptionRule> rules,
                                        TParsedArgs& parsed);

}  // namespace orv
