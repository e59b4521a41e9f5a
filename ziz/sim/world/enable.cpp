#include "ziz/sim/world/enable.hpp"

#include <algorithm>

#include "ziz/base/hash.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {

namespace {

std::optional<bool> own_flag(const World& w, FormId id) {
  if (const RefState* s = w.live_ref(id)) return s->enabled;
  if (const snap::PlacedRef* p = placed_ref(*w.world_data, id)) return p->initially_enabled();
  return std::nullopt;
}

std::optional<EnableLink> placed_link(const World& w, FormId id) {
  const snap::PlacedRef* p = placed_ref(*w.world_data, id);
  if (p == nullptr || !p->extras->enable_parent) return std::nullopt;
  return EnableLink{p->extras->enable_parent->parent,
                    static_cast<std::uint8_t>(p->extras->enable_parent->invert ? 1 : 0),
                    static_cast<std::uint8_t>(p->extras->enable_parent->second_flag ? 1 : 0)};
}

// Inline room for the usual short chains; longer ones spill to a hash set,
// so that a chain of many thousand links is walked in linear time.
class Visited {
 public:
  bool contains(FormId id) const {
    if (std::find(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(n_), id) !=
        inline_.begin() + static_cast<std::ptrdiff_t>(n_))
      return true;
    return spill_.contains(id);
  }
  void push(FormId id) {
    if (n_ < inline_.size()) {
      inline_[n_++] = id;
    } else {
      spill_.insert(id);
    }
  }

 private:
  std::array<FormId, 8> inline_{};
  std::size_t n_ = 0;
  HashSet<FormId> spill_;
};

SimResult<void> set_flag(World& w, FormId id, bool value, bool RefState::*flag) {
  RefState* s = ZIZ_TRY(ref_mut(w, id));
  if (s->*flag == value) return {};
  s->*flag = value;
  w.change_stamp += 1;
  journal_change(w, id, w.change_stamp);
  return {};
}

}  // namespace

std::optional<EnableLink> enable_link(const World& w, FormId id) {
  if (auto it = w.enable_parent_overrides.find(id); it != w.enable_parent_overrides.end())
    return it->second;
  return placed_link(w, id);
}

SimResult<bool> ref_enabled(const World& w, FormId id) {
  auto own = own_flag(w, id);
  if (!own) return std::unexpected(SimError::unknown_ref(id));
  if (w.explicit_state_refs.contains(id)) return *own;
  auto link = enable_link(w, id);
  if (!link) return *own;
  Visited visited;
  visited.push(id);
  bool parity = false;
  FormId cur = 0;
  while (true) {
    cur = link->parent;
    if (visited.contains(cur)) return *own;
    if (!own_flag(w, cur)) return *own;
    visited.push(cur);
    if (link->invert & 1) parity = !parity;
    if (w.explicit_state_refs.contains(cur)) break;
    link = enable_link(w, cur);
    if (!link) break;
  }
  return *own_flag(w, cur) != parity;
}

SimResult<void> set_enabled(World& w, FormId id, bool enabled) {
  return set_flag(w, id, enabled, &RefState::enabled);
}

SimResult<void> set_deleted(World& w, FormId id, bool deleted) {
  return set_flag(w, id, deleted, &RefState::deleted);
}

void set_enable_parent(World& w, FormId id, std::optional<FormId> parent) {
  const auto entry = w.enable_parent_overrides.find(id);
  const bool overridden = entry != w.enable_parent_overrides.end();
  const std::optional<EnableLink> old = overridden ? entry->second : placed_link(w, id);
  // The set holds the dynamic parents of the present overrides, counted by
  // child. Only this reference's entry changes: its new parent gains a child
  // and the parent its override named loses one (a placed record's link was
  // never counted), so a script's loop over many children costs a look-up
  // per call, not a walk over every link.
  if (parent && *parent >= DYNAMIC_FIRST && ++w.dynamic_parent_children[*parent] == 1)
    w.dynamic_enable_parents.insert(*parent);
  if (overridden && old && old->parent >= DYNAMIC_FIRST) {
    if (auto count = w.dynamic_parent_children.find(old->parent);
        count != w.dynamic_parent_children.end() && --count->second == 0) {
      w.dynamic_parent_children.erase(count);
      w.dynamic_enable_parents.erase(old->parent);
    }
  }
  std::optional<EnableLink> link;
  if (parent) link = EnableLink{*parent, 0, old ? old->second_flag : std::uint8_t{0}};
  if (overridden) {
    entry->second = link;
  } else {
    w.enable_parent_overrides.emplace(id, link);
  }
  w.explicit_state_refs.erase(id);
  w.change_stamp += 1;
  w.change_journal.clear();
  w.journal_reset_stamp = w.change_stamp;
}

void mark_state_explicit(World& w, FormId id) {
  if (!w.explicit_state_refs.insert(id).second) return;
  w.change_stamp += 1;
  journal_change(w, id, w.change_stamp);
}

void journal_change(World& w, FormId id, std::uint64_t stamp) {
  if (id >= DYNAMIC_FIRST && !w.dynamic_enable_parents.contains(id)) return;
  if (w.change_journal.size() >= JOURNAL_CAPACITY) {
    w.change_journal.clear();
    w.journal_reset_stamp = stamp;
    return;
  }
  w.change_journal.push_back({stamp, id});
}

}  // namespace ziz::sim
