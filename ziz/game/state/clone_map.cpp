#include "ziz/game/state/clone_map.hpp"

#include <utility>

namespace ziz::game {

CloneMap::CloneMap(std::initializer_list<value_type> entries) { *this = entries; }

CloneMap& CloneMap::operator=(std::initializer_list<value_type> entries) {
  clear();
  for (const auto& [clone, source] : entries) emplace(clone, source);
  return *this;
}

void CloneMap::insert_or_assign(FormId clone, FormId source) {
  auto it = parents_.find(clone);
  if (it == parents_.end()) return link(clone, source);
  if (it->second == source) return;
  // A clone that changes its source moves every chain through it: rare
  // (a loaded game or an instance taking an id again), so the ends are
  // worked out anew.
  it->second = source;
  rebuild();
}

bool CloneMap::emplace(FormId clone, FormId source) {
  if (parents_.contains(clone)) return false;
  link(clone, source);
  return true;
}

void CloneMap::clear() {
  parents_.clear();
  group_of_.clear();
  group_ending_at_.clear();
  groups_.clear();
  free_groups_.clear();
}

CloneMap::ChainEnd CloneMap::chain_end(FormId form) const {
  auto it = group_of_.find(form);
  return it == group_of_.end() ? ChainEnd{form, true} : groups_[it->second].end;
}

std::uint32_t CloneMap::new_group(ChainEnd end) {
  if (!free_groups_.empty()) {
    const std::uint32_t g = free_groups_.back();
    free_groups_.pop_back();
    groups_[g].end = end;
    return g;
  }
  groups_.push_back(Group{end, {}});
  return static_cast<std::uint32_t>(groups_.size() - 1);
}

// The chains of `from` now end where those of `to` do; the smaller list of
// members moves, and the group that stays takes the end of `to`.
void CloneMap::join(std::uint32_t to, std::uint32_t from) {
  const ChainEnd end = groups_[to].end;
  std::uint32_t stays = to, goes = from;
  if (groups_[from].members.size() > groups_[to].members.size()) std::swap(stays, goes);
  for (const FormId member : groups_[goes].members) group_of_[member] = stays;
  std::vector<FormId>& kept = groups_[stays].members;
  kept.insert(kept.end(), groups_[goes].members.begin(), groups_[goes].members.end());
  groups_[goes].members = {};
  free_groups_.push_back(goes);
  groups_[stays].end = end;
  if (end.ended) group_ending_at_[end.reached] = stays;
}

// `clone` has no entry yet. The chains that ended at it now go on through
// `source`.
void CloneMap::link(FormId clone, FormId source) {
  parents_.emplace(clone, source);
  std::uint32_t own = 0;
  if (auto it = group_ending_at_.find(clone); it != group_ending_at_.end()) {
    own = it->second;
    group_ending_at_.erase(it);
  } else {
    own = new_group(ChainEnd{clone, true});
  }
  groups_[own].members.push_back(clone);
  group_of_[clone] = own;
  if (auto it = group_of_.find(source); it != group_of_.end()) {
    // The source's chain ended at the new clone: the entries close a loop.
    if (it->second == own) groups_[own].end = ChainEnd{clone, false};
    else join(it->second, own);
  } else if (auto at = group_ending_at_.find(source); at != group_ending_at_.end()) {
    join(at->second, own);
  } else {
    groups_[own].end = ChainEnd{source, true};
    group_ending_at_[source] = own;
  }
}

void CloneMap::rebuild() {
  Map entries = std::move(parents_);
  clear();
  for (const auto& [clone, source] : entries) link(clone, source);
}

}  // namespace ziz::game
