// What the replace sets of every platform share: adding, ordering and
// checking the files, letting go of those replaced, the clean-up of a set
// that fails, and the temporary files' names. replace_set_posix.cpp and
// replace_set_win32.cpp stage, flush and rename.

#include "os/replace_set.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "base/errors.h"
#include "base/text.h"
#include "os/dir_search.h"

namespace orv {

void TReplaceSet::Add(const std::string& fileName, const TPiecedBytes& bytes) {
  Stage(fileName, std::string(), bytes, THeldFile(), TByteSpan());
}

void TReplaceSet::Add(THeldFile&& held, const TPiecedBytes& bytes, TByteSpan read) {
  const std::string fileName = held.FileName();
  const std::string target = held.Target();
  Stage(fileName, target, bytes, std::move(held), read);
}

void TReplaceSet::RenameFirst(size_t from) {
  std::rotate(FItems.begin() + static_cast<std::ptrdiff_t>(FDone), FItems.begin() + static_cast<std::ptrdiff_t>(from),
              FItems.end());
}

void TReplaceSet::CheckUnchanged(size_t from) const {
  for (size_t i = from; i < FItems.size(); ++i) {
    if (FItems[i].Held.Held() && !FItems[i].Held.Unchanged()) throw EFileChanged(FItems[i].FileName);
  }
}

TReplaceSet::~TReplaceSet() {
  RemoveTemporaries(FDone);
  CloseDirectories();
}

namespace {
// Threads that let go of replaced files: the waits overlap up to about
// eight (a hundred and fifty files of a project let go in a fifth of the
// time one thread takes).
constexpr size_t kLetGoThreads = 8;
}  // namespace

void TReplaceSet::LetGoReplaced(size_t from) {
  std::atomic<size_t> next{from};
  auto letGo = [&] {
    for (size_t i; (i = next++) < FDone;) FItems[i].Held = THeldFile();
  };
  std::vector<std::thread> threads;
  const size_t count = FDone > from ? FDone - from : 0;
  try {
    for (size_t i = 1; i < std::min(count, kLetGoThreads); ++i) threads.emplace_back(letGo);
  } catch (const std::system_error&) {
    // Fewer threads, or this one alone, let go of the rest.
  }
  letGo();
  for (std::thread& thread : threads) thread.join();
}

void TReplaceSet::Abandon() {
  const std::vector<std::string> left = RemoveTemporaries(FDone);
  if (left.empty()) throw;
  std::string note = left.size() == 1 ? "; the temporary file " : "; the temporary files ";
  for (size_t i = 0; i < left.size(); ++i) note += (i ? ", " : "") + left[i];
  note += " could not be removed";
  try {
    throw;
  } catch (const Exception& e) {
    throw Exception(e.Message() + note);
  }
}

namespace {

// The temporary name's tail: ".orv-" and a suffix of letters and digits
// that the platform picks (six on POSIX systems, eight on Windows).
constexpr std::string_view kTempMark = ".orv-";
constexpr size_t kLongestTempSuffix = 8;

}  // namespace

std::string TempStem(const std::string& name, size_t nameMax) {
  const size_t tail = 1 + kTempMark.size() + kLongestTempSuffix;
  const size_t room = nameMax > tail ? nameMax - tail : 1;
  if (name.size() <= room) return name;
  size_t cut = room;
  // A name in UTF-8 is cut between two characters.
  if (IsUtf8(name)) {
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  }
  return name.substr(0, cut);
}

std::optional<std::string> TempStemOf(const std::string& entry) {
  const size_t mark = entry.rfind(kTempMark);
  if (entry.size() < 2 || entry[0] != '.' || mark == std::string::npos || mark < 2) return std::nullopt;
  const std::string_view suffix = std::string_view(entry).substr(mark + kTempMark.size());
  if (suffix.size() < 6 || suffix.size() > kLongestTempSuffix) return std::nullopt;
  for (const char c : suffix) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return entry.substr(1, mark - 1);
}

std::vector<std::string> RemoveLeftTemporaries(const std::string& prefix) {
  const std::vector<std::string> entries = ListDirectory(prefix);
  const size_t nameMax = NameMaxOf(prefix);
  // The files of the directory by the stem their temporary files have.
  std::multimap<std::string, std::string> owners;
  for (const std::string& entry : entries) {
    if (!TempStemOf(entry)) owners.emplace(TempStem(entry, nameMax), entry);
  }
  std::vector<std::string> removed;
  for (const std::string& entry : entries) {
    const std::optional<std::string> stem = TempStemOf(entry);
    if (!stem) continue;
    const auto [first, last] = owners.equal_range(*stem);
    if (first == last) continue;  // stands for no file here: not ours to judge
    // The replacement that made it holds its file until the temporary file
    // is gone: one whose files can all be held now was left by a process
    // that is over.
    std::vector<THeldFile> held;
    try {
      for (auto owner = first; owner != last; ++owner)
        held.emplace_back(prefix + owner->second, THeldFile::THoldMode::AtOnce);
    } catch (const Exception&) {
      continue;
    }
    if (RemoveFile(prefix + entry)) removed.push_back(entry);
  }
  return removed;
}

}  // namespace orv
