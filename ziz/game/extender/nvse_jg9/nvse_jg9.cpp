/*
 * Script commands for sounds played by file path, audio markers, terminal menu edits, movement,
 * live read-outs and item effect text are implemented here. A call enters through
 * nvse_jg9_commands, which runs the handler listed for it in COMMANDS; most handlers are thin and
 * pass the receiver and arguments to a worker higher up. Commands that change something mostly
 * leave requests, overrides or flags in the shared Jg9State instead of acting on the spot.
 * Commands that read it go through state_if and answer a neutral value when there is no state yet.
 * Bad arguments never raise an error: they end in a plain number, an empty string or a short
 * array.
 */
#include "ziz/game/extender/nvse_jg9/nvse_jg9.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/actor_values.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/actors/karma_title.hpp"
#include "ziz/game/anim/holotape.hpp"
#include "ziz/game/anim/modifier_text.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/spells.hpp"
#include "ziz/game/data/terminal_locks.hpp"
#include "ziz/game/data/terminal_menus.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jg_shared/jg_shared.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/jip_shared/sound_players.hpp"
#include "ziz/game/extender/note/note_commands.hpp"
#include "ziz/game/extender/nvse_jg9/jg_live_state.hpp"
#include "ziz/game/extender/nvse_small/nvse_small_commands.hpp"
#include "ziz/game/data/actor_value_forms.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/rules/sound.hpp"
#include "ziz/game/rules/worn_enchantments.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

JgLiveState& jg_live_state(Game& game) { return game.modules.get<JgLiveState>(); }

namespace {

using answers::number;

using script::CommandResult;
using Args = std::span<const ScriptValue>;

constexpr FormId HOLOTAPE_START_SOUND = 0x0007DFF4;
constexpr FormId HOLOTAPE_STOP_SOUND = 0x0007DFF5;

CommandResult value(ScriptValue v) { return CommandResult{std::move(v)}; }

// Arguments count from 1 here, as the commands' documentation does.
const ScriptValue* arg(Args args, std::size_t n) { return n >= 1 && n <= args.size() ? &args[n - 1] : nullptr; }
// A missing argument and one that is not a number both read as 0, so callers use this only where 0
// is a fitting default, such as no fade.
double number_arg(Args args, std::size_t n) {
  const ScriptValue* a = arg(args, n);
  return a != nullptr && a->as_num() != nullptr ? a->as_num()->value : 0.0;
}
bool flag(Args args, std::size_t n) {
  const ScriptValue* a = arg(args, n);
  return a != nullptr && a->as_num() != nullptr && a->as_num()->value != 0;  // NaN is set
}
// Gives nothing for a fraction such as 2.5, and for NaN, which never equals its own truncation.
// Infinity does pass that test, hence saturate_cast: a plain cast of a double beyond the integer
// range is undefined.
std::optional<std::int64_t> integer(Args args, std::size_t n) {
  const ScriptValue* a = arg(args, n);
  if (a == nullptr || a->as_num() == nullptr) return std::nullopt;
  const double x = a->as_num()->value;
  if (std::trunc(x) != x) return std::nullopt;
  return saturate_cast<std::int64_t>(x);
}
std::optional<FormId> form(Args args, std::size_t n) { return value_form_id(arg(args, n)); }

Jg9State& state(Game& game) { return jg_live_state(game).jg9; }
// The const way in for readers. It yields null when the module state does not exist, so each
// caller needs its own answer for that case.
const Jg9State* state_if(const Game& game) {
  const JgLiveState* s = game.modules.find<JgLiveState>();
  return s != nullptr ? &s->jg9 : nullptr;
}

// ---- path sounds -----------------------------------------------------------------

struct PathSoundKey {
  bool positional = false;
  // Compared only when positional is set; for other sounds it stays 0.
  FormId source = 0;
  bool path_flag = false;
  // Part of the identity, so the same path played as a file and played plainly gives two entries,
  // and stop_sound_file can tell them apart.
  bool from_file = false;
};

// Returns the id already given to an equal sound, or registers a new one. Replaying a path
// therefore costs no further entry, but a positional sound gets one entry per source.
std::optional<std::uint32_t> find_or_add_path_sound(Jg9State& s, const std::string& path, const PathSoundKey& k) {
  for (const PathSound& p : s.path_sounds)
    if (p.path == path && p.positional == k.positional && p.path_flag == k.path_flag && p.from_file == k.from_file &&
        (!k.positional || p.source == k.source))
      return p.id;
  // Tested after the search, so sounds already registered keep working once the table is full;
  // only new ones are refused.
  if (s.path_sounds.size() >= PATH_SOUNDS_MAX) return std::nullopt;
  // The id comes from the entry's place: with three entries stored, the next gets PATH_SOUND_BASE
  // + 3. This stays unique only as long as entries are never taken out of path_sounds.
  const auto id = PATH_SOUND_BASE + static_cast<std::uint32_t>(s.path_sounds.size());
  s.path_sounds.push_back(PathSound{path, k.positional, k.source, id, k.path_flag, k.from_file});
  // Queued once per new entry, not per play, with the same id that start_sound is then given.
  s.path_sound_registrations.push_back(PathSoundRegistration{path, id, k.path_flag});
  return id;
}

void start_sound(Game& game, FormId sound, std::optional<FormId> source, bool play_flag, double fade_in) {
  SoundRequest request;
  request.emitter = source;
  request.sound = sound;
  request.flag = play_flag;
  // Must come before the fade request, which names the sound by request.instance; that field is
  // not set here and is read only after this call.
  play_sound_event(game, request);
  // Zero, negative, infinite and NaN times all mean no fade, so no request is queued for them.
  if (std::isfinite(fade_in) && fade_in > 0)
    state(game).fade_in_requests.emplace_back(request.instance, static_cast<float>(fade_in));
}

// The three kinds read their arguments at different positions and fill the key differently; see
// the switch in play_from_path.
enum class PathPlay : std::uint8_t { Plain, Positioned, File };

// Answers 1 on every path, including a missing file or a full table, so a script cannot learn from
// the result whether a sound started.
CommandResult play_from_path(Game& game, PathPlay kind, std::optional<FormId> receiver, Args args) {
  if (kind == PathPlay::Positioned && !receiver) return number(1);
  const ScriptValue* given = arg(args, 1);
  if (given == nullptr || given->as_str() == nullptr) return number(1);
  // The normalized path has lost its data prefix. That form is what mod_file_exists is asked for,
  // what the table stores and what stop_from_path compares against.
  const std::optional<std::string> path = normalize_data_path(given->as_str()->text);
  if (!path || !mod_file_exists(*path)) return number(1);
  PathSoundKey key;
  bool play_flag = false;
  double fade_in = 0;
  switch (kind) {
    // Arguments here are path, fade-in, one that is not read, play flag and path flag.
    case PathPlay::Plain:
      key.path_flag = flag(args, 5);
      play_flag = flag(args, 4);
      fade_in = number_arg(args, 2);
      break;
    // The play flag stays false for this kind. The receiver was checked at the top, so it can be
    // dereferenced here.
    case PathPlay::Positioned:
      key.positional = true;
      key.source = *receiver;
      key.path_flag = flag(args, 4);
      fade_in = number_arg(args, 2);
      break;
    // There is no fade-in for this kind, and either the second or the fourth argument sets the
    // play flag.
    case PathPlay::File:
      key.from_file = true;
      key.path_flag = flag(args, 3);
      play_flag = flag(args, 2) || flag(args, 4);
      break;
  }
  const std::optional<std::uint32_t> id = find_or_add_path_sound(state(game), *path, key);
  if (!id) return number(1);
  // A receiver on a plain or file call is dropped, so only positional sounds get an emitter.
  start_sound(game, *id, key.positional ? receiver : std::nullopt, play_flag, fade_in);
  return number(1);
}

// Stops the path sounds the test picks, each after its fade-out request.
template <class Pick>
void stop_path_sounds(Game& game, Pick pick, double fade_out) {
  const Jg9State* s = state_if(game);
  if (s == nullptr) return;
  // The ids are copied out first, so the second loop does not walk path_sounds while it calls
  // functions that may change the game.
  std::vector<std::uint32_t> ids;
  for (const PathSound& p : s->path_sounds)
    if (pick(p)) ids.push_back(p.id);
  for (std::uint32_t id : ids) {
    if (std::isfinite(fade_out) && fade_out > 0) state(game).fade_out_requests.emplace_back(id, static_cast<float>(fade_out));
    stop_sound_players(game, id, game.tick);
  }
}

// One path can have several entries, differing in flags or source. The unpositioned form stops
// them all, positional and file ones included; the positioned form stops only those whose source
// is the receiver.
CommandResult stop_from_path(Game& game, bool positioned, std::optional<FormId> receiver, Args args) {
  if (positioned && !receiver) return number(0);
  const ScriptValue* given = arg(args, 1);
  if (given == nullptr || given->as_str() == nullptr) return number(0);
  // No check that the file exists, unlike when playing: a sound already registered can be stopped
  // whatever has become of its file.
  const std::optional<std::string> path = normalize_data_path(given->as_str()->text);
  if (!path) return number(0);
  stop_path_sounds(
      game,
      [&](const PathSound& p) { return p.path == *path && (!positioned || (p.positional && p.source == *receiver)); },
      number_arg(args, 2));
  return number(0);
}

CommandResult stop_sound_looping(Game& game, Args args) {
  const std::optional<FormId> sound = form(args, 1);
  if (!sound) return number(0);
  // Asked before the stop, because the answer tells whether the sound was playing when the command
  // ran.
  const bool playing = game.sound_instances.any_playing(*sound, std::nullopt, game.tick, game.time);
  stop_sound_players(game, *sound, game.tick);
  return number(playing ? 1 : 0);
}

// ---- audio markers ---------------------------------------------------------------

std::optional<AudioMarkerProps> marker_props(const Game& game, FormId marker) {
  // Finds the properties in force for a marker: a script's override first, then the base record.
  // The result is a copy, so a setter has to store it back. As an override holds the whole record,
  // it hides the base entirely from the first change on.
  const Jg9State* s = state_if(game);
  if (s == nullptr) return std::nullopt;
  if (auto it = s->audio_marker_overrides.find(marker); it != s->audio_marker_overrides.end()) return it->second;
  if (auto it = s->audio_marker_base.find(marker); it != s->audio_marker_base.end()) return it->second;
  return std::nullopt;
}

CommandResult set_marker_controller(Game& game, std::optional<FormId> marker, Args args) {
  if (!marker) return number(0);
  const std::optional<FormId> controller = form(args, 1);
  std::optional<AudioMarkerProps> props = marker_props(game, *marker);
  // A marker found in neither table cannot be changed, since there are no other properties to
  // build the override from. Refusal and success both answer 0.
  if (!controller || !props) return number(0);
  props->has_controller = true;
  props->controller = *controller;
  Jg9State& s = state(game);
  s.audio_marker_overrides.insert_or_assign(*marker, *props);
  s.audio_markers_changed = true;
  return number(0);
}

CommandResult set_marker_property(Game& game, std::optional<FormId> marker, Args args) {
  if (!marker) return number(0);
  const std::optional<std::int64_t> index = integer(args, 1);
  std::optional<AudioMarkerProps> props = marker_props(game, *marker);
  // Only indexes 0 to 2 exist in the property array; the same bounds apply when reading in
  // marker_property.
  if (!index || *index < 0 || *index > 2 || !props) return number(0);
  double v = number_arg(args, 2);
  // Property 0 is kept at zero or above. NaN needs its own test, because std::max(NaN, 0.0)
  // compares false and would return the NaN. Properties 1 and 2 are stored as given.
  if (*index == 0) v = std::isnan(v) ? 0 : std::max(v, 0.0);
  props->property[static_cast<std::size_t>(*index)] = static_cast<float>(v);
  Jg9State& s = state(game);
  s.audio_marker_overrides.insert_or_assign(*marker, *props);
  s.audio_markers_changed = true;
  return number(0);
}

// ---- terminals -------------------------------------------------------------------

// The stored layout is edited in place: a copy of it per added or removed
// item would make a script's run of them cost the square of their number.
CommandResult add_terminal_item(Game& game, Args args) {
  const std::optional<FormId> terminal = form(args, 1);
  if (!terminal || terminal_record(game, *terminal) == nullptr) return number(0);
  auto& layouts = terminal_menu_edits(game).terminal_menu_layouts;
  // The first edit of a terminal stores its current slots as a layout; later edits find that
  // layout and work on it. The new item goes at the end, so the indexes of existing items, and the
  // overrides keyed by them, stay right.
  auto layout = layouts.find(*terminal);
  if (layout == layouts.end()) layout = layouts.emplace(*terminal, terminal_menu_slots_of(game, *terminal)).first;
  layout->second.emplace_back(TerminalAdded{});
  return number(1);
}

CommandResult remove_terminal_item(Game& game, Args args) {
  const std::optional<FormId> terminal = form(args, 1);
  const std::optional<std::int64_t> index = integer(args, 2);
  if (!terminal || !index || *index < 0) return number(0);
  TerminalMenuEdits& edits = terminal_menu_edits(game);
  // The size is taken without storing a layout, so a refused call leaves the edits as they were.
  auto layout = edits.terminal_menu_layouts.find(*terminal);
  const std::size_t size = layout != edits.terminal_menu_layouts.end() ? layout->second.size()
                                                                       : terminal_menu_slots_of(game, *terminal).size();
  const auto at = static_cast<std::uint64_t>(*index);
  if (at >= size) return number(0);
  // The edits of later items follow them one place down.
  auto& overrides = edits.terminal_item_overrides;
  // Overrides are keyed by terminal and item index. These bounds cover the removed item and all
  // later ones of this terminal, and stop before the next terminal's keys.
  const auto first = overrides.lower_bound({*terminal, at});
  const auto last = overrides.upper_bound({*terminal, UINT64_MAX});
  const auto moved = static_cast<std::uint64_t>(std::distance(first, last));
  // Charged before anything changes, so running out of budget cannot leave a half-done removal.
  // The cost is the slots from the removed one on plus the overrides touched: 10 slots, index 3
  // and 2 overrides give 10 - 3 + 2 = 9.
  if (!charge_work(game, size - at + moved)) return number(0);
  if (layout == edits.terminal_menu_layouts.end())
    layout = edits.terminal_menu_layouts.emplace(*terminal, terminal_menu_slots_of(game, *terminal)).first;
  layout->second.erase(layout->second.begin() + static_cast<std::ptrdiff_t>(at));
  // Removing item 3 with overrides at 3, 5 and 6 drops the first and moves the others to 4 and 5.
  // The walk must go upwards: each lower key is then already free, where otherwise the insert
  // would meet an existing key and the override would be lost.
  for (auto it = first; it != last;) {
    // The iterator steps on before the node is taken out, because extracting a node invalidates
    // iterators to it for further use in the map. Reusing the node allows its key to be changed
    // without copying the override.
    auto node = overrides.extract(it++);
    if (node.key().second == at) continue;
    node.key().second -= 1;
    overrides.insert(std::move(node));
  }
  state(game).terminal_menu_refresh = true;
  return number(1);
}

// ---- movement and read values ----------------------------------------------------

CommandResult set_velocity(Game& game, std::optional<FormId> receiver, Args args) {
  // Needs a receiver; unlike jump, it does not fall back to the player.
  if (!receiver) return number(0);
  const auto x = static_cast<float>(number_arg(args, 1));
  const auto y = static_cast<float>(number_arg(args, 2));
  const auto z = static_cast<float>(number_arg(args, 3));
  Jg9State& s = state(game);
  // A velocity that is not finite, or one that finds the queue full, is dropped without notice:
  // the answer is still 1.
  if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && s.velocity_requests.size() < MOVEMENT_QUEUE_MAX)
    s.velocity_requests.push_back(JgVelocityRequest{*receiver, x, y, z});
  return number(1);
}

CommandResult linear_velocity(Game& game, FormId target) {
  // Elements 3 to 5 of the motion record hold the velocity. Each is divided by 7, so a stored 14
  // is reported as 2.
  const std::array<float, 6>& m = motion_record(game, target);
  // The leading 0 fills the first slot, so x, y and z sit at positions 1 to 3 of the array.
  return value(new_array_from_values(game, {ScriptValue::num(0), ScriptValue::num(m[3] / 7.0),
                                            ScriptValue::num(m[4] / 7.0), ScriptValue::num(m[5] / 7.0)}));
}

CommandResult sky_color(Game& game, Args args) {
  const std::optional<std::int64_t> index = integer(args, 1);
  const Jg9State* s = state_if(game);
  // The first element tells the script whether a colour follows: here a lone 0, below a 1 and
  // three components.
  if (!index || *index < 0 || *index > 9 || s == nullptr || !s->sky_colors)
    return value(new_array_from_values(game, {ScriptValue::num(0)}));
  const std::array<float, 3> c = (*s->sky_colors)[static_cast<std::size_t>(*index)];
  // Components are stored on a scale of 255 and reported as fractions, so 51 becomes 0.2.
  return value(new_array_from_values(game, {ScriptValue::num(1), ScriptValue::num(c[0] / 255.0),
                                            ScriptValue::num(c[1] / 255.0), ScriptValue::num(c[2] / 255.0)}));
}

CommandResult player_cam_fov(Game& game, const CommandContext& context, Args args) {
  const std::optional<std::int64_t> view = integer(args, 1);
  double camera = 0;
  // Only an exact 0 or 1 picks a view. Any other value, or no argument, takes the view the player
  // is in now: 1 for first person, otherwise 0.
  if (view == 0 || view == 1) camera = static_cast<double>(*view);
  else camera = game.first_person ? 1 : 0;
  // A named array, because the call below receives only a span over it and the storage must last
  // until that call returns.
  const ScriptValue which[] = {ScriptValue::num(camera)};
  CommandResult r = nvse_small_commands(
      game, DispatchCall{context, "getcamerafov", false, 0, std::nullopt, std::span<const ScriptValue>(which)});
  // Any result that is not a script value is turned into 0, so the script gets a number either
  // way.
  if (std::holds_alternative<ScriptValue>(r.v)) return r;
  return number(0);
}

template <class Map>
CommandResult reference_value(const Game& game, Map Jg9State::*table, FormId target) {
  // Shared by the commands that look up one number per reference; the caller passes the table as a
  // member pointer. No state and no entry both answer 0.
  const Jg9State* s = state_if(game);
  if (s == nullptr) return number(0);
  auto it = (s->*table).find(target);
  return number(it != (s->*table).end() ? it->second : 0.0f);
}

// ---- item effect text ----------------------------------------------------------

constexpr std::uint16_t AV_MEDICINE = 37, AV_SURVIVAL = 44, AV_HEALTH = 16, AV_RAD_LEVEL = 25;
constexpr FormId USAGE_MONITOR = 0x14F;

double setting(const Game& game, std::string_view name, double fallback) {
  const std::optional<float> v = sim::game_setting_f32(game.sim, name);
  return v ? static_cast<double>(*v) : fallback;
}

// The AVIF form that names an actor value, by code range.
std::string actor_value_display_name(const Game& game, std::uint16_t code) {
  // Picks text_b, then text_a, then the built-in name. Trimming serves only to pass over blank
  // texts; the chosen text is returned untrimmed. The name table is indexed only for codes that
  // actor_value_info_form accepted.
  const std::optional<FormId> avif = actor_value_info_form(code);
  if (!avif) return {};
  if (auto it = game.data.actor_value_texts.find(*avif); it != game.data.actor_value_texts.end()) {
    if (!trim_white_space(it->second.text_b).empty()) return it->second.text_b;
    if (!trim_white_space(it->second.text_a).empty()) return it->second.text_a;
  }
  return std::string(ACTOR_VALUE_NAMES[code]);
}

struct EffectEntry {
  std::uint16_t actor_value = 0;
  // Signed while effect_totals is summing; in the list it returns this is the size alone and the
  // sign has moved to negative.
  double value = 0;
  bool negative = false;
};

// What the effects of the item would change on the actor, summed per actor
// value in the order values first appear.
std::vector<EffectEntry> effect_totals(Game& game, FormId actor, FormId item) {
  const FormId source = clone_source(game, item);
  if (base_effect_list(game, item) == nullptr) return {};
  const std::optional<snap::IngestibleData> data = ingestible_data(game, item);
  // An item without ingestible data gets no flags, so its skill factor stays 1 and it does not
  // count as a chem.
  const std::uint8_t flags = data ? data->flags : 0;
  const bool chem = data && data->equip_type == 10;
  // An actor value that cannot be read counts as 0, and skills are held to 0 to 100 before they
  // enter the formula.
  const auto skill = [&](std::uint16_t code) {
    const Result<double> v = actor_value(game, actor, code);
    return std::min(std::max(v ? *v : 0.0, 0.0), 100.0);
  };
  double skill_factor = 1.0;
  // With the fallback settings, a Medicine skill of 50 gives 1 + 50 * 2 / 100 = 2. If the Survival
  // flag is set too, its factor multiplies this one.
  if ((flags & 4) != 0)
    skill_factor = setting(game, "fMagicMedicineSkillBase", 1.0) +
                   skill(AV_MEDICINE) * setting(game, "fMagicMedicineSkillMult", 2.0) / 100;
  if ((flags & 2) != 0)
    skill_factor *= setting(game, "fMagicSurvivalSkillBase", 1.0) +
                    skill(AV_SURVIVAL) * setting(game, "fMagicSurvivalSkillMult", 2.0) / 100;
  const double duration_factor = chem ? perk_entry_point_value(game, actor, 25, {}, std::nullopt, 1.0).value : 1.0;
  const double health_factor = perk_entry_point_value(game, actor, 12, {}, std::nullopt, 1.0).value;
  // The preview sums what eating the item would apply: its effects as
  // scripts left them, at the places the cast walks.
  std::vector<EffectEntry> totals;
  for (const auto& [i, e] : magic_item_cast_effects(game, item)) {
    if (!e.conditions.empty()) {
      const std::string label = fmt::format("{} effect {} (preview)", form_label(game.data, source), i);
      // The actor stands as both subject and target, as when using an item on oneself. An effect
      // whose conditions fail adds nothing.
      if (!conditions_pass(evaluate_conditions(game, e.conditions, actor, actor, label))) continue;
    }
    const std::optional<snap::ItemData> base = item_data(game, e.effect);
    if (!base || base->kind > 36) continue;
    std::optional<std::uint16_t> av;
    // Only these kinds change an actor value that can be listed. The effect entry's own value wins
    // over the base effect's, and kind 35 always counts towards the radiation level. Other kinds
    // leave av empty and are skipped.
    switch (base->kind) {
      case 0: case 11: case 12: case 24: case 34: case 36: av = e.actor_value ? e.actor_value : base->short_a; break;
      case 35: av = AV_RAD_LEVEL; break;
      default: break;
    }
    if (!av) continue;
    const std::uint32_t bits = base->value_a;
    const double m = e.magnitude;
    // Bit 4 makes the value negative, and bit 1 or bit 4 keeps the magnitude unscaled. Only an
    // effect with neither is multiplied by the skill factor and rounded down. The tiny addend
    // keeps a product that floating point left just under a whole number, such as 2.9999999999,
    // from losing a full point.
    double v = (bits & 1) != 0 ? ((bits & 4) != 0 ? -m : m) : (bits & 4) != 0 ? -m : std::floor(m * skill_factor + 0.000000001);
    // Applies to healing only; damage to health is not scaled.
    if (*av == AV_HEALTH && v > 0) v *= health_factor;
    // Time is multiplied in after rounding, so the rounding counts once per unit of duration:
    // magnitude 5 with factor 1.5 gives 7, and over 10 it gives 70, not 75. Bit 2 turns this off
    // except for kind 35.
    if (e.duration != 0 && (base->kind == 35 || (bits & 2) == 0)) {
      // Plain effects use their listed duration; the others have it stretched by the chem perk
      // factor.
      const bool plain = e.effect == USAGE_MONITOR || (bits & 1) != 0 || (bits & 4) != 0;
      v *= e.duration * (plain ? 1.0 : duration_factor);
    }
    auto at = std::ranges::find(totals, *av, &EffectEntry::actor_value);
    if (at == totals.end()) totals.push_back(EffectEntry{*av, v, false});
    else at->value += v;
  }
  // Filtering waits until everything is summed, as effects on one value can cancel: +10 and -10
  // give 0, and the value is left out. Totals below 0.5 in size are dropped.
  std::vector<EffectEntry> shown;
  for (const EffectEntry& t : totals)
    if (std::abs(t.value) >= 0.5) shown.push_back(EffectEntry{t.actor_value, std::abs(t.value), t.value < 0});
  return shown;
}

// Apparel enchantments are listed effect by effect, unsummed.
std::vector<EffectEntry> apparel_effects(const Game& game, FormId item) {
  const FormId source = clone_source(game, item);
  // Only armor records with an enchantment of type 3 are listed; anything else gives an empty
  // list.
  if (record_type(game.data, source) != std::optional<std::string>("ARMO")) return {};
  const std::optional<FormId> enchantment = object_effect_of(game, item);
  if (!enchantment || enchantment_type(game, *enchantment) != std::optional<std::uint64_t>(3)) return {};
  std::vector<EffectEntry> out;
  for (const auto& [unused, e] : magic_item_cast_effects(game, *enchantment)) {
    const std::optional<snap::ItemData> base = item_data(game, e.effect);
    if (!base || base->kind != 0) continue;
    const std::optional<std::uint16_t> av = e.actor_value ? e.actor_value : base->short_a;
    if (!av) continue;
    // Unlike in effect_totals, the magnitude is passed on unscaled, without duration or perks, and
    // the sign comes from bit 4 alone.
    out.push_back(EffectEntry{*av, static_cast<double>(e.magnitude), (base->value_a & 4) != 0});
  }
  return out;
}

CommandResult item_effect_string(Game& game, std::optional<FormId> receiver, Args args) {
  std::optional<FormId> item = form(args, 1);
  // Without an item argument the receiver is described instead: resolved to its form if possible,
  // otherwise by its own id.
  if (!item && receiver) item = resolve_form_id(game, *receiver).value_or(*receiver);
  if (!item) return value(ScriptValue::str({}));
  // Having a base effect list decides the route: such items are previewed as used by the player,
  // whoever the receiver is, and the rest are tried as apparel.
  std::vector<EffectEntry> entries = base_effect_list(game, *item) != nullptr
                                         ? effect_totals(game, PLAYER_REF, *item)
                                         : apparel_effects(game, *item);
  std::vector<ModifierText> items;
  items.reserve(entries.size());
  for (const EffectEntry& e : entries)
    items.push_back(ModifierText{actor_value_display_name(game, e.actor_value), e.value, e.negative});
  return value(ScriptValue::str(format_modifier_list(items)));
}

}  // namespace

// Brings a script's path to the single spelling used as a key: "Data/Sound/FX/Boom.wav" becomes
// "sound\fx\boom.wav". Only ASCII letters are lowered. Paths that do not start with the data
// folder, or are empty, rooted or hold a colon after it, give nothing.
std::optional<std::string> normalize_data_path(std::string_view given) {
  std::string path(trim_white_space(given));
  for (char& c : path) {
    if (c == '/') c = '\\';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (!path.starts_with("data\\")) return std::nullopt;
  path.erase(0, 5);
  if (path.empty() || path.front() == '\\' || path.find(':') != std::string::npos) return std::nullopt;
  // Checks whole components, so "a..b" passes while "sound\..\x" is refused. The bound includes
  // path.size() so that the empty component after a trailing backslash is visited too; start then
  // goes past the size and the loop ends.
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    if (std::string_view(path).substr(start, end - start) == "..") return std::nullopt;
    start = end + 1;
  }
  return path;
}

namespace {

FormId target_of(const DispatchCall& call) { return call.receiver.value_or(PLAYER_REF); }

CommandResult play_sound_from_path(Game& game, const DispatchCall& call) {
  return play_from_path(game, PathPlay::Plain, call.receiver, call.args);
}
CommandResult play_sound_3d_from_path(Game& game, const DispatchCall& call) {
  return play_from_path(game, PathPlay::Positioned, call.receiver, call.args);
}
CommandResult play_sound_file(Game& game, const DispatchCall& call) {
  return play_from_path(game, PathPlay::File, call.receiver, call.args);
}
CommandResult stop_sound_from_path(Game& game, const DispatchCall& call) {
  return stop_from_path(game, false, call.receiver, call.args);
}
CommandResult stop_sound_3d_from_path(Game& game, const DispatchCall& call) {
  return stop_from_path(game, true, call.receiver, call.args);
}
CommandResult stop_sound_file(Game& game, const DispatchCall&) {
  // Stops every file sound whatever its path; the 0 means that no fade-out is requested.
  stop_path_sounds(game, [](const PathSound& p) { return p.from_file; }, 0);
  return number(1);
}
CommandResult play_sound_fade(Game& game, const DispatchCall& call) {
  const std::optional<FormId> sound = form(call.args, 1);
  if (!sound || !is_sound_form(game, *sound)) return number(0);
  // A form sound is started directly, without the path table, and comes from the player when there
  // is no receiver.
  start_sound(game, *sound, target_of(call), false, number_arg(call.args, 2));
  return number(1);
}
CommandResult stop_sound_looping_command(Game& game, const DispatchCall& call) {
  return stop_sound_looping(game, call.args);
}
CommandResult stop_holotape(Game& game, const DispatchCall& call) {
  const ScriptValue* quiet = arg(call.args, 1);
  // The stop sound plays unless the argument is an explicit 0. The flag helper would not do here,
  // because it reads a missing argument as unset.
  if (quiet == nullptr || quiet->as_num() == nullptr || quiet->as_num()->value != 0)
    start_sound(game, HOLOTAPE_STOP_SOUND, std::nullopt, true, 0);
  // The first field tells the requests apart: 1 stops, 0 in play_holotape starts the given note.
  state(game).holotape_requests.push_back(JgHolotapeRequest{1, 0});
  return number(1);
}
CommandResult current_audio_marker(Game& game, const DispatchCall&) {
  const Jg9State* s = state_if(game);
  return value(ScriptValue::ref(s != nullptr ? s->current_audio_marker.value_or(0) : 0));
}
CommandResult marker_controller(Game& game, const DispatchCall& call) {
  const std::optional<AudioMarkerProps> props = call.receiver ? marker_props(game, *call.receiver) : std::nullopt;
  // A null reference stands for no controller, whether the marker is unknown or simply has none.
  return value(ScriptValue::ref(props && props->has_controller ? props->controller : 0));
}
CommandResult set_marker_controller_command(Game& game, const DispatchCall& call) {
  return set_marker_controller(game, call.receiver, call.args);
}
CommandResult marker_property(Game& game, const DispatchCall& call) {
  const std::optional<std::int64_t> i = integer(call.args, 1);
  const std::optional<AudioMarkerProps> props = call.receiver ? marker_props(game, *call.receiver) : std::nullopt;
  if (!i || *i < 0 || *i > 2 || !props) return number(0);
  return number(props->property[static_cast<std::size_t>(*i)]);
}
CommandResult set_marker_property_command(Game& game, const DispatchCall& call) {
  return set_marker_property(game, call.receiver, call.args);
}
CommandResult add_terminal_menu_item(Game& game, const DispatchCall& call) {
  return add_terminal_item(game, call.args);
}
CommandResult remove_terminal_menu_item(Game& game, const DispatchCall& call) {
  return remove_terminal_item(game, call.args);
}
CommandResult refresh_terminal_menu(Game& game, const DispatchCall&) {
  state(game).terminal_menu_refresh = true;
  return number(0);
}
CommandResult jump(Game& game, const DispatchCall& call) {
  // The length limit keeps a script that calls this in a loop from growing the queue without end;
  // further jumps are dropped and the answer is 0 regardless.
  if (Jg9State& s = state(game); s.jump_requests.size() < MOVEMENT_QUEUE_MAX)
    s.jump_requests.push_back(target_of(call));
  return number(0);
}
CommandResult set_vel_ex(Game& game, const DispatchCall& call) { return set_velocity(game, call.receiver, call.args); }
CommandResult set_auto_move(Game& game, const DispatchCall& call) {
  const std::optional<std::int64_t> v = integer(call.args, 1);
  if (!v) return number(0);
  state(game).auto_move = *v != 0;
  // The setting is held in two module states, and both are written here so that they agree.
  jip_state(game).pad.input_auto_move = *v != 0 ? 1 : 0;
  return number(1);
}
CommandResult set_player_movement_flags(Game& game, const DispatchCall& call) {
  const std::optional<std::int64_t> v = integer(call.args, 1);
  if (!v || *v < 0) return number(0);
  // Negative values were refused above; larger ones keep their low 32 bits, so 4294967301 is
  // stored as 5.
  state(game).player_movement_flags = static_cast<std::uint32_t>(static_cast<std::uint64_t>(*v));
  return number(1);
}
CommandResult get_linear_velocity(Game& game, const DispatchCall& call) {
  return linear_velocity(game, target_of(call));
}
CommandResult get_run_speed(Game& game, const DispatchCall& call) {
  return reference_value(game, &Jg9State::run_speeds, target_of(call));
}
CommandResult get_calculated_spread(Game& game, const DispatchCall& call) {
  return reference_value(game, &Jg9State::calculated_spreads, target_of(call));
}
CommandResult get_grenade_hold_time(Game& game, const DispatchCall&) {
  const Jg9State* s = state_if(game);
  return number(s != nullptr ? s->grenade_hold_time : 0.0f);
}
CommandResult get_current_sky_color(Game& game, const DispatchCall& call) { return sky_color(game, call.args); }
CommandResult nearest_compass_hostile_direction(Game& game, const DispatchCall& call) {
  const Jg9State* s = state_if(game);
  // The flag picks one of two slots. An empty slot, like missing state, answers -1, which cannot
  // be mistaken for a stored direction since those are unsigned.
  const std::optional<std::uint8_t> slot =
      s != nullptr ? s->compass_hostile_direction[flag(call.args, 1) ? 1 : 0] : std::nullopt;
  return number(slot ? *slot : -1.0);
}
CommandResult get_player_cam_fov(Game& game, const DispatchCall& call) {
  return player_cam_fov(game, call.context, call.args);
}
CommandResult get_player_karma_title(Game& game, const DispatchCall& call) {
  const auto title = karma_title(game);
  if (!title) return value(ScriptValue::str({}));
  return value(ScriptValue::str(flag(call.args, 1) ? title->first : title->second));
}
CommandResult get_item_effect_string(Game& game, const DispatchCall& call) {
  return item_effect_string(game, call.receiver, call.args);
}
CommandResult play_holotape(Game& game, const DispatchCall& call) {
  // Only a note that has something to play: a sound, or a voice line.
  const std::optional<FormId> note = form(call.args, 1);
  const snap::NoteData* data = note ? note_data(game, *note) : nullptr;
  if (data == nullptr || std::holds_alternative<std::monostate>(holotape_playback(game.data, *data)))
    return number(0);
  // Here the sound is opt-in: a missing argument means silence, the reverse of stop_holotape.
  if (flag(call.args, 2)) start_sound(game, HOLOTAPE_START_SOUND, std::nullopt, true, 0);
  state(game).holotape_requests.push_back(JgHolotapeRequest{0, *note});
  return number(1);
}

// Pairs each command name with its handler. Short aliases such as "rtm" are entries of their own
// that share the handler of the long name, so a change of handler has to be made in both.
constexpr ModuleCommand COMMANDS[] = {
    {"playsoundfrompath", play_sound_from_path},
    {"playsound3dfrompath", play_sound_3d_from_path},
    {"playsoundfile", play_sound_file},
    {"stopsoundfrompath", stop_sound_from_path},
    {"stopsound3dfrompath", stop_sound_3d_from_path},
    {"stopsoundfile", stop_sound_file},
    {"playsoundfade", play_sound_fade},
    {"stopsoundlooping", stop_sound_looping_command},
    {"stopholotape", stop_holotape},
    {"audiomarkergetcurrent", current_audio_marker},
    {"amkgetcur", current_audio_marker},
    {"audiomarkergetcontroller", marker_controller},
    {"amkgetctrl", marker_controller},
    {"audiomarkersetcontroller", set_marker_controller_command},
    {"amksetctrl", set_marker_controller_command},
    {"audiomarkergetproperty", marker_property},
    {"amkgetprop", marker_property},
    {"audiomarkersetproperty", set_marker_property_command},
    {"amksetprop", set_marker_property_command},
    {"addterminalmenuitem", add_terminal_menu_item},
    {"removeterminalmenuitem", remove_terminal_menu_item},
    {"refreshterminalmenu", refresh_terminal_menu},
    {"rtm", refresh_terminal_menu},
    {"jump", jump},
    {"setvelex", set_vel_ex},
    {"setautomove", set_auto_move},
    {"setplayermovementflags", set_player_movement_flags},
    {"getlinearvelocity", get_linear_velocity},
    {"getrunspeed", get_run_speed},
    {"getcalculatedspread", get_calculated_spread},
    {"getgrenadeholdtime", get_grenade_hold_time},
    {"getcurrentskycolor", get_current_sky_color},
    {"getnearestcompasshostiledirection", nearest_compass_hostile_direction},
    {"getplayercamfov", get_player_cam_fov},
    {"getplayerkarmatitle", get_player_karma_title},
    {"getitemeffectstring", get_item_effect_string},
    {"playholotape", play_holotape},
};
// Built from COMMANDS at compile time, so the packed names follow the table without a second list
// to maintain.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler refuse any run-time initialization, so other static objects can use
// the names whatever the start-up order.
constinit const CommandNames NVSE_JG9_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_jg9_command_list() { return COMMANDS; }

CommandResult nvse_jg9_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
