#include "langfile/property_table.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <unordered_map>

#include "winlocale/collation.h"
#include "base/errors.h"

namespace orv {

namespace {

struct TSearch {
  size_t Position;
  bool Found;
};

// Binary search of a list kept in the order of CompareText: the index of the
// entry equal to Text, or the index at which Text belongs.
template <typename TList, typename TNameOf>
TSearch Search(const TList& list, const std::string& text, TNameOf nameOf) {
  int64_t lo = 0;
  int64_t hi = static_cast<int64_t>(list.size()) - 1;
  bool found = false;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) / 2;
    const int c = CompareText(nameOf(list[static_cast<size_t>(mid)]), text);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        lo = mid;
      }
    }
  }
  return {static_cast<size_t>(lo), found};
}

}  // namespace

// The distinct texts of a batch numbered in the order they first come, then
// each with its collation key, given with the text or made.
class TzPropBatch::TKeyedTexts {
 public:
  uint32_t Number(std::string_view text, std::string_view key) {
    const auto [at, added] = FNumbers.try_emplace(text, static_cast<uint32_t>(FTexts.size()));
    if (added) {
      FTexts.push_back(text);
      FKeys.push_back(key);
      if (key.empty()) FUnkeyed.push_back(at->second);
    }
    return at->second;
  }
  // Makes the key of every text numbered without one since the last call
  // (on several threads when there are many).
  void MakeKeys() {
    if (FUnkeyed.empty()) return;
    std::vector<std::string_view> fresh;
    fresh.reserve(FUnkeyed.size());
    for (const uint32_t number : FUnkeyed) fresh.push_back(FTexts[number]);
    std::vector<std::string> keys = CollationKeys(fresh);
    for (size_t i = 0; i < keys.size(); ++i) {
      FMade.push_back(std::move(keys[i]));
      FKeys[FUnkeyed[i]] = FMade.back();
    }
    FUnkeyed.clear();
  }
  std::string_view Text(uint32_t number) const { return FTexts[number]; }
  std::string_view Key(uint32_t number) const { return FKeys[number]; }
  size_t Count() const { return FTexts.size(); }

 private:
  std::unordered_map<std::string_view, uint32_t> FNumbers;
  std::vector<std::string_view> FTexts;
  std::vector<std::string_view> FKeys;  // given, or of FMade
  std::vector<uint32_t> FUnkeyed;       // texts numbered without a key since the last MakeKeys
  std::deque<std::string> FMade;        // the keys made here, where they stay while more are made
};

TzPropBatch::TzPropBatch()
    : FGroupTexts(std::make_unique<TKeyedTexts>()), FNameTexts(std::make_unique<TKeyedTexts>()) {}
TzPropBatch::~TzPropBatch() = default;

uint32_t TzPropBatch::Add(std::string_view group, std::string_view name, uint16_t ident, std::string_view groupKey,
                          std::string_view nameKey) {
  const uint32_t seq = FCount++;
  const uint32_t groupText = FGroupTexts->Number(group, groupKey);
  if (groupText == FFirstOfGroup.size()) FFirstOfGroup.push_back(seq);
  const uint32_t nameText = FNameTexts->Number(name, nameKey);
  const auto [at, added] =
      FNameOf.try_emplace(uint64_t{groupText} << 32 | nameText, static_cast<uint32_t>(FNames.size()));
  if (added)
    FNames.push_back(TName{groupText, nameText, seq, seq, ident});
  else
    FNames[at->second].Last = seq;
  FNames[at->second].Ident = ident;
  FLastGroupText = groupText;
  return at->second;
}

void TzPropBatch::AddAgain(uint32_t name, uint16_t ident) {
  TName& entry = FNames[name];
  entry.Last = FCount++;
  entry.Ident = ident;
  FLastGroupText = entry.Group;
}

void TzPropBatch::MakeKeys() {
  FGroupTexts->MakeKeys();
  FNameTexts->MakeKeys();
}

size_t TzPropBatch::FileInto(TzLangProps& table) {
  if (FCount == 0) return 0;
  const TCollationScope collation;
  TzLangProps::TGroups& groups = table.OwnGroups();
  TKeyedTexts& groupTexts = *FGroupTexts;
  TKeyedTexts& nameTexts = *FNameTexts;

  // The groups: the table's own, then the batch's new ones, which keep the
  // text they first come with.
  groupTexts.MakeKeys();
  std::vector<uint32_t> byKey(groupTexts.Count());
  for (uint32_t g = 0; g < byKey.size(); ++g) byKey[g] = g;
  std::sort(byKey.begin(), byKey.end(), [&](uint32_t a, uint32_t b) {
    const int c = groupTexts.Key(a).compare(groupTexts.Key(b));
    return c != 0 ? c < 0 : FFirstOfGroup[a] < FFirstOfGroup[b];
  });
  TzLangProps::TGroups merged;
  merged.reserve(groups.size() + byKey.size());
  std::vector<uint32_t> placeOfGroup(groupTexts.Count());  // per distinct group text, its group in Merged
  size_t old = 0;
  std::string oldKey = old < groups.size() ? CollationKey(groups[old].Name) : std::string();
  for (size_t k = 0; k < byKey.size(); ++k) {
    const uint32_t g = byKey[k];
    const std::string_view key = groupTexts.Key(g);
    if (k > 0 && key == groupTexts.Key(byKey[k - 1])) {
      placeOfGroup[g] = static_cast<uint32_t>(merged.size() - 1);
      continue;
    }
    while (old < groups.size() && oldKey < key) {
      merged.push_back(std::move(groups[old]));
      if (++old < groups.size()) oldKey = CollationKey(groups[old].Name);
    }
    if (old < groups.size() && oldKey == key) {
      merged.push_back(std::move(groups[old]));
      if (++old < groups.size()) oldKey = CollationKey(groups[old].Name);
    } else {
      merged.push_back(TzLangProps::TGroup{std::string(groupTexts.Text(g)), {}});
    }
    placeOfGroup[g] = static_cast<uint32_t>(merged.size() - 1);
  }
  for (; old < groups.size(); ++old) merged.push_back(std::move(groups[old]));
  groups = std::move(merged);

  // The names: each distinct name text's rank among them by key, equal keys
  // equal ranks, so that they are sorted by numbers, not by comparing their
  // keys again.
  nameTexts.MakeKeys();
  std::vector<uint32_t> byName(nameTexts.Count());
  for (uint32_t n = 0; n < byName.size(); ++n) byName[n] = n;
  std::sort(byName.begin(), byName.end(), [&](uint32_t a, uint32_t b) { return nameTexts.Key(a) < nameTexts.Key(b); });
  std::vector<uint32_t> rank(byName.size());
  for (size_t k = 0; k < byName.size(); ++k) {
    const bool same = k > 0 && nameTexts.Key(byName[k]) == nameTexts.Key(byName[k - 1]);
    rank[byName[k]] = same ? rank[byName[k - 1]] : static_cast<uint32_t>(k);
  }
  for (TName& name : FNames) name.Group = placeOfGroup[name.Group];  // from now on, the group in the table
  std::sort(FNames.begin(), FNames.end(), [&](const TName& a, const TName& b) {
    if (a.Group != b.Group) return a.Group < b.Group;
    if (rank[a.Name] != rank[b.Name]) return rank[a.Name] < rank[b.Name];
    return a.First < b.First;
  });

  // Each group the batch reaches: its names merged with the batch's, a name
  // of the table keeping its text and taking the identifier given last.
  size_t changed = 0;
  for (size_t begin = 0; begin < FNames.size();) {
    const uint32_t group = FNames[begin].Group;
    size_t end = begin;
    while (end < FNames.size() && FNames[end].Group == group) ++end;
    TzPropList& props = groups[group].Props;
    TzPropList list;
    list.reserve(props.size() + (end - begin));
    size_t held = 0;
    std::string heldKey = held < props.size() ? CollationKey(props[held].Name) : std::string();
    size_t k = begin;
    while (k < end) {
      // The run of names with the same key: the first gives the text, the last the identifier.
      const std::string_view key = nameTexts.Key(FNames[k].Name);
      const TName& first = FNames[k];
      TName last = FNames[k];
      for (++k; k < end && rank[FNames[k].Name] == rank[first.Name]; ++k) {
        if (FNames[k].Last > last.Last) last = FNames[k];
      }
      while (held < props.size() && heldKey < key) {
        list.push_back(std::move(props[held]));
        if (++held < props.size()) heldKey = CollationKey(props[held].Name);
      }
      if (held < props.size() && heldKey == key) {
        if (props[held].Ident != last.Ident) ++changed;
        list.push_back(TzPropItem{std::move(props[held].Name), last.Ident});
        if (++held < props.size()) heldKey = CollationKey(props[held].Name);
      } else {
        list.push_back(TzPropItem{std::string(nameTexts.Text(first.Name)), last.Ident});
        ++changed;
      }
    }
    for (; held < props.size(); ++held) list.push_back(std::move(props[held]));
    props = std::move(list);
    begin = k;
  }
  table.FLastGroup = static_cast<int32_t>(placeOfGroup[FLastGroupText]);
  return changed;
}

size_t TzLangProps::AddProps(const std::vector<TzPropBinding>& bindings) {
  TzPropBatch batch;
  for (const TzPropBinding& binding : bindings) batch.Add(binding.Group, binding.Name, binding.Ident);
  return batch.FileInto(*this);
}

const TzLangProps::TGroups& TzLangProps::Groups() const {
  static const TGroups none;
  return FGroups ? *FGroups : none;
}

std::shared_ptr<const TBytes> TzLangProps::Encoded(const std::function<TBytes(const TzLangProps&)>& encode) const {
  // An empty table has nothing to share it with.
  if (!FEncoded) return std::make_shared<const TBytes>(encode(*this));
  const std::lock_guard<std::mutex> lock(FEncoded->Mutex);
  if (!FEncoded->Bytes) FEncoded->Bytes = std::make_shared<const TBytes>(encode(*this));
  return FEncoded->Bytes;
}

TzLangProps::TGroups& TzLangProps::OwnGroups() {
  // What is made of the groups now is made of them as they were: an
  // encoding this table alone holds is forgotten, one it shares with copies
  // left to them (a table is changed binding by binding while it is read).
  if (!FEncoded || FEncoded.use_count() > 1) {
    FEncoded = std::make_shared<TEncoded>();
  } else {
    const std::lock_guard<std::mutex> lock(FEncoded->Mutex);
    FEncoded->Bytes.reset();
  }
  if (!FGroups) {
    FGroups = std::make_shared<TGroups>();
  } else if (FGroups.use_count() > 1) {
    FGroups = std::make_shared<TGroups>(*FGroups);
  } else {
    // The last copy that shared them may have let go on another thread:
    // what it read is done before this table changes them.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *FGroups;
}

void TzLangProps::Clear() {
  FGroups.reset();
  FEncoded.reset();
  FLastGroup = -1;
}

void TzLangProps::AddProp(const std::string& group, const std::string& name, uint16_t ident) {
  TGroups& groups = OwnGroups();
  // The remembered group spares the search while bindings of one form come in a row.
  if (FLastGroup < 0 || groups[static_cast<size_t>(FLastGroup)].Name != group) {
    const TSearch s = Search(groups, group, [](const TGroup& g) -> const std::string& { return g.Name; });
    if (!s.Found) groups.insert(groups.begin() + static_cast<ptrdiff_t>(s.Position), TGroup{group, {}});
    FLastGroup = static_cast<int32_t>(s.Position);
  }
  TzPropList& props = groups[static_cast<size_t>(FLastGroup)].Props;
  const TSearch s = Search(props, name, [](const TzPropItem& p) -> const std::string& { return p.Name; });
  if (s.Found)
    props[s.Position].Ident = ident;
  else
    props.insert(props.begin() + static_cast<ptrdiff_t>(s.Position), TzPropItem{name, ident});
}

const TzPropItem* TzLangProps::FindProp(const std::string& group, const std::string& name) const {
  const TGroups& groups = Groups();
  const TSearch g = Search(groups, group, [](const TGroup& each) -> const std::string& { return each.Name; });
  if (!g.Found) return nullptr;
  const TzPropList& props = groups[g.Position].Props;
  const TSearch s = Search(props, name, [](const TzPropItem& p) -> const std::string& { return p.Name; });
  return s.Found ? &props[s.Position] : nullptr;
}

const std::string& TzLangProps::GroupName(int32_t index) const {
  CheckListIndex(index, Groups().size());
  return Groups()[static_cast<size_t>(index)].Name;
}

const TzPropList& TzLangProps::GetGroup(int32_t index) const {
  CheckListIndex(index, Groups().size());
  return Groups()[static_cast<size_t>(index)].Props;
}

size_t TzLangProps::PropCount() const {
  size_t count = 0;
  for (const TGroup& g : Groups()) count += g.Props.size();
  return count;
}

}  // namespace orv
