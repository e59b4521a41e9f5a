/*
 * Decides which sorting tag and which icon file an item gets. ysi_item_icon first asks
 * ysi_item_tag, which takes an override or lets TagSearch walk the candidate rules, and
 * ysi_rule_matches judges each rule key by key. Answers have three values: a condition that cannot
 * be judged is Undecided, and an undecided rule can withhold a tag but never give one. The
 * configuration and the rule index are built on first use and kept in the Game, the configuration
 * first because the index is made from its rules. Form lists searched on the way are counted and
 * charged to the work budget at the end.
 */
#include "ziz/game/extender/ysi_tags.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <set>
#include <span>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/form_lists.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/form_tests.hpp"
#include "ziz/game/extender/nvse_lutana/recipes.hpp"
#include "ziz/game/extender/projectile_records.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/runs/equipped_ammo.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/lazy_tables.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::ScriptValue;
using Sig = std::array<std::uint8_t, 4>;

// The array of five is four letters and the closing zero, so a signature of another length does
// not compile.
constexpr Sig sig(const char (&s)[5]) {
  return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]), static_cast<std::uint8_t>(s[2]),
          static_cast<std::uint8_t>(s[3])};
}
constexpr Sig ARMO = sig("ARMO"), WEAP = sig("WEAP"), ALCH = sig("ALCH"), FLST = sig("FLST");

// At most this many form lists are opened by one nested search.
constexpr std::size_t NESTED_LIST_LIMIT = 256;

const JsonValue* member(const JsonObject& o, std::string_view key) {
  for (const JsonMember& m : o)
    if (m.key == key) return &m.value;
  return nullptr;
}

// Empty for a form the game data has no record type for; such a form is then of no wanted type in
// the tests below.
std::optional<Sig> signature_of(const Game& game, FormId form) {
  auto it = game.data.record_types.find(form);
  if (it == game.data.record_types.end()) return std::nullopt;
  return it->second;
}

bool is_form_list(const Game& game, FormId form) { return signature_of(game, form) == FLST; }

// A JSON integer: signed, or unsigned within the signed range. Floats,
// 1.0 included, are not.
std::optional<std::int64_t> json_integer(const JsonValue& v) {
  if (const std::int64_t* i = v.get_if<std::int64_t>()) return *i;
  if (const std::uint64_t* u = v.get_if<std::uint64_t>())
    if (*u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(*u);
  return std::nullopt;
}

RuleOutcome outcome(bool match) { return match ? RuleOutcome::Match : RuleOutcome::NoMatch; }

// An array's answer from its elements' answers: a match wins, else an
// undecided element, else no match (so an empty array gives no match).
struct Combined {
  bool matched = false;
  bool undecided = false;
  void add(RuleOutcome o) {
    if (o == RuleOutcome::Match) matched = true;
    if (o == RuleOutcome::Undecided) undecided = true;
  }
  RuleOutcome result() const {
    if (matched) return RuleOutcome::Match;
    return undecided ? RuleOutcome::Undecided : RuleOutcome::NoMatch;
  }
};

// Takes one integer or an array of them. With [1, "x", 3] the property 3 is a match in spite of
// the string, while 4 is undecided, because the string might have meant it.
RuleOutcome json_integer_set_matches(const JsonValue& set, std::int64_t property) {
  if (const JsonArray* list = set.get_if<JsonArray>()) {
    Combined c;
    for (const JsonValue& v : *list) {
      const auto i = json_integer(v);
      c.add(!i ? RuleOutcome::Undecided : outcome(*i == property));
      if (c.matched) break;
    }
    return c.result();
  }
  const auto i = json_integer(set);
  return i ? outcome(*i == property) : RuleOutcome::Undecided;
}

// true, false, 1 or 0; the armour slot keys also take -1 for false.
std::optional<bool> json_switch(const JsonValue& v, bool minus_one_is_false = false) {
  if (const bool* b = v.get_if<bool>()) return *b;
  const auto i = json_integer(v);
  // An empty i equals none of these numbers, so a value that is neither a boolean nor an integer
  // falls through to nullopt.
  if (i == 1) return true;
  if (i == 0 || (minus_one_is_false && i == -1)) return false;
  return std::nullopt;
}

// Compares in both directions: a rule that says false matches a form that lacks the property.
RuleOutcome switch_matches(const JsonValue& v, bool property, bool minus_one_is_false = false) {
  const auto s = json_switch(v, minus_one_is_false);
  return s ? outcome(*s == property) : RuleOutcome::Undecided;
}

// A record field as a number: none when absent, NaN when it is no finite
// number; else truncated toward zero and saturated.
struct FieldNumber {
  // Present with an empty value means that the field is there but holds no finite number;
  // weapon_field_equals treats that differently from an absent field.
  bool present = false;
  std::optional<std::int64_t> value;
};

std::int64_t saturate(double x) {
  return saturate_cast<std::int64_t>(x);
}

FieldNumber field_number(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const std::optional<ScriptValue> v = get_form_field(game, form, tag, path);
  if (!v) return {};
  const ScriptValue::Num* n = v->as_num();
  if (n == nullptr || !std::isfinite(n->value)) return {true, std::nullopt};
  return {true, saturate(n->value)};
}

// The walk's view of one rule.
struct RuleView {
  // A reference, like game below: the view is made for one call of ysi_rule_matches and must not
  // outlive the rule.
  const JsonObject& object;
  const Game& game;
  FormId form;
  FormId source;  // the clone source
  const PluginPositions* plugins;
  // A pointer to the caller's counter, so that the const tests can add to it; null switches the
  // counting off.
  std::uint64_t* walked = nullptr;  // members of the lists searched, when counted
  // False when "formlist" holds anything but 0, 1 or 2; form_test then judges no form at all.
  bool formlist_valid = true;
  std::int64_t form_mode = 0;
  // The answer of a key that is about another record type than the form's. ysi_rule_matches sets
  // it before the first key is judged.
  RuleOutcome gate = RuleOutcome::NoMatch;

  std::optional<Sig> signature() const { return signature_of(game, form); }
  void walk(std::uint64_t members) const {
    if (walked != nullptr) *walked += members;
  }
  // The type gate: the form is of that record type, else the gate value.
  std::optional<RuleOutcome> gated(const Sig& wanted) const {
    // A form without a known record type also takes the gate value, since an empty optional
    // differs from any signature.
    if (signature() != wanted) return gate;
    return std::nullopt;
  }
};

// The result is the position in the load order, which callers use as the top byte of a form id and
// so have to check against 255.
std::optional<std::size_t> first_plugin_ignoring_case(const Game& game, std::string_view name) {
  const auto& plugins = game.data.plugin_names;
  for (std::size_t i = 0; i < plugins.size(); ++i)
    if (iequals(plugins[i], name)) return i;
  return std::nullopt;
}

// ---- armour ---------------------------------------------------------------------

struct SlotKey {
  std::string_view key;
  unsigned bit;
};
// Each key with the number of its bit in the biped flags: "armorHat" has 10, so armor_slot tests
// the mask 0x400.
constexpr std::array<SlotKey, 11> ARMOR_SLOTS{{{"armorHead", 0},
                                               {"armorHair", 1},
                                               {"armorUpperBody", 2},
                                               {"armorPipBoy", 6},
                                               {"armorBackpack", 7},
                                               {"armorHeadband", 9},
                                               {"armorHat", 10},
                                               {"armorEyeglasses", 11},
                                               {"armorMask", 14},
                                               {"armorChoker", 15},
                                               {"armorMouthObject", 16}}};

RuleOutcome armor_slot(const RuleView& r, const JsonValue& v, unsigned bit) {
  if (auto g = r.gated(ARMO)) return *g;
  // A missing or unusable field counts as no flags set, so a rule with "armorHead": false matches
  // such armour.
  const FieldNumber f = field_number(r.game, r.form, "BMDT", "biped_flags");
  const std::uint64_t flags = f.value ? static_cast<std::uint64_t>(*f.value) : 0;
  return switch_matches(v, ((flags >> bit) & 1) != 0, true);
}

// Reduces the flags to one class number, with 0x80 tested before 0x08: flags of 0x88 give 3, 0x08
// alone gives 2, neither gives 1. The rule may name one class or an array of them.
RuleOutcome armor_class(const RuleView& r, const JsonValue& v) {
  if (auto g = r.gated(ARMO)) return *g;
  const double general = record_number_field(r.game, r.form, "BMDT", "general_flags");
  // The comparison also turns NaN into no flags, because NaN is not greater than zero.
  const std::uint64_t flags = general > 0 ? saturate_cast<std::uint64_t>(general) : 0;
  const std::int64_t cls = (flags & 0x80) != 0 ? 3 : (flags & 0x08) != 0 ? 2 : 1;
  return json_integer_set_matches(v, cls);
}

RuleOutcome armor_power(const RuleView& r, const JsonValue& v) {
  if (auto g = r.gated(ARMO)) return *g;
  // Either source is enough: the game's own set of power armour or the flag the simulation holds
  // for the form.
  const bool power = r.game.power_armor.contains(r.form) || sim::base_flag(r.game.sim, r.form);
  return switch_matches(v, power);
}

// The wanted number is checked before the type gate, unlike in the other armour keys, so a string
// or a negative number leaves the rule undecided for a weapon too. Fractions are accepted here,
// and the test is "at least": a threshold of 12 satisfies a wanted 10.5.
RuleOutcome armor_dt(const RuleView& r, const JsonValue& v) {
  double wanted = 0;
  if (const double* d = v.get_if<double>()) wanted = *d;
  else if (const std::uint64_t* u = v.get_if<std::uint64_t>()) wanted = static_cast<double>(*u);
  else if (const std::int64_t* i = v.get_if<std::int64_t>()) wanted = static_cast<double>(*i);
  else return RuleOutcome::Undecided;
  if (!std::isfinite(wanted) || wanted < 0) return RuleOutcome::Undecided;
  if (auto g = r.gated(ARMO)) return *g;
  // The simulation's value for the form comes first, then that of its clone source, then the
  // record field. If none gives a number the threshold stays 0, which still satisfies a wanted 0.
  std::optional<float> dt = sim::base_damage_threshold(r.game.sim, r.form);
  if (!dt) dt = sim::base_damage_threshold(r.game.sim, r.source);
  double threshold = 0;
  if (dt) {
    threshold = *dt;
  } else if (std::optional<ScriptValue> f = get_form_field(r.game, r.form, "DNAM", "damage_threshold")) {
    if (const ScriptValue::Num* n = f->as_num(); n != nullptr && std::isfinite(n->value)) threshold = n->value;
  }
  if (std::isnan(threshold)) return RuleOutcome::NoMatch;
  return outcome(threshold >= wanted);
}

// ---- weapons --------------------------------------------------------------------

RuleOutcome weapon_field_equals(const RuleView& r, const JsonValue& v, std::string_view tag, std::string_view path,
                                bool absent_is_zero) {
  if (auto g = r.gated(WEAP)) return *g;
  const FieldNumber f = field_number(r.game, r.form, tag, path);
  // Only an absent field reads as 0; a field that is present without a finite number goes on to
  // the undecided answer.
  if (!f.present && absent_is_zero) return json_integer_set_matches(v, 0);
  if (!f.value) return RuleOutcome::Undecided;
  return json_integer_set_matches(v, *f.value);
}

// Takes a single integer; an array is undecided here, unlike in the keys that go through
// json_integer_set_matches.
RuleOutcome weapon_skill(const RuleView& r, const JsonValue& v) {
  if (auto g = r.gated(WEAP)) return *g;
  const FieldNumber f = field_number(r.game, r.form, "DNAM", "skill");
  const auto wanted = json_integer(v);
  if (!f.value || !wanted) return RuleOutcome::Undecided;
  return outcome(*f.value == *wanted);
}

// The wanted number is a lower limit: a field of 12 matches a rule that says 10, and one of 9 does
// not. Arrays are undecided.
RuleOutcome weapon_field_at_least(const RuleView& r, const JsonValue& v, std::string_view tag, std::string_view path) {
  if (auto g = r.gated(WEAP)) return *g;
  const FieldNumber f = field_number(r.game, r.form, tag, path);
  const auto wanted = json_integer(v);
  if (!f.value || !wanted) return RuleOutcome::Undecided;
  return outcome(*f.value >= *wanted);
}

RuleOutcome weapon_flag_matches(const RuleView& r, const JsonValue& v, std::uint32_t mask) {
  if (auto g = r.gated(WEAP)) return *g;
  const std::optional<std::uint32_t> flags = weapon_flags1_of_weapon(r.game, r.form);
  // Without flags there is no match even for a rule that says false.
  if (!flags) return RuleOutcome::NoMatch;
  return switch_matches(v, (*flags & mask) != 0);
}

// The weapon's ammunition: its NAM0 form, or the members of that form list.
std::vector<FormId> weapon_ammo_list(const Game& game, FormId weapon) { return weapon_ammo_types(game, weapon); }

// Judges the rule's local form ids against the ammunition the weapon takes. The ids have meaning
// only together with the plugin named by "ammoMod", so without that string the key is undecided. A
// plugin that is not loaded is a plain no match, since none of its forms can be in the list.
RuleOutcome ammo_form(const RuleView& r, const JsonValue& v) {
  if (auto g = r.gated(WEAP)) return *g;
  const JsonValue* mod = member(r.object, "ammoMod");
  if (mod == nullptr || !mod->is_string()) return RuleOutcome::Undecided;
  const auto plugin = first_plugin_ignoring_case(r.game, *mod->get_if<JsonString>());
  if (!plugin) return RuleOutcome::NoMatch;
  // The plugin's position has to fit the top byte of a form id.
  if (*plugin > 255) return RuleOutcome::Undecided;
  const std::vector<FormId> ammo = weapon_ammo_list(r.game, r.form);
  // Counted by the size of the whole list, however early the search below stops.
  r.walk(ammo.size());
  const auto held = [&](std::uint32_t local) {
    // Plugin position 3 and local id 0x001234 give the form id 0x03001234.
    const FormId id = static_cast<FormId>(*plugin << 24) | local;
    return std::ranges::find(ammo, id) != ammo.end();
  };
  if (const JsonArray* list = v.get_if<JsonArray>()) {
    Combined c;
    for (const JsonValue& e : *list) {
      const auto local = parse_local_form_id(e);
      c.add(!local ? RuleOutcome::Undecided : outcome(held(*local)));
      if (c.matched) break;
    }
    return c.result();
  }
  const auto local = parse_local_form_id(v);
  if (!local) return RuleOutcome::Undecided;
  return outcome(held(*local));
}

// ---- aid items ------------------------------------------------------------------

RuleOutcome ingestible_flag_matches(const RuleView& r, const JsonValue& v, std::uint8_t mask) {
  if (auto g = r.gated(ALCH)) return *g;
  const auto data = ingestible_data(r.game, r.form);
  if (!data) return RuleOutcome::Undecided;
  return switch_matches(v, (data->flags & mask) != 0);
}

RuleOutcome aid_addictive(const RuleView& r, const JsonValue& v) {
  if (auto g = r.gated(ALCH)) return *g;
  const auto data = ingestible_data(r.game, r.form);
  if (!data) return RuleOutcome::Undecided;
  // The item counts as addictive when its data names a withdrawal effect; a chance or strength
  // plays no part.
  return switch_matches(v, data->withdrawal_effect.has_value());
}

RuleOutcome aid_poisonous(const RuleView& r, const JsonValue& v) {
  if (auto g = r.gated(ALCH)) return *g;
  return switch_matches(v, ingestible_is_poison(r.game, r.form));
}

// What one effect does to which actor value. The game data keeps an actor
// value where the record selects one: on the effect, else on its base
// effect, which so stand for the selectors.
struct EffectChange {
  std::uint16_t actor_value = 0;
  bool restores = false;
  bool damages = false;
  bool limb_parts = false;  // the limb-condition archetype, which names no single value
};

// Gives nothing for an effect whose base effect has no data or which selects no actor value. A
// detrimental effect damages whatever its magnitude; any other one restores only with a magnitude
// above zero, so a harmless effect of magnitude 0 does neither.
std::optional<EffectChange> effect_change(const Game& game, const snap::EffectItem& e) {
  const std::optional<snap::ItemData> base = item_data(game, e.effect);
  if (!base) return std::nullopt;
  const std::optional<std::uint16_t> code = effect_value_code(*base, e);
  if (!code) return std::nullopt;
  EffectChange c;
  c.actor_value = *code;
  c.limb_parts = base->kind == 35;
  c.damages = (base->value_a & EFFECT_DETRIMENTAL) != 0;
  c.restores = !c.damages && e.magnitude > 0;
  return c;
}

std::vector<EffectChange> effect_changes(const Game& game, FormId form) {
  std::vector<EffectChange> out;
  // What drinking it does: its effects as scripts left them.
  for (const auto& [unused, e] : magic_item_cast_effects(game, form))
    if (auto c = effect_change(game, e)) out.push_back(*c);
  return out;
}

// One body for both keys, with restores choosing which flag of an effect counts. The effects are
// gathered once and then compared with each actor value the rule names, so for an array it is
// enough that one named value is affected.
RuleOutcome aid_effect_matches(const RuleView& r, const JsonValue& v, bool restores) {
  if (auto g = r.gated(ALCH)) return *g;
  const std::vector<EffectChange> changes = effect_changes(r.game, r.form);
  const auto any = [&](std::int64_t av) {
    for (const EffectChange& c : changes)
      if (c.actor_value == av && (restores ? c.restores : c.damages)) return true;
    return false;
  };
  if (const JsonArray* list = v.get_if<JsonArray>()) {
    Combined c;
    for (const JsonValue& e : *list) {
      const auto av = json_integer(e);
      c.add(!av ? RuleOutcome::Undecided : outcome(any(*av)));
      if (c.matched) break;
    }
    return c.result();
  }
  const auto av = json_integer(v);
  return av ? outcome(any(*av)) : RuleOutcome::Undecided;
}

RuleOutcome aid_is_water(const RuleView& r, const JsonValue& v) {
  if (auto g = r.gated(ALCH)) return *g;
  bool water = false;
  for (const EffectChange& c : effect_changes(r.game, r.form))
    if (!c.limb_parts && c.actor_value == 73 && c.restores) water = true;
  return switch_matches(v, water);
}

// ---- recipes, form type, quest items ---------------------------------------------

RuleOutcome recipe_role_matches(const RuleView& r, const JsonValue& v, bool component) {
  if (sim::base_data(r.game.sim, r.source) == nullptr) return r.gate;
  bool found = false;
  for (const auto& data_recipe : r.game.data.recipes) {
    // A recipe that a script edited is read as edited.
    const snap::RecipeData& recipe = *form_info_entry(r.game, data_recipe.first);
    // The clone source of each entry is compared, so a recipe that lists a clone of the form
    // counts as well.
    for (const snap::U32I32Pair& entry : component ? recipe.pairs_a : recipe.pairs_b)
      if (clone_source(r.game, entry.id) == r.form) found = true;
    if (found) break;
  }
  return switch_matches(v, found);
}

// Compares the number of the form's record type with one integer or an array. A type without a
// number is undecided, not a mismatch.
RuleOutcome form_type(const RuleView& r, const JsonValue& v) {
  const auto s = r.signature();
  if (!s) return RuleOutcome::Undecided;
  const auto code = form_type_code(*s);
  if (!code) return RuleOutcome::Undecided;
  return json_integer_set_matches(v, *code);
}

RuleOutcome quest_item(const RuleView& r, const JsonValue& v) {
  const auto wanted = json_integer(v);
  // Only the integers 0 and 1 are taken, so true and false are undecided here. An empty wanted
  // differs from both numbers and returns too, which is why it can be dereferenced below.
  if (wanted != 0 && wanted != 1) return RuleOutcome::Undecided;
  return outcome(sim::is_quest_item(r.game.sim, r.form) == (*wanted == 1));
}

// The item-class keys; none for a key that is not one.
std::optional<RuleOutcome> item_condition(const RuleView& r, std::string_view key, const JsonValue& v) {
  for (const SlotKey& s : ARMOR_SLOTS)
    if (key == s.key) return armor_slot(r, v, s.bit);
  if (key == "formType") return form_type(r, v);
  if (key == "questItem") return quest_item(r, v);
  if (key == "armorClass") return armor_class(r, v);
  if (key == "armorPower") return armor_power(r, v);
  if (key == "armorDT") return armor_dt(r, v);
  if (key == "weaponType") {
    if (auto g = r.gated(WEAP)) return *g;
    const FieldNumber f = field_number(r.game, r.form, "DNAM", "animation_type");
    return f.value ? json_integer_set_matches(v, *f.value) : RuleOutcome::Undecided;
  }
  if (key == "weaponSkill") return weapon_skill(r, v);
  if (key == "weaponHandgrip") return weapon_field_equals(r, v, "DNAM", "grip_animation", false);
  if (key == "weaponAttackAnim") return weapon_field_equals(r, v, "DNAM", "attack_animation", false);
  // The empty path asks for the field of VNAM as a whole, and a weapon without it is judged as
  // level 0.
  if (key == "weaponSoundLevel") return weapon_field_equals(r, v, "VNAM", "", true);
  if (key == "weaponClipRounds") return weapon_field_at_least(r, v, "DATA", "clip_size");
  if (key == "weaponNumProjectiles") return weapon_field_at_least(r, v, "DNAM", "projectile_count");
  if (key == "weaponIgnoresDTDR") return weapon_flag_matches(r, v, 0x01);
  if (key == "weaponIsAutomatic") return weapon_flag_matches(r, v, 0x02);
  if (key == "weaponHasScope") return weapon_flag_matches(r, v, 0x04);
  if (key == "ammoForm") return ammo_form(r, v);
  if (key == "aidIsFood") return ingestible_flag_matches(r, v, 0x02);
  if (key == "aidIsMedicine") return ingestible_flag_matches(r, v, 0x04);
  if (key == "aidIsAddictive") return aid_addictive(r, v);
  if (key == "aidIsPoisonous") return aid_poisonous(r, v);
  if (key == "aidIsWater") return aid_is_water(r, v);
  if (key == "aidRestoresAV") return aid_effect_matches(r, v, true);
  if (key == "aidDamagesAV") return aid_effect_matches(r, v, false);
  if (key == "miscComponent") return recipe_role_matches(r, v, true);
  if (key == "miscProduct") return recipe_role_matches(r, v, false);
  return std::nullopt;
}

// ---- the "form" key ---------------------------------------------------------------

template <class Element>
RuleOutcome each_named(const JsonValue& v, const Element& element) {
  if (const JsonArray* list = v.get_if<JsonArray>()) {
    Combined c;
    for (const JsonValue& e : *list) {
      c.add(element(e));
      if (c.matched) break;
    }
    return c.result();
  }
  return element(v);
}

// Judges the "form" key in one of three modes. Mode 0 wants the exact form id. Mode 1 also accepts
// the clone source and direct membership of a form list. Mode 2 searches nested lists and the
// item's repair list as well. In every mode the ids are local to the plugin named by "mod",
// without which the key is undecided.
RuleOutcome form_test(const RuleView& r, const JsonValue& v) {
  if (!r.formlist_valid) return RuleOutcome::Undecided;
  const JsonValue* mod = member(r.object, "mod");
  if (mod == nullptr || !mod->is_string()) return RuleOutcome::Undecided;
  const std::string_view mod_name = *mod->get_if<JsonString>();
  const Game& game = r.game;

  if (r.form_mode == 0 || r.form_mode == 1) {
    // A plugin that is not loaded rules the form out in modes 0 and 1, before its ids are even
    // read.
    const auto plugin = ysi_plugin_index(game, mod_name, r.plugins);
    if (!plugin) return RuleOutcome::NoMatch;
    const bool high = *plugin > 255;
    const FormId base = high ? 0 : static_cast<FormId>(*plugin << 24);
    if (r.form_mode == 0) {
      // An empty array has nothing to decide, so it is no match even when the plugin's position is
      // too high for a form id.
      if (const JsonArray* list = v.get_if<JsonArray>(); list != nullptr && list->empty()) return RuleOutcome::NoMatch;
      if (high) return RuleOutcome::Undecided;
      return each_named(v, [&](const JsonValue& e) {
        const auto local = parse_local_form_id(e);
        // Plugin position 2 and local id 0x00ABCD name 0x0200ABCD. The clone source is left out
        // here, so a clone does not match through the form it was made from.
        return local ? outcome((base | *local) == r.form) : RuleOutcome::Undecided;
      });
    }
    return each_named(v, [&](const JsonValue& e) {
      const auto local = parse_local_form_id(e);
      if (!local || high) return RuleOutcome::Undecided;
      const FormId x = base | *local;
      const auto s = signature_of(game, x);
      // An id that the game data has no record for can match nothing, which is a decided answer.
      if (!s) return RuleOutcome::NoMatch;
      if (*s == FLST) {
        r.walk(form_list_work(game, x));
        // The source is searched separately only if it differs from the form, which avoids going
        // through the same list twice.
        return outcome(form_list_contains(game, x, r.form) ||
                       (r.source != r.form && form_list_contains(game, x, r.source)));
      }
      return outcome(x == r.form || x == r.source);
    });
  }

  // Mode 2: nested lists and the item's repair list; the load order itself.
  const auto plugin = first_plugin_ignoring_case(game, mod_name);
  if (!plugin) return RuleOutcome::NoMatch;
  if (*plugin > 255) return RuleOutcome::Undecided;
  const FormId base = static_cast<FormId>(*plugin << 24);
  // Looked up once, outside the test, because it depends on the item and not on the id being
  // tried.
  const std::optional<FormId> repair = item_repair_list(game, r.form);
  return each_named(v, [&](const JsonValue& e) {
    const auto local = parse_local_form_id(e);
    if (!local) return RuleOutcome::Undecided;
    const FormId x = base | *local;
    const auto s = signature_of(game, x);
    if (!s) return RuleOutcome::NoMatch;
    if (*s == FLST)
      return outcome(repair == x || form_list_contains_nested(game, x, r.form, r.walked) ||
                     (r.source != r.form && form_list_contains_nested(game, x, r.source, r.walked)));
    return outcome(x == r.form || x == r.source);
  });
}

}  // namespace

std::optional<std::uint16_t> form_type_code(const std::array<std::uint8_t, 4>& signature) {
  return form_type_number(signature);
}

// The map's keys are expected in lower case, so the name is lowered before the lookup. Without a
// map the load order is scanned, ignoring case; either way nullopt means that the plugin is not
// there.
std::optional<std::size_t> ysi_plugin_index(const Game& game, std::string_view name, const PluginPositions* map) {
  if (map != nullptr) {
    auto it = map->find(ascii_lowercase(name));
    if (it == map->end()) return std::nullopt;
    return it->second;
  }
  return first_plugin_ignoring_case(game, name);
}

std::optional<FormId> item_repair_list(const Game& game, FormId item) {
  // The outer optional says whether the field was edited at all, the inner one what it was set to.
  // An edit to a null or non-form value gives a filled outer and an empty inner optional, so "no
  // repair list" hides the record's own list.
  const auto edited = [&](FormId form) -> std::optional<std::optional<FormId>> {
    const ScriptValue* v = game.field_edits.find(form, "REPL/");
    if (v == nullptr) return std::nullopt;
    const ScriptValue::Ref* ref = v->as_ref();
    if (ref == nullptr || ref->id == 0) return std::optional<FormId>{};
    return std::optional<FormId>{ref->id};
  };
  // The item's own edit wins over one on its clone source, and both win over the list in the game
  // data, which is looked up under the source.
  if (auto e = edited(item)) return *e;
  const FormId source = clone_source(game, item);
  if (source != item)
    if (auto e = edited(source)) return *e;
  auto it = game.data.repair_lists.find(source);
  if (it == game.data.repair_lists.end()) return std::nullopt;
  return it->second;
}

// Searches breadth first from the given list. A member counts if it is the target or a clone of
// it; the starting list itself is not compared. Lists still waiting when the limit on opened lists
// is reached are not looked into, and the answer is then false.
bool form_list_contains_nested(const Game& game, FormId list, FormId target, std::uint64_t* walked) {
  std::deque<FormId> queue{list};
  std::set<FormId> visited{list};
  for (std::size_t opened = 0; !queue.empty() && opened < NESTED_LIST_LIMIT; ++opened) {
    const FormId current = queue.front();
    queue.pop_front();
    // Added before the list is read, so a list in which the target is found also counts.
    if (walked != nullptr) *walked += form_list_work(game, current);
    for (FormId m : form_list_members(game, current)) {
      if (m == target || clone_source(game, m) == target) return true;
      // A list enters the queue only the first time it is seen, so lists that contain each other
      // do not keep the search going round. The type is asked first, which keeps plain members out
      // of the visited set.
      if (is_form_list(game, m) && visited.insert(m).second) queue.push_back(m);
    }
  }
  return false;
}

// Joins all keys of a rule with "and". One NoMatch settles the rule at once, whereas an undecided
// key is only remembered, because a later key may still rule the form out. A rule with nothing but
// a tag and a priority has no condition and matches every form.
RuleOutcome ysi_rule_matches(const YsiRule& rule, const Game& game, FormId form, const PluginPositions* plugin_index,
                             std::uint64_t* walked) {
  // Static, because the view keeps a reference to it when the rule's conditions are no object.
  static const JsonObject empty;
  const JsonObject* object = rule.conditions.get_if<JsonObject>();
  RuleView r{object != nullptr ? *object : empty, game, form, clone_source(game, form), plugin_index, walked};

  RuleOutcome running = RuleOutcome::Match;
  if (const JsonValue* formlist = member(r.object, "formlist")) {
    const auto mode = json_integer(*formlist);
    if (mode && *mode >= 0 && *mode <= 2) {
      r.form_mode = *mode;
    } else {
      // A mode such as 3 or "1" makes the rule undecided at best; its other keys are still judged
      // and can give NoMatch.
      r.formlist_valid = false;
      running = RuleOutcome::Undecided;
    }
  }
  const bool has_form = member(r.object, "form") != nullptr;
  // With an exact form named, keys for other record types are passed over: an armour named in
  // "form" is not turned away by a "weaponSkill" in the same rule. In modes 1 and 2, or without
  // "form", such a key rules the armour out.
  r.gate = has_form && r.form_mode == 0 && r.formlist_valid ? RuleOutcome::Match : RuleOutcome::NoMatch;

  for (const JsonMember& m : r.object) {
    const std::string_view key = m.key;
    // These keys are no conditions of their own; "mod", "formlist" and "ammoMod" are read by the
    // tests they belong to.
    if (key == "tag" || key == "mod" || key == "priority" || key == "formlist" || key == "ammoMod") continue;
    RuleOutcome o = RuleOutcome::Undecided;
    if (key == "form") o = form_test(r, m.value);
    else if (auto c = item_condition(r, key, m.value)) o = *c;
    if (o == RuleOutcome::NoMatch) return RuleOutcome::NoMatch;
    if (o == RuleOutcome::Undecided) running = RuleOutcome::Undecided;
  }
  // A helper key whose main key is missing restricts nothing that can be tested, so the rule is
  // left undecided. This comes after the loop so that a clear NoMatch still wins.
  if (!has_form && (member(r.object, "mod") != nullptr || member(r.object, "formlist") != nullptr))
    return RuleOutcome::Undecided;
  if (member(r.object, "ammoMod") != nullptr && member(r.object, "ammoForm") == nullptr) return RuleOutcome::Undecided;
  return running;
}

// ---- tags and icons ---------------------------------------------------------------

const Result<YsiConfig>& ysi_config_of(Game& game) {
  // A failed load is stored as well, so its files are not read again on the next call. The
  // reference returned points into the Game and ends with the stored result.
  if (!game.ysi_config) game.ysi_config = load_ysi_config();
  return *game.ysi_config;
}

namespace {

// Gathers the answers of rules over one or more candidate lists, so a later walk can raise or tie
// what an earlier one found. The tags are views into the configuration's rules, which have to stay
// in place until verdict has copied the winner.
struct TagSearch {
  bool found = false;
  std::int64_t best = 0;
  std::vector<std::string_view> tags;  // distinct, at the best priority
  bool undecided = false;
  std::int64_t undecided_best = 0;
  std::uint64_t walked = 0;  // members of the lists the rules searched

  // Asks the rules of one candidate list, which run by descending priority.
  void walk(const YsiConfig& config, std::span<const std::size_t> list, const Game& game, FormId form,
            const PluginPositions* plugins) {
    for (std::size_t p : list) {
      // A position beyond the rules is passed over rather than read.
      if (p >= config.tag_rules.size()) continue;
      const YsiRule& rule = config.tag_rules[p];
      // The list runs downward, so nothing after this rule can beat or tie the best match, and an
      // undecided rule down there could not outrank it either. Rules of equal priority are still
      // asked, since they may tie.
      if (found && rule.priority < best) return;
      switch (ysi_rule_matches(rule, game, form, plugins, &walked)) {
        case RuleOutcome::NoMatch:
          break;
        case RuleOutcome::Undecided:
          // The first undecided rule sets the value without comparing: priorities may be negative,
          // and the initial 0 would win over -5.
          undecided_best = undecided ? std::max(undecided_best, rule.priority) : rule.priority;
          undecided = true;
          break;
        case RuleOutcome::Match:
          if (!found || rule.priority > best) {
            found = true;
            best = rule.priority;
            // A higher match drops the tags collected so far; one at the same priority adds its
            // tag unless it is already there, so two rules with the same tag are no tie.
            tags.assign(1, rule.tag);
          } else if (rule.priority == best && std::ranges::find(tags, std::string_view(rule.tag)) == tags.end()) {
            tags.push_back(rule.tag);
          }
          break;
      }
    }
  }

  // One tag, or none: no match, an undecided rule that could outrank the
  // best match, or a tie of different tags.
  std::optional<std::string> verdict() const {
    if (!found) return std::nullopt;
    // With a best match at 5, an undecided rule at 5 or 7 withholds the tag, while one at 3
    // changes nothing.
    if (undecided && undecided_best >= best) return std::nullopt;
    if (tags.size() != 1 || tags.front().empty()) return std::nullopt;
    return std::string(tags.front());
  }
};

}  // namespace

// Gives the item's tag, or nullopt when there is none, when the configuration failed to load, or
// when the work could not be paid for. Only the last case sets unpaid, and nothing here sets it to
// false, so the caller has to clear it first.
std::optional<std::string> ysi_item_tag(Game& game, FormId form, bool* unpaid) {
  // An override is answered before the configuration is touched, so it holds even if the files
  // cannot be loaded. An empty one means that the item has no tag.
  if (auto it = game.ysi_tag_overrides.find(form); it != game.ysi_tag_overrides.end()) {
    if (it->second.empty()) return std::nullopt;
    return it->second;
  }
  const Result<YsiConfig>& config = ysi_config_of(game);
  if (!config) return std::nullopt;
  // The index holds positions in tag_rules, so it fits only the configuration it was built from;
  // whoever replaces that configuration has to drop the index too.
  if (!game.ysi_rule_index) game.ysi_rule_index = build_ysi_rule_index(config->tag_rules, game.data.plugin_names);
  const YsiRuleIndex& index = *game.ysi_rule_index;

  std::optional<std::uint16_t> code;
  if (const auto s = signature_of(game, form)) code = form_type_code(*s);
  TagSearch search;
  if (code) {
    const auto list_of = [](const auto& map, auto key) -> std::span<const std::size_t> {
      auto it = map.find(key);
      return it == map.end() ? std::span<const std::size_t>{} : std::span<const std::size_t>(it->second);
    };
    // The three lists share one search. A match at 10 here lets the following walks stop at their
    // first rule below 10.
    search.walk(*config, list_of(index.by_form, form), game, form, &index.plugin_positions);
    search.walk(*config, list_of(index.by_form_type, *code), game, form, &index.plugin_positions);
    search.walk(*config, index.general, game, form, &index.plugin_positions);
  } else {
    // A form without a type number cannot be looked up by type, so all rules are asked in their
    // sorted order. The null map makes form_test find plugins in the load order itself.
    std::vector<std::size_t> every(config->tag_rules.size());
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;
    search.walk(*config, every, game, form, nullptr);
  }
  // The lists are searched before their size is known: the run pays after,
  // and a run that cannot pay ends before it reads the tag.
  if (!charge_work(game, search.walked)) {
    if (unpaid != nullptr) *unpaid = true;
    return std::nullopt;
  }
  return search.verdict();
}

std::string ysi_fallback_icon(Game& game) {
  // Without a loaded configuration there is no fallback either, and the icon is the empty string.
  return ysi_config_of(game) ? std::string(YSI_FALLBACK_ICON) : std::string();
}

// Tries the sources in a fixed order: the override for the tag, the configuration's file for the
// tag, the override for the form, then the fallback. The form's override therefore counts only
// when its tag leads to no icon.
std::string ysi_item_icon(Game& game, FormId form, bool* unpaid) {
  const auto by_form = [&]() -> std::optional<std::string> {
    auto it = game.ysi_icon_overrides_by_form.find(form);
    if (it == game.ysi_icon_overrides_by_form.end()) return std::nullopt;
    return it->second;
  };
  // A flag of its own, because unpaid may be null and the shortage still has to be told apart from
  // an item without a tag.
  bool short_of_steps = false;
  const std::optional<std::string> tag = ysi_item_tag(game, form, &short_of_steps);
  if (short_of_steps) {
    if (unpaid != nullptr) *unpaid = true;
    return {};
  }
  if (tag) {
    if (auto it = game.ysi_icon_overrides_by_tag.find(*tag); it != game.ysi_icon_overrides_by_tag.end())
      return it->second;
    if (const Result<YsiConfig>& config = ysi_config_of(game)) {
      auto it = config->icon_table.find(*tag);
      // An entry without a filename, as for a tie between two files, falls through to the form's
      // override and the fallback.
      if (it != config->icon_table.end() && it->second.filename) return *it->second.filename;
    }
  }
  if (auto icon = by_form()) return *icon;
  return ysi_fallback_icon(game);
}

}  // namespace ziz::game
