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
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/bytes.h"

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

class TzLangProps;

// Many bindings gathered to be filed into a table at once, leaving it as
// AddProp on each in the order they were added would: each distinct group
// and name text is placed by its collation key, made once, instead of being
// compared anew at every step of a search. Only distinct texts and distinct
// names of a group are held, not every binding added; the texts are views
// that must stay valid until the batch is filed.
class TzPropBatch {
 public:
  TzPropBatch();
  ~TzPropBatch();
  TzPropBatch(const TzPropBatch&) = delete;
  TzPropBatch& operator=(const TzPropBatch&) = delete;

  // Adds a binding; gives the number of its name in the batch (one for
  // each distinct group text and name text). GroupKey and NameKey, when
  // given, are the collation keys of the texts, made as MakeKeys would
  // make them (on another thread, say), and views that must stay valid
  // until the batch is filed; a text that comes without its key is given
  // one by MakeKeys.
  uint32_t Add(std::string_view group, std::string_view name, uint16_t ident, std::string_view groupKey = {},
               std::string_view nameKey = {});
  // Adds the name numbered Name once more, bound to Ident: what Add with its
  // texts does, without looking them up (a block of bindings added before).
  void AddAgain(uint32_t name, uint16_t ident);
  // Makes the collation keys of the texts added without one since the last
  // call, in the collation of this thread (as FileInto would make them): a
  // caller that adds bindings while it waits for more spares FileInto that
  // work. Keys made in another collation than FileInto's file wrongly.
  void MakeKeys();
  // Files what was added into Table, once; returns how many of the table's
  // bindings are new or took another identifier. The table's LastGroup is
  // the group of the binding added last.
  size_t FileInto(TzLangProps& table);

 private:
  class TKeyedTexts;
  // One distinct name of one group text: the binding where it comes first
  // gives its text, the one where it comes last its identifier.
  struct TName {
    uint32_t Group;  // a group text; when filed, the group in the table
    uint32_t Name;   // a name text
    uint32_t First;
    uint32_t Last;
    uint16_t Ident;
  };

  std::unique_ptr<TKeyedTexts> FGroupTexts;
  std::unique_ptr<TKeyedTexts> FNameTexts;
  std::vector<uint32_t> FFirstOfGroup;             // per group text, the binding where it first comes
  std::unordered_map<uint64_t, uint32_t> FNameOf;  // group text and name text -> index in FNames
  std::vector<TName> FNames;
  uint32_t FCount = 0;
  uint32_t FLastGroupText = 0;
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
  // Files every binding of Bindings at once (TzPropBatch), leaving the
  // table and LastGroup as AddProp on each in turn would. Returns how many
  // of the table's bindings are new or took another identifier.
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

  // The table as Encode writes it, made once for this table and for the
  // copies that share its groups (every language file of a run is given
  // the same table) and shared with them; copies may ask for it on several
  // threads. A failure of Encode is raised to its caller, and the next one
  // tries again.
  std::shared_ptr<const TBytes> Encoded(const std::function<TBytes(const TzLangProps&)>& encode) const;

 private:
  friend class TzPropBatch;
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
  // The encoding of the groups, shared with the copies that share them:
  // forgotten whenever this table's groups change.
  struct TEncoded {
    std::mutex Mutex;  // held while it is made; a failure leaves it to the next caller
    std::shared_ptr<const TBytes> Bytes;
  };
  std::shared_ptr<TEncoded> FEncoded;
  int32_t FLastGroup = -1;
};

}  // namespace orv
