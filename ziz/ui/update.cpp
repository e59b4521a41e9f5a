/*
 * Re-evaluates trait programs until their values settle, skipping those whose inputs did not
 * change. Stores and tree changes leave work in dirty_queue, structure_changed_menus and
 * menu_name_changes; update_tiles turns it into (slot, trait) entries and runs them in ascending
 * order. An evaluation reports the traits it read and the watches it relied on, and these are
 * registered in dependants and watchers, which decide who is queued later. Stamps taken from
 * ui.tick order the writes, so comparing changed_at with written_at shows whether a result is out
 * of date.
 */
#include "ziz/ui/update.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "ziz/ui/programs.hpp"

namespace ziz::ui {
namespace {

bool current(const Ui& ui, TileId id) { return tile_is_loaded(ui, id); }

std::uint64_t count_or_zero(const std::unordered_map<std::uint64_t, std::uint64_t, U64Hash>& m,
                            std::uint64_t h) {
  auto it = m.find(h);
  return it == m.end() ? 0 : it->second;
}

// A watch is a fact about the tree that the last evaluation relied on, such as a trait being
// absent. For the first three kinds, a watched tile that is no longer loaded breaks it.
bool watch_holds(const Ui& ui, const Trait& trait, TileId menu, const Watch& w) {
  switch (w.kind) {
    case Watch::Kind::ChildrenOf:
      return current(ui, w.tile) && ui.tiles[w.tile.slot].children_stamp == w.stamp;
    case Watch::Kind::ChildCountOf:
      return current(ui, w.tile) && !ui.tiles[w.tile.slot].has_childcount &&
             ui.tiles[w.tile.slot].children_stamp <= trait.written_at;
    case Watch::Kind::TraitMissing:
      return current(ui, w.tile) && ui.tiles[w.tile.slot].trait_set_version == w.stamp;
    case Watch::Kind::RootName:
      // The list version is the cheap test. If it moved, the count for this one name decides, so a
      // change to another root's name does not force a rerun. A name without an entry counts as
      // version 0.
      return trait.menus_version_seen == ui.menu_list_version ||
             count_or_zero(ui.menu_name_versions, w.hash) == w.version;
    case Watch::Kind::MenuName: {
      if (trait.names_version_seen == tile_or_empty(ui, menu).names_version) return true;
      if (!current(ui, w.tile)) return false;
      auto it = ui.name_versions.find(w.tile);
      const std::uint64_t v = it == ui.name_versions.end() ? 0 : count_or_zero(it->second, w.hash);
      return v == w.version;
    }
  }
  return false;
}

// Tells whether evaluation can be skipped. A trait not yet written, or last written from outside,
// has no evaluated result to reuse. Otherwise the watches must hold and no read may be newer than
// the result: one changed at tick 7 spoils a result written at tick 5, one changed at tick 5 does
// not.
bool cached_result_holds(const Ui& ui, const Trait& trait, TileId menu) {
  if (trait.written_at == 0 || !trait.from_eval) return false;
  for (const Watch& w : trait.watches)
    if (!watch_holds(ui, trait, menu, w)) return false;
  for (const TraitRead& r : trait.reads) {
    if (!current(ui, r.tile)) return false;
    const Tile& t = ui.tiles[r.tile.slot];
    if (r.trait >= t.traits.size() || t.traits[r.trait].changed_at > trait.written_at) return false;
  }
  return true;
}

void refresh_seen(const Ui& ui, Trait& trait, TileId menu) {
  trait.names_version_seen = tile_or_empty(ui, menu).names_version;
  trait.menus_version_seen = ui.menu_list_version;
}

}  // namespace

void notify_dependants(Ui& ui, std::uint32_t slot, std::uint32_t trait, bool queue_self) {
  if (auto it = ui.dependants.find({slot, trait}); it != ui.dependants.end())
    ui.dirty_queue.insert(ui.dirty_queue.end(), it->second.begin(), it->second.end());
  if (queue_self) ui.dirty_queue.emplace_back(slot, trait);
}

// An equal store moves written_at but not changed_at, and wakes no dependants. Clearing from_eval
// and queueing the trait's own program make that program run again; update_tiles then decides
// whether the stored value stays.
void store_trait_value(Ui& ui, std::uint32_t slot, std::uint32_t index, TraitValue value) {
  ui.tick += 1;
  Trait& trait = ui.tiles[slot].traits[index];
  const bool changed = !same_value(trait.value, value);
  if (changed) {
    trait.changed_at = ui.tick;
    ui.dirty = true;
  }
  trait.value = std::move(value);
  trait.written_at = ui.tick;
  trait.from_eval = false;
  const bool has_program = trait.program.has_value();
  if (changed)
    notify_dependants(ui, slot, index, has_program);
  else if (has_program)
    ui.dirty_queue.emplace_back(slot, index);
}

// Older entries of this trait must be unregistered first. Keys are made for other menus and root
// names; the trait's own menu needs none, as update_tiles queues the program traits below a
// changed menu anyway.
void register_dependencies(Ui& ui, std::uint32_t slot, std::uint32_t index) {
  const Tile& tile = ui.tiles[slot];
  const Trait& trait = tile.traits[index];
  const TileId menu = tile.menu;
  const SlotTrait self{slot, index};
  std::vector<WatchKey> keys;
  auto collect = [&](const WatchKey& k) {
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  };
  auto menu_of = [&](TileId t) { return current(ui, t) ? ui.tiles[t.slot].menu : t; };

  for (const TraitRead& r : trait.reads) {
    if (!current(ui, r.tile)) continue;
    auto& list = ui.dependants[{r.tile.slot, r.trait}];
    // Checking the back is enough to stop repeats: this call appends nothing but self, so its
    // earlier entry would still be last.
    if (list.empty() || list.back() != self) list.push_back(self);
    const TileId m = ui.tiles[r.tile.slot].menu;
    if (m != menu) collect({false, m, 0});
  }
  for (const Watch& w : trait.watches) {
    switch (w.kind) {
      case Watch::Kind::ChildrenOf: case Watch::Kind::ChildCountOf: case Watch::Kind::TraitMissing:
        if (menu_of(w.tile) != menu) collect({false, menu_of(w.tile), 0});
        break;
      case Watch::Kind::MenuName:
        if (w.tile != menu) collect({false, w.tile, 0});
        break;
      case Watch::Kind::RootName:
        collect({true, {}, w.hash});
        break;
    }
  }
  for (const WatchKey& k : keys) ui.watchers[k].insert(self);
  // Kept so that unregistering need not ask tiles for their menus, which may be gone by then.
  ui.registrations[self] = std::move(keys);
}

// Must run while the trait still holds its old reads, as they are the keys into dependants.
void unregister_dependencies(Ui& ui, std::uint32_t slot, std::uint32_t index) {
  const SlotTrait self{slot, index};
  const Trait& trait = ui.tiles[slot].traits[index];
  for (const TraitRead& r : trait.reads) {
    auto it = ui.dependants.find({r.tile.slot, r.trait});
    if (it == ui.dependants.end()) continue;
    std::erase(it->second, self);
    if (it->second.empty()) ui.dependants.erase(it);
  }
  auto reg = ui.registrations.find(self);
  if (reg == ui.registrations.end()) return;
  for (const WatchKey& k : reg->second) {
    auto it = ui.watchers.find(k);
    if (it == ui.watchers.end()) continue;
    it->second.erase(self);
    if (it->second.empty()) ui.watchers.erase(it);
  }
  ui.registrations.erase(reg);
}

std::uint64_t update_tiles(Ui& ui) {
  if (!ui.dirty) return 0;

  auto queue_key = [&](const WatchKey& k) {
    if (auto it = ui.watchers.find(k); it != ui.watchers.end())
      ui.dirty_queue.insert(ui.dirty_queue.end(), it->second.begin(), it->second.end());
  };
  const auto changed_menus = std::move(ui.structure_changed_menus);
  ui.structure_changed_menus.clear();
  for (TileId m : changed_menus) {
    // Comes before the loaded check below, so readers in other menus also rerun when m itself was
    // unloaded.
    queue_key({false, m, 0});
    std::vector<TileId> stack{m};
    while (!stack.empty()) {
      const TileId id = stack.back();
      stack.pop_back();
      if (!current(ui, id)) continue;
      const Tile& t = ui.tiles[id.slot];
      for (std::uint32_t i : t.program_traits) ui.dirty_queue.emplace_back(id.slot, i);
      stack.insert(stack.end(), t.children.begin(), t.children.end());
    }
  }
  const auto name_changes = std::move(ui.menu_name_changes);
  ui.menu_name_changes.clear();
  for (std::uint64_t h : name_changes) queue_key({true, {}, h});

  std::vector<SlotTrait> pending = std::move(ui.dirty_queue);
  ui.dirty_queue.clear();
  std::uint64_t total = 0;
  for (int passes = 0;; ++passes) {
    // After passes 0 to 31 the unsettled entries go back to dirty_queue and dirty stays set, so
    // the next call resumes from there.
    if (passes == UPDATE_PASS_LIMIT) {
      ui.messages.push_back(fmt::format(
          "update: traits still changing after {} passes (a loop?)", UPDATE_PASS_LIMIT));
      ui.dirty_queue = std::move(pending);
      return total;
    }
    std::priority_queue<SlotTrait, std::vector<SlotTrait>, std::greater<>> queue(
        std::greater<>{}, std::move(pending));
    pending.clear();
    std::uint64_t changes = 0;
    std::optional<SlotTrait> previous;
    while (!queue.empty()) {
      const SlotTrait entry = queue.top();
      queue.pop();
      // Repeats come out side by side: the heap yields ascending order, and a dependant joins the
      // current pass only if it sorts after the entry in hand.
      if (previous == entry) continue;
      previous = entry;
      const auto [slot, index] = entry;
      if (slot >= ui.tiles.size() || !ui.tiles[slot].loaded) continue;
      if (index >= ui.tiles[slot].traits.size() || !ui.tiles[slot].traits[index].program) continue;
      const TileId menu = ui.tiles[slot].menu;
      if (cached_result_holds(ui, ui.tiles[slot].traits[index], menu)) {
        refresh_seen(ui, ui.tiles[slot].traits[index], menu);
        continue;
      }

      const TileId self{ui.tree_id, slot, ui.generations[slot]};
      std::uint64_t input_stamp = 0;
      std::vector<TraitRead> reads;
      std::vector<Watch> watches;
      TraitValue result = eval_trait(ui, self, *ui.tiles[slot].traits[index].program, input_stamp,
                                     reads, watches);
      if (tile_is_loaded(ui, menu)) ui.tiles[menu.slot].tracks_names = true;

      Trait& trait = ui.tiles[slot].traits[index];
      const bool same_reads = reads == trait.reads;
      const bool was_from_eval = trait.from_eval;
      if (!same_reads || watches != trait.watches) {
        unregister_dependencies(ui, slot, index);
        ui.tiles[slot].traits[index].reads = std::move(reads);
        ui.tiles[slot].traits[index].watches = std::move(watches);
        register_dependencies(ui, slot, index);
      }
      Trait& t = ui.tiles[slot].traits[index];
      t.from_eval = true;
      refresh_seen(ui, t, menu);

      // An outside store survives while no input is newer: a value stored at tick 9 stays if
      // input_stamp is 8. An evaluated value is also replaced when its reads differ, since it came
      // from other traits. With written_at 0 the result is taken in any case.
      const bool keep = t.written_at != 0 && input_stamp <= t.written_at &&
                        (same_reads || !was_from_eval);
      if (keep) continue;
      ui.tick += 1;
      t.written_at = ui.tick;
      // written_at has moved by now, which satisfies later cache checks, but dependants are not
      // woken for an equal value.
      if (same_value(t.value, result)) continue;
      t.value = std::move(result);
      t.changed_at = ui.tick;
      ++changes;
      if (auto it = ui.dependants.find(entry); it != ui.dependants.end())
        for (const SlotTrait& d : it->second) {
          // A later entry can still run in this pass; an earlier one, or the entry itself, waits
          // for the next. A loop uses up the passes this way.
          if (entry < d)
            queue.push(d);
          else
            pending.push_back(d);
        }
    }
    total += changes;
    // pending is filled only after a change is counted, so zero changes means nothing is left to
    // run.
    if (changes == 0) {
      ui.dirty = false;
      ui.dirty_queue.clear();
      return total;
    }
  }
}

}  // namespace ziz::ui
