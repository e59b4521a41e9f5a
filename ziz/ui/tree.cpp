/*
 * Keeps tiles in reusable slots and maintains what is derived from them: the trait table of a
 * tile, the name index of a menu, and the counters that mark changes. add_tile is where a tile
 * enters; it stamps the parent or the menu list, bumps name versions and drops cached paths. The
 * name index is thrown away on a name change and built again by the next lookup that asks for it.
 */
#include "ziz/ui/tree.hpp"

#include <atomic>

#include "ziz/base/ascii.hpp"
#include "ziz/ui/menu_text.hpp"

namespace ziz::ui {
namespace {

// Counting from 1 leaves tree 0 to default-made ids, so such an id does not pass for a tile of the
// first Ui. Relaxed order is enough, as only distinct numbers are needed.
std::atomic<std::uint32_t> next_tree_id{1};

const Tile EMPTY_TILE{};

}  // namespace

bool same_value(const TraitValue& a, const TraitValue& b) {
  if (a.index() != b.index()) return false;
  if (const double* x = std::get_if<double>(&a)) {
    const double y = std::get<double>(b);
    // NaN differs from itself, so without the second test NaN stored over NaN would look like a
    // change.
    return *x == y || (*x != *x && y != y);
  }
  return a == b;
}

bool names_match(std::string_view a, std::string_view b) { return iequals(a, b); }

std::uint64_t name_hash(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // The cast keeps bytes above 0x7F from sign-extending into the upper hash bits where char is
  // signed.
  for (char c : text) h = (h ^ static_cast<unsigned char>(ascii_lower(c))) * 0x100000001b3ull;
  return h;
}

bool tile_is_loaded(const Ui& ui, TileId id) {
  return id.tree == ui.tree_id && id.slot < ui.generations.size() &&
         ui.generations[id.slot] == id.generation && ui.tiles[id.slot].loaded;
}

const Tile& tile_or_empty(const Ui& ui, TileId id) {
  return tile_is_loaded(ui, id) ? ui.tiles[id.slot] : EMPTY_TILE;
}

Ui::Ui() {
  tree_id = next_tree_id.fetch_add(1, std::memory_order_relaxed);
  // The order fixes what roots[0] to roots[2] mean below. tree_id has to be set before this, since
  // add_tile copies it into the ids.
  for (std::string_view name : {"screen()", "strings()", "globals()"})
    roots.push_back(add_tile(*this, "rect", name, std::nullopt));
  screen_tile = roots[0];
  strings_tile = roots[1];
  globals_tile = roots[2];
}

TileId add_tile(Ui& ui, std::string_view tag, std::string_view name, std::optional<TileId> parent) {
  Tile tile;
  tile.tag = ascii_lowercase(tag);
  tile.name = std::string(name);
  tile.parent = parent;
  tile.loaded = true;

  TileId id{ui.tree_id, 0, 0};
  if (!ui.free_slots.empty()) {
    // The queue yields the lowest free slot, and the generation stored for it is used as it
    // stands.
    id.slot = ui.free_slots.top();
    ui.free_slots.pop();
    id.generation = ui.generations[id.slot];
  } else {
    id.slot = static_cast<std::uint32_t>(ui.tiles.size());
    ui.tiles.emplace_back();
    ui.generations.push_back(0);
  }

  if (parent) {
    // Callers check the parent first: a loaded parent tile.
    Tile& p = ui.tiles[parent->slot];
    tile.menu = p.menu;
    ui.tiles[id.slot] = std::move(tile);
    ui.tick += 1;
    Tile& pp = ui.tiles[parent->slot];
    pp.children.push_back(id);
    pp.children_stamp = ui.tick;
    note_names_changed(ui, pp.menu, {name_hash(name)});
  } else {
    tile.menu = id;
    tile.names_version = 1;
    ui.tiles[id.slot] = std::move(tile);
    ui.menu_name_index[id] = std::nullopt;
    ui.menu_list_version += 1;
    const std::uint64_t h = name_hash(name);
    ui.menu_name_versions[h] += 1;
    ui.menu_name_changes.insert(h);
  }
  note_structure_change(ui, id);
  return id;
}

std::optional<std::uint32_t> find_trait(const Tile& tile, std::string_view name) {
  if (tile.traits.empty()) return std::nullopt;
  const std::uint64_t h = name_hash(name);
  if (tile.trait_table.empty()) {
    for (std::size_t i = 0; i < tile.trait_hashes.size(); ++i)
      if (tile.trait_hashes[i] == h && names_match(tile.traits[i].name, name))
        return static_cast<std::uint32_t>(i);
    return std::nullopt;
  }
  const std::size_t m = tile.trait_table.size() - 1;
  // The table is at most half full, so an empty entry ends every probe.
  for (std::size_t pos = h & m;; pos = (pos + 1) & m) {
    const std::uint32_t e = tile.trait_table[pos];
    if (e == 0) return std::nullopt;
    if (tile.trait_hashes[e - 1] == h && names_match(tile.traits[e - 1].name, name)) return e - 1;
  }
}

namespace {
void place_in_table(Tile& tile, std::uint32_t i) {
  const std::size_t m = tile.trait_table.size() - 1;
  std::size_t pos = tile.trait_hashes[i] & m;
  while (tile.trait_table[pos] != 0) pos = (pos + 1) & m;
  tile.trait_table[pos] = i + 1;
}
}  // namespace

void rebuild_trait_table(Tile& tile) {
  tile.trait_table.clear();
  const std::size_t n = tile.traits.size();
  // Below 12 traits find_trait scans the hashes instead. From there the size is the smallest power
  // of two that is at least twice the count, so 12 traits give 32 entries, and a mask can replace
  // the remainder.
  if (n < 12) return;
  std::size_t size = 1;
  while (size < 2 * n) size <<= 1;
  tile.trait_table.assign(size, 0);
  for (std::uint32_t i = 0; i < n; ++i) place_in_table(tile, i);
}

void index_added_trait(Tile& tile) {
  const std::size_t n = tile.traits.size();
  if (n < 12) return;
  // A table of 32 takes traits up to the 16th; the 17th needs 34 entries and causes a rebuild at
  // 64.
  if (!tile.trait_table.empty() && tile.trait_table.size() >= 2 * n)
    place_in_table(tile, static_cast<std::uint32_t>(n - 1));
  else
    rebuild_trait_table(tile);
}

void note_structure_change(Ui& ui, TileId id) {
  ui.path_cache.clear();
  ui.path_cache_from_first.clear();
  ui.dirty = true;
  // An id that is not loaded has no menu to look up, so the id itself is recorded.
  ui.structure_changed_menus.insert(tile_is_loaded(ui, id) ? ui.tiles[id.slot].menu : id);
}

void note_names_changed(Ui& ui, TileId menu, const std::vector<std::uint64_t>& hashes) {
  // The reset comes before the loaded test, so the index of an unloaded menu is dropped too.
  if (auto it = ui.menu_name_index.find(menu); it != ui.menu_name_index.end()) it->second.reset();
  if (!tile_is_loaded(ui, menu)) return;
  Tile& m = ui.tiles[menu.slot];
  m.names_version += 1;
  if (hashes.empty() || !m.tracks_names) return;
  auto& counts = ui.name_versions[menu];
  for (std::uint64_t h : hashes) counts[h] += 1;
}

const NameIndex& build_menu_name_index(const Ui& ui, TileId menu) {
  auto& entry = ui.menu_name_index[menu];
  if (entry) return *entry;
  NameIndex index;
  std::vector<TileId> stack;
  const Tile& root = tile_or_empty(ui, menu);
  // Children go on the stack in reverse and so come off in order, each tile before its children.
  // try_emplace keeps the first tile of a name, so duplicates go to the earliest in that walk. The
  // root itself is not entered.
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    const TileId id = stack.back();
    stack.pop_back();
    const Tile& t = tile_or_empty(ui, id);
    index.try_emplace(ascii_lowercase(t.name), id);
    for (auto it = t.children.rbegin(); it != t.children.rend(); ++it) stack.push_back(*it);
  }
  entry = std::move(index);
  return *entry;
}

std::optional<std::string> host_value(UiHost& host, std::string_view name, bool record_always, HostReads* reads) {
  std::optional<std::string> value = host.host_value_exact(name);
  if (reads != nullptr && (record_always || value)) reads->insert_or_assign(ascii_lowercase(name), value.has_value());
  return value;
}

std::optional<std::string> host_value_unless_builtin(UiHost& host, std::string_view name, HostReads* reads) {
  // A built-in name returns before the host is asked, so a host value of the same name has no
  // effect here.
  if (is_builtin_entity(ascii_lowercase(name))) return std::nullopt;
  return host_value(host, name, false, reads);
}

}  // namespace ziz::ui
