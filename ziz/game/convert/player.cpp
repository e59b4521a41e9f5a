// The player character: sex, spells, S.P.E.C.I.A.L., appearance, tag skills,
// actor values, scale, factions, teammates, skill points, perks and
// power-armour training.

#include "ziz/game/convert/player.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/result.hpp"
#include "ziz/game/convert/context.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/player.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

namespace key {
// Labels for the conversion's tallies. Where a pair exists, such as player_spell and
// player_spells, the singular one labels entries being resolved or left out and the plural one
// those converted.
constexpr std::string_view PLAYER = "player";
constexpr std::string_view SEX = "player_sex";
constexpr std::string_view SPELL = "player_spell";
constexpr std::string_view SPELLS = "player_spells";
constexpr std::string_view SPECIAL = "player_special";
constexpr std::string_view APPEARANCE = "player_appearance";
constexpr std::string_view TAG_SKILLS = "player_tag_skills";
constexpr std::string_view AV_MODIFIER = "player_av_modifier";
constexpr std::string_view AV_ARRAY = "player_av_array";
constexpr std::string_view AV = "player_av";
constexpr std::string_view KARMA = "player_karma";
constexpr std::string_view XP = "player_xp";
constexpr std::string_view RADS = "player_rads";
constexpr std::string_view NEEDS = "player_hardcore_needs";
constexpr std::string_view AV_PERMANENT = "player_av_permanent";
constexpr std::string_view AV_DAMAGE = "player_av_damage";
constexpr std::string_view LIMB_DAMAGE = "player_limb_damage";
constexpr std::string_view HEALTH_DAMAGE = "player_health_damage";
constexpr std::string_view SCALE = "player_scale";
constexpr std::string_view FACTION = "player_faction";
constexpr std::string_view FACTIONS = "player_factions";
constexpr std::string_view TEAMMATE = "player_teammate";
constexpr std::string_view TEAMMATES = "player_teammates";
constexpr std::string_view BASE_AV_OVERRIDE = "player_base_av_override";
constexpr std::string_view BASE_AV_OVERRIDES = "player_base_av_overrides";
constexpr std::string_view SKILL_POINTS = "player_skill_points";
constexpr std::string_view PERK = "player_perk";
constexpr std::string_view PERKS = "player_perks";
constexpr std::string_view TEAMMATE_PERK = "player_teammate_perk";
constexpr std::string_view TEAMMATE_PERKS = "player_teammate_perks";
constexpr std::string_view POWER_ARMOR = "player_power_armor_training";
}  // namespace key

namespace reason {
constexpr std::string_view MALFORMED = "player record malformed";
constexpr std::string_view NOT_SPELL = "not a SPEL record";
constexpr std::string_view NON_FINITE_MORPH = "non-finite FaceGen morph";
constexpr std::string_view WORN_GEAR = "active-effect modifier (re-applied by worn gear)";
constexpr std::string_view LAYOUT_AFTER_PLACE = "player record layout after place not recognized";
constexpr std::string_view NOT_FACTION = "not a FACT record";
constexpr std::string_view NOT_PERK = "not a PERK record";
}  // namespace reason

constexpr std::string_view WARN_MALFORMED = "failed to decode player record";
constexpr std::string_view WARN_LAYOUT =
    "player AV/inventory block had an unmapped change-flag layout and was skipped";

constexpr std::uint16_t KARMA = 23, EXPERIENCE = 24, RADIATION = 54, CARRY_WEIGHT = 13, HEALTH = 16;
// Bound on the codes taken from the modifier and override lists: 0 to 76 pass, and a finite entry
// of 77 or more is skipped without a tally.
constexpr std::uint16_t AV_COUNT = 77;

// The seven S.P.E.C.I.A.L. codes are consecutive, so callers subtract 5 to index an array of
// seven.
bool is_special(std::uint32_t code) { return code >= 5 && code <= 11; }
// Amounts for these codes add up through add_need, while the other modifiers replace what was
// stored.
bool is_need(std::uint32_t code) { return code == RADIATION || code == 73 || code == 74 || code == 75; }
std::string_view need_key(std::uint32_t code) { return code == RADIATION ? key::RADS : key::NEEDS; }

// Needs a code for which is_special holds, since code - 5 indexes the names. The world keeps its
// own figure beside the actor entry, so whoever changes a base or a permanent modifier must pass
// the new total here.
void set_world_special(Conversion& c, std::uint32_t code, double value) {
  ziz::ignore(sim::set_special_value(c.game.sim, PLAYER_REF, sim::SPECIAL_NAMES[code - 5], static_cast<float>(value)),
              "the player reference is always in the world");
}

// A map key that the reader's lenient lists still hold as a 32-bit code.
std::uint16_t code16(std::uint32_t code) { return static_cast<std::uint16_t>(code); }

void convert_spells(Conversion& c, const save::FosPlayer& r) {
  for (const auto& ref : r.spells) {
    auto id = c.resolve(key::SPELL, ref);
    if (!id) continue;
    if (!c.is_record(*id, "SPEL")) {
      c.leave_out(key::SPELL, reason::NOT_SPELL);
      continue;
    }
    std::vector<FormId>& spells = actor_entry_mut(c.game, PLAYER_REF).spells;
    // A spell the player already has is not added twice, but it still counts as converted.
    if (std::ranges::find(spells, *id) == spells.end()) spells.push_back(*id);
    c.count(key::SPELLS);
  }
}

// Writes the saved bases to both the actor entry and the world. It has to run before
// convert_permanent, which gives the world base plus modifier; in the other order the bare base
// would overwrite that sum.
void convert_special(Conversion& c, const save::FosPlayer& r) {
  if (!r.special) return;
  for (std::uint32_t i = 0; i < 7; ++i) {
    const std::uint8_t v = (*r.special)[i];
    // Byte 0 goes to code 5 and byte 6 to code 11.
    actor_entry_mut(c.game, PLAYER_REF).actor_values.insert_or_assign(code16(5 + i), v);
    set_world_special(c, 5 + i, v);
    c.count(key::SPECIAL);
  }
}

// Takes no tally key, so a feature that cannot be mapped just stays unset and the rest of the look
// is kept.
std::optional<FormId> mapped_feature(Conversion& c, const std::optional<std::uint32_t>& ref) {
  auto id = resolve_save_form(c.mods, ref);
  if (!id) return std::nullopt;
  return *id;
}

void convert_appearance(Conversion& c, const save::FosPlayer& r) {
  if (!r.appearance) return;
  const save::Appearance& a = *r.appearance;
  auto finite = [](const auto& values) { return std::ranges::all_of(values, [](float v) { return std::isfinite(v); }); };
  // One infinite or NaN morph value rejects the whole appearance, whereas hair or eyes that fail
  // their checks are merely left unset.
  if (!finite(a.facegen_geometry_symmetric) || !finite(a.facegen_geometry_asymmetric) ||
      !finite(a.facegen_texture_symmetric) || !std::isfinite(a.feature_scalar)) {
    c.leave_out(key::APPEARANCE, reason::NON_FINITE_MORPH);
    return;
  }
  std::optional<FormId> race;
  // The race comes from the loaded player base, not from the save. Form 0x19 stands in when the
  // base has none, provided it is a RACE record; with neither, the look is not converted and
  // nothing is tallied.
  if (auto npc = c.data.actor_bases.find(PLAYER_BASE); npc != c.data.actor_bases.end() && npc->second.race)
    race = npc->second.race;
  else if (c.is_record(0x19, "RACE"))
    race = 0x19;
  if (!race) return;

  CharacterLook look;
  look.race = *race;
  look.female = r.sex.value_or(false);
  // The literal true tells is_hair_record that the reference resolved, which the test of hair just
  // before it has established.
  if (auto hair = mapped_feature(c, a.feature_form_1); hair && is_hair_record(true, *hair, c.data)) look.hair = hair;
  if (auto eyes = mapped_feature(c, a.feature_form_2); eyes && is_eyes_record(c.game, *eyes)) look.eyes = eyes;
  look.hair_color = a.feature_color;
  look.head_parts = head_part_list(a.feature_forms, c.mods, c.data);
  look.fggs.assign(a.facegen_geometry_symmetric.begin(), a.facegen_geometry_symmetric.end());
  look.fgga.assign(a.facegen_geometry_asymmetric.begin(), a.facegen_geometry_asymmetric.end());
  look.fgts.assign(a.facegen_texture_symmetric.begin(), a.facegen_texture_symmetric.end());
  // The look is stored only once complete, so the early returns above leave the player's previous
  // one untouched.
  c.game.player.look = std::move(look);
  c.count(key::APPEARANCE);
}

void convert_tag_skills(Conversion& c, const save::FosPlayer& r) {
  for (std::size_t p = 0; p < r.tag_skills.size(); ++p) {
    const std::uint32_t code = r.tag_skills[p];
    // Codes are kept in 16 bits. A wider one would be cut down to a different code, as 0x10020
    // would turn into 0x20, so it is skipped instead.
    if (code > 0xFFFF) continue;
    c.game.player.tag_skills.insert(code16(code));
    // The slot is the position in the saved list and must fit in 8 bits; a tag beyond slot 255 is
    // still in the set. A skipped code leaves a gap, so later tags keep their own positions.
    if (p < 256) c.game.player.tag_slots.insert_or_assign(static_cast<std::uint8_t>(p), code16(code));
    c.count(key::TAG_SKILLS);
  }
}

// Adds to what is stored, because a need may occur in both the permanent and the damage list: 120
// from one and 30 from the other make 150 on top of any earlier value. Callers pass only finite
// amounts above zero.
void add_need(Conversion& c, std::uint32_t code, double v) {
  ActorValueMap& values = actor_entry_mut(c.game, PLAYER_REF).actor_values;
  auto [it, inserted] = values.try_emplace(code16(code), 0.0);
  it->second += v;
  c.count(need_key(code));
}

// Sorts the modifiers by code. The tests for karma, experience and needs must stay ahead of the
// general case, since those codes are also below AV_COUNT and would otherwise end up in
// av_permanent.
void convert_permanent(Conversion& c, const save::FosPlayer& r) {
  bool encumbrance_dirty = false;
  for (const save::AvEntry& e : r.av_permanent_modifiers) {
    const double v = e.value;
    if (!std::isfinite(e.value)) {
      c.leave_out(key::AV, REASON_NON_FINITE);
      continue;
    }
    if (e.index == KARMA) {
      actor_entry_mut(c.game, PLAYER_REF).actor_values.insert_or_assign(KARMA, v);
      c.count(key::KARMA);
      continue;
    }
    if (e.index == EXPERIENCE && v >= 0.0) {
      c.game.player.xp = v;
      c.count(key::XP);
      continue;
    }
    if (is_need(e.index)) {
      if (v > 0.0) add_need(c, e.index, v);
      continue;
    }
    if (e.index >= AV_COUNT) continue;
    actor_entry_mut(c.game, PLAYER_REF).av_permanent.insert_or_assign(code16(e.index), v);
    if (is_special(e.index)) {
      // A saved base of 6 with a modifier of 2 gives the world 8. When the record has no bases, 5
      // stands in and the same modifier gives 7.
      const double base = r.special ? (*r.special)[e.index - 5] : 5.0;
      set_world_special(c, e.index, v + base);
      encumbrance_dirty = true;
    }
    if (e.index == CARRY_WEIGHT) encumbrance_dirty = true;
    c.count(key::AV_PERMANENT);
  }
  // Done once after the loop, so the refresh sees all the modifiers together however many of them
  // touched carry weight or a S.P.E.C.I.A.L. value.
  if (encumbrance_dirty) refresh_encumbrance(c.game, PLAYER_REF, CARRY_WEIGHT);
}

void convert_damage(Conversion& c, const save::FosPlayer& r) {
  for (const save::AvEntry& e : r.av_damage_modifiers) {
    const double v = e.value;
    if (!std::isfinite(e.value)) {
      c.leave_out(key::AV_DAMAGE, REASON_NON_FINITE);
      continue;
    }
    // Must come before the sign test below: needs are taken as positive amounts, which that test
    // would drop.
    if (is_need(e.index)) {
      if (v > 0.0) add_need(c, e.index, v);
      continue;
    }
    // Damage is saved as a negative modifier and stored as a positive amount, so -30 is kept as
    // 30. Zero and positive entries carry no damage and are passed over.
    if (v >= 0.0 || e.index >= AV_COUNT) continue;
    actor_entry_mut(c.game, PLAYER_REF).av_damage.insert_or_assign(code16(e.index), -v);
    // Codes 25 to 31 are stored like the others and differ only in the label they are counted
    // under.
    c.count(e.index >= 25 && e.index <= 31 ? key::LIMB_DAMAGE : key::AV_DAMAGE);
  }
  // The record holds this figure apart from the list. Coming last, it replaces any damage the loop
  // stored for HEALTH instead of adding to it.
  if (r.health_damage) {
    const float v = *r.health_damage;
    if (!std::isfinite(v)) {
      c.leave_out(key::HEALTH_DAMAGE, REASON_NON_FINITE);
    } else if (v < 0.0f) {
      actor_entry_mut(c.game, PLAYER_REF).av_damage.insert_or_assign(HEALTH, -static_cast<double>(v));
      c.count(key::HEALTH_DAMAGE);
    }
  }
}

void convert_scale(Conversion& c, const save::FosPlayer& r) {
  // A scale within 0.00001 of 1 counts as unchanged. That, a missing scale, and one that is not
  // finite and above zero all leave the reference alone, without a tally.
  if (!r.scale || !std::isfinite(*r.scale) || !(*r.scale > 0.0f) || std::fabs(*r.scale - 1.0f) <= 0.00001f) return;
  auto s = sim::ref_mut(c.game.sim, PLAYER_REF);
  if (!s) return;
  (*s)->scale = *r.scale;
  c.count(key::SCALE);
}

void convert_factions(Conversion& c, const save::FosPlayer& r) {
  for (const save::RankedForm& f : r.factions) {
    auto id = c.resolve(key::FACTION, f.form);
    if (!id) continue;
    if (!c.is_record(*id, "FACT")) {
      c.leave_out(key::FACTION, reason::NOT_FACTION);
      continue;
    }
    // A faction listed twice keeps the later rank. The cast to a signed byte makes a rank byte of
    // 0xFF read as -1.
    actor_entry_mut(c.game, PLAYER_REF).factions.insert_or_assign(*id, static_cast<std::int8_t>(f.rank));
    c.count(key::FACTIONS);
  }
}

void convert_teammates(Conversion& c, const save::FosPlayer& r) {
  for (const auto& ref : r.teammates) {
    auto id = c.resolve(key::TEAMMATE, ref);
    if (!id) continue;
    if (sim::placed_ref(c.world, *id) == nullptr) {
      c.leave_out(key::TEAMMATE, REASON_NOT_PLACED);
      continue;
    }
    // The flag goes on the teammate's own entry, not the player's, which is why the reference must
    // first be found placed in the world.
    actor_entry_mut(c.game, *id).teammate = true;
    c.count(key::TEAMMATES);
  }
}

// Runs after convert_special and convert_permanent, because it replaces bases the first wrote and
// reads the modifiers the second stored.
void convert_base_overrides(Conversion& c, const save::FosPlayer& r) {
  bool encumbrance_dirty = false;
  for (const save::AvEntry& e : r.base_av_overrides) {
    const double v = e.value;
    if (!std::isfinite(e.value)) {
      c.leave_out(key::BASE_AV_OVERRIDE, REASON_NON_FINITE);
      continue;
    }
    // Codes 32 to 45 go to skill_points and never reach actor_values; a negative amount is dropped
    // without a tally.
    if (e.index >= 32 && e.index <= 45) {
      if (v >= 0.0) {
        c.game.player.skill_points.insert_or_assign(code16(e.index), v);
        c.count(key::SKILL_POINTS);
      }
      continue;
    }
    if (e.index >= AV_COUNT) continue;
    ActorEntry& entry = actor_entry_mut(c.game, PLAYER_REF);
    entry.actor_values.insert_or_assign(code16(e.index), v);
    if (is_special(e.index)) {
      auto m = entry.av_permanent.find(code16(e.index));
      // The override replaces only the base, so the stored permanent modifier is added again for
      // the world: a base of 7 with a modifier of -1 gives 6.
      set_world_special(c, e.index, v + (m == entry.av_permanent.end() ? 0.0 : m->second));
      encumbrance_dirty = true;
    }
    if (e.index == CARRY_WEIGHT) encumbrance_dirty = true;
    c.count(key::BASE_AV_OVERRIDES);
  }
  if (encumbrance_dirty) refresh_encumbrance(c.game, PLAYER_REF, CARRY_WEIGHT);
}

// Either source is enough, so a PERK record without an entry in the perk table still passes.
bool is_perk(const Conversion& c, FormId id) { return c.data.perks.contains(id) || c.is_record(id, "PERK"); }

void convert_perks(Conversion& c, const save::FosPlayer& r) {
  for (const save::RankedForm& p : r.perks) {
    // Rank 0 means there is no perk to keep, so it is skipped before its form is even resolved.
    if (p.rank == 0) continue;
    auto id = c.resolve(key::PERK, p.form);
    if (!id) continue;
    if (!is_perk(c, *id)) {
      c.leave_out(key::PERK, reason::NOT_PERK);
      continue;
    }
    c.game.player.perks.insert_or_assign(*id, p.rank);
    c.count(key::PERKS);
  }
  for (const save::RankedForm& p : r.teammate_perks) {
    if (p.rank == 0) continue;
    auto id = c.resolve(key::TEAMMATE_PERK, p.form);
    if (!id) continue;
    if (!is_perk(c, *id)) {
      c.leave_out(key::TEAMMATE_PERK, reason::NOT_PERK);
      continue;
    }
    // Only membership is kept for these; the rank serves just for the zero test above.
    c.game.player.teammate_perks.insert(*id);
    c.count(key::TEAMMATE_PERKS);
  }
}

// Lets convert_player_character report unread actor values only when the save has a change record
// for the player reference, the one with change type 1.
bool has_player_reference(const save::FosSave& save) {
  return std::ranges::any_of(save.change_forms, [](const save::ChangeForm& cf) {
    return cf.change_type == 1 && cf.form_id == save::PLAYER_REF;
  });
}

}  // namespace

bool is_hair_record(bool resolved, FormId id, const snap::GameData& data) {
  if (!resolved) return false;
  auto it = data.record_types.find(id);
  // An id with no known record type gets the same answer as a record of another type.
  return it != data.record_types.end() && it->second == snap::Signature{'H', 'A', 'I', 'R'};
}

// Rejected references are skipped silently and the list closes up, so a part's position in the
// result may differ from its position in the input.
std::vector<FormId> head_part_list(std::span<const std::optional<std::uint32_t>> references,
                                   const save::ModIndexMap& mods, const snap::GameData& data) {
  std::vector<FormId> parts;
  for (const auto& ref : references) {
    auto id = resolve_save_form(mods, ref);
    if (!id) continue;
    auto it = data.record_types.find(*id);
    if (it != data.record_types.end() && it->second == snap::Signature{'H', 'D', 'P', 'T'}) parts.push_back(*id);
  }
  return parts;
}

// The order of the actor value steps matters: saved bases, then permanent modifiers, then base
// overrides, each building on what the earlier ones stored.
void convert_player_character(Conversion& c, const save::FosPlayer& r) {
  if (r.sex) {
    c.game.player.female = *r.sex;
    c.count(key::SEX);
  }
  convert_spells(c, r);
  convert_special(c, r);
  convert_appearance(c, r);
  convert_tag_skills(c, r);
  // Worn gear applies these modifiers again by itself, so converting them as well would count them
  // twice. Each is reported as left out.
  for (std::size_t i = 0; i < r.av_effect_modifiers.size(); ++i) c.leave_out(key::AV_MODIFIER, reason::WORN_GEAR);
  if (r.actor_values_read) {
    convert_permanent(c, r);
    convert_damage(c, r);
  } else if (has_player_reference(c.save)) {
    c.leave_out(key::AV_ARRAY, reason::LAYOUT_AFTER_PLACE);
    c.warn(std::string(WARN_LAYOUT));
  }
  convert_scale(c, r);
  convert_factions(c, r);
  convert_teammates(c, r);
  convert_base_overrides(c, r);
  convert_perks(c, r);
  // The game state and the world state each hold this flag, so both are set. A missing or false
  // value leaves them as they were.
  if (r.power_armor_training.value_or(false)) {
    c.game.player.power_armor = true;
    c.game.sim.power_armor_training = true;
    c.count(key::POWER_ARMOR);
  }
}

// Reads the record once and hands the same one to all three stages. If it cannot be read, none of
// them runs and the player stays as the game had it.
void convert_player(Conversion& c) {
  auto record = save::read_player_record(c.save);
  if (!record) {
    c.leave_out(key::PLAYER, reason::MALFORMED);
    c.warn(std::string(WARN_MALFORMED));
    return;
  }
  convert_player_character(c, *record);
  convert_player_inventory(c, *record);
  convert_player_effects_and_place(c, *record);
}

}  // namespace ziz::game
