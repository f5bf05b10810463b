#include "property_table.h"

#include "platform/collation.h"
#include "platform/errors.h"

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

void TzLangProps::Clear() {
  FGroups.clear();
  FLastGroup = -1;
}

void TzLangProps::AddProp(const std::string& group, const std::string& name, uint16_t ident) {
  // The remembered group spares the search while bindings of one form come in a row.
  if (FLastGroup < 0 || FGroups[static_cast<size_t>(FLastGroup)].Name != group) {
    const TSearch s = Search(FGroups, group, [](const TGroup& g) -> const std::string& { return g.Name; });
    if (!s.Found) FGroups.insert(FGroups.begin() + static_cast<ptrdiff_t>(s.Position), TGroup{group, {}});
    FLastGroup = static_cast<int32_t>(s.Position);
  }
  TzPropList& props = FGroups[static_cast<size_t>(FLastGroup)].Props;
  const TSearch s = Search(props, name, [](const TzPropItem& p) -> const std::string& { return p.Name; });
  if (s.Found)
    props[s.Position].Ident = ident;
  else
    props.insert(props.begin() + static_cast<ptrdiff_t>(s.Position), TzPropItem{name, ident});
}

const TzPropItem* TzLangProps::FindProp(const std::string& group, const std::string& name) const {
  const TSearch g = Search(FGroups, group, [](const TGroup& each) -> const std::string& { return each.Name; });
  if (!g.Found) return nullptr;
  const TzPropList& props = FGroups[g.Position].Props;
  const TSearch s = Search(props, name, [](const TzPropItem& p) -> const std::string& { return p.Name; });
  return s.Found ? &props[s.Position] : nullptr;
}

const std::string& TzLangProps::GroupName(int32_t index) const {
  CheckListIndex(index, FGroups.size());
  return FGroups[static_cast<size_t>(index)].Name;
}

const TzPropList& TzLangProps::GetGroup(int32_t index) const {
  CheckListIndex(index, FGroups.size());
  return FGroups[static_cast<size_t>(index)].Props;
}

size_t TzLangProps::PropCount() const {
  size_t count = 0;
  for (const TGroup& g : FGroups) count += g.Props.size();
  return count;
}

}  // namespace orv
