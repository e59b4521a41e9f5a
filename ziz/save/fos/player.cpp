/*
 * Builds the player record by reading up to three change forms in turn, each found by type and
 * form id. The base form and the actor data are read leniently, while tag skills and place pass
 * their failure on to the caller. For the player reference one reader runs through place, actor
 * values and actor data in that order, since each part starts where the last ended. The position
 * it reaches cuts off the tail, which is then searched by pattern.
 */
#include "ziz/save/fos/player.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/actor_values.hpp"
#include "ziz/base/result.hpp"
#include "ziz/save/fos/created_actors.hpp"
#include "ziz/save/fos/fields.hpp"

namespace ziz::save {
using namespace detail;
namespace {

constexpr std::uint8_t TYPE_ACTOR_BASE = 10;
constexpr std::uint8_t TYPE_TAG_SKILLS = 33;
constexpr std::uint8_t TYPE_ACTOR = 1;
constexpr std::uint32_t TAG_SKILLS_FORM = 0x57E6A;
constexpr std::uint32_t NO_TAG_SKILL = 0xFFFFFFFF;

// Actor values: 77 effect modifiers, 77 permanent ones, 77 damage ones and
// the health damage.
constexpr std::uint32_t AV_COUNT = ACTOR_VALUE_COUNT;
constexpr std::uint32_t AV_FLOATS = 3 * AV_COUNT + 1;

constexpr std::uint32_t ACTOR_DATA_LIST_FLAGS = 0xA8060820;
// Both bits also lie in ACTOR_DATA_LIST_FLAGS, so the inventory test can sit inside the list test
// without missing a case.
constexpr std::uint32_t ACTOR_DATA_INVENTORY_FLAGS = 0x08000020;
constexpr std::uint32_t BASE_AV_OVERRIDES_FLAG = 0x400000;
constexpr std::size_t FEATURE_FORM_RESERVE_CAP = 64;

// The first match in stored order wins; the pointer reaches into save.change_forms and lives no
// longer than that list's elements.
const ChangeForm* first_form(const FosSave& save, std::uint8_t type, std::uint32_t form_id) {
  const auto it = std::ranges::find_if(
      save.change_forms, [&](const ChangeForm& cf) { return cf.change_type == type && cf.form_id == form_id; });
  return it == save.change_forms.end() ? nullptr : &*it;
}

Result<Appearance> read_appearance(const FosSave& save, FosReader& r) {
  Appearance a;
  ZIZ_TRY(u8_field(r));
  for (float& v : a.facegen_geometry_symmetric) v = ZIZ_TRY(f32_field(r));
  for (float& v : a.facegen_geometry_asymmetric) v = ZIZ_TRY(f32_field(r));
  for (float& v : a.facegen_texture_symmetric) v = ZIZ_TRY(f32_field(r));
  a.feature_form_1 = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
  a.feature_form_2 = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
  a.feature_scalar = ZIZ_TRY(f32_field(r));
  const std::uint32_t color = ZIZ_TRY(u32_field(r));
  // A word 0x00332211 gives {0x11, 0x22, 0x33}; the top byte is dropped.
  a.feature_color = {static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                     static_cast<std::uint8_t>(color >> 16)};
  const std::uint32_t n = ZIZ_TRY(count_field(r));
  a.feature_forms.reserve(r.reservable(n, 4, FEATURE_FORM_RESERVE_CAP));
  for (std::uint32_t i = 0; i < n; ++i) a.feature_forms.push_back(form_id_or_none(save, ZIZ_TRY(ref_field(r))));
  return a;
}

// The base form's blocks in order; the first failure ends them, keeping
// what was read. A broken appearance alone is passed over.
Result<void> read_player_base(const FosSave& save, const ChangeForm& cf, FosPlayer& p) {
  // A block is in the body when its flag is set, so the tests must follow the body's order, not
  // the order of the bits; a block of no interest still has to be stepped over to reach the next.
  const std::uint32_t f = cf.change_flags;
  FosReader r(save.body(cf));
  if (f & 0x2) {
    const ByteSpan flags = ZIZ_TRY(r.take_bytes(24));
    ZIZ_TRY(r.expect_separator());
    p.sex = (flags[0] & 1) != 0;
  }
  if (f & 0x10) p.spells = ZIZ_TRY(read_base_spells(save, r));
  if (f & 0x4) {
    const ByteSpan special = ZIZ_TRY(r.take_bytes(7));
    ZIZ_TRY(r.expect_separator());
    p.special.emplace();
    std::ranges::copy(special, p.special->begin());
  }
  static constexpr std::uint8_t TWENTY[] = {20}, TWENTY_EIGHT[] = {28};
  if (f & 0x8) ZIZ_TRY(skip_fields(r, TWENTY));
  if (f & 0x200) ZIZ_TRY(skip_fields(r, TWENTY_EIGHT));
  if (f & 0x20) ZIZ_TRY(r.read_string(true));
  if (f & 0x800) {
    if (auto appearance = read_appearance(save, r)) p.appearance = std::move(*appearance);
  }
  if (f & 0x1000000) p.sex = ZIZ_TRY(u8_field(r)) != 0;
  return {};
}

Result<std::vector<std::uint32_t>> read_tag_skills(const FosSave& save, const ChangeForm& cf) {
  FosReader r(save.body(cf));
  std::vector<std::uint32_t> skills;
  // Four slots are read and empty ones left out, so the result holds zero to four skills.
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t skill = ZIZ_TRY(u32_field(r));
    if (skill != NO_TAG_SKILL) skills.push_back(skill);
  }
  return skills;
}

// All 232 actor-value floats, or nothing.
bool read_actor_values(FosReader& r, FosPlayer& p) {
  // Collected in locals and moved into p after the last float, so a short body leaves p unchanged.
  std::vector<AvEntry> lists[3];
  std::optional<float> health;
  for (std::uint32_t i = 0; i < AV_FLOATS; ++i) {
    const auto v = f32_field(r);
    if (!v) return false;
    if (*v == 0.0f) continue;  // -0.0 too; a NaN is kept
    // Field 80 goes to list 80 / 77 = 1 as actor value 80 % 77 = 3; field 231 is the health
    // damage.
    if (i == AV_FLOATS - 1)
      health = *v;
    else
      lists[i / AV_COUNT].push_back({i % AV_COUNT, *v});
  }
  p.av_effect_modifiers = std::move(lists[0]);
  p.av_permanent_modifiers = std::move(lists[1]);
  p.av_damage_modifiers = std::move(lists[2]);
  p.health_damage = health;
  // Zeros are not stored, so this flag is what tells an actor with no modifiers from one that was
  // not read.
  p.actor_values_read = true;
  return true;
}

// The actor data after the actor values; gives where it ends.
Result<std::size_t> read_actor_data(const FosSave& save, FosReader& r, std::uint32_t flags, FosPlayer& p) {
  const std::size_t at = r.position();
  const std::uint8_t head = ZIZ_TRY(r.read_u8());
  if (head != 0) return fail("expected {:#04x} at {}, found {:#04x}", 0, at, head);
  ZIZ_TRY(r.expect_separator());
  std::optional<float> scale;
  if (flags & 0x10) {
    const float v = ZIZ_TRY(r.read_f32());
    if (!std::isfinite(v)) return fail("non-finite float after actor values");
    ZIZ_TRY(r.expect_separator());
    scale = v;
  }
  std::vector<RankedForm> factions;
  std::vector<std::optional<std::uint32_t>> teammates;
  std::vector<InventoryEntry> inventory;
  if (flags & ACTOR_DATA_LIST_FLAGS) {
    const auto unknown = ZIZ_TRY(read_extra_list(save, r, EXTRA_PLAYER, [&](std::uint8_t code, const ExtraValues& v) {
      if (code == 0x1D)
        for (PackedRefId ref : v.refs) teammates.push_back(form_id_or_none(save, ref));
      else if (code == 0x5E)
        for (const auto& [ref, rank] : v.ranked) factions.push_back({form_id_or_none(save, ref), rank});
    }));
    // Without the size there is no telling where the list ends, so inventory and tail cannot be
    // located.
    if (unknown) return fail("actor extra data type {:#04x} of unknown size", *unknown);
    if (flags & ACTOR_DATA_INVENTORY_FLAGS) inventory = ZIZ_TRY(read_inventory(save, r));
  }
  // Nothing is stored until the whole part has been read. The inventory becomes an empty list when
  // its flags are clear, which keeps it apart from the absent value left by a failure.
  p.scale = scale;
  p.factions = std::move(factions);
  p.teammates = std::move(teammates);
  p.inventory = std::move(inventory);
  return r.position();
}

void scan_tail(const FosSave& save, ByteSpan tail, std::uint32_t flags, FosPlayer& p) {
  p.weapon_magazine = find_weapon_magazine(tail);
  if (flags & BASE_AV_OVERRIDES_FLAG) p.base_av_overrides = find_base_av_overrides(tail);
  p.power_armor_training = find_power_armor_flag(save, tail);
  p.perks = find_perks(save, tail);
  // The search for active effects needs teammate->end as its upper bound and is passed over when
  // no teammate block is found.
  if (auto teammate = find_teammate_perks(save, tail)) {
    p.teammate_perks = std::move(teammate->perks);
    p.active_effects = find_active_effects(save, tail, teammate->end);
  }
}

}  // namespace

Result<FosPlayer> read_player_record(const FosSave& save) {
  FosPlayer p;
  if (const ChangeForm* base = first_form(save, TYPE_ACTOR_BASE, PLAYER_BASE))
    ziz::ignore(read_player_base(save, *base, p),
                "the reader is lenient: a player base form that cannot be read is left absent");
  if (const ChangeForm* tags = first_form(save, TYPE_TAG_SKILLS, TAG_SKILLS_FORM); tags && (tags->change_flags & 0x2))
    p.tag_skills = ZIZ_TRY(read_tag_skills(save, *tags));

  const ChangeForm* ref = first_form(save, TYPE_ACTOR, PLAYER_REF);
  if (!ref) return p;
  const ByteSpan body = save.body(*ref);
  FosReader r(body);
  const PackedRefId cell = ZIZ_TRY(r.read_ref_id());
  PlayerPlace place;
  for (float& v : place.position) v = ZIZ_TRY(r.read_f32());
  for (float& v : place.rotation) v = ZIZ_TRY(r.read_f32());
  ZIZ_TRY(r.expect_separator());
  // A cell that gives no form id leaves the place absent, and reading goes on.
  if (const auto id = form_id_or_none(save, cell)) {
    place.cell = *id;
    p.place = place;
  }

  if (read_actor_values(r, p)) {
    // The reader started at the front of body, so its end position is also the offset at which the
    // tail begins.
    if (const auto end = read_actor_data(save, r, ref->change_flags, p))
      scan_tail(save, body.subspan(*end), ref->change_flags, p);
  }
  // Tests for absence, not for false: a flag already found stays, and otherwise the whole body is
  // searched, which also covers actor values or actor data that could not be read.
  if (!p.power_armor_training) p.power_armor_training = find_power_armor_flag(save, body);
  return p;
}

}  // namespace ziz::save
