#include "run/backup.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "base/errors.h"
#include "os/dir_search.h"
#include "os/files.h"
#include "os/paths.h"
#include "os/replace_set.h"
#include "base/text.h"

namespace orv {

namespace {

namespace fs = std::filesystem;

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// Whether the file at Path holds exactly Bytes.
bool HoldsBytes(const std::string& path, TByteSpan bytes) {
  try {
    const TBytes there = ReadFileWhole(path);
    return std::equal(there.begin(), there.end(), bytes.begin(), bytes.end());
  } catch (const Exception&) {
    return false;
  }
}

// Whether Stem, the stem of a temporary file, stands for a backup of the
// file named Own: its own name or a numbered one ("Own.~3~"), in any
// letter case, or either shortened to fit the file system (TempStem).
bool StandsForBackupOf(const std::string& stem, const std::string& own, size_t nameMax) {
  const std::string lower = LowerAscii(stem), name = LowerAscii(own);
  if (lower == name || lower == LowerAscii(TempStem(own, nameMax))) return true;
  const std::string numbered = name + ".~";
  if (lower.size() <= numbered.size() + 1 || lower.compare(0, numbered.size(), numbered) != 0 || lower.back() != '~')
    return false;
  return std::all_of(lower.begin() + static_cast<std::ptrdiff_t>(numbered.size()), lower.end() - 1,
                     [](char c) { return c >= '0' && c <= '9'; });
}

void RemoveWritten(const std::vector<TBackupCopy>& copies) {
  for (const TBackupCopy& copy : copies) {
    std::error_code ec;
    if (copy.Written) fs::remove(copy.BackupName, ec);
  }
}

}  // namespace

std::vector<TBackupCopy> MakeBackups(const std::string& dir, const std::vector<TBackupItem>& items,
                                     std::vector<std::string>* removed) {
  if (items.empty()) return {};
  if (!DirectoryExists(dir)) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw EFCreateError(dir, ec.message());
    if (!DirectoryExists(dir)) throw EFCreateError(dir, "it is not a directory");
  }

  const auto isUserFile = [&](const std::string& path) {
    return std::any_of(items.begin(), items.end(),
                       [&](const TBackupItem& item) { return SameFile(path, item.FileName); });
  };

  // What a killed run left of its copies.
  const size_t nameMax = NameMaxOf(dir);
  for (const std::string& entry : ListDirectory(dir)) {
    const std::optional<std::string> stem = TempStemOf(entry);
    if (!stem || std::none_of(items.begin(), items.end(), [&](const TBackupItem& item) {
          return StandsForBackupOf(*stem, ExtractFileName(item.FileName), nameMax);
        }))
      continue;
    if (RemoveFile(JoinPath(dir, entry)) && removed) removed->push_back(JoinPath(dir, entry));
  }

  // What the directory holds, without regard to letter case.
  std::set<std::string> existing;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    existing.insert(LowerAscii(it->path().filename().string()));

  std::vector<TBackupCopy> copies;
  std::set<std::string> planned;  // lower-cased names given in this run
  try {
    for (const TBackupItem& item : items) {
      const std::string own = ExtractFileName(item.FileName);
      TBackupCopy copy{item.FileName, std::string(), true};
      for (int n = 0;; ++n) {
        const std::string name = n == 0 ? own : own + ".~" + std::to_string(n) + "~";
        const std::string lower = LowerAscii(name);
        if (planned.count(lower)) continue;
        const std::string path = JoinPath(dir, name);
        if (existing.count(lower)) {
          // Kept only when it is this very name, not a user file, and a copy.
          const bool exact = !fs::is_symlink(fs::symlink_status(path, ec)) && FileExists(path);
          if (!exact || isUserFile(path) || !HoldsBytes(path, item.Bytes)) continue;
          copy.Written = false;
        }
        planned.insert(lower);
        copy.BackupName = path;
        break;
      }
      if (copy.Written) {
        ReplaceFile(copy.BackupName, item.Bytes);
        copies.push_back(copy);
        if (!HoldsBytes(copy.BackupName, item.Bytes))
          throw EReadError("The backup " + copy.BackupName + " does not read back as " + item.FileName);
      } else {
        copies.push_back(copy);
      }
    }
  } catch (...) {
    RemoveWritten(copies);
    throw;
  }
  return copies;
}

}  // namespace orv
