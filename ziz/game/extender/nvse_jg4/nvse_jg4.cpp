/*
 * Answers script commands that read and change race flags, idle markers, region weather lists and
 * faction membership. Each command finds its handler in one table, and the handler turns loose
 * script arguments into forms and numbers before it looks anything up. The game data is left
 * untouched: race flags go to the field edits, while markers and regions are copied into
 * JgEditState on their first change and read from there afterwards. Setters answer 0 whether or
 * not they changed something, and getters answer 0, no form or an empty array when the input does
 * not fit.
 */
#include "ziz/game/extender/nvse_jg4/nvse_jg4.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jg_edit_state.hpp"
#include "ziz/game/extender/jip_shared/form_keys.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {

// Gives writers a reference to store into. Readers that hold a const Game use modules.find instead
// and treat a null result as no edits.
JgEditState& jg_edit_state(Game& game) { return game.modules.get<JgEditState>(); }

namespace {

using answers::number;
using answers::reference;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;


// Null stands for both a missing argument and one that is no number, so callers can tell those
// from a real 0; number_arg below folds them all into 0.
const ScriptValue::Num* num_at(Args args, std::size_t i) { return i < args.size() ? args[i].as_num() : nullptr; }
double number_arg(Args args, std::size_t i) {
  const auto* n = num_at(args, i);
  return n != nullptr ? n->value : 0;
}
// Takes 2.0 as 2 but refuses 2.5, which keeps a fractional index from quietly meaning its
// neighbour. NaN differs from itself and is refused too. A huge value such as 1e300 counts as
// whole and is clamped, so callers still have to check the range.
std::optional<std::int64_t> whole_arg(Args args, std::size_t i) {
  const auto* n = num_at(args, i);
  if (n == nullptr || std::trunc(n->value) != n->value) return std::nullopt;
  return saturate_cast<std::int64_t>(n->value);
}

// A new array of the ids, built at the run's cost; a run that cannot pay
// gets a new empty array.
CommandResult form_list(Game& game, const std::vector<FormId>& ids) {
  // The cost is charged before anything is allocated, so a long list cannot be built by a run that
  // has no budget left for it.
  if (!charge_work(game, ids.size())) return CommandResult{new_array_from_values(game, {})};
  std::vector<ScriptValue> values;
  values.reserve(ids.size());
  for (FormId id : ids) values.push_back(ScriptValue::ref(id));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

// ---- regions ----------------------------------------------------------

// The region's weathers as the game reads them: the edited copy, else the
// authored list reversed and sorted by chance, highest first.
std::optional<snap::RegionWeather> authored_weathers(const Game& game, FormId region) {
  auto it = game.data.regions.find(region);
  if (it == game.data.regions.end() || !it->second.weather) return std::nullopt;
  snap::RegionWeather w = *it->second.weather;
  // Reversing before a stable sort decides the ties: equal chances come out in the opposite of
  // their authored order. Authored A 30, B 50, C 30 becomes C, B, A and then B 50, C 30, A 30.
  // Without the reversal A would precede C, and the indexes scripts use would shift.
  std::ranges::reverse(w.weathers);
  std::ranges::stable_sort(w.weathers, std::greater<>{}, &snap::RegionWeatherEntry::chance);
  // Keeps just the lowest bit, the one the override getter reports and the setter writes as 0 or
  // 1.
  w.override_flag &= 1;
  return w;
}

// The pointer leads either into the edit state or into buf, so the caller must keep buf alive for
// as long as it uses the result. Null means the region is unknown or has no weather data.
const snap::RegionWeather* region_weathers(const Game& game, FormId region, std::optional<snap::RegionWeather>& buf) {
  if (const JgEditState* state = game.modules.find<JgEditState>()) {
    auto it = state->region_weather_edits.find(region);
    if (it != state->region_weather_edits.end()) return &it->second;
  }
  buf = authored_weathers(game, region);
  return buf ? &*buf : nullptr;
}

// The first call for a region stores its authored list, already sorted, and from then on that copy
// is what every reader here sees. A region without weather data gives null and leaves no entry, so
// a list cannot be started from nothing.
snap::RegionWeather* region_weathers_mut(Game& game, FormId region) {
  auto& edits = jg_edit_state(game).region_weather_edits;
  if (auto it = edits.find(region); it != edits.end()) return &it->second;
  std::optional<snap::RegionWeather> authored = authored_weathers(game, region);
  if (!authored) return nullptr;
  return &edits.emplace(region, std::move(*authored)).first->second;
}

// The index is the second argument and counts from 0 in the order the list is read, so 0 is the
// highest chance in an unedited region. The sign is tested before the cast to unsigned, where -1
// would turn into a huge number.
const snap::RegionWeatherEntry* nth_weather(const snap::RegionWeather* w, Args args) {
  const std::optional<std::int64_t> index = whole_arg(args, 1);
  if (w == nullptr || !index || *index < 0 || static_cast<std::uint64_t>(*index) >= w->weathers.size())
    return nullptr;
  return &w->weathers[static_cast<std::size_t>(*index)];
}

// ---- idle markers -----------------------------------------------------

const snap::IdleSet* idle_marker_data(const Game& game, FormId marker) {
  if (const JgEditState* state = game.modules.find<JgEditState>()) {
    auto it = state->idle_marker_edits.find(marker);
    if (it != state->idle_marker_edits.end()) return &it->second;
  }
  auto it = game.data.idle_markers.find(marker);
  return it == game.data.idle_markers.end() ? nullptr : &it->second;
}

// Copies the marker on its first change. Callers that may still refuse the input should check with
// the reading version first, so that a refused call leaves no copy behind.
snap::IdleSet* idle_marker_data_mut(Game& game, FormId marker) {
  auto& edits = jg_edit_state(game).idle_marker_edits;
  if (auto it = edits.find(marker); it != edits.end()) return &it->second;
  auto it = game.data.idle_markers.find(marker);
  if (it == game.data.idle_markers.end()) return nullptr;
  return &edits.emplace(marker, it->second).first->second;
}

// The forms among an array's values, in the array's order, walked at the
// run's cost; none when the run cannot pay.
std::optional<std::vector<FormId>> array_forms(Game& game, const ScriptValue* value) {
  // An empty result and no result mean different things to the caller: a missing argument or an
  // unknown array gives an empty list, while a run that cannot pay gives nullopt and should change
  // nothing.
  std::vector<FormId> forms;
  if (value == nullptr) return forms;
  // Id 0 stands for no array. A plain number of 1 or more is also taken as an array id, and the
  // test for at least 1 keeps out negative numbers and NaN.
  std::uint32_t id = 0;
  if (const auto* a = value->as_array()) id = a->id;
  else if (const auto* n = value->as_num(); n != nullptr && n->value >= 1)
    id = saturate_cast<std::uint32_t>(n->value);
  const script::ArrayEntry* entry = id != 0 ? script::array_get(game.arrays, id) : nullptr;
  if (entry == nullptr) return forms;
  if (!charge_work(game, entry->entries.size())) return std::nullopt;
  // Elements that are no form are skipped, so the result can be shorter than the array and
  // positions may move up.
  for (const auto& [key, element] : entry->entries)
    if (const std::optional<FormId> f = value_form_id(&element)) forms.push_back(*f);
  return forms;
}

// ---- factions ---------------------------------------------------------

// The base whose faction list an actor base uses: its template chain while
// each link takes the template's factions, giving up after fifteen links.
const snap::ActorBaseData* faction_source(const Game& game, const snap::ActorBaseData& base) {
  const snap::ActorBaseData* current = &base;
  // Up to fifteen links are followed. If the base reached then still points to an existing
  // template, the answer is the starting base, not the one reached, so a loop of templates ends
  // with the actor's own factions. A template id that is not in the game data stops the walk at
  // the last base found.
  for (int moves = 0;; ++moves) {
    if (!current->template_id || !current->template_factions) return current;
    auto next = game.data.actor_bases.find(*current->template_id);
    if (next == game.data.actor_bases.end()) return current;
    if (moves == 15) return &base;
    current = &next->second;
  }
}

// Judges each actor base by the factions it really uses, which may be a template's, but lists the
// base's own id. Without a rank, membership at any rank counts.
std::vector<FormId> faction_members(const Game& game, FormId faction, std::optional<std::int64_t> rank) {
  std::vector<std::pair<FactionMemberKey, FormId>> members;
  for (const auto& [id, base] : game.data.actor_bases) {
    const snap::ActorBaseData* source = faction_source(game, base);
    // The rank is compared as a signed byte, so a stored 255 counts as -1.
    const bool member = std::ranges::any_of(source->factions, [&](const snap::FactionRank& f) {
      return f.faction == faction && (!rank || static_cast<std::int8_t>(f.rank) == *rank);
    });
    if (member) members.emplace_back(faction_member_sort_key(game.data, id), id);
  }
  // Sorted by the key alone; members with equal keys stay in the order the loop met them.
  std::ranges::stable_sort(members, {}, &std::pair<FactionMemberKey, FormId>::first);
  std::vector<FormId> ids;
  ids.reserve(members.size());
  for (const auto& m : members) ids.push_back(m.second);
  return ids;
}

}  // namespace

namespace {

// Changes one bit and writes the whole flags value back. With flags 5, setting bit 1 gives 7 and
// clearing bit 0 gives 4. A missing third argument counts as 0 and clears the bit.
CommandResult set_race_flag(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest race = form_has_type(arg_form_id(args, 0), game.data, "RACE");
  const std::optional<std::int64_t> bit = whole_arg(args, 1);
  if (!race.is || !bit || *bit < 0 || *bit > 31) return number(0);
  const std::optional<ScriptValue> current = get_form_field(game, race.id, "DATA", "flags");
  const auto* n = current ? current->as_num() : nullptr;
  std::uint64_t flags = n != nullptr ? flags_u64(n->value) : 0;
  const auto* set = num_at(args, 2);
  // The mask is built in 64 bits so that bit 31 is an ordinary shift. The result goes back as a
  // double, which holds any 32-bit value exactly.
  const std::uint64_t mask = std::uint64_t{1} << *bit;
  flags = set != nullptr && set->value != 0 ? flags | mask : flags & ~mask;
  set_form_field(game.field_edits, race.id, "DATA/flags", ScriptValue::num(static_cast<double>(flags)));
  return number(0);
}

// The ids are copied into a new array, and a form that is no idle marker gives an empty one rather
// than a failure.
CommandResult get_idle_marker_animations(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const snap::IdleSet* marker = form ? idle_marker_data(game, *form) : nullptr;
  return form_list(game, marker != nullptr ? marker->animations : std::vector<FormId>{});
}

// Replaces the whole list. Leaving the array out, or naming one that does not exist, empties the
// marker's list, since array_forms then gives an empty result.
CommandResult set_idle_marker_animations(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!form || idle_marker_data(game, *form) == nullptr) return number(0);
  // The array is read and paid for before the marker is copied for editing, so a run that cannot
  // pay leaves the marker as it was.
  std::optional<std::vector<FormId>> animations = array_forms(game, args.size() > 1 ? &args[1] : nullptr);
  if (animations) idle_marker_data_mut(game, *form)->animations = std::move(*animations);
  return number(0);
}

// Overwrites an existing slot and cannot lengthen the list: with three animations, index 2 is
// accepted and index 3 is refused. The bound is checked on the read version, so a bad index makes
// no edited copy.
CommandResult set_idle_marker_animation(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> form = arg_form_id(args, 0);
  const std::optional<std::int64_t> index = whole_arg(args, 1);
  const std::optional<FormId> idle = arg_form_id(args, 2);
  if (!form || !index || *index < 0 || !idle) return number(0);
  const snap::IdleSet* current = idle_marker_data(game, *form);
  if (current == nullptr || static_cast<std::uint64_t>(*index) >= current->animations.size()) return number(0);
  idle_marker_data_mut(game, *form)->animations[static_cast<std::size_t>(*index)] = *idle;
  return number(0);
}

CommandResult get_idle_marker_trait_numeric(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const snap::IdleSet* marker = form ? idle_marker_data(game, *form) : nullptr;
  const std::optional<std::int64_t> trait = whole_arg(call.args, 1);
  if (marker == nullptr || !trait) return number(0);
  // A byte stored by the setter wins over the two flags, which cover only bits 1 and 4. After
  // setting 7 the answer is 7, whereas rebuilding it from the flags would give 5.
  if (*trait == 1) {
    const JgEditState* state = game.modules.find<JgEditState>();
    if (state != nullptr)
      if (auto it = state->idle_marker_flag_bytes.find(*form); it != state->idle_marker_flag_bytes.end())
        return number(it->second);
    return number((marker->flag_b ? 4 : 0) + (marker->flag_a ? 1 : 0));
  }
  if (*trait == 2) return number(marker->timer);
  // The count follows from the list and can be read only; the setter below ignores trait 3.
  if (*trait == 3) return number(static_cast<double>(marker->animations.size()));
  return number(0);
}

CommandResult set_idle_marker_trait_numeric(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const std::optional<std::int64_t> trait = whole_arg(call.args, 1);
  snap::IdleSet* marker = form && trait ? idle_marker_data_mut(game, *form) : nullptr;
  if (marker == nullptr) return number(0);
  const double value = number_arg(call.args, 2);
  if (*trait == 1) {
    const std::int64_t v = saturate_cast<std::int64_t>(value);
    // Clamps instead of wrapping: 300 is stored as 255 and -5 as 0.
    const auto b = static_cast<std::uint8_t>(v < 1 ? 0 : v > 255 ? 255 : v);
    marker->flag_a = (b & 1) != 0;
    marker->flag_b = (b & 4) != 0;
    // The full byte is kept next to the two flags and must be written together with them, or the
    // getter would go on answering with an older byte.
    jg_edit_state(game).idle_marker_flag_bytes[*form] = b;
  } else if (*trait == 2) {
    const auto timer = static_cast<float>(value);
    // Tested after narrowing to float, because 1e300 is finite as a double but not as a float.
    // Such a value leaves the old timer in place.
    if (std::isfinite(timer)) marker->timer = timer;
  }
  return number(0);
}

CommandResult add_region_weather(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest region = form_has_type(arg_form_id(args, 0), game.data, "REGN");
  const FormTest weather = form_has_type(arg_form_id(args, 1), game.data, "WTHR");
  if (!region.is || !weather.is) return number(0);
  snap::RegionWeather* w = region_weathers_mut(game, region.id);
  if (w == nullptr) return number(0);
  // A weather is listed at most once through this command. Adding it again keeps the existing
  // entry with its old chance and global, so changing those means removing it first.
  if (std::ranges::any_of(w->weathers, [&](const auto& e) { return e.weather == weather.id; })) return number(0);
  snap::RegionWeatherEntry entry;
  entry.weather = weather.id;
  entry.chance = saturate_cast<std::int32_t>(number_arg(args, 2));
  // The global is optional: an argument of another type leaves it unset but does not stop the
  // weather from being added.
  if (const FormTest global = form_has_type(arg_form_id(args, 3), game.data, "GLOB"); global.is)
    entry.global = global.id;
  // Goes to the end whatever its chance, without sorting again, so the indexes of the entries
  // before it stay valid.
  w->weathers.push_back(entry);
  return number(0);
}

// The region's weather list as this run may edit it: none when the first
// argument is no region.
snap::RegionWeather* edited_region_weathers(Game& game, const DispatchCall& call) {
  // The form's type is not checked here; an id that is no region with weather data simply finds
  // nothing and gives null.
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  return form ? region_weathers_mut(game, *form) : nullptr;
}

CommandResult remove_region_weather(Game& game, const DispatchCall& call) {
  snap::RegionWeather* w = edited_region_weathers(game, call);
  if (w == nullptr) return number(0);
  if (const std::optional<FormId> weather = arg_form_id(call.args, 1))
    std::erase_if(w->weathers, [&](const auto& e) { return e.weather == *weather; });
  return number(0);
}

CommandResult clear_region_weathers(Game& game, const DispatchCall& call) {
  snap::RegionWeather* w = edited_region_weathers(game, call);
  // Clearing keeps the first entry. The size test matters for an empty list, which resize(1) would
  // otherwise grow by a blank entry.
  if (w != nullptr && w->weathers.size() > 1) w->weathers.resize(1);
  return number(0);
}

CommandResult set_region_weather_override(Game& game, const DispatchCall& call) {
  snap::RegionWeather* w = edited_region_weathers(game, call);
  if (w == nullptr) return number(0);
  const auto* flag = num_at(call.args, 1);
  // Any number other than 0 turns the override on; a missing or non-numeric argument turns it off.
  w->override_flag = flag != nullptr && flag->value != 0 ? 1 : 0;
  return number(0);
}

CommandResult set_region_weather_priority(Game& game, const DispatchCall& call) {
  snap::RegionWeather* w = edited_region_weathers(game, call);
  if (w == nullptr) return number(0);
  const auto* p = num_at(call.args, 1);
  // A value outside 0 to 100, NaN included, is ignored and not clamped, so the former priority
  // stays.
  if (p != nullptr && p->value >= 0 && p->value <= 100) w->priority = saturate_cast<std::uint8_t>(p->value);
  return number(0);
}

// The region's weather list as read, without copying the game data's.
template <class F>
CommandResult read_region_weathers(Game& game, const DispatchCall& call, F answer) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  // The buffer lives just for this call, so the answer function must take the ids or numbers it
  // needs out of the list and not keep the pointer. It is also called with null when there is no
  // list.
  std::optional<snap::RegionWeather> buf;
  const snap::RegionWeather* w = form ? region_weathers(game, *form, buf) : nullptr;
  return answer(w);
}

// Lists the weathers in the order the nth commands index them, so position 0 here is index 0
// there.
CommandResult get_region_weathers(Game& game, const DispatchCall& call) {
  return read_region_weathers(game, call, [&](const snap::RegionWeather* w) {
    std::vector<FormId> ids;
    if (w != nullptr)
      for (const auto& e : w->weathers) ids.push_back(e.weather);
    return form_list(game, ids);
  });
}

CommandResult is_weather_in_region(Game& game, const DispatchCall& call) {
  return read_region_weathers(game, call, [&](const snap::RegionWeather* w) {
    const std::optional<FormId> weather = arg_form_id(call.args, 1);
    // Dereferences the weather without a test of its own; this holds because the line below checks
    // it before the search starts.
    const auto is_it = [&](const auto& e) { return e.weather == *weather; };
    const bool listed = w != nullptr && weather && std::ranges::any_of(w->weathers, is_it);
    return number(listed ? 1 : 0);
  });
}

CommandResult nth_region_weather_type(Game& game, const DispatchCall& call) {
  return read_region_weathers(game, call, [&](const snap::RegionWeather* w) {
    const snap::RegionWeatherEntry* e = nth_weather(w, call.args);
    return reference(e != nullptr ? e->weather : 0);
  });
}

CommandResult nth_region_weather_chance(Game& game, const DispatchCall& call) {
  return read_region_weathers(game, call, [&](const snap::RegionWeather* w) {
    const snap::RegionWeatherEntry* e = nth_weather(w, call.args);
    // An index outside the list answers 0, just like an entry whose chance is 0.
    return number(e != nullptr ? e->chance : 0);
  });
}

CommandResult nth_region_weather_global(Game& game, const DispatchCall& call) {
  return read_region_weathers(game, call, [&](const snap::RegionWeather* w) {
    const snap::RegionWeatherEntry* e = nth_weather(w, call.args);
    // No form is the answer both for an index outside the list and for an entry without a global.
    return reference(e != nullptr ? e->global.value_or(0) : 0);
  });
}

CommandResult get_region_weather_override(Game& game, const DispatchCall& call) {
  // The bit is masked here as well, so the answer is 0 or 1.
  return read_region_weathers(
      game, call, [](const snap::RegionWeather* w) { return number(w != nullptr ? w->override_flag & 1 : 0); });
}

CommandResult get_region_weather_priority(Game& game, const DispatchCall& call) {
  return read_region_weathers(game, call,
                              [](const snap::RegionWeather* w) { return number(w != nullptr ? w->priority : 0); });
}

CommandResult get_faction_members(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  // Every actor base of the game data is looked at, at the run's cost.
  if (!form || !charge_work(game, game.data.actor_bases.size())) return form_list(game, {});
  // Rank -1, a missing rank and a fractional one such as 2.5 all end up as no rank and list
  // members of any rank; 2 lists those at rank 2.
  const std::optional<std::int64_t> rank = whole_arg(call.args, 1);
  // Building the array is charged on top of the scan, so a run that could pay for the scan alone
  // still gets an empty list.
  return form_list(game, faction_members(game, *form, rank && *rank != -1 ? rank : std::nullopt));
}

// The one place where a command is tied to its handler. The names are written in lower case, and a
// new command needs an entry here to be listed and run.
constexpr ModuleCommand COMMANDS[] = {
    {"setraceflag", set_race_flag},
    {"getidlemarkeranimations", get_idle_marker_animations},
    {"setidlemarkeranimations", set_idle_marker_animations},
    {"setidlemarkeranimation", set_idle_marker_animation},
    {"getidlemarkertraitnumeric", get_idle_marker_trait_numeric},
    {"setidlemarkertraitnumeric", set_idle_marker_trait_numeric},
    {"addregionweather", add_region_weather},
    {"removeregionweather", remove_region_weather},
    {"clearregionweathers", clear_region_weathers},
    {"getregionweathers", get_region_weathers},
    {"isweatherinregion", is_weather_in_region},
    {"getnthregionweathertype", nth_region_weather_type},
    {"getnthregionweatherchance", nth_region_weather_chance},
    {"getnthregionweatherglobal", nth_region_weather_global},
    {"getregionweatheroverride", get_region_weather_override},
    {"setregionweatheroverride", set_region_weather_override},
    {"getregionweatherpriority", get_region_weather_priority},
    {"setregionweatherpriority", set_region_weather_priority},
    {"getfactionmembers", get_faction_members},
};
// Packed from the table at compile time, so the names cannot drift from the handlers.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit rules out initialization at run time, so the names are ready even for code that runs
// while other globals are being set up.
constinit const CommandNames NVSE_JG4_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_jg4_command_list() { return COMMANDS; }

// The same table serves the listing and the dispatch, so a listed name always has a handler.
CommandResult nvse_jg4_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
