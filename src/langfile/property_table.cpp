#include "langfile/property_table.h"

#include <atomic>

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
