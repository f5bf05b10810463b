#pragma once

// The conversion run: what a press of "Convert" does.
//
// A run walks two directories: every form file (*.dfm) of the source
// directory gives up its LangProps bindings, which are cut out of it, and
// every language file (*.lng) of the language directory is rewritten in the
// 2.00 layout with every binding collected so far.
//
// Before the first file is written the run reads and decodes every file it
// will touch, in memory, and stops with the message the passes would have
// raised when one of them would fail: a damaged form file or one saved as
// text, a bad LangProps item, a damaged language file, a file that cannot be
// written. It also refuses a run whose form files hold bindings that no
// language file would receive, since the bindings would then be cut from the
// forms and lost. Only a run that passes the check writes anything; then the
// form pass runs to its end before the language pass begins.
//
// A language file already in a newer layout is left alone and reported, not
// read as an old one.
//
// The collected bindings (FPropList) live as long as the run object: the
// window keeps one for its whole life, so a later press hands every language
// file the bindings of all earlier presses too.

#include <string>
#include <vector>

#include "app/run_observer.h"
#include "app/runner.h"

namespace orv {

class TConversionRun : public TRunner {
 public:
  TRunReport Check(const std::string& sourceDir, const std::string& langDir) override;
  TRunReport Run(const std::string& sourceDir, const std::string& langDir, TRunObserver* observer) override;

  // Every binding collected since the object was made, in the order of collection.
  const TPropList& PropList() const { return FPropList; }

 private:
  struct TRunFiles {
    std::string LangDir;
    std::vector<std::string> FormFiles;
    std::vector<std::string> LangFiles;
  };
  static TRunFiles FindRunFiles(const std::string& sourceDir, const std::string& langDir);
  TRunReport CheckFiles(const TRunFiles& files) const;
  // Converts one language file; false when it is already in a newer layout
  // and was left alone (Reason then says so).
  bool ConvertLangFile(const std::string& fileName, TRunObserver& observer, std::string& reason);

  TPropList FPropList;
};

}  // namespace orv
