// What the files of every platform share: the faults tests switch on, the
// check that a file found is there, a replacement of one file as a set of
// one, and the clean-up of a set that fails. files_posix.cpp and files_win32.cpp have the rest.

#include "os/files.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "os/dir_search.h"
#include "base/errors.h"
#include "base/text.h"

namespace orv {

TFileFaults& FileFaults() {
  static TFileFaults faults;
  return faults;
}

bool RenameFaultDue() {
  int64_t& after = FileFaults().FailRenameAfter;
  if (after < 0) return false;
  if (after == 0) return true;
  --after;
  return false;
}

size_t WritableBeforeFault(uint64_t written, size_t want) {
  const int64_t failAfter = FileFaults().FailWriteAfter;
  if (failAfter < 0) return want;
  if (written >= static_cast<uint64_t>(failAfter)) return 0;
  return static_cast<size_t>(std::min<uint64_t>(want, static_cast<uint64_t>(failAfter) - written));
}

void CheckPresent(const std::string& fileName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(fileName, ec))) throw EFOpenError(fileName, ec.message());
  const fs::file_status target = fs::status(fileName, ec);
  if (fs::exists(target)) return;
  if (ec != std::errc::no_such_file_or_directory) throw EFOpenError(fileName, ec.message());
  throw EFOpenError(fileName, "it is a link to " + fs::read_symlink(fileName, ec).string() + ", which does not exist");
}

void ReplaceFile(const std::string& fileName, TByteSpan bytes) { ReplaceFile(fileName, TPiecedBytes::ViewOf(bytes)); }

void ReplaceFile(const std::string& fileName, const TPiecedBytes& bytes) {
  TReplaceSet set;
  set.Add(fileName, bytes);
  set.Commit();
}

THeldFile::THeldFile(THeldFile&& other) noexcept
    : FFileName(std::move(other.FFileName)),
      FTarget(std::move(other.FTarget)),
      FHandle(std::exchange(other.FHandle, -1)),
      FRead(other.FRead) {}

THeldFile& THeldFile::operator=(THeldFile&& other) noexcept {
  if (this != &other) {
    Release();
    FFileName = std::move(other.FFileName);
    FTarget = std::move(other.FTarget);
    FHandle = std::exchange(other.FHandle, -1);
    FRead = other.FRead;
  }
  return *this;
}

THeldFile::~THeldFile() { Release(); }

bool THeldFile::Held() const { return FHandle != -1; }

TFileBytes::TFileBytes(TFileBytes&& other) noexcept
    : FBuffer(std::move(other.FBuffer)),
      FBytes(std::exchange(other.FBytes, TByteSpan())),
      FMapping(std::exchange(other.FMapping, -1)) {}

TFileBytes& TFileBytes::operator=(TFileBytes&& other) noexcept {
  if (this != &other) {
    Release();
    FBuffer = std::move(other.FBuffer);
    FBytes = std::exchange(other.FBytes, TByteSpan());
    FMapping = std::exchange(other.FMapping, -1);
  }
  return *this;
}

TFileBytes::~TFileBytes() { Release(); }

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

TReplaceSet::~TReplaceSet() { RemoveTemporaries(FDone); }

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

}  // namespace orv

namespace orv {

namespace {

// The temporary name's tail: ".orv-" and a suffix of letters and digits
// that the platform picks (six on POSIX systems, eight on Windows).
constexpr std::string_view kTempMark = ".orv-";
constexpr size_t kLongestTempSuffix = 8;

// The stem of Name's temporary files when Entry is one, else nothing.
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
    // The run that made it holds its file until the temporary file is gone:
    // one whose files can all be held now was left by a run that is over.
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
