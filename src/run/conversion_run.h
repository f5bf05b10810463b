#pragma once

// The conversion run: what a press of "Convert" does.
//
// A run walks two directories: every form file (*.dfm) of the source
// directory (or of several, in the order given, and of their subdirectories
// when asked) gives up its LangProps bindings, which are cut out of it, and
// every language file (*.lng) of the language directory is rewritten in the
// 2.00 layout with every binding collected so far.
//
// Before the first file is written the run reads every file it will touch
// and does all of its work in memory: it cuts the forms, gives their
// bindings to the language files and builds every new file. It goes on
// past a fault and, at the end, raises ERunFaults with every fault of every
// file (run_faults.h), so that one run tells all that stands in its way: a
// directory that cannot be searched, a damaged form file or one that is
// neither a binary form file nor a form text, a bad LangProps item, a
// damaged language file, a file held by another run or changed meanwhile, a
// file that cannot be written or replaced. It also refuses a run whose form
// files hold bindings that no language file would receive (none in the old
// or the 2.00 layout), since the bindings would then be cut from the forms
// and lost. With a backup directory, every file to be rewritten is then
// copied there (backup.h).
//
// Only then is any file replaced, all files as one set (TReplaceSet): the
// new bytes of every file go to a temporary file beside it as soon as they
// are made (so that the run holds no more than the files at hand in memory),
// and a full disk or a file that another program changed in the meantime
// stops the run with every file as it was and the temporary files removed.
// Then they are flushed to disk at once and renamed over the files, the
// language files first: should a rename fail part way, no binding has left
// a form before every language file holds it.
//
// A language file already in the 2.00 layout is not read as an old one: it
// receives the bindings it lacks into its property table and keeps
// everything else it holds; one that holds them all already is left alone,
// byte for byte, and so is one in the 1.50 layout. So a run that stopped
// part way, or ran over the wrong source, is finished by running it again,
// and a project whose forms lie in several folders converts folder by
// folder.
//
// The collected bindings (FPropList) live as long as the run object: the
// window keeps one for its whole life, so a later press hands every language
// file the bindings of all earlier presses too.

#include <memory>
#include <string>
#include <vector>

#include "run/run_observer.h"
#include "run/runner.h"
#include "formpass/bindings.h"
#include "base/bytes.h"
#include "os/files.h"
#include "os/replace_set.h"
#include "run/run_faults.h"

namespace orv {

class TConversionRun : public TRunner {
 public:
  using TRunner::Check;
  using TRunner::Run;
  TRunReport Check(const std::vector<std::string>& sourceDirs, const std::string& langDir) override;
  TRunReport Run(const std::vector<std::string>& sourceDirs, const std::string& langDir,
                 TRunObserver* observer) override;

  // Every binding collected since the object was made, in the order of
  // collection (a copy: the run object holds them form by form).
  TBindingList PropList() const;

 private:
  struct TRunFiles {
    std::string LangDir;
    std::vector<std::string> FormFiles;
    std::vector<uint64_t> FormSizes;  // each form file's size when it was found
    std::vector<std::string> LangFiles;
    bool LangDirSearched = false;  // false: the language directory could not be searched
    std::vector<std::string> LinkedDirs;  // where its links lead (absolute, free of links)
  };
  // A file as the run read it. Its new bytes go to its temporary file as
  // soon as they are made; what was read is kept only for a backup.
  struct TFormWork {
    THeldFile Held;  // held from its reading until it is replaced (then by the set)
    TFileBytes Read;
  };
  struct TLangWork {
    THeldFile Held;
    std::string Target;  // the file name as the language file normalises it
    TBytes Read;
  };
  // Everything a run does: parallel to the report's lists, which hold the
  // bindings each form file gives.
  struct TRunPlan {
    TRunReport Report;
    std::vector<TFormWork> Forms;
    std::vector<TLangWork> Langs;
    size_t FormsStaged = 0;  // the form files staged, which are renamed after the language files
  };

  // The form files of every source directory (with its subdirectories when
  // the run is recursive), each once, and the language files.
  // A directory that cannot be searched, or an entry with nothing behind
  // it, is noted in Faults and left out.
  TRunFiles FindRunFiles(const std::vector<std::string>& sourceDirs, const std::string& langDir,
                         TFaultList& faults) const;
  // Reads every file and builds every new one, showing each file as it
  // comes to Observer. A run gives Staging: each new file goes to it as soon
  // as it is made, the language files set to be renamed first, and its bytes
  // are let go, so that the memory a run takes does not grow with the
  // project; what was read is kept when KeepRead (for the backups). A check
  // gives none, and lets every file's bytes go once they are compared.
  // A file that cannot be read, cut, converted or written is noted in
  // Faults and the check goes on with the next; from the first fault on
  // nothing more is staged. With any fault noted, by then or before, it
  // raises ERunFaults with them all, in the order of the files.
  TRunPlan Plan(const TRunFiles& files, TRunObserver& observer, TReplaceSet* staging, bool keepRead,
                TFaultList& faults) const;
  // Removes from the directories of the run the temporary files that a run
  // which could not finish left there; gives their names.
  static std::vector<std::string> RemoveLeftTemporaries(const TRunFiles& files);
  // Copies every file that the plan rewrites into FBackupDir; adds the
  // temporary files a killed run left there to Removed.
  std::vector<TBackupCopy> BackUpFiles(const TRunPlan& plan, std::vector<std::string>& removed) const;
  // Writes the files staged in Set and keeps the bindings of every form that
  // was rewritten in FPropList, also when writing fails part way.
  void Commit(TRunPlan& plan, TReplaceSet& set);

  // The bindings of every form whose bindings are kept, in order: the lists
  // of the reports of the runs, shared with them.
  std::vector<std::shared_ptr<const TFormBindings>> FPropList;
};

}  // namespace orv
