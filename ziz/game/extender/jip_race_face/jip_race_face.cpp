/*
 * Runs script commands that change races, faces, perks, record fields, base forms and worn items,
 * or list cells' references and the player's regions. COMMANDS ties each lower-case name to a
 * handler, mostly through with_args or with_receiver, and jip_race_face_commands looks the name up
 * there. Most handlers check their arguments first and answer with 0 or an empty value when one
 * does not fit. Record fields change through game.field_edits, perk entries in the editable perk
 * record. Both equip commands end in equip_item_with_data, and face copies keep the look to
 * restore in RaceFaceState.
 */
#include "ziz/game/extender/jip_race_face/jip_race_face.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/actors/ownership_functions.hpp"
#include "ziz/game/actors/refresh.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/reference_collection.hpp"
#include "ziz/game/extender/jip_race_face/saved_appearance.hpp"
#include "ziz/game/extender/jip_shared/field_readers.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/dialogue/perk_routines.hpp"
#include "ziz/game/rules/perk_abilities.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/jg_events.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

RaceFaceState& race_face_state(Game& game) { return game.modules.get<RaceFaceState>(); }

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number;
// The setters return this both when they change something and when they refuse, so a script cannot
// tell the two apart.
const CommandResult ZERO = number(0);

using readers::number_arg;
// Null for a missing argument and for one that is not a text. The pointer aims into the arguments,
// so it must not outlive them.
const std::string* text_arg(Args args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? &s->text : nullptr;
}

// Lets a reference stand for its base form. An id that does not resolve is kept as it is, and the
// type test that follows in the callers decides about it.
FormId resolved(const Game& game, FormId id) { return resolve_form_id(game, id).value_or(id); }
// The form argument, else the calling reference.
std::optional<FormId> form_or_receiver(Args args, std::size_t i, std::optional<FormId> receiver) {
  // The receiver also steps in when an argument is present but names no form.
  if (std::optional<FormId> f = arg_form_id(args, i)) return f;
  return receiver;
}

// The key is a subrecord, a slash and a field, as in ACBS/template_flags; where no field is named,
// it ends with the slash, as in RNAM/.
void set_field(Game& game, FormId form, std::string_view key, ScriptValue value) {
  (void)set_form_field(game.field_edits, form, key, std::move(value));
}

// The order counts: set_load_screen_colour gives entry i the argument i + 1, so moving a row would
// swap colours for scripts.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> LOAD_SCREEN_TYPE_COLOUR_FIELDS{
    {{"r", "font_1_red"}, {"g", "font_1_green"}, {"b", "font_1_blue"}}};

// ---- record fields ----

CommandResult set_race(Game& game, Args args) {
  if (args.size() < 2) return ZERO;
  const std::optional<FormId> npc = arg_form_id(args, 0);
  const std::optional<FormId> race = arg_form_id(args, 1);
  if (!npc || !form_has_type(race, game.data, "RACE").is) return ZERO;
  const FormId base = resolved(game, *npc);
  // The type is tested after resolving, so an actor reference works as well as its base. The
  // player's base is left alone.
  if (!form_has_type(base, game.data, "NPC_").is || base == PLAYER_BASE) return ZERO;
  set_field(game, base, "RNAM/", ScriptValue::ref(*race));
  return ZERO;
}

CommandResult set_actor_template(Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<FormId> base = form_or_receiver(args, 1, receiver);
  if (!base) return ZERO;
  // The FormTest carries the id beside the answer, so the edit below goes to the very form that
  // was tested. The template comes first in the arguments and the base to change second.
  const FormTest actor = is_actor_base_form(resolved(game, *base), game.data);
  const FormTest tmpl = is_actor_template_form(arg_form_id(args, 0), game.data);
  if (actor.is && tmpl.is) set_field(game, actor.id, "TPLT/", ScriptValue::ref(tmpl.id));
  return ZERO;
}

CommandResult set_actor_template_flag(Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<double> flags = number_arg(args, 0);
  if (!flags) return ZERO;
  const auto mask = saturate_cast<std::int64_t>(*flags);
  // 1023 is ten bits, so a mask may touch bits 0 to 9 and must touch at least one.
  if (mask < 1 || mask > 1023) return ZERO;
  const std::optional<FormId> base = form_or_receiver(args, 2, receiver);
  if (!base) return ZERO;
  const FormTest actor = is_actor_base_form(resolved(game, *base), game.data);
  if (!actor.is) return ZERO;
  // The field is written back whole, so its present value is read first; otherwise the flags
  // outside the mask would be lost. A field that cannot be read as a number counts as 0.
  std::uint64_t current = 0;
  if (const std::optional<ScriptValue> v = get_form_field(game, actor.id, "ACBS", "template_flags"))
    if (const std::optional<double> x = value_as_number(*v)) current = flags_u64(*x);
  const std::optional<double> set = number_arg(args, 1);
  const auto bits = static_cast<std::uint64_t>(mask);
  // With current at 5, mask 2 switched on gives 7, and mask 4 switched off gives 1. A missing
  // second argument switches off.
  const std::uint64_t now = set && *set != 0 ? current | bits : current & ~bits;
  set_field(game, actor.id, "ACBS/template_flags", ScriptValue::num(static_cast<double>(now)));
  return ZERO;
}

CommandResult get_activator_prompt(Game& game, Args args, std::optional<FormId> receiver) {
  const CommandResult empty{ScriptValue::str("")};
  const std::optional<FormId> form = form_or_receiver(args, 0, receiver);
  if (!form) return empty;
  const FormTest acti = is_activator_form(resolved(game, *form), game.data);
  if (!acti.is) return empty;
  const std::optional<ScriptValue> v = get_form_field(game, acti.id, "XATO", "");
  // A prompt that is absent or not a text gives the same answer as a form that is not an
  // activator.
  if (!v || v->as_str() == nullptr) return empty;
  return CommandResult{*v};
}

CommandResult set_activator_prompt(Game& game, Args args, std::optional<FormId> receiver) {
  const std::string* text = text_arg(args, 0);
  const std::optional<FormId> form = form_or_receiver(args, 1, receiver);
  if (!form) return ZERO;
  const FormTest acti = is_activator_form(resolved(game, *form), game.data);
  // A missing or non-text argument blanks the prompt instead of leaving the old one.
  // set_load_screen_texture does the same with its path.
  if (acti.is) set_field(game, acti.id, "XATO/", ScriptValue::str(text != nullptr ? *text : std::string()));
  return ZERO;
}

CommandResult set_load_screen_texture(Game& game, Args args) {
  const std::optional<FormId> screen = arg_form_id(args, 0);
  if (!form_has_type(screen, game.data, "LSCR").is) return ZERO;
  const std::string* path = text_arg(args, 1);
  set_field(game, *screen, "ICON/", ScriptValue::str(path != nullptr ? *path : std::string()));
  return ZERO;
}

CommandResult get_load_screen_colour(Game& game, Args args) {
  const FormTest type = is_load_screen_type_form(arg_form_id(args, 0), game.data);
  // A form of the wrong type gives array id 0 and no array is made; otherwise the result is a new
  // string map with the keys r, g and b.
  if (!type.is) return CommandResult{ScriptValue::array(0)};
  std::vector<script::ArrayElement> elements;
  for (const auto& [key, field] : LOAD_SCREEN_TYPE_COLOUR_FIELDS)
    elements.emplace_back(script::ArrayKey(std::string(key)),
                          ScriptValue::num(form_field_as_number(game, type.id, "DATA", field)));
  return CommandResult{
      ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::StringMap, std::move(elements)))};
}

CommandResult set_load_screen_colour(Game& game, Args args) {
  const FormTest type = is_load_screen_type_form(arg_form_id(args, 0), game.data);
  if (!type.is) return ZERO;
  for (std::size_t i = 0; i < LOAD_SCREEN_TYPE_COLOUR_FIELDS.size(); ++i) {
    // Colours without an argument keep their values: with only the form and one number, just red
    // changes.
    if (i + 1 >= args.size()) break;
    const std::optional<double> v = number_arg(args, i + 1);
    // An argument that is no number skips its own colour only; those after it are still set.
    if (!v) continue;
    set_field(game, type.id, field_key("DATA", LOAD_SCREEN_TYPE_COLOUR_FIELDS[i].second),
              ScriptValue::num(static_cast<float>(*v)));
  }
  return ZERO;
}

CommandResult get_anio_idle(Game& game, Args args) {
  // Reference 0 is the answer for a form of the wrong type and for a DATA field that holds no
  // reference.
  const CommandResult none{ScriptValue::ref(0)};
  const std::optional<FormId> anio = arg_form_id(args, 0);
  if (!form_has_type(anio, game.data, "ANIO").is) return none;
  const std::optional<ScriptValue> v = get_form_field(game, *anio, "DATA", "");
  if (!v || v->as_ref() == nullptr) return none;
  return CommandResult{*v};
}

CommandResult set_anio_idle(Game& game, Args args) {
  if (args.size() < 2) return ZERO;
  const std::optional<FormId> anio = arg_form_id(args, 0);
  const std::optional<FormId> idle = arg_form_id(args, 1);
  // Both forms are tested before the write, so the field never receives anything but an IDLE form
  // through this command.
  if (form_has_type(anio, game.data, "ANIO").is && form_has_type(idle, game.data, "IDLE").is)
    set_field(game, *anio, "DATA/", ScriptValue::ref(*idle));
  return ZERO;
}

// ---- perks ----

std::uint8_t player_rank(const Game& game, FormId perk) {
  // Rank 0 stands for a perk the player does not have, which lets set_perk_rank compare old and
  // new ranks without a special case.
  auto it = game.player.perks.find(perk);
  return it == game.player.perks.end() ? 0 : it->second;
}

CommandResult set_perk_rank(Game& game, Args args, std::optional<FormId> receiver) {
  const FormId actor = receiver.value_or(PLAYER_REF);
  const FormTest perk = is_perk_form(arg_form_id(args, 0), game.data);
  if (!perk.is) return ZERO;
  const std::optional<double> wanted = number_arg(args, 1);
  if (!wanted) return ZERO;
  const auto clamped = saturate_cast<std::uint8_t>(std::clamp(*wanted, 0.0, 255.0));
  if (clamped == 0) return ZERO;  // never removes a perk
  // The wish is cut to the ranks the perk has: asking for 10 of a perk with 3 gives 3.
  const std::uint8_t rank = std::min(clamped, perk_rank_count(game, perk.id));
  if (actor != PLAYER_REF) {
    // Other actors get the rank written directly, up or down, and their effects are refreshed
    // afterwards. The perk event handlers at the end run for the player only.
    actor_entry_mut(game, actor).perks.insert_or_assign(perk.id, rank);
    refresh_perk_effects(game, actor);
    return ZERO;
  }
  if (const std::optional<double> teammate = number_arg(args, 2); teammate && *teammate != 0) {
    // This set keeps only the perk and no rank, and the player's own rank stays as it was.
    game.player.teammate_perks.insert(perk.id);
    return ZERO;
  }
  const std::uint8_t old = player_rank(game, perk.id);
  if (old < rank) {
    // One rank at a time through the game's own perk rules.
    std::uint8_t last = old;
    for (;;) {
      add_perk(game, perk.id);
      // The loop ends when the perk was not taken, when the rank stopped growing or when the
      // wanted rank is reached. Without the growth test, a perk that add_perk no longer raises
      // would keep it running forever. From 1 to 3: the first pass gives 2, the second gives 3 and
      // ends it.
      if (!game.player.perks.contains(perk.id)) break;
      const std::uint8_t now = player_rank(game, perk.id);
      if (now <= last || now >= rank) break;
      last = now;
    }
  } else if (old > rank) {
    // Lowering writes the rank in one step, without add_perk; it cannot reach 0, since that wish
    // was turned away above.
    game.player.perks.insert_or_assign(perk.id, rank);
  }
  // The rank is read again because add_perk may have stopped short of the wish. Handlers run only
  // if it really changed, with 1 for a gain and 0 for a loss, then the old and the new rank.
  const std::uint8_t now = player_rank(game, perk.id);
  if (now != old) run_perk_event_handlers(game, perk.id, now > old ? 1 : 0, old, now);
  return ZERO;
}

// The entry of the editable perk at place `index` of the perk's entry order.
snap::PerkEntry* nth_perk_entry(Game& game, FormId perk, std::optional<double> index) {
  snap::PerkData* record = perk_record_mut(game, perk);
  if (record == nullptr) return nullptr;
  // A missing index is passed on as -1. The place counts in the perk's entry order, which
  // perk_rank_index turns into a position in the entries vector. The pointer returned is good only
  // while that vector is not resized.
  const std::optional<std::size_t> at = perk_rank_index(*record, index.value_or(-1));
  return at ? &record->entries[*at] : nullptr;
}

CommandResult set_nth_perk_entry_form(Game& game, Args args) {
  if (args.size() < 3) return ZERO;
  const std::optional<FormId> perk = arg_form_id(args, 0);
  const std::optional<FormId> form = arg_form_id(args, 2);
  if (!perk || !form) return ZERO;
  const std::optional<std::string> type = record_type(game.data, *form);
  snap::PerkEntry* entry = nth_perk_entry(game, *perk, number_arg(args, 1));
  if (entry == nullptr) return ZERO;
  // The entry keeps its kind of effect and only the id inside changes: a quest effect takes a QUST
  // form, an ability effect a SPEL form. A form of the other kind changes nothing.
  if (auto* quest = std::get_if<snap::PerkEffectIdByte>(&entry->effect); quest != nullptr && type == "QUST")
    quest->id = *form;
  else if (auto* ability = std::get_if<std::uint32_t>(&entry->effect); ability != nullptr && type == "SPEL")
    *ability = *form;
  return ZERO;
}

CommandResult set_nth_perk_entry_string(Game& game, Args args) {
  const std::optional<FormId> perk = arg_form_id(args, 0);
  if (!perk) return ZERO;
  const std::string* text = text_arg(args, 2);
  snap::PerkEntry* entry = nth_perk_entry(game, *perk, number_arg(args, 1));
  if (entry == nullptr) return ZERO;
  // Only entry point effects carry a text; for quest and ability entries the command does nothing.
  if (auto* point = std::get_if<snap::PerkEntryPoint>(&entry->effect))
    point->text = text != nullptr ? *text : std::string();
  return ZERO;
}

CommandResult set_nth_perk_entry_function(Game& game, Args args) {
  const double code = number_arg(args, 2).value_or(-1);
  const std::optional<FormId> perk = arg_form_id(args, 0);
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. The -1
  // used for a missing code falls out here as well.
  if (!perk || !(code >= 0 && code <= 255)) return ZERO;
  snap::PerkEntry* entry = nth_perk_entry(game, *perk, number_arg(args, 1));
  if (entry == nullptr) return ZERO;
  if (auto* point = std::get_if<snap::PerkEntryPoint>(&entry->effect))
    point->entry_function = saturate_cast<std::uint8_t>(code);
  return ZERO;
}

// ---- faces, base forms, regions ----

std::uint64_t face_match_count(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  return e != nullptr ? e->face_matches.size() : 0;
}

// With a form argument it copies that form's race, sex and face to the calling actor; without one
// it restores the look saved at the first copy.
CommandResult copy_face_gen(Game& game, Args args, std::optional<FormId> receiver) {
  RaceFaceState& state = race_face_state(game);
  if (!receiver) return ZERO;
  const FormId actor = *receiver;
  if (!form_has_type(resolved(game, actor), game.data, "NPC_").is) return ZERO;
  if (const std::optional<FormId> given = arg_form_id(args, 0)) {
    const FormId source = resolved(game, *given);
    if (!form_has_type(source, game.data, "NPC_").is) return ZERO;
    // try_emplace keeps an entry that is already there, so copying from one actor and then from
    // another still restores the look from before the first copy. It must run before the race and
    // sex change below.
    state.saved_appearances.try_emplace(
        actor, SavedAppearance{actor_race(game, actor), actor_is_female(game, actor), face_match_count(game, actor)});
    const auto record = game.data.actor_bases.find(source);
    const bool has_record = record != game.data.actor_bases.end();
    if (has_record && record->second.race) change_actor_race(game, actor, *record->second.race);
    // A source without an actor record sets the sex to 0, the same value as a record that is not
    // female; the race then stays as it is.
    set_actor_sex(game, actor, has_record && record->second.female ? 1 : 0, 0);
    // The player gets race and sex only, without a face match.
    if (actor != PLAYER_REF) ziz::ignore(match_face_geometry(game, actor, source, 100.0f),
                                         "an actor whose face cannot match keeps its own face");
    return ZERO;
  }
  auto saved = state.saved_appearances.find(actor);
  if (saved == state.saved_appearances.end()) return ZERO;
  // Taken as a copy because the erase on the next line destroys the saved entry. With the entry
  // gone, a second restore does nothing and the next copy saves afresh.
  const SavedAppearance before = saved->second;
  state.saved_appearances.erase(saved);
  if (before.race) change_actor_race(game, actor, *before.race);
  set_actor_sex(game, actor, before.female ? 1 : 0, 0);
  if (game.extra.contains(actor)) {
    std::vector<FaceMatch>& matches = actor_entry_mut(game, actor).face_matches;
    // Only the matches added since the copy are cut from the end: with 1 saved and 3 now, the last
    // 2 go. A list that is no longer than it was then stays untouched.
    if (matches.size() > before.face_matches) matches.resize(before.face_matches);
  }
  game.appearance_changes.emplace_back(actor, 0);
  return ZERO;
}

CommandResult set_base_form(Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  // The player never gets another base here, and the new base must be a form with a known record
  // type.
  if (!receiver || !form || *receiver == PLAYER_REF || !record_type(game.data, *form)) return ZERO;
  if (auto state = sim::ref_mut(game.sim, *receiver)) (*state)->base = *form;
  return ZERO;
}

CommandResult player_regions(Game& game) {
  std::vector<FormId> regions;
  regions.reserve(game.data.regions.size());
  for (const auto& [id, region] : game.data.regions) regions.push_back(id);
  // Gives scripts the regions in rising id order, whatever order the region table is walked in.
  std::ranges::sort(regions);
  std::vector<ScriptValue> kept;
  for (FormId region : regions)
    if (const Result<bool> in = player_in_region(game, region); in && *in) kept.push_back(ScriptValue::ref(region));
  return CommandResult{new_array_from_values(game, std::move(kept))};
}

// The base form: a fourth argument naming one, else the calling reference;
// a reference stands for its base.
CommandResult base_add_item_health(Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<FormId> item = arg_form_id(args, 0);
  if (!item) return ZERO;
  // The fourth argument is optional; when it is missing or names no form, the calling reference is
  // used.
  std::optional<FormId> base = args.size() >= 4 ? arg_form_id(args, 3) : std::nullopt;
  if (!base) base = receiver;
  if (!base) return ZERO;
  // A count that is missing, NaN or below 1 ends as 1, so -5 adds one item.
  std::int32_t count = 1;
  if (const std::optional<double> c = number_arg(args, 1); c && !std::isnan(*c))
    count = saturate_cast<std::int32_t>(std::max(*c, 1.0));
  double health = number_arg(args, 2).value_or(1.0);
  // A NaN health gives the entry no condition, as a health of 1 does: it is
  // not below 1, and an item of condition 0 would be broken.
  health = std::isnan(health) ? 1.0 : std::clamp(health, 0.0, 1.0);
  sim::base_container_add_item(game.sim, resolved(game, *base), *item, count, static_cast<float>(health));
  return ZERO;
}

// The references of the given cell, else of the player's, gathered as the
// reference walks gather them.
CommandResult cell_refs(Game& game, Args args) {
  // Reads a number as a whole one, with 0 for a missing argument, so type and depth both start
  // from 0.
  const auto whole = [&](std::size_t i) -> std::int64_t {
    const std::optional<double> x = number_arg(args, i);
    return x ? saturate_cast<std::int64_t>(*x) : 0;
  };
  const std::int64_t type = whole(0), depth = whole(1);
  const std::optional<double> taken = number_arg(args, 2);
  const bool include = taken && *taken != 0;  // NaN counts as set
  // This can still be empty when the player has no cell either; the walk then gets false, and the
  // 0 beside it is only a filler.
  const std::optional<FormId> cell = cell_or_player_cell(arg_form_id(args, 3), game);
  std::vector<ScriptValue> values;
  for (FormId ref : collect_refs(game, cell.has_value(), cell.value_or(0), static_cast<std::uint64_t>(type), depth,
                                 include))
    values.push_back(ScriptValue::ref(ref));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

// No number means no mods. A number too large for a byte is held at 255 instead of wrapping round.
std::uint8_t mod_flags(std::optional<double> x) {
  return x ? saturate_cast<std::uint8_t>(*x) : 0;
}

CommandResult equip_item_data(Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<FormId> item = arg_form_id(args, 0);
  if (!receiver || !item) return ZERO;
  // A negative health asks for no particular condition: equip_item_with_data then skips its search
  // through the stacks.
  const double health = number_arg(args, 1).value_or(-1.0);
  // The mods count as soon as a third argument is present. One that is no number demands a stack
  // with mods 0, while leaving it out accepts any mods.
  const bool match_mods = args.size() >= 3;
  const std::uint8_t mods = match_mods ? mod_flags(number_arg(args, 2)) : 0;
  const bool flag = number_arg(args, 3).value_or(0) != 0;
  equip_item_with_data(game, *receiver, *item, health, match_mods, mods, flag);
  return ZERO;
}

// The item data come as an array of (item, health, mod flags) in key order.
CommandResult set_equipped_data(Game& game, Args args, std::optional<FormId> receiver) {
  if (!receiver || args.empty()) return ZERO;
  std::optional<std::uint32_t> id;
  // The array may come as an array value or as its bare id in a number; NaN becomes id 0.
  if (const auto* a = args[0].as_array()) id = a->id;
  else if (const auto* n = args[0].as_num()) id = saturate_cast<std::uint32_t>(std::isnan(n->value) ? 0.0 : n->value);
  const script::ArrayEntry* array = id ? script::array_get(game.arrays, *id) : nullptr;
  if (array == nullptr || array->entries.empty()) return ZERO;
  std::vector<ScriptValue> values;
  // The keys are ignored and the first three values are taken by place, so any keys work as long
  // as they sort as item, health, mods.
  for (std::size_t i = 0; i < array->entries.size() && i < 3; ++i) values.push_back(array->entries[i].second);
  const std::optional<FormId> item = arg_form_id(values, 0);
  if (!item) return ZERO;
  const double health = number_arg(values, 1).value_or(-1.0);
  const std::uint8_t mods = mod_flags(number_arg(values, 2));
  // Mods are always matched here: an array without a third value picks only a stack with mods 0,
  // unlike equip_item_data without its third argument.
  equip_item_with_data(game, *receiver, *item, health, true, mods, number_arg(args, 1).value_or(0) != 0);
  return ZERO;
}

}  // namespace

// Picks a stack by condition and mods, equips it, then tells scripts about what came off and what
// went on. If no stack fits or the equipping fails, it returns before any event, so scripts hear
// only of changes that took place.
void equip_item_with_data(Game& game, FormId actor, FormId item, double wanted_health, bool match_variant,
                          std::uint8_t variant, bool no_unequip) {
  sim::StackFilter choice;
  if (match_variant) choice.mods = variant;
  // The negated test sends NaN into the search, where it matches no stack, so a NaN health equips
  // nothing. A plain test for 0 and above would let it pass as no wish at all.
  if (!(wanted_health < 0)) {
    const double base_health = form_field_as_number(game, item, "DATA", "health");
    const auto state = sim::ref_mut(game.sim, actor);
    if (!state || (*state)->deleted || !(*state)->inventory) return;
    const auto stacks = (*state)->inventory->items.find(item);
    if (stacks == (*state)->inventory->items.end()) return;
    // The world keeps no condition for a full stack: it stands at 1.
    std::optional<float> chosen;
    for (const sim::ItemStack& stack : stacks->second) {
      const float c = stack.extra.condition.value_or(1.0f);
      if (match_variant && stack.extra.mods != variant) continue;
      // Scripts give health in points and stacks keep a fraction, so they are compared in points
      // with half a point of slack. For a base health of 200, a stack at 0.5 stands for 100: a
      // wish of 100.3 fits, 101 does not.
      const bool near = std::abs(static_cast<double>(c) * base_health - wanted_health) < 0.5;
      // An item without base health has no points to compare, so the wish may also equal the
      // fraction itself.
      if (near || (base_health <= 0 && wanted_health == static_cast<double>(c))) {
        chosen = c;
        break;
      }
    }
    if (!chosen) return;
    // The stack's own fraction goes into the filter, not the wish, which may be up to half a point
    // off and in another unit.
    choice.condition = chosen;
  }
  const auto outcome = sim::equip_item(game.sim, actor, item, choice, false);
  if (!outcome) return;
  // A consumed item is no longer worn, so it gets neither the lock nor the equip block further
  // down.
  if (no_unequip && !outcome->consumed)
    ziz::ignore(sim::set_equip_lock(game.sim, actor, item, sim::EquipLock::NoUnequip),
                "the item was equipped just above");
  const std::array by_actor{ScriptValue::ref(actor)};
  // Items that had to give way are reported before the new one, each first to the registered
  // handlers and then to its own script block.
  for (FormId off : outcome->unequipped) {
    run_event_handler(game, "onactorunequip", {ScriptValue::ref(actor), ScriptValue::ref(off)}, false, 0);
    run_item_block(game, actor, off, BLOCK_ON_UNEQUIP, by_actor);
  }
  dispatch_block_event(game, BLOCK_ON_ACTOR_EQUIP, actor, BlockArg::ref(item));
  (void)run_ref_block(game, actor, BLOCK_ON_ACTOR_EQUIP, BlockArg::ref(item), true, actor);
  if (!outcome->consumed) run_item_block(game, actor, item, BLOCK_ON_EQUIP, by_actor);
  // Comes last, after the scripts above have run, so that it sees whatever they changed on the
  // actor.
  refresh_actor_equipment(game, actor);
}

FormTest is_load_screen_type_form(std::optional<FormId> form, const snap::GameData& data) {
  return form_has_type(form, data, "LSCT");
}

FormTest is_actor_template_form(std::optional<FormId> form, const snap::GameData& data) {
  // Leveled lists count as templates beside creatures and NPCs. When none of the four types fits,
  // the result still carries the id that was given, or 0 for no form.
  for (std::string_view type : {"CREA", "LVLC", "LVLN", "NPC_"})
    if (FormTest t = form_has_type(form, data, type); t.is) return t;
  return FormTest{false, form.value_or(0)};
}

// Empty only when no cell was given and the player's cell is unknown too.
std::optional<FormId> cell_or_player_cell(std::optional<FormId> cell, const Game& game) {
  return cell ? cell : reference_cell(game, PLAYER_REF);
}

FormTest is_perk_form(std::optional<FormId> form, const snap::GameData& data) {
  // Tested against the perk table, so a form that passes has a perk record to work with.
  return FormTest{form && data.perks.contains(*form), form.value_or(0)};
}

namespace {

using ArgsCommand = CommandResult (*)(Game&, Args);
// The handler is a template argument, so each use makes a plain function with the signature the
// command table needs, and the table can stay constexpr.
template <ArgsCommand F>
CommandResult with_args(Game& game, const DispatchCall& call) {
  return F(game, call.args);
}
using ReceiverCommand = CommandResult (*)(Game&, Args, std::optional<FormId>);
template <ReceiverCommand F>
CommandResult with_receiver(Game& game, const DispatchCall& call) {
  return F(game, call.args, call.receiver);
}

// The cell-change block types, by number.
CommandResult on_cell_enter(Game&, const DispatchCall&) { return number(2); }
CommandResult on_cell_exit(Game&, const DispatchCall&) { return number(3); }

CommandResult set_variable_float(Game& game, const DispatchCall& call) {
  // Hands the call on by name with the context and explicit receiver it came with, so it behaves
  // as setvariable does for the same arguments.
  return call_function_by_name(game, call.context, "setvariable", call.explicit_receiver, call.explicit_ref,
                               call.args);
}

CommandResult player_regions_command(Game& game, const DispatchCall&) { return player_regions(game); }

// A command is reachable only through a row here. Some handlers serve two names, such as
// getanioidle and getanimobjectidle, so a change to one shows in both.
constexpr ModuleCommand COMMANDS[] = {
    {"setrace", with_args<set_race>},
    {"oncellexit", on_cell_exit},
    {"getanioidle", with_args<get_anio_idle>},
    {"setanioidle", with_args<set_anio_idle>},
    {"setbaseform", with_receiver<set_base_form>},
    {"setperkrank", with_receiver<set_perk_rank>},
    {"oncellenter", on_cell_enter},
    {"getcellrefs", with_args<cell_refs>},
    {"equipitemdata", with_receiver<equip_item_data>},
    {"copyfacegenfrom", with_receiver<copy_face_gen>},
    {"setequippeddata", with_receiver<set_equipped_data>},
    {"getplayerregions", player_regions_command},
    {"setvariablefloat", set_variable_float},
    {"getanimobjectidle", with_args<get_anio_idle>},
    {"setanimobjectidle", with_args<set_anio_idle>},
    {"baseadditemhealth", with_receiver<base_add_item_health>},
    {"getactivatorprompt", with_receiver<get_activator_prompt>},
    {"setactivatorprompt", with_receiver<set_activator_prompt>},
    {"lnsetactortemplate", with_receiver<set_actor_template>},
    {"setnthperkentryform", with_args<set_nth_perk_entry_form>},
    {"setloadscreentexture", with_args<set_load_screen_texture>},
    {"setactortemplateflag", with_receiver<set_actor_template_flag>},
    {"setnthperkentrystring", with_args<set_nth_perk_entry_string>},
    {"setnthperkentryfunction", with_args<set_nth_perk_entry_function>},
    {"getloadscreentypetextrgb", with_args<get_load_screen_colour>},
    {"setloadscreentypetextrgb", with_args<set_load_screen_colour>},
};
// The names are packed from COMMANDS at compile time, so a new row needs no second list kept in
// step.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler refuse start-up code for this object, so it is ready before any
// dynamic initialiser in another unit reads it.
constinit const CommandNames JIP_RACE_FACE_NAMES = PACKED.names();

std::span<const ModuleCommand> jip_race_face_command_list() { return COMMANDS; }

CommandResult jip_race_face_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
