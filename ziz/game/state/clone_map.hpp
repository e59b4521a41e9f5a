#pragma once
// The temporary-clone map: clone form id -> the form it was cloned from.
//
// Scripts clone the newest clone again and again, so a chain of clones is as
// long as a script made it. The map keeps, beside each entry, where its chain
// ends: a new entry takes the end of its source's chain, and every look-up
// of a chain's end is one hash look-up at any depth. Entries whose chains end
// at the same form form a group; when an entry joins two groups the smaller
// one moves, so building any map costs n log n at worst. A chain that comes
// back on itself (a saved game or a script can make one) ends on a form of
// its loop and counts as ended short of any record.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

class CloneMap {
 public:
  using Map = HashMap<FormId, FormId>;
  using value_type = Map::value_type;
  using const_iterator = Map::const_iterator;

  // Where a chain ends: `ended` when the form reached is no clone, false
  // when the chain runs into a loop of entries.
  struct ChainEnd {
    FormId reached = 0;
    bool ended = true;
    friend bool operator==(const ChainEnd&, const ChainEnd&) = default;
  };

  // `map[clone] = source`, as for a plain map.
  class Slot {
   public:
    Slot& operator=(FormId source) {
      map_->insert_or_assign(clone_, source);
      return *this;
    }

   private:
    friend class CloneMap;
    Slot(CloneMap& map, FormId clone) : map_(&map), clone_(clone) {}
    CloneMap* map_;
    FormId clone_;
  };

  CloneMap() = default;
  CloneMap(std::initializer_list<value_type> entries);
  CloneMap& operator=(std::initializer_list<value_type> entries);

  const_iterator begin() const { return parents_.begin(); }
  const_iterator end() const { return parents_.end(); }
  const_iterator find(FormId clone) const { return parents_.find(clone); }
  bool contains(FormId clone) const { return parents_.contains(clone); }
  FormId at(FormId clone) const { return parents_.at(clone); }
  std::size_t size() const { return parents_.size(); }
  bool empty() const { return parents_.empty(); }

  void insert_or_assign(FormId clone, FormId source);
  bool emplace(FormId clone, FormId source);  // false when the clone has an entry
  Slot operator[](FormId clone) { return Slot(*this, clone); }
  void clear();

  // The end of the chain from `form`; a form that is no clone ends at itself.
  ChainEnd chain_end(FormId form) const;

  friend bool operator==(const CloneMap& a, const CloneMap& b) { return a.parents_ == b.parents_; }

 private:
  struct Group {
    ChainEnd end;
    std::vector<FormId> members;
  };
  void link(FormId clone, FormId source);
  void rebuild();
  std::uint32_t new_group(ChainEnd end);
  void join(std::uint32_t to, std::uint32_t from);

  Map parents_;
  HashMap<FormId, std::uint32_t> group_of_;        // clone -> its group
  HashMap<FormId, std::uint32_t> group_ending_at_;  // a form that is no clone -> the group ending there
  std::vector<Group> groups_;
  std::vector<std::uint32_t> free_groups_;
};

}  // namespace ziz::game
