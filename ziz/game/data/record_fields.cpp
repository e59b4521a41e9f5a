/*
 * Reads and writes record fields in layers: the edits on a form, then those on its clone source,
 * then the authored record. get_form_field is the shared path; small readers turn its value into a
 * number, an id or a text, each with its own default, and some fall back to typed tables of the
 * game data. The armor setters go the other way and write the field edit together with the world's
 * base override, so that readers of either see the same armor. Nothing is cached here, so an edit
 * shows at the next read.
 */
#include "ziz/game/data/record_fields.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/base_flags.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

std::optional<FormId> reference_field(const Game& game, FormId form, std::string_view tag) {
  const std::optional<script::ScriptValue> v = get_form_field(game, form, tag, "");
  if (!v) return std::nullopt;
  const auto* r = v->as_ref();
  // A value of another kind and the null id 0 both count as no reference, so callers never receive
  // id 0.
  if (r == nullptr || r->id == 0) return std::nullopt;
  return r->id;
}

double number_or_zero(const std::optional<script::ScriptValue>& v) {
  if (!v) return 0;
  const auto* n = v->as_num();
  return n != nullptr ? n->value : 0;
}

// A number clamped to 0..4294967295 and truncated (NaN gives 0).
std::uint32_t clamp_u32(double v) {
  return saturate_cast<std::uint32_t>(v);
}

const script::ScriptValue* edit(const Game& game, FormId form, std::string_view key) {
  return game.field_edits.find(form, key);
}

// The integer value of an ETYP subrecord; -1 when absent or no integer
// within the signed 64-bit range.
std::int64_t record_equip_type(const Game& game, FormId form) {
  const esm::Value* v = record_value(game.data, form, "ETYP", "");
  if (v == nullptr) return -1;
  // is_number_integer holds for unsigned numbers too; the second test leaves those to the range
  // check below, where a value above INT64_MAX gives -1 instead of wrapping to a negative.
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(INT64_MAX) ? -1 : static_cast<std::int64_t>(u);
  }
  return -1;
}

// "0x" and up to eight hexadecimal digits (after an optional "+").
std::optional<FormId> hex_reference(std::string_view text) { return parse_hex_u32(text.substr(2)); }

// Keeps "no number here" apart from 0, unlike form_field_u32, so that a caller can go on to the
// typed record when the field is absent or not a number.
std::optional<std::uint32_t> overlay_u32(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const std::optional<script::ScriptValue> v = get_form_field(game, form, tag, path);
  const auto* n = v ? v->as_num() : nullptr;
  if (n == nullptr) return std::nullopt;
  return saturate_cast<std::uint32_t>(n->value);
}

}  // namespace

std::optional<FormId> read_form_rnam(const Game& game, FormId form) { return reference_field(game, form, "RNAM"); }
std::optional<FormId> read_form_wmi1(const Game& game, FormId form) { return reference_field(game, form, "WMI1"); }
std::optional<FormId> read_form_wnam(const Game& game, FormId form) { return reference_field(game, form, "WNAM"); }

std::pair<double, double> read_cell_grid(const Game& game, FormId cell) {
  // A missing coordinate reads 0, so a cell without a grid cannot be told from the one at (0, 0).
  return {number_or_zero(get_form_field(game, cell, "XCLC", "x")),
          number_or_zero(get_form_field(game, cell, "XCLC", "y"))};
}

std::uint32_t form_field_u32(const Game& game, FormId form, std::string_view name) {
  const std::optional<script::ScriptValue> v = get_form_field(game, form, "DATA", name);
  if (!v) return 0;
  // The kind of the value decides: a number is clamped, so -5 gives 0, while a reference or an
  // array gives its id unchanged. A text ends at the 0 below, like a missing field.
  if (const auto* n = v->as_num()) return clamp_u32(n->value);
  if (const auto* r = v->as_ref()) return r->id;
  if (const auto* a = v->as_array()) return a->id;
  return 0;
}

namespace {

// A field as a number: a reference counts as its id, a text as absent.
std::optional<double> field_number(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const std::optional<script::ScriptValue> v = get_form_field(game, form, tag, path);
  if (!v) return std::nullopt;
  const script::VmResult<double> x = script::value_to_number(*v);
  return x ? std::optional<double>(*x) : std::nullopt;
}

}  // namespace

double book_flags(const Game& game, FormId book) { return field_number(game, book, "DATA", "flags").value_or(0); }

// A skill_code is returned as it stands, even when negative. Without one the skill index is moved
// up by 32, so index 4 gives 36; a missing or negative index gives -1.
double book_skill_code(const Game& game, FormId book) {
  if (const std::optional<double> code = field_number(game, book, "DATA", "skill_code")) return *code;
  const double index = field_number(game, book, "DATA", "skill").value_or(-1);
  return index < 0 ? -1 : index + 32;
}

// Three sources in falling order: the override word, the ACBS flags field when it holds a number,
// and the flags worked out from the typed actor record. A form in none of them reads 0.
std::uint32_t actor_base_flags(const Game& game, FormId base) {
  if (const std::optional<std::uint32_t> word = actor_base_flags_override(game, base)) return *word;
  if (const std::optional<script::ScriptValue> v = get_form_field(game, base, "ACBS", "flags"))
    if (const auto* n = v->as_num()) return clamp_u32(n->value);
  // get_form_field follows a clone to its source by itself; this direct table lookup has to do so
  // explicitly.
  auto it = game.data.actor_bases.find(clone_source(game, base));
  if (it == game.data.actor_bases.end()) return 0;
  return snap::actor_base_flags(it->second);
}

// Armor holds playability as one bit of its general flags, so the whole byte is found, changed and
// written back through set_armor_general_flags. Other forms need only the playable map and the
// world's override.
void set_form_playable(Game& game, FormId form, bool playable) {
  if (is_armor_record(game, form)) {
    std::uint8_t flags = 0;
    if (const std::optional<script::ScriptValue> v = get_form_field(game, form, "BMDT", "general_flags");
        v && v->as_num() != nullptr) {
      flags = static_cast<std::uint8_t>(clamp_u32(v->as_num()->value) & 0xFF);
    } else if (const snap::BaseItem* item = sim::base_data(game.sim, form)) {
      // Works on a copy of the base item with the overridden class and power armor laid over it.
      // Without them the byte would describe the unedited armor, and writing it back would undo
      // those overrides.
      snap::BaseItem armor = *item;
      if (const sim::BaseOverride* o = sim::base_override(game.sim, form)) {
        if (o->armour_class) armor.armor_class = *o->armour_class;
        if (o->power_armour) armor.power_armor = *o->power_armour;
      }
      flags = static_cast<std::uint8_t>(armor.armor_flag_bits());
    }
    // Bit 0x40 means not playable, the reverse of the argument. 0xA0 becomes 0xE0 when made
    // unplayable and 0xA0 again when made playable; the other bits stay.
    flags = static_cast<std::uint8_t>((flags & ~0x40) | (playable ? 0 : 0x40));
    set_armor_general_flags(game, form, flags);
    return;
  }
  // The map and the override hold opposite senses of the same fact, so they have to change
  // together.
  game.playable.insert_or_assign(form, playable);
  game.sim.base_overrides[form].non_playable = !playable;
}

// Gives nothing unless the form, or the source it was cloned from, is an ALCH record. The authored
// values are copied first and the edits then laid over the copy, so the game data stays as it is.
std::optional<snap::IngestibleData> ingestible_data(const Game& game, FormId form) {
  const FormId source = clone_source(game, form);
  auto type = game.data.record_types.find(source);
  if (type == game.data.record_types.end() || type->second != esm::make_signature("ALCH")) return std::nullopt;
  snap::IngestibleData out;
  // Without a typed entry the result keeps its default values, except for the equip type, which is
  // read from the raw record.
  if (auto it = game.data.ingestibles.find(source); it != game.data.ingestibles.end()) out = it->second;
  else out.equip_type = record_equip_type(game, source);

  auto reference = [](const script::ScriptValue& v) -> std::optional<FormId> {
    const auto* r = v.as_ref();
    if (r == nullptr || r->id == 0) return std::nullopt;
    return r->id;
  };
  auto number = [](const script::ScriptValue& v) -> std::optional<double> {
    const auto* n = v.as_num();
    return n != nullptr ? std::optional<double>(n->value) : std::nullopt;
  };
  // From here on edits are looked up under the form's own id, not its source's. A numeric edit of
  // the wrong kind leaves the value alone, and one out of range is clamped: flags of 300 become
  // 255.
  if (const script::ScriptValue* v = edit(game, form, "ENIT/flags"))
    if (auto n = number(*v)) out.flags = saturate_cast<std::uint8_t>(*n);
  if (const script::ScriptValue* v = edit(game, form, "ENIT/addiction_chance"))
    if (auto n = number(*v)) out.addiction_chance = static_cast<float>(*n);
  // The two reference fields are assigned directly, so an edit holding id 0 or another kind of
  // value clears them instead of leaving the authored one.
  if (const script::ScriptValue* v = edit(game, form, "ENIT/withdrawal_effect")) out.withdrawal_effect = reference(*v);
  if (const script::ScriptValue* v = edit(game, form, "ENIT/sound_consume")) out.sound_consume = reference(*v);
  if (const script::ScriptValue* v = edit(game, form, "ETYP/"))
    if (auto n = number(*v)) out.equip_type = saturate_cast<std::int64_t>(*n);
  if (const script::ScriptValue* v = edit(game, form, "ENIT/value"))
    if (auto n = number(*v)) out.value = saturate_cast<std::int32_t>(*n);
  return out;
}

std::optional<std::string> model_path(const Game& game, FormId form) {
  const FormId base = resolve_form_id(game, form).value_or(form);
  // MODL is tried as a plain text and then through its "model" member. The first text that is not
  // empty wins, so an empty edit of the plain value does not hide the member.
  for (std::string_view path : {std::string_view(), std::string_view("model")}) {
    const std::optional<script::ScriptValue> v = get_form_field(game, base, "MODL", path);
    if (const auto* s = v ? v->as_str() : nullptr; s != nullptr && !s->text.empty()) return s->text;
  }
  return std::nullopt;
}

// Ties a getter's name to the subrecord tag and member path it reads. The names are lower case and
// run from 13 characters ("getweaponammo") to 25 ("getweaponrumblerightmotor"); a name outside
// that range needs the bounds in weapon_field changed too, or it is never found. The array's
// length is part of its type and has to grow with the table.
constinit const std::array<WeaponField, 43> WEAPON_FIELD_NAMES{{
    {"getweaponammo", "NAM0", ""},
    {"getweapontype", "DNAM", "animation_type"},
    {"getweaponreach", "DNAM", "reach"},
    {"getweaponskill", "DNAM", "skill"},
    {"getattackdamage", "DATA", "base_damage"},
    {"getweaponaimarc", "DNAM", "aim_arc"},
    {"getweaponflags1", "DNAM", "flags1"},
    {"getweaponflags2", "DNAM", "flags2"},
    {"getweaponspread", "DNAM", "spread"},
    {"getweaponammouse", "DNAM", "ammo_use"},
    {"getweaponanimmult", "DNAM", "animation_multiplier"},
    {"getweaponfirerate", "DNAM", "fire_rate"},
    {"getweaponhandgrip", "DNAM", "grip_animation"},
    {"getweaponmaxrange", "DNAM", "max_range"},
    {"getweaponminrange", "DNAM", "min_range"},
    {"getweaponsightfov", "DNAM", "sight_fov"},
    {"getweaponminspread", "DNAM", "min_spread"},
    {"getweaponregenrate", "DNAM", "regen_rate"},
    {"getweaponcliprounds", "DATA", "clip_size"},
    {"getweaponcritchance", "CRDT", "crit_percent_mult"},
    {"getweaponcritdamage", "CRDT", "critical_damage"},
    {"getweaponcriteffect", "CRDT", "effect"},
    {"getweaponprojectile", "DNAM", "projectile"},
    {"getweaponreloadanim", "DNAM", "reload_animation"},
    {"getweaponresisttype", "DNAM", "resist_type"},
    {"getweaponsightusage", "DNAM", "sight_usage"},
    {"getweaponanimjamtime", "DNAM", "jam_time"},
    {"getweaponactionpoints", "DNAM", "override_action_points"},
    {"getweaponfiredelaymax", "DNAM", "semi_automatic_fire_delay_max"},
    {"getweaponfiredelaymin", "DNAM", "semi_automatic_fire_delay_min"},
    {"getweaponrequiredskill", "DNAM", "skill_req"},
    {"getweaponanimattackmult", "DNAM", "animation_attack_multiplier"},
    {"getweaponanimreloadtime", "DNAM", "reload_time"},
    {"getweaponbasevatschance", "DNAM", "base_vats_to_hit_chance"},
    {"getweaponlimbdamagemult", "DNAM", "limb_dmg_mult"},
    {"getweaponnumprojectiles", "DNAM", "projectile_count"},
    {"getweaponrumbleduration", "DNAM", "rumble_duration"},
    {"getweaponanimshotspersec", "DNAM", "attack_shots_per_sec"},
    {"getweaponattackanimation", "DNAM", "attack_animation"},
    {"getweaponrumbleleftmotor", "DNAM", "rumble_left_motor_strength"},
    {"getweaponrequiredstrength", "DNAM", "strength_req"},
    {"getweaponrumblerightmotor", "DNAM", "rumble_right_motor_strength"},
    {"getweaponrumblewavelength", "DNAM", "rumble_wavelength"},
}};

// The match is exact, so a name with capitals is not found. The pointer aims into the constant
// table and stays valid for the whole run; null means there is no such getter.
const WeaponField* weapon_field(std::string_view name) {
  if (name.size() < 13 || name.size() > 25) return nullptr;
  for (const WeaponField& f : WEAPON_FIELD_NAMES)
    if (f.name.size() == name.size() && f.name == name) return &f;
  return nullptr;
}

std::optional<script::ScriptValue> get_form_field(const Game& game, FormId form, std::string_view tag,
                                                  std::string_view path) {
  const std::string key = field_key(tag, path);
  if (const script::ScriptValue* edit = game.field_edits.find(form, key)) return *edit;
  const FormId source = clone_source(game, form);
  // A clone shares the edits made on its source, except for MODL fields and for projectiles: there
  // it goes on to the source's authored value.
  if (source != form && tag != "MODL" && record_type(game.data, source) != "PROJ")
    if (const script::ScriptValue* edit = game.field_edits.find(source, key)) return *edit;
  const esm::Value* v = record_value(game.data, source, tag, path);
  if (v == nullptr) return std::nullopt;
  if (v->is_number()) return script::ScriptValue::num(canonical_float(v->get<double>()));
  if (v->is_string()) {
    const std::string& text = v->get_ref<const std::string&>();
    // A text that starts with "0x" stands for a form id: "0x0001A2B3" gives a reference to
    // 0x1A2B3. If the rest does not parse the field counts as absent, not as a text.
    if (text.starts_with("0x")) {
      if (const std::optional<FormId> id = hex_reference(text)) return script::ScriptValue::ref(*id);
      return std::nullopt;
    }
    return script::ScriptValue::str(text);
  }
  return std::nullopt;
}

namespace {

std::optional<std::int64_t> weapon_code(const Game& game, FormId weapon, std::string_view path,
                                        const snap::FormTable<std::int64_t>& table) {
  // A finite number in the field wins and is cut toward zero, so 3.9 gives 3. Infinity, NaN, a
  // text or a missing field falls back to the typed table, which is searched under the clone's
  // source.
  const std::optional<script::ScriptValue> field = get_form_field(game, weapon, "DNAM", path);
  if (const script::ScriptValue::Num* n = field ? field->as_num() : nullptr; n && std::isfinite(n->value))
    return saturate_cast<std::int64_t>(std::trunc(n->value));
  auto it = table.find(clone_source(game, weapon));
  return it == table.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
}

}  // namespace

std::optional<std::int64_t> weapon_skill_code(const Game& game, FormId weapon) {
  return weapon_code(game, weapon, "skill", game.data.weapon_skills);
}

std::optional<std::int64_t> weapon_type_code(const Game& game, FormId weapon) {
  return weapon_code(game, weapon, "animation_type", game.data.weapon_anim_types);
}

// The pointer leads into the game data's own table, so callers must not keep it beyond that
// table's life; null when neither the message nor its source has a record.
const snap::MessageData* message_record(const Game& game, FormId message) {
  auto it = game.data.messages.find(clone_source(game, message));
  return it == game.data.messages.end() ? nullptr : &it->second;
}

std::optional<std::string> message_text(const Game& game, FormId message) {
  const std::string key = field_key("DESC", "");
  // Only edits are searched here, the message's own and then its source's. get_form_field would
  // return an authored DESC text before the record's shown_text got its turn.
  for (const FormId form : {message, clone_source(game, message)})
    if (const script::ScriptValue* v = edit(game, form, key))
      if (const auto* text = v->as_str()) return text->text;
  const snap::MessageData* record = message_record(game, message);
  return record != nullptr ? record->shown_text : std::nullopt;
}

std::uint32_t message_flags(const Game& game, FormId message) {
  // A number in DNAM wins even when it is 0; the record's flag is used only when the field is
  // missing or not a number.
  if (const std::optional<std::uint32_t> v = overlay_u32(game, message, "DNAM", "")) return *v;
  const snap::MessageData* record = message_record(game, message);
  return record == nullptr ? 0 : static_cast<std::uint32_t>(record->flag);
}

double message_display_time(const Game& game, FormId message) {
  // A time from the field passes through an unsigned integer, so 2.7 gives 2 and a negative gives
  // 0. The record's number_b comes next, and 2.0 stands in when there is none.
  if (const std::optional<std::uint32_t> v = overlay_u32(game, message, "TNAM", "")) return *v;
  const snap::MessageData* record = message_record(game, message);
  return record != nullptr && record->number_b ? static_cast<double>(*record->number_b) : 2.0;
}

std::uint32_t armor_flags_for_class(const Game& game, FormId armor) {
  if (const std::optional<std::uint32_t> v = overlay_u32(game, armor, "BMDT", "general_flags")) return *v;
  const snap::BaseItem* item = sim::base_data(game.sim, armor);
  return item == nullptr ? 0 : item->armor_flag_bits();
}

void edit_base_override(Game& game, FormId base, const std::function<void(sim::BaseOverride&)>& edit) {
  const sim::BaseOverride* current = sim::base_override(game.sim, base);
  // The caller edits a copy of the whole override, which is then stored back, so members it leaves
  // alone keep their values. A form without an override starts from an empty one.
  sim::BaseOverride record = current != nullptr ? *current : sim::BaseOverride{};
  edit(record);
  sim::set_base_override(game.sim, base, std::move(record));
}

// Writes one flag byte to four places that have to agree: the field edit, the power armor set, the
// playable map and the world's override. For 0x68 the armor is power armor (0x20), not playable
// (0x40) and medium (0x08).
void set_armor_general_flags(Game& game, FormId armor, std::uint32_t flags) {
  set_form_field(game.field_edits, armor, "BMDT/general_flags", script::ScriptValue::num(flags & 0xFF));
  const bool power = (flags & 0x20) != 0;
  if (power) game.power_armor.insert(armor);
  else game.power_armor.erase(armor);
  game.playable.insert_or_assign(armor, (flags & 0x40) == 0);
  edit_base_override(game, armor, [&](sim::BaseOverride& o) {
    o.power_armour = power;
    o.non_playable = (flags & 0x40) != 0;
    // Heavy is tested before medium, so 0x88 gives heavy; with neither bit set the armor is light.
    o.armour_class = (flags & 0x80) != 0 ? snap::ArmorClass::Heavy
                     : (flags & 0x08) != 0 ? snap::ArmorClass::Medium
                                           : snap::ArmorClass::Light;
  });
}

// The mask goes to the field edit, which get_form_field reads, and to the override the world uses.
// Writing just one would leave the two with different slots.
void set_armor_biped_flags(Game& game, FormId armor, std::uint32_t mask) {
  set_form_field(game.field_edits, armor, "BMDT/biped_flags", script::ScriptValue::num(mask));
  edit_base_override(game, armor, [&](sim::BaseOverride& o) { o.slot_mask = mask; });
}

}  // namespace ziz::game
