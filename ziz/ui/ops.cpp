/*
 * Changes the tile tree and its traits: unloading tiles, adding, writing and removing traits, and
 * building new tiles from text or templates. Calls that take a tile id first check that it is
 * still loaded or read through tile_or_empty, and calls that take a path resolve it first. Writes
 * then go through one store step that works on a slot and a trait index. Because other tables
 * refer to traits by those two numbers, removing a trait or a tile has to bring the queue, the
 * recorded reads and the dependency tables into line. The tick, raised by such changes, stamps
 * what was altered.
 */
#include "ziz/ui/ops.hpp"

#include <algorithm>
#include <unordered_set>
#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/ui/build.hpp"
#include "ziz/ui/menu_text.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/update.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::ui {
namespace {

// Writing the same text again still counts as a write: the trait gets a new stamp, is marked as
// not coming from evaluation, and is queued if it has a program.
void unchanged_text_store(Ui& ui, std::uint32_t slot, std::uint32_t i) {
  Trait& t = ui.tiles[slot].traits[i];
  ui.tick += 1;
  t.written_at = ui.tick;
  t.from_eval = false;
  if (t.program) ui.dirty_queue.emplace_back(slot, i);
}

// A std::string is built only when the text differs. A trait that holds a number always takes the
// full store, even if its digits look the same.
void store_text(Ui& ui, std::uint32_t slot, std::uint32_t i, std::string_view text) {
  const auto* cur = std::get_if<std::string>(&ui.tiles[slot].traits[i].value);
  if (cur && *cur == text)
    unchanged_text_store(ui, slot, i);
  else
    store_trait_value(ui, slot, i, std::string(text));
}

}  // namespace

void unload_tile(Ui& ui, TileId id) {
  if (!tile_is_loaded(ui, id)) return;
  const Tile& tile = ui.tiles[id.slot];
  // These are copied now because the slot is reset further down, after which the reference above
  // would show an emptied tile.
  const TileId menu = tile.menu;
  const std::optional<TileId> parent = tile.parent;
  const std::uint64_t own_hash = name_hash(tile.name);

  std::vector<std::uint64_t> hashes;
  std::vector<TileId> removed;
  // The whole subtree is gathered before anything is cleared, since the child lists are lost when
  // their tiles are reset.
  std::vector<TileId> stack{id};
  while (!stack.empty()) {
    const TileId t = stack.back();
    stack.pop_back();
    const Tile& x = tile_or_empty(ui, t);
    // Name hashes are needed only to report changes within a menu that stays. When the menu itself
    // goes, its complete index entry is dropped instead.
    if (parent) hashes.push_back(name_hash(x.name));
    stack.insert(stack.end(), x.children.begin(), x.children.end());
    removed.push_back(t);
  }

  if (parent) {
    ui.tick += 1;
    if (tile_is_loaded(ui, *parent)) {
      Tile& p = ui.tiles[parent->slot];
      std::erase(p.children, id);
      p.children_stamp = ui.tick;
    }
    note_names_changed(ui, menu, hashes);
  } else {
    // A tile without a parent is a menu: it leaves the root list and its name tables, and the
    // version of its own name is raised.
    std::erase(ui.roots, id);
    ui.menu_name_index.erase(id);
    ui.name_versions.erase(id);
    ui.menu_list_version += 1;
    ui.menu_name_versions[own_hash] += 1;
    ui.menu_name_changes.insert(own_hash);
  }
  note_structure_change(ui, id);

  for (TileId t : removed) {
    if (!tile_is_loaded(ui, t)) continue;
    // Must come before the reset on the next line, which empties the list of program traits read
    // here.
    for (std::uint32_t i : ui.tiles[t.slot].program_traits) unregister_dependencies(ui, t.slot, i);
    ui.tiles[t.slot] = Tile{};
    // Ids handed out earlier carry the old generation, so they no longer count as loaded once the
    // slot is given to another tile.
    ui.generations[t.slot] += 1;  // wraps at 2^32
    ui.free_slots.push(t.slot);
  }
  if (!ui.written_values.empty()) {
    // A closed list may have had a value written into each of its rows.
    const std::unordered_set<TileId, TileIdHash> gone(removed.begin(), removed.end());
    // Matches whole ids against a set, so the written values are scanned once however many tiles
    // were removed.
    std::erase_if(ui.written_values, [&](const auto& kv) { return gone.contains(kv.first.tile); });
  }
  ui.tick += 1;
}

// Gives the index of the trait, appending one with a default value if the name is missing. The
// hash list grows together with the trait list so that one index fits both, and the lookup index
// is updated only after both have grown.
std::uint32_t find_or_add_trait(Ui& ui, TileId id, std::string_view name) {
  Tile& tile = ui.tiles[id.slot];  // expects a loaded tile
  if (auto i = find_trait(tile, name)) return *i;
  Trait trait;
  trait.name = std::string(name);
  tile.traits.push_back(std::move(trait));
  tile.trait_hashes.push_back(name_hash(name));
  index_added_trait(tile);
  tile.trait_set_version += 1;
  if (iequals(name, "childcount")) tile.has_childcount = true;
  ui.dirty = true;
  note_structure_change(ui, id);
  return static_cast<std::uint32_t>(ui.tiles[id.slot].traits.size() - 1);
}

// An unloaded tile is ignored without notice. A missing trait is created, unlike in
// set_existing_trait, which then returns false and changes nothing.
void set_trait(Ui& ui, TileId id, std::string_view name, TraitValue value) {
  if (!tile_is_loaded(ui, id)) return;
  store_trait_value(ui, id.slot, find_or_add_trait(ui, id, name), std::move(value));
}

void set_trait_text(Ui& ui, TileId id, std::string_view name, std::string_view text) {
  if (!tile_is_loaded(ui, id)) return;
  store_text(ui, id.slot, find_or_add_trait(ui, id, name), text);
}

bool set_existing_trait(Ui& ui, TileId id, std::string_view name, TraitValue value) {
  if (!tile_is_loaded(ui, id)) return false;
  auto i = find_trait(ui.tiles[id.slot], name);
  if (!i) return false;
  store_trait_value(ui, id.slot, *i, std::move(value));
  return true;
}

// Erasing trait i moves every later trait of the tile down by one, so each stored index above i
// has to follow. Removing index 2 of five turns 3 into 2 and 4 into 3, while 0 and 1 stay. The
// queue, the recorded reads and the program list are corrected in place; the dependency tables are
// rebuilt.
bool remove_trait(Ui& ui, TileId id, std::string_view name) {
  if (!tile_is_loaded(ui, id)) return false;
  auto found = find_trait(ui.tiles[id.slot], name);
  if (!found) return false;
  const std::uint32_t s = id.slot;
  const std::uint32_t i = *found;

  std::vector<SlotTrait> queue;
  for (const SlotTrait& e : ui.dirty_queue) {
    if (e.first == s && e.second == i) continue;
    queue.emplace_back(e.first, e.first == s && e.second > i ? e.second - 1 : e.second);
  }
  ui.dirty_queue = std::move(queue);

  for (std::uint32_t slot = 0; slot < ui.tiles.size(); ++slot) {
    Tile& t = ui.tiles[slot];
    if (!t.loaded) continue;
    for (std::uint32_t j = 0; j < t.traits.size(); ++j) {
      Trait& tr = t.traits[j];
      const std::size_t before = tr.reads.size();
      std::erase_if(tr.reads, [&](const TraitRead& r) { return r.tile == id && r.trait == i; });
      for (TraitRead& r : tr.reads)
        if (r.tile == id && r.trait > i) r.trait -= 1;
      // A shorter list means this trait had read the removed one, so its value may no longer hold
      // and it is queued.
      if (tr.reads.size() != before) {
        tr.written_at = 0;
        // The queue was already shifted above, so the entry must use the index that will be valid
        // after the erase: if trait 4 of this tile read the removed trait 2, it is queued as 3.
        // The removed trait itself is not queued.
        if (!(slot == s && j == i)) ui.dirty_queue.emplace_back(slot, slot == s && j > i ? j - 1 : j);
      }
    }
  }

  Tile& tile = ui.tiles[s];
  // Noted before the erase so that a tile without a lookup table stays without one.
  const bool had_table = !tile.trait_table.empty();
  tile.traits.erase(tile.traits.begin() + i);
  tile.trait_hashes.erase(tile.trait_hashes.begin() + i);
  if (had_table) rebuild_trait_table(tile);
  // The entry for i has to go before the others move down. With 2 and 3 in the list and 2 removed,
  // the result is 2; shifting first would give 2 twice and the erase would drop both.
  std::erase(tile.program_traits, i);
  for (std::uint32_t& p : tile.program_traits)
    if (p > i) p -= 1;
  tile.trait_set_version += 1;
  if (iequals(name, "childcount")) tile.has_childcount = false;

  // These tables are emptied and filled again from all loaded tiles, which needs the shifted
  // program lists from above. The cost therefore grows with the whole tree, not just with this
  // tile.
  ui.dependants.clear();
  ui.watchers.clear();
  ui.registrations.clear();
  for (std::uint32_t slot = 0; slot < ui.tiles.size(); ++slot) {
    if (!ui.tiles[slot].loaded) continue;
    for (std::uint32_t p : ui.tiles[slot].program_traits) register_dependencies(ui, slot, p);
  }
  note_structure_change(ui, id);
  ui.tick += 1;
  ui.dirty = true;
  return true;
}

// Compares with the value last written through this function, not with what the trait holds now.
// Repeating a value does nothing even if something else has changed the trait in between;
// unload_tile forgets the values of the tiles it removes.
void write_changed(Ui& ui, TileId id, std::string_view name, const TraitValue& value) {
  if (!tile_is_loaded(ui, id)) return;
  WrittenKey key{id, std::string(name)};
  if (auto it = ui.written_values.find(key); it != ui.written_values.end() && same_value(it->second, value))
    return;
  ui.operation_label = "write_changed";
  set_trait(ui, id, name, value);
  ui.written_values.insert_or_assign(std::move(key), value);
}

bool set_trait_text_at_path(Ui& ui, std::string_view path, std::string_view text) {
  auto r = resolve_trait_path_cached(ui, path, false);
  if (!r) return false;
  store_text(ui, r->first.slot, r->second, text);
  return true;
}

bool set_trait_at_path(Ui& ui, std::string_view path, bool from_first, TraitValue value) {
  auto r = resolve_trait_path_cached(ui, path, from_first);
  if (!r) return false;
  store_trait_value(ui, r->first.slot, r->second, std::move(value));
  return true;
}

// The sum is stored as a number even where the trait held text: a trait reading as 2 with 3 added
// becomes 5.
bool add_to_trait_at_path(Ui& ui, std::string_view path, double x) {
  auto r = resolve_trait_path_cached(ui, path, false);
  if (!r) return false;
  const double sum = value_to_number(ui.tiles[r->first.slot].traits[r->second].value) + x;
  store_trait_value(ui, r->first.slot, r->second, sum);
  return true;
}

std::optional<std::string> read_menu_text(UiHost& host, std::string_view file_path) {
  std::string path(file_path);
  // Slashes are turned first so that the prefix test below also catches "Data/menus/a.xml", which
  // is then read as "menus\a.xml".
  std::replace(path.begin(), path.end(), '/', '\\');
  if (istarts_with(path, "data\\")) path.erase(0, 5);
  auto bytes = host.read_menu_file(path);
  if (!bytes) return std::nullopt;
  return decode_menu_text(*bytes);
}

bool inject_text(Ui& ui, UiHost& host, std::string_view target_path, std::string_view text) {
  auto target = find_tile(ui, target_path);
  if (!target) return false;
  ParsedXml parsed = parse_menu_xml(text);
  // Parse problems are reported under the target's path but do not stop the build; whatever was
  // parsed is still added below the target.
  for (const std::string& d : parsed.diagnostics)
    ui.messages.push_back(fmt::format("injected into {}: {}", target_path, d));
  build_elements(ui, host, *target, parsed.nodes, 0);
  return true;
}

std::optional<TileId> add_from_template(Ui& ui, UiHost& host, TileId parent,
                                        std::string_view template_name,
                                        std::optional<std::string_view> new_name) {
  if (!tile_is_loaded(ui, parent)) return std::nullopt;
  const TileTemplate* found = nullptr;
  std::optional<TileId> at = parent;
  // Searches the parent first and then its ancestors, so the nearest template of that name wins.
  // The step limit ends the climb even if the parent links were to form a loop.
  for (std::size_t steps = 0; at && !found && steps <= ui.tiles.size(); ++steps) {
    const Tile& t = tile_or_empty(ui, *at);
    // The hash only narrows the choice; names_match decides, since different names can share a
    // hash.
    if (auto it = t.template_names.find(name_hash(template_name)); it != t.template_names.end())
      for (std::uint32_t i : it->second)
        if (names_match(t.templates[i].name, template_name)) {
          found = &t.templates[i];
          break;
        }
    at = t.parent;
  }
  if (!found) return std::nullopt;
  // The copy keeps the rename below out of the stored template, and it frees the build from a
  // pointer into a tile while new tiles are being added.
  std::vector<XmlNode> copy = found->elements;
  // Only the first top-level tile element is renamed, by replacing its name attribute or adding
  // one. Later siblings and nested tiles keep their names.
  if (new_name) {
    for (XmlNode& n : copy) {
      XmlElement* e = n.element();
      if (!e || !is_tile_type(e->name)) continue;
      auto attr = std::find_if(e->attributes.begin(), e->attributes.end(),
                               [](const XmlAttribute& a) { return iequals(a.name, "name"); });
      if (attr != e->attributes.end())
        attr->value = std::string(*new_name);
      else
        e->attributes.push_back({"name", std::string(*new_name)});
      break;
    }
  }
  // The count before the build is the position of the first new child. With two children already
  // there, k is 2 and children[2] is returned; if the template made no tile, the result is none.
  const std::size_t k = ui.tiles[parent.slot].children.size();
  // Marks where the new messages begin, so that earlier ones do not get the label.
  const std::size_t first_message = ui.messages.size();
  build_elements(ui, host, parent, copy, 0);
  if (!ui.operation_label.empty())
    for (std::size_t i = first_message; i < ui.messages.size(); ++i)
      ui.messages[i] = fmt::format("{}: {}", ui.operation_label, ui.messages[i]);
  const Tile& p = tile_or_empty(ui, parent);
  if (p.children.size() > k) return p.children[k];
  return std::nullopt;
}

// Entries of unloaded tiles are dropped when they are next asked for, so the registry can hold
// stale ids until then.
std::optional<TileId> registered_tile(TileRegistry& registry, const Ui& ui, std::string_view name,
                                      std::int64_t number) {
  auto it = registry.find({std::string(name), number});
  if (it == registry.end()) return std::nullopt;
  if (tile_is_loaded(ui, it->second)) return it->second;
  registry.erase(it);
  return std::nullopt;
}

// A missing trait gives no value, which callers can tell apart from a trait that reads as 0.
std::optional<double> trait_number(const Ui& ui, TileId id, std::string_view name) {
  const Tile& t = tile_or_empty(ui, id);
  auto i = find_trait(t, name);
  if (!i) return std::nullopt;
  return value_to_number(t.traits[*i].value);
}

// A missing trait and one that holds empty text both give an empty string.
std::string trait_text(const Ui& ui, TileId id, std::string_view name) {
  const Tile& t = tile_or_empty(ui, id);
  auto i = find_trait(t, name);
  return i ? value_to_text(t.traits[*i].value) : std::string();
}

}  // namespace ziz::ui
