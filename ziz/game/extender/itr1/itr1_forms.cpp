// Menu tile watchers and texture overrides, and the form edits and queries:
// race eyes, eye meshes, hair colour, creature combat skill, dialogue info
// flags, worldspace map values, item mod flags.

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/filters.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/iteration/shared.hpp"
#include "ziz/game/extender/itr1/itr1_internal.hpp"
#include "ziz/game/extender/itr1/itr1_state.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/nvse_lists/nvse_lists.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {

namespace {

constexpr std::uint32_t EYE_LIST = 1;  // the record list kind of a race's ENAM
// The order is shared by both hair commands: the getter turns channel 1, 2 or 3 into an index by
// subtracting 1, and the setter reads arguments 0 to 2 in this order and appends each name to
// "HCLR/".
constexpr std::array<std::string_view, 3> HAIR_CHANNELS{"red", "green", "blue"};

ScriptValue num(double x) { return ScriptValue::num(x); }

// ---- tiles -----------------------------------------------------------------

std::string_view first_path_component(std::string_view path) {
  // With no separator the search gives npos, which the minimum turns into the full length, so a
  // bare menu name comes back whole.
  return path.substr(0, std::min(path.find_first_of("/\\"), path.size()));
}

// Gives the path used for the file check: blanks and leading separators go, slashes become
// backslashes and ASCII capitals become small. "/Interface/Icon.dds" becomes
// "textures\interface\icon.dds".
std::string ui_texture_path(std::string_view texture) {
  std::string_view t = trim_white_space(texture);
  while (!t.empty() && (t.front() == '/' || t.front() == '\\')) t.remove_prefix(1);
  std::string path(t);
  for (char& ch : path) {
    if (ch == '/') ch = '\\';
    else if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  // Tested after folding, so "Textures/a.dds" is recognised and does not get a second prefix.
  if (!path.starts_with("textures\\")) path.insert(0, "textures\\");
  return path;
}

// A coordinate wrapped into [0, 1).
double wrap_unit(double x) {
  // The remainder keeps the sign of x, so -1.25 gives -0.25 here and 0.75 after the next step.
  double f = std::fmod(x, 1.0);
  if (f < 0) f += 1;
  // A tiny negative such as -1e-20 rounds to exactly 1 when 1 is added; this keeps the upper end
  // out of the range.
  if (f >= 1) f = 0;
  return f;
}

}  // namespace

// With no menus the tile commands find nothing: each answers 0.
ScriptValue watch_tile_value(const Itr1Call& c) {
  if (c.game.ui == nullptr) return num(0);
  const ui::Ui& ui = *c.game.ui;
  Itr1State& s = c.state();
  // Separators at the end are dropped so that the joined key has a single slash before the trait
  // name.
  std::string path = c.text(0);
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const std::string key = fmt::format("{}/{}", path, c.text(1));
  TileWatcher w{key, std::monostate{}, 0};
  // A missing trait is still watched, with no starting value, as long as the menu named by the
  // key's first part exists. An unknown menu is refused.
  if (const ui::Trait* trait = ui::trait_at_path(ui, key)) {
    if (const double* x = std::get_if<double>(&trait->value)) w.value = *x;
    else w.value = ui::value_to_text(trait->value);
  } else if (!ui::find_menu(ui, first_path_component(key))) {
    return num(0);
  }
  // Watching the same trait again answers the id it already has and keeps the value stored by the
  // first watch. This comes before the limit test, so a known trait still gets its id when the
  // table is full.
  const std::string normal = normalize_path_key(key);
  for (const TileWatcher& known : s.tile_watchers)
    if (normalize_path_key(known.key) == normal) return num(known.id);
  if (s.tile_watchers.size() >= TILE_WATCHER_LIMIT) return num(0);
  // The number is drawn after every refusal and raised before use, so the first id is 1 and 0
  // stays free to mean failure.
  w.id = ++s.last_watcher_id;
  s.tile_watchers.push_back(std::move(w));
  return num(s.last_watcher_id);
}

ScriptValue unwatch_tile_value(const Itr1Call& c) {
  if (c.game.ui == nullptr) return num(0);
  Itr1State& s = c.state();
  // A missing id is read as 0, which no normally issued watcher has, so nothing is removed.
  const std::int64_t id = c.number(0) ? itr1_integer(*c.number(0)) : 0;
  const std::size_t removed = std::erase_if(s.tile_watchers, [&](const TileWatcher& w) { return w.id == id; });
  return num(removed > 0 ? 1 : 0);
}

ScriptValue set_ui_alpha_map(const Itr1Call& c) {
  if (c.game.ui == nullptr) return num(0);
  const ui::Ui& ui = *c.game.ui;
  Itr1State& s = c.state();
  const std::optional<ui::TileId> tile = ui::find_tile(ui, c.text(0));
  if (!tile) return num(0);
  const std::string texture = c.text(1);
  if (trim_white_space(texture).empty()) return num(0);
  // The file is looked for only when the host supplies a file hook; without one the name is
  // accepted unchecked. The normalised path serves this test alone, and the text is stored as the
  // script gave it.
  if (has_host_file_hook(file_settings()) && !mod_file_exists(ui_texture_path(texture))) return num(0);
  auto it = s.ui_alpha_maps.find(*tile);
  // The edit counter moves only when the stored texture really changes. Setting the same one again
  // still answers 1.
  if (it == s.ui_alpha_maps.end() || it->second != texture) {
    s.ui_alpha_maps.insert_or_assign(*tile, texture);
    ++s.ui_texture_edits;
  }
  return num(1);
}

ScriptValue set_ui_tex_offset(const Itr1Call& c) {
  if (c.game.ui == nullptr) return num(0);
  const ui::Ui& ui = *c.game.ui;
  Itr1State& s = c.state();
  const double x = c.number(1).value_or(0), y = c.number(2).value_or(0);
  // Has to come before the wrapping: the remainder of an infinity is NaN, which never equals
  // itself and would count as a new edit on each call.
  if (!std::isfinite(x) || !std::isfinite(y)) return num(0);
  const std::optional<ui::TileId> tile = ui::find_tile(ui, c.text(0));
  if (!tile) return num(0);
  const std::string& tag = ui::tile_or_empty(ui, *tile).tag;
  if (tag != "radial" && tag != "image") return num(0);
  // Wrapped before the comparison, so 1.25 after 0.25 is the same offset and leaves the edit
  // counter alone.
  const std::pair<double, double> offset{wrap_unit(x), wrap_unit(y)};
  auto it = s.ui_tex_offsets.find(*tile);
  if (it == s.ui_tex_offsets.end() || it->second != offset) {
    s.ui_tex_offsets.insert_or_assign(*tile, offset);
    ++s.ui_texture_edits;
  }
  return num(1);
}

// ---- forms -----------------------------------------------------------------

ScriptValue race_eyes(const Itr1Call& c) {
  Game& g = c.game;
  const std::optional<FormId> race = c.form(0);
  if (!race || !has_record_type(g.data, *race, "RACE")) return num(0);
  // A working copy of the race's current list. Any refusal below returns before it is stored, so
  // the race then keeps the list it had.
  std::vector<FormId> list = generic_list_entries(g, EYE_LIST, *race).value_or(std::vector<FormId>{});
  if (!charge_work(g, list.size())) return num(0);
  std::optional<FormId> eyes = c.form(1);
  // A form of another type counts as missing, which makes adding and removing fail; clearing does
  // not look at it.
  if (eyes && !has_record_type(g.data, *eyes, "EYES")) eyes.reset();
  if (c.name == "addraceeye") {
    if (!eyes || std::ranges::find(list, *eyes) != list.end()) return num(0);
    const std::optional<double> data = form_data_number(g, *eyes);
    // Eyes whose data number has bit 0 clear cannot be added: 3 passes, 2 does not.
    if (!data || (saturate_cast<std::uint32_t>(*data) & 1) == 0) return num(0);
    list.push_back(*eyes);
  } else if (c.name == "removeraceeye") {
    // Removes every copy of the eyes from the list, and fails when there was none.
    if (!eyes || std::erase(list, *eyes) == 0) return num(0);
  } else {
    list.clear();
  }
  // The whole list is recorded as the edit, so clearing stores an empty list rather than dropping
  // the edit.
  module_state(g).record_list_edits[{EYE_LIST, *race}] = std::move(list);
  return num(1);
}

ScriptValue eye_mesh(const Itr1Call& c) {
  const std::optional<FormId> eyes = c.form(0);
  if (!is_eyes_record(c.game, eyes)) return num(0);
  Itr1State& s = c.state();
  // Clearing answers 1 whether or not an override was there.
  if (c.name == "cleareyemesh") {
    s.eye_mesh_overrides.erase(*eyes);
    return num(1);
  }
  const std::string mesh = c.text(1);
  std::string second = c.text(2);
  // With one mesh given, both halves of the override hold it.
  if (second.empty()) second = mesh;
  s.eye_mesh_overrides.insert_or_assign(*eyes, std::pair{mesh, std::move(second)});
  return num(1);
}

namespace {

// The subject taken to its base, which must have the record type.
std::optional<FormId> subject_base(const Itr1Call& c, std::size_t form_index,
                                   FormArg (*kind)(FormArg, const snap::GameData&)) {
  return base_of_kind(c.game, c.subject(form_index), kind);
}

}  // namespace

// Reads or writes the hair colour on the NPC's base form. The subject follows the numbers, at
// argument 1 for the getter and 3 for the setter, and falls back to the receiver.
ScriptValue hair_colour(const Itr1Call& c) {
  if (c.name == "gethaircoloralt") {
    const std::optional<FormId> base = subject_base(c, 1, is_npc_form);
    if (!base) return num(0);
    const std::int64_t channel = c.number(0) ? itr1_integer(*c.number(0)) : 0;
    // A missing channel, or one outside 1 to 3, asks for the packed colour with red lowest: 10,
    // 20, 30 gives 10 + 5120 + 1966080 = 1971210.
    if (channel >= 1 && channel <= 3)
      return num(hair_color_component(c.game, *base, HAIR_CHANNELS[static_cast<std::size_t>(channel - 1)]));
    return num(hair_color_component(c.game, *base, "red") + hair_color_component(c.game, *base, "green") * 256 +
               hair_color_component(c.game, *base, "blue") * 65536);
  }
  const std::optional<FormId> base = subject_base(c, 3, is_npc_form);
  if (!base) return num(0);
  for (std::size_t i = 0; i < HAIR_CHANNELS.size(); ++i) {
    // Keeps the low byte instead of clamping: 256 becomes 0 and -1 becomes 255. A missing channel
    // is written as 0, not left as it was.
    const std::int64_t value = c.number(i) ? itr1_integer(*c.number(i)) & 0xFF : 0;
    set_form_field(c.game.field_edits, *base, fmt::format("HCLR/{}", HAIR_CHANNELS[i]),
                   ScriptValue::num(static_cast<double>(value)));
  }
  return num(1);
}

ScriptValue combat_skill(const Itr1Call& c) {
  const std::optional<FormId> base = subject_base(c, 1, is_creature_form);
  if (!base) return num(0);
  const std::optional<double> given = c.number(0);
  // 12.9 becomes 12, 300 becomes 255 and -5 becomes 0. A missing, infinite or NaN skill gives 0,
  // so infinity does not reach the upper bound.
  const double skill = given && std::isfinite(*given) ? std::clamp(std::trunc(*given), 0.0, 255.0) : 0.0;
  set_form_field(c.game.field_edits, *base, "DATA/combat_skill", ScriptValue::num(skill));
  return num(1);
}

ScriptValue info_flags(const Itr1Call& c) {
  const std::optional<FormId> info = c.form(0);
  // The answer 0 stands both for an info without flags and for a form with none to read.
  if (c.name == "getdialogueinfoflags") return num(info ? dialogue_info_flags(c.game, *info).value_or(0) : 0);
  if (!dialogue_info_id(c.game.data, info)) return num(0);
  const std::int64_t flags = c.number(1) ? itr1_integer(*c.number(1)) : 0;
  // Only the low 16 bits are kept, so 65537 is stored as 1.
  set_info_flags(c.game, *info, static_cast<std::uint16_t>(flags));
  return num(1);
}

namespace {

// The three map queries share this and differ only in the field name. A form that is not a
// worldspace, an absent field and a value that is no number all read as 0.
ScriptValue worldspace_value(const Itr1Call& c, std::string_view field) {
  const std::optional<FormId> space = c.form(0);
  if (!space || !has_record_type(c.game.data, *space, "WRLD")) return num(0);
  std::optional<ScriptValue> value = get_form_field(c.game, *space, "ONAM", field);
  if (!value) return num(0);
  return num(value_into_number(std::move(*value)).value_or(0));
}

}  // namespace

ScriptValue worldspace_offset_x(const Itr1Call& c) { return worldspace_value(c, "cell_x_offset"); }
ScriptValue worldspace_offset_y(const Itr1Call& c) { return worldspace_value(c, "cell_y_offset"); }
ScriptValue worldspace_offset_scale(const Itr1Call& c) { return worldspace_value(c, "world_map_scale"); }

ScriptValue item_mod_flags(const Itr1Call& c) {
  Game& g = c.game;
  // The receiver must be a temporary reference that stands for an item in a container; the pair
  // names both.
  const auto held = c.receiver ? temp_inventory_pair(g, *c.receiver) : std::nullopt;
  if (!held) return num(0);
  const auto [container, item] = *held;
  const sim::SimResult<sim::Inventory*> inventory = sim::inventory_mut(g.sim, container);
  if (!inventory) return num(0);
  // Both commands work from the first stack of the item; an item that is absent or has no stacks
  // is handled as a null pointer.
  auto it = (*inventory)->items.find(item);
  const snap::ItemStack* first =
      it == (*inventory)->items.end() || it->second.empty() ? nullptr : &it->second.front();
  if (c.name == "getitemmodflags") return num(first != nullptr ? first->extra.mods : 0);
  // Three bits are kept, so 9 becomes 1. Without an argument the flags are 1, not 0.
  const std::uint8_t flags = c.number(0) ? static_cast<std::uint8_t>(itr1_integer(*c.number(0)) & 0x7) : 1;
  if (first == nullptr) return num(0);
  // Copied because `first` points into the inventory that the next call is given to change.
  const sim::ItemExtra pattern = first->extra;
  return num(sim::set_unit_mods(**inventory, item, pattern, flags) ? 1 : 0);
}

}  // namespace ziz::game
