// The game queries of the host: names, pronouns, record types, plugins,
// record fields, last hits, settings, texts, actor-value codes, what a
// ForEach walks, random numbers and the first-time tests.

#include <cmath>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/base_flags.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/ammo_records.hpp"
#include "ziz/game/extender/jip_shared/quest_flags.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/host/game_host.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr FormId CAMERA_OVERLAY_FIRST = 0xFE7F0001;
constexpr FormId CAMERA_OVERLAY_SECOND = 0xFE7F0002;

// The running game's state comes first and the placed record second. World data may be absent, in
// which case only live references are found.
std::optional<FormId> base_of_reference(const Game& game, FormId id) {
  if (const sim::RefState* live = game.sim.live_ref(id)) return live->base;
  if (const snap::PlacedRef* placed = game.sim.world_data ? game.sim.world_data->placed_ref(id) : nullptr)
    return placed->base;
  return std::nullopt;
}

// Null both for a base without a record and for one of another kind, such as a creature. Callers
// read it as a base that gives no sex.
const snap::ActorBaseData* npc_record(const Game& game, FormId base) {
  auto it = game.data.actor_bases.find(base);
  if (it == game.data.actor_bases.end() || it->second.signature != snap::Signature{'N', 'P', 'C', '_'}) return nullptr;
  return &it->second;
}

// The base that supplies a base form's traits, at most 16 template hops.
FormId traits_base(const Game& game, FormId base) {
  const TemplateAnswer t = template_chain(game, base, 0, game.sim.player_level(), false, TemplateAspect::Traits);
  // A chain that ends without a record falls back to the base it started from.
  return t.record != nullptr ? t.base : base;
}

}  // namespace

// The full qualification matters: a plain form_name would find this member and call it again.
std::optional<std::string> GameHost::form_name(FormId id) { return ziz::game::form_name(game, id); }

// What the index means depends on the record: for ammunition it picks one of three names, for a
// faction it is the rank. Other record types have no component text.
std::optional<std::string> GameHost::form_component_text(FormId id, std::int32_t index) {
  if (id == 0) return std::nullopt;
  // A clone reads as the form its clones end at, but keeps the edits the
  // game made to the clone itself.
  const FormId form = resolve_form_id(game, id).value_or(id);
  const FormId source = clone_source(game, form);
  const std::optional<std::string> type = record_type(game.data, source);
  if (type == "AMMO") {
    // The names as the game has them now: a script's SetAmmoName first.
    if (!game.data.plugin_records.records.contains(source)) return std::nullopt;
    // Asked for the clone itself and not its source, so that names changed on the clone are the
    // ones read.
    const std::optional<AmmoInfo> ammo = ammo_info(game, form);
    if (!ammo) return std::nullopt;
    // Index 1 is the short name and 2 the abbreviation. Every other index, negative ones included,
    // gives the full name.
    const std::optional<std::string>& text = index == 1 ? ammo->short_name : index == 2 ? ammo->abbreviation : ammo->full_name;
    return text.value_or(std::string());
  }
  if (type == "FACT") {
    if (index < 0) return std::nullopt;
    // A title set during the game wins over the record's, and one set on the clone wins over one
    // set on its source.
    for (const FormId titled : {form, source})
      if (auto it = game.rank_titles.find({titled, index, false}); it != game.rank_titles.end()) return it->second;
    const auto ranks = faction_rank_titles(game.data, source);
    // Negative ranks have already left above, so the cast cannot wrap. A rank past the last title
    // is an empty text, not a missing one.
    if (static_cast<std::size_t>(index) >= ranks.size()) return std::string();
    return ranks[static_cast<std::size_t>(index)].first;
  }
  return std::nullopt;
}

// The kind is o for the object form, p for the possessive and s for the subject. A form with a
// known sex gives him, his, he or the female forms, a known form without one gives it or its, and
// an unknown form gives an empty text.
std::string GameHost::pronoun(FormId id, char32_t kind) {
  if (id == 0 || (kind != U'o' && kind != U'p' && kind != U's')) return {};
  std::optional<bool> female;
  bool known = false;
  // An actor's sex is the one GetIsSex answers: the chosen character or an
  // override, else the base the actor was given when the game was made.
  if (id == PLAYER_REF) {
    known = true;
    // The sex is asked for only when something can supply it: the chosen look, an override or an
    // NPC_ record. Otherwise the player reads as it.
    if (game.player.look || game.player.female || npc_record(game, PLAYER_BASE) != nullptr)
      female = actor_is_female(game, PLAYER_REF);
  } else if (auto base = base_of_reference(game, id)) {
    known = true;
    const TemplateAnswer t = template_source(game, *base, id, TemplateAspect::Traits);
    // A creature's base is no NPC_ record, so female stays unset and the creature is called it.
    if (npc_record(game, t.record != nullptr ? t.base : *base) != nullptr) female = actor_is_female(game, id);
  } else if (const FormId source = clone_source(game, id); npc_record(game, source) != nullptr) {
    known = true;
    // The base that gives the traits, with the running game's edit of its
    // female flag before the record's.
    const FormId traits = traits_base(game, source);
    const FormId record = npc_record(game, traits) != nullptr ? traits : source;
    // An edit made to a clone is filed under the clone's own id, so that id is used when the
    // traits come from its own record. Traits that come from a template are looked up under the
    // template's base.
    const std::optional<std::uint32_t> flags = actor_base_flags_override(game, record == source ? id : record);
    // Bit 0 of the flags is the female flag, and an override replaces the record's value whole.
    female = flags ? (*flags & 1u) != 0 : npc_record(game, record)->female;
  } else {
    known = game.data.record_types.contains(id) || sim::form_signature(*game.sim.sim, id).has_value();
  }
  if (female) {
    if (*female) return kind == U'o' ? "her" : kind == U'p' ? "her" : "she";
    return kind == U'o' ? "him" : kind == U'p' ? "his" : "he";
  }
  if (!known) return {};
  return kind == U'p' ? "its" : "it";
}

// A form list gives its members and a reference gives one temporary reference for each item it
// holds. A deleted reference, or one without an inventory, is an empty walk, while an id that is
// neither has no answer.
std::optional<std::vector<FormId>> GameHost::items_of(FormId id) {
  if (record_type(game.data, id) == "FLST") return form_list_members(game, id);
  auto state = sim::ref_mut(game.sim, id);
  if (!state) return std::nullopt;
  const sim::RefState& ref = **state;
  std::vector<FormId> out;
  if (ref.deleted || !ref.inventory) return out;
  // The items are gathered first, so the loop below does not walk the inventory while
  // temp_inventory_ref works on the game. Items with less than one unit are left out.
  const std::vector<std::pair<FormId, std::int32_t>> counts = [&] {
    std::vector<std::pair<FormId, std::int32_t>> c;
    for (const auto& [item, stacks] : ref.inventory->items)
      if (sim::item_units(*ref.inventory, item) >= 1) c.emplace_back(item, 0);
    return c;
  }();
  for (const auto& [item, unused] : counts) {
    auto temp = temp_inventory_ref(game, id, item);
    if (!temp) break;  // the table is full: the walk stops where the game stops
    out.push_back(*temp);
  }
  return out;
}

// Scales 32 random bits to the range from 0 up to but not including 1: 0x80000000 gives 0.5 and
// the largest draw gives 1 - 2^-32.
double GameHost::random_unit() { return static_cast<double>(game.rng.next_u32()) * 0x1p-32; }

// The order of the tests decides. Ids marked typeless are turned away first, then come forms made
// during the game, then records, and a reference is typed by its base only when nothing before has
// answered.
std::optional<std::string> GameHost::form_type(FormId id) {
  if (game.typeless_ids.contains(id)) return std::nullopt;
  if (temp_inventory_pair(game, id)) return "REFR";
  if (game.compiled_scripts.contains(id) || game.lambda_handles.contains(id)) return "SCPT";
  // A clone TempCloneForm made has its source's record type, through a
  // chain of clones too.
  if (auto type = record_type(game.data, clone_source(game, id))) return type;
  if (id == PLAYER_REF) return "ACHR";
  if (id == CAMERA_OVERLAY_FIRST || id == CAMERA_OVERLAY_SECOND) return "REFR";
  if (auto base = base_of_reference(game, id)) {
    std::optional<std::string> base_type = record_type(game.data, clone_source(game, *base));
    // A base without a record type in the data may still be known to the simulation, so its
    // signature is asked for there.
    if (!base_type) {
      if (auto sig = sim::form_signature(*game.sim.sim, *base)) base_type = std::string(sig->begin(), sig->end());
    }
    // The type of a reference follows its base: NPC_ gives ACHR, CREA gives ACRE, and everything
    // else, a base of unknown type included, gives REFR.
    if (base_type == "NPC_") return "ACHR";
    if (base_type == "CREA") return "ACRE";
    return "REFR";
  }
  return std::nullopt;
}

std::optional<FormId> GameHost::resolve_form(FormId id) { return resolve_form_id(game, id); }

// The index is the position in plugin_names, the one mod_name takes back. Case is ignored, and the
// first match wins.
std::optional<std::uint32_t> GameHost::mod_index(std::string_view plugin) {
  const auto& names = game.data.plugin_names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (iequals(names[i], plugin)) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

std::optional<std::string> GameHost::mod_name(std::uint32_t index) {
  if (index >= game.data.plugin_names.size()) return std::nullopt;
  return game.data.plugin_names[index];
}

std::optional<ScriptValue> GameHost::form_field(FormId id, std::string_view tag, std::string_view path) {
  return get_form_field(game, id, tag, path);
}

// There is no answer for an actor without a recorded hit or for an unknown field. A hit that lacks
// an attacker, weapon or projectile answers with the null reference instead.
std::optional<ScriptValue> GameHost::last_hit(FormId actor, std::string_view field, std::uint64_t index) {
  auto it = game.last_hits.find(actor);
  if (it == game.last_hits.end()) return std::nullopt;
  const LastHit& hit = it->second;
  if (field == "attacker") return ScriptValue::ref(hit.attacker.value_or(0));
  if (field == "weapon") return ScriptValue::ref(hit.weapon.value_or(0));
  if (field == "projectile") return ScriptValue::ref(hit.projectile.value_or(0));
  if (field == "health") return ScriptValue::num(hit.health);
  if (field == "fatigue") return ScriptValue::num(hit.fatigue);
  if (field == "limb") return ScriptValue::num(hit.limb);
  if (field == "base_weapon") return ScriptValue::num(hit.base_weapon);
  // Reads one of the bits 0 to 15: with flags 6, index 1 gives 1 and index 0 gives 0. A higher
  // index gives 0, which also keeps the shift within range.
  if (field == "flag") return ScriptValue::num(index > 15 ? 0.0 : static_cast<double>((hit.flags >> index) & 1u));
  if (field == "3d") {
    std::vector<script::ArrayElement> elements;
    // The point is dereferenced without a test, so each caller below checks first that it is
    // there.
    auto add = [&](const std::optional<std::array<float, 3>>& p) {
      for (float f : *p) {
        // The key is the number of elements before this one is added, so one point gives keys 0 to
        // 2 and two points give 0 to 5 in one flat list.
        elements.emplace_back(script::ArrayKey(static_cast<double>(elements.size())),
                              ScriptValue::num(static_cast<double>(f)));
      }
    };
    if (index == 0 && hit.first_point) add(hit.first_point);
    else if (index == 1 && hit.second_point) add(hit.second_point);
    else if (index == 2 && hit.first_point && hit.second_point) {
      add(hit.first_point);
      add(hit.second_point);
    } else {
      return std::nullopt;
    }
    return ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::List, std::move(elements)));
  }
  return std::nullopt;
}

// A name set during the game is found under the id asked for, with a key such as BPTD#3/BPTN for
// part 3. An edit that is not a string is passed over.
std::optional<std::string> GameHost::body_part_name(FormId id, std::int64_t part) {
  const auto& edits = game.field_edits.values;
  if (auto it = edits.find({id, fmt::format("BPTD#{}/BPTN", part)}); it != edits.end() && it->second.is_str())
    return it->second.as_str()->text;
  // An unedited clone names its parts as the form its clones end at.
  return record_body_part_name(game.data, clone_source(game, id), part);
}

std::optional<ScriptValue> GameHost::host_game_setting(std::string_view name) {
  const snap::Setting* s = sim::game_setting(game.sim, name);
  if (s == nullptr) return std::nullopt;
  if (const float* f = std::get_if<float>(s)) return ScriptValue::num(static_cast<double>(*f));
  // Integers pass through float, so large ones lose their lowest digits: 16777217 reads as
  // 16777216.
  if (const std::int32_t* i = std::get_if<std::int32_t>(s))
    return ScriptValue::num(static_cast<double>(static_cast<float>(*i)));
  if (const std::string* t = std::get_if<std::string>(s)) return ScriptValue::str(*t);
  return std::nullopt;
}

std::optional<std::string> GameHost::indexed_text(FormId quest_id, std::int32_t index) {
  return objective_display_text(game, quest_id, index);
}

// The reason for a failed parse is dropped, and the caller only learns that there is no code.
std::optional<std::uint16_t> GameHost::actor_value_code(std::string_view text) {
  auto code = parse_paid_actor_value(game, text);
  if (!code) return std::nullopt;
  return *code;
}

// Asking also marks the unit: insert reports true for the first call with a label and false
// afterwards. Loads and restarts have separate sets, so one does not use up the other, and units
// with equal labels count as one.
bool GameHost::first_time(bool restarted) {
  auto& set = restarted ? game.game_restarted_units : game.game_loaded_units;
  return set.insert(unit_label(unit)).second;
}

}  // namespace ziz::game
