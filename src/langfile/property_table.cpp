#include "langfile/property_table.h"

#include <algorithm>
#include <atomic>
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

// The distinct texts of a batch numbered in the order they first come, then
// each with its collation key.
class TKeyedTexts {
 public:
  uint32_t Number(std::string_view text) {
    const auto [at, added] = FNumbers.try_emplace(text, static_cast<uint32_t>(FTexts.size()));
    if (added) FTexts.push_back(text);
    return at->second;
  }
  // Makes the key of every text numbered (on several threads when there are many).
  void MakeKeys() { FKeys = CollationKeys(FTexts); }
  const std::string& Key(uint32_t number) const { return FKeys[number]; }
  size_t Count() const { return FTexts.size(); }

 private:
  std::unordered_map<std::string_view, uint32_t> FNumbers;
  std::vector<std::string_view> FTexts;
  std::vector<std::string> FKeys;
};

// One distinct name of one group of a batch: the binding where it comes
// first gives its text, the one where it comes last its identifier.
struct TBatchName {
  uint32_t Group;  // in the table being made
  uint32_t Name;   // in the batch's names
  uint32_t First;
  uint32_t Last;
  uint16_t Ident;
};

}  // namespace

size_t TzLangProps::AddProps(const std::vector<TzPropBinding>& bindings) {
  if (bindings.empty()) return 0;
  const TCollationScope collation;
  TGroups& groups = OwnGroups();

  // The groups: the table's own, then the batch's new ones, which keep the
  // text they first come with.
  TKeyedTexts groupTexts;
  std::vector<uint32_t> firstOfGroup;  // per distinct group text, the binding where it first comes
  for (uint32_t i = 0; i < bindings.size(); ++i) {
    if (groupTexts.Number(bindings[i].Group) == firstOfGroup.size()) firstOfGroup.push_back(i);
  }
  groupTexts.MakeKeys();
  std::vector<uint32_t> byKey(groupTexts.Count());
  for (uint32_t g = 0; g < byKey.size(); ++g) byKey[g] = g;
  std::sort(byKey.begin(), byKey.end(), [&](uint32_t a, uint32_t b) {
    const int c = groupTexts.Key(a).compare(groupTexts.Key(b));
    return c != 0 ? c < 0 : firstOfGroup[a] < firstOfGroup[b];
  });
  TGroups merged;
  merged.reserve(groups.size() + byKey.size());
  std::vector<uint32_t> placeOfGroup(groupTexts.Count());  // per distinct group text, its group in Merged
  size_t old = 0;
  std::string oldKey = old < groups.size() ? CollationKey(groups[old].Name) : std::string();
  for (size_t k = 0; k < byKey.size(); ++k) {
    const uint32_t g = byKey[k];
    const std::string& key = groupTexts.Key(g);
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
      merged.push_back(TGroup{std::string(bindings[firstOfGroup[g]].Group), {}});
    }
    placeOfGroup[g] = static_cast<uint32_t>(merged.size() - 1);
  }
  for (; old < groups.size(); ++old) merged.push_back(std::move(groups[old]));
  groups = std::move(merged);

  // The names, each group's once in each of its texts.
  TKeyedTexts nameTexts;
  std::vector<TBatchName> names;
  std::unordered_map<uint64_t, uint32_t> nameOf;  // group in the table and name text -> entry of Names
  for (uint32_t i = 0; i < bindings.size(); ++i) {
    const uint32_t group = placeOfGroup[groupTexts.Number(bindings[i].Group)];
    const uint32_t name = nameTexts.Number(bindings[i].Name);
    const auto [at, added] = nameOf.try_emplace(uint64_t{group} << 32 | name, static_cast<uint32_t>(names.size()));
    if (added)
      names.push_back(TBatchName{group, name, i, i, bindings[i].Ident});
    else
      names[at->second].Last = i;
    names[at->second].Ident = bindings[i].Ident;
  }
  nameTexts.MakeKeys();
  // Each distinct name text's rank among them by key, equal keys equal ranks:
  // the names are sorted by numbers, not by comparing their keys again.
  std::vector<uint32_t> byName(nameTexts.Count());
  for (uint32_t n = 0; n < byName.size(); ++n) byName[n] = n;
  std::sort(byName.begin(), byName.end(), [&](uint32_t a, uint32_t b) { return nameTexts.Key(a) < nameTexts.Key(b); });
  std::vector<uint32_t> rank(byName.size());
  for (size_t k = 0; k < byName.size(); ++k) {
    const bool same = k > 0 && nameTexts.Key(byName[k]) == nameTexts.Key(byName[k - 1]);
    rank[byName[k]] = same ? rank[byName[k - 1]] : static_cast<uint32_t>(k);
  }
  std::sort(names.begin(), names.end(), [&](const TBatchName& a, const TBatchName& b) {
    if (a.Group != b.Group) return a.Group < b.Group;
    if (rank[a.Name] != rank[b.Name]) return rank[a.Name] < rank[b.Name];
    return a.First < b.First;
  });

  // Each group the batch reaches: its names merged with the batch's, a name
  // of the table keeping its text and taking the identifier given last.
  size_t changed = 0;
  for (size_t begin = 0; begin < names.size();) {
    const uint32_t group = names[begin].Group;
    TzPropList& props = groups[group].Props;
    TzPropList list;
    list.reserve(props.size());
    size_t held = 0;
    std::string heldKey = held < props.size() ? CollationKey(props[held].Name) : std::string();
    size_t k = begin;
    while (k < names.size() && names[k].Group == group) {
      // The run of names with the same key: the first gives the text, the last the identifier.
      const std::string& key = nameTexts.Key(names[k].Name);
      const TBatchName& first = names[k];
      TBatchName last = names[k];
      for (++k; k < names.size() && names[k].Group == group && rank[names[k].Name] == rank[first.Name]; ++k) {
        if (names[k].Last > last.Last) last = names[k];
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
        list.push_back(TzPropItem{std::string(bindings[first.First].Name), last.Ident});
        ++changed;
      }
    }
    for (; held < props.size(); ++held) list.push_back(std::move(props[held]));
    props = std::move(list);
    begin = k;
  }
  FLastGroup = static_cast<int32_t>(placeOfGroup[groupTexts.Number(bindings.back().Group)]);
  return changed;
}

const TzLangProps::TGroups& TzLangProps::Groups() const {
  static const TGroups none;
  return FGroups ? *FGroups : none;
}

TzLangProps::TGroups& TzLangProps::OwnGroups() {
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
