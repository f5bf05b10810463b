#pragma once

// The property table of a language file: bindings of form properties to text
// identifiers, grouped by form. Groups, and the names within each group, are
// kept in the order of CompareText (the user's locale, case ignored) and
// without duplicates; that order is the order of the property block of every
// saved file. The table only grows until it is emptied as a whole.
//
// A copy of a table shares its groups with the original until either of them
// changes: a run hands the same table, of every binding it collected, to
// each language file it converts, and each would otherwise hold all of them
// once more.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// One binding within a group: a property name and the identifier it shows.
struct TzPropItem {
  std::string Name;
  uint16_t Ident = 0;
};

// The names of one group, in the table's order.
using TzPropList = std::vector<TzPropItem>;

// One binding to be filed: the group and name it goes under, which are
// views of texts the caller keeps, and its identifier.
struct TzPropBinding {
  std::string_view Group;
  std::string_view Name;
  uint16_t Ident = 0;
};

class TzLangProps {
 public:
  TzLangProps() = default;

  // Frees every group and forgets the remembered group.
  void Clear();

  // Files Name under Group with Ident. A group or a name that is already there
  // (in any case) is reused: the group keeps its name, the name keeps its text
  // as first added and takes the new identifier.
  void AddProp(const std::string& group, const std::string& name, uint16_t ident);
  // Files every binding of Bindings, leaving the table and LastGroup as
  // AddProp on each in turn would; each group and name is placed by its
  // collation key, made once per distinct text rather than compared anew
  // at every step of a search. Returns how many of the table's bindings
  // are new or took another identifier.
  size_t AddProps(const std::vector<TzPropBinding>& bindings);

  int32_t GroupCount() const { return static_cast<int32_t>(Groups().size()); }
  // The group's name; EListError when Index is out of range.
  const std::string& GroupName(int32_t index) const;
  // The group's names; EListError when Index is out of range.
  const TzPropList& GetGroup(int32_t index) const;
  // The binding of Name under Group (both in any case), or null when the
  // table has none.
  const TzPropItem* FindProp(const std::string& group, const std::string& name) const;
  // The index of the group the last AddProp worked on, or -1.
  int32_t LastGroup() const { return FLastGroup; }
  // The number of bindings in all groups.
  size_t PropCount() const;

 private:
  struct TGroup {
    std::string Name;
    TzPropList Props;
  };
  using TGroups = std::vector<TGroup>;

  // The groups, shared with copies of the table; none while it is empty.
  const TGroups& Groups() const;
  // The groups, this table's own from now on: copied first when a copy shares them.
  TGroups& OwnGroups();

  std::shared_ptr<TGroups> FGroups;
  int32_t FLastGroup = -1;
};

}  // namespace orv
