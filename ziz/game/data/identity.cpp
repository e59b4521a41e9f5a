/*
 * Works out an actor's race, sex, class and voice, and changes its looks. Reads prefer what was
 * stored at run time and fall back to the base record, which actor_base_npc finds through face
 * sources and templates. The player's values live in game.player, where a present look comes
 * before the separate race and female fields; other actors use their actor entry. The functions
 * that change looks also append to appearance_changes, except set_actor_race, which leaves that to
 * its caller. Voice and childhood are derived from race and sex, so they follow such changes.
 */
#include "ziz/game/data/identity.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/base_flags.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/face_gen_sources.hpp"
#include "ziz/game/data/face_morphs.hpp"
#include "ziz/game/data/race_forms.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/builtins.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/gamedata/tables_values.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t ARMOR_TYPE = 24;  // armour addons count as armour

// Bounds how many links aged_race follows, so a ring of races cannot keep it going.
constexpr int MAX_RACE_LINKS = 16;

// The default objects that voice the player: male, male child, female,
// female child.
constexpr std::size_t PLAYER_VOICE_MALE = 14, PLAYER_VOICE_MALE_CHILD = 15;
constexpr std::size_t PLAYER_VOICE_FEMALE = 16, PLAYER_VOICE_FEMALE_CHILD = 17;

const snap::ActorBaseData* base_record(const Game& game, FormId base) {
  auto it = game.data.actor_bases.find(base);
  return it == game.data.actor_bases.end() ? nullptr : &it->second;
}

// The sex the base gives: the override's bit 0, else the record's flag;
// creatures and actors without a record are never female.
bool base_is_female(const Game& game, FormId reference) {
  // The base may be that of a template or a face source, and the override below is looked up for
  // that base, not for the one the reference was placed with.
  const ActorBase b = actor_base_npc(game, reference);
  if (b.record == nullptr || b.record->signature != snap::NPC_SIGNATURE) return false;
  if (const std::optional<std::uint32_t> flags = actor_base_flags_override(game, b.base)) return (*flags & 1) != 0;
  return b.record->female;
}

// A base that BaseCopyFaceGenFrom gave another NPC's face takes that NPC's
// record, its face and its other traits.
FormId face_source(const Game& game, FormId base) {
  const std::map<FormId, FormId>& sources = face_gen_sources(game).facegen_sources;
  auto it = sources.find(base);
  return it == sources.end() ? base : it->second;
}

void queue_appearance(Game& game, FormId reference, std::uint8_t flag) {
  game.appearance_changes.emplace_back(reference, flag);
}

}  // namespace

ActorBase actor_base_npc(const Game& game, FormId reference) {
  // A base recorded for the placed actor is final: its face source is applied, but no template is
  // searched.
  if (auto it = game.sim.placed_actor_bases.find(reference); it != game.sim.placed_actor_bases.end()) {
    const FormId base = face_source(game, it->second);
    return {base, base_record(game, base)};
  }
  const std::optional<FormId> base = resolve_form_id(game, reference);
  // An id that resolves to nothing comes back as its own base with a null record, so callers must
  // test the record before they use it.
  if (!base) return {reference, nullptr};
  const TemplateAnswer t = template_source(game, face_source(game, *base), reference, TemplateAspect::Traits);
  return {t.base, t.record};
}

std::optional<FormId> actor_race(const Game& game, FormId reference) {
  if (reference == PLAYER_REF) {
    if (game.player.look) return game.player.look->race;
    if (game.player.race) return game.player.race;
  } else {
    // An entry here hides the race that set_actor_race stores in the actor entry.
    if (auto it = game.race_overrides.find(reference); it != game.race_overrides.end()) return it->second;
    if (const ActorEntry* e = actor_entry(game, reference); e != nullptr && e->race) return e->race;
  }
  const ActorBase b = actor_base_npc(game, reference);
  return b.record != nullptr ? b.record->race : std::nullopt;
}

bool actor_is_female(const Game& game, FormId reference) {
  if (reference == PLAYER_REF) {
    if (game.player.look) return game.player.look->female;
    if (game.player.female) return *game.player.female;
  } else if (const ActorEntry* e = actor_entry(game, reference); e != nullptr && e->female) {
    return *e->female;
  }
  return base_is_female(game, reference);
}

std::optional<FormId> actor_class(const Game& game, FormId form) {
  const std::optional<FormId> base = resolve_form_id(game, form);
  // Classes are stored per base, so one entry holds for every reference that resolves to it. An id
  // without a base, such as an NPC's base form, serves as its own key.
  const FormId key = base.value_or(form);
  if (auto it = game.forms.classes.find(key); it != game.forms.classes.end()) return it->second;
  if (base) {
    const TemplateAnswer t = template_source(game, *base, form, TemplateAspect::Traits);
    return t.record != nullptr ? t.record->class_id : std::nullopt;
  }
  // With no reference to go by, the template is sought from the form alone.
  const snap::ActorBaseData* r = base_record(game, template_base(game.data, form, TemplateAspect::Traits));
  return r != nullptr ? r->class_id : std::nullopt;
}

std::optional<FormId> player_voice_type(const Game& game) {
  const bool female = actor_is_female(game, PLAYER_REF);
  const auto entry = [&](std::size_t slot) { return snap::default_object(game.data.default_objects, slot); };
  // A child speaks with the child voice when the game has one, else as an adult.
  if (actor_is_child(game, PLAYER_REF))
    if (const std::optional<FormId> child = entry(female ? PLAYER_VOICE_FEMALE_CHILD : PLAYER_VOICE_MALE_CHILD))
      return child;
  return entry(female ? PLAYER_VOICE_FEMALE : PLAYER_VOICE_MALE);
}

std::optional<FormId> actor_voice_type(const Game& game, FormId reference) {
  // When no default object gives the player a voice, the search goes on as for any other actor.
  if (reference == PLAYER_REF)
    if (const std::optional<FormId> voice = player_voice_type(game)) return voice;
  const std::optional<FormId> base = resolve_form_id(game, reference);
  if (!base) return std::nullopt;
  const TemplateAnswer t = template_source(game, *base, reference, TemplateAspect::Traits);
  if (t.record != nullptr && t.record->voice_type) return t.record->voice_type;
  // This last table is asked for the reference's own base, not for the template that supplied the
  // record.
  if (auto it = game.data.voice_types.find(*base); it != game.data.voice_types.end()) return it->second;
  return std::nullopt;
}

void set_actor_race(Game& game, FormId reference, FormId race) {
  if (reference == PLAYER_REF) {
    // Writes to the field that actor_race reads first, so the new race shows at once.
    if (game.player.look) game.player.look->race = race;
    else game.player.race = race;
    return;
  }
  actor_entry_mut(game, reference).race = race;
}

void change_actor_race(Game& game, FormId reference, FormId race) {
  // Setting the race the actor already has stores nothing and queues no change.
  if (actor_race(game, reference) == race) return;
  set_actor_race(game, reference, race);
  queue_appearance(game, reference, 0);
}

std::optional<FormId> aged_race(Game& game, FormId reference, std::int32_t steps) {
  const std::optional<FormId> current = actor_race(game, reference);
  if (!current) return std::nullopt;
  if (steps == 0) return current;
  // The widening comes before abs because the lowest 32-bit value has no positive counterpart in
  // 32 bits; -2147483648 becomes 2147483648 here and is then cut to 16.
  const int count = static_cast<int>(std::min<std::int64_t>(std::abs(static_cast<std::int64_t>(steps)), MAX_RACE_LINKS));
  FormId race = *current;
  for (int i = 0; i < count; ++i) {
    const std::optional<FormId> next = age_race_of(game, race, steps < 0);
    // The sign of `steps` picks the direction. A chain that ends early leaves the actor at the
    // last race reached, which is not an error.
    if (!next) break;
    race = *next;
  }
  // Nothing is stored or queued when no link was found, or when the links led back to the starting
  // race.
  if (race == *current) return race;
  set_actor_race(game, reference, race);
  queue_appearance(game, reference, 0);
  return race;
}

void set_actor_sex(Game& game, FormId reference, std::uint8_t value, std::uint8_t queue_flag) {
  std::optional<bool> stored;
  if (reference == PLAYER_REF) stored = game.player.look ? std::optional(game.player.look->female) : game.player.female;
  else if (const ActorEntry* e = actor_entry(game, reference)) stored = e->female;
  // The current sex must be read before anything is written, since both the toggle and the
  // comparison at the end depend on it.
  const bool current = stored ? *stored : base_is_female(game, reference);
  // 2 swaps the sex, 1 makes it female and any other value male.
  const bool female = value == 2 ? !current : value == 1;
  if (reference == PLAYER_REF) {
    if (game.player.look) game.player.look->female = female;
    game.player.female = female;
  } else {
    actor_entry_mut(game, reference).female = female;
  }
  // The value is stored by now even if it equals the current one, so a sex that came from the base
  // is fixed from here on; only the queue entry is skipped.
  if (female == current) return;
  queue_appearance(game, reference, reference == PLAYER_REF ? queue_flag : 0);
}

Result<void> match_face_geometry(Game& game, FormId target, FormId source, float percent) {
  // NaN would pass through clamp unchanged, so it is caught first. Infinity also becomes 0, while
  // a finite 250 becomes 100.
  const float p = std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 0.0f;
  std::vector<float> fggs, fgga;
  if (source == PLAYER_REF && game.player.look) {
    fggs = game.player.look->fggs;
    fgga = game.player.look->fgga;
  }
  if (target != PLAYER_REF) {
    // The match is recorded and not blended here. It carries a copy of the player's face as it is
    // now, so later changes to the look do not reach it; for other sources the two lists stay
    // empty.
    actor_entry_mut(game, target).face_matches.push_back(FaceMatch{source, p, std::move(fggs), std::move(fgga)});
    queue_appearance(game, target, 0);
    return {};
  }
  // This refusal comes before any write to the player's look, so a failed match leaves the face as
  // it was.
  if (source != PLAYER_REF || !game.player.look)
    return fail_text("the player's face can only be matched to a face the game holds");
  CharacterLook& look = *game.player.look;
  look.fggs = blend_face_morphs(p, look.fggs, fggs);
  look.fgga = blend_face_morphs(p, look.fgga, fgga);
  queue_appearance(game, PLAYER_REF, 0);
  return {};
}

std::optional<std::uint16_t> form_type_number(const std::array<std::uint8_t, 4>& signature) {
  // The four bytes have no terminating zero, hence the explicit length.
  const std::string_view text(reinterpret_cast<const char*>(signature.data()), signature.size());
  if (text == "ARMA") return ARMOR_TYPE;
  if (text == "NONE") return 0;
  return script::form_type_code(text);
}

bool actor_is_child(const Game& game, FormId actor) {
  const std::optional<FormId> race = actor_race(game, actor);
  // The race is followed to its clone source first, so a clone of a child race counts as one. An
  // actor without a race is no child.
  return race && game.data.child_races.contains(clone_source(game, *race));
}

}  // namespace ziz::game
