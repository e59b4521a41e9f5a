/*
 * Answers script commands that read and change leveled lists. Apart from the two that add actors,
 * each command passes through `run`, which reads the list into a private view and charges for its
 * length before it answers or edits. An edit counts only once the view is stored: a list the world
 * holds goes into the simulation's overrides, any other into the game's rewritten lists. The actor
 * additions skip the view and record their entries directly. Work is charged before a change is
 * written, so a spent budget leaves the list as it was.
 */
#include "ziz/game/extender/nvse_leveled/nvse_leveled.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/load_ops.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_shared/list_helpers.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/dialogue/leveled.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// The commands; all but the two actor-list additions read one list, change
// a private copy and store it back, so they share one frame in `run`.
enum Command : std::size_t {
  // Each value is a template argument in the table below, so a new command needs an enumerator
  // here, a case in `run` and a row in COMMANDS.
  GetNumLevItems,
  GetNthLevItem,
  GetNthLevItemCount,
  GetNthLevItemLevel,
  SetNthLevItem,
  SetNthLevItemCount,
  SetNthLevItemLevel,
  GetChanceNone,
  SetChanceNone,
  SetChanceNoneGlobal,
  GetLeveledListFlags,
  SetLeveledListFlags,
  GetLevItemIndexByForm,
  GetLevItemIndexByLevel,
  LeveledListAddForm,
  LeveledListRemoveForm,
  RemoveFormFromLeveledList,
  LeveledListReplaceForm,
  LeveledListClear,
  RemoveNthLevItem,
  LeveledListHasFormDeep,
  DumpLevList,
  AddNpcToLeveledList,
  AddCreatureToLeveledList,
};

using answers::number;

using readers::number_arg;

// Truncation goes toward zero, so 1.9 gives 1 and -0.5 gives 0; as an index, -0.5 therefore means
// the first entry.
std::int64_t integer_part(double x) { return saturate_cast<std::int64_t>(std::trunc(x)); }

// An entry level or count: the number limited to 0..65535, fraction dropped.
std::uint16_t clamp_u16(double x) {
  // 70000 becomes 65535, -3 becomes 0 and 2.9 becomes 2.
  return saturate_cast<std::uint16_t>(x);
}

// Gives an index that is valid for this view or nothing, so callers can use it without a range
// check. An empty list refuses every index.
std::optional<std::size_t> index_arg(Args args, std::size_t i, const LeveledListView& view) {
  const std::optional<double> n = number_arg(args, i);
  if (!n) return std::nullopt;
  const std::int64_t k = integer_part(*n);
  // The sign is tested first, because a negative number cast to unsigned would turn into a huge
  // one.
  if (k < 0 || static_cast<std::uint64_t>(k) >= view.entries.size()) return std::nullopt;
  return static_cast<std::size_t>(k);
}

// A condition between 0 and 1 exclusive rides in the entry as float bits;
// 0 means the entry has none.
std::uint32_t health_bits(double health) {
  // The negated test sends NaN to 0 as well, along with 0, 1 and all numbers outside that range.
  if (!(health > 0 && health < 1)) return 0;
  // A health of 0.5 is kept as 0x3F000000; store_leveled_list turns the bits back into a float.
  return std::bit_cast<std::uint32_t>(static_cast<float>(health));
}

// Decides which of the two places a list is stored in, and whether storing it costs work.
bool world_holds(const Game& game, FormId list) { return sim::leveled_list_of(game.sim, list).has_value(); }

// A list the world does not hold is stored in the game's copy, and every
// placed actor's leveled base is worked out again.
std::uint64_t placed_actor_work(const Game& game) {
  // The price is one unit for each placed actor, or nothing when no world data is loaded.
  return game.sim.world_data != nullptr ? sim::placed_actors(*game.sim.world_data).size() : 0;
}

bool charge_store(Game& game, FormId list) {
  // The short circuit makes storing a list the world holds free; only the other kind pays for the
  // placed actors.
  return world_holds(game, list) || charge_work(game, placed_actor_work(game));
}

// AddNPCToLeveledList and AddCreatureToLeveledList: entries of the game
// data's actor lists that the saved game carries.
CommandResult add_actor_to_list(Game& game, Args args, std::string_view list_type, std::string_view member_type) {
  // Every path answers 0, success included, so the answer does not show whether an entry was
  // added.
  if (args.size() < 3) return number(0);
  const std::optional<FormId> list = arg_form_id(args, 0);
  const std::optional<FormId> form = arg_form_id(args, 1);
  const std::optional<double> level = number_arg(args, 2);
  // Infinity and NaN are refused here because the conversion below needs a finite number.
  if (!list || !form || !level || !std::isfinite(*level)) return number(0);
  if (record_type(game.data, *list) != list_type || !game.data.leveled_lists.contains(*list)) return number(0);
  const std::optional<std::string> type = record_type(game.data, *form);
  // A member may be an actor of the matching type or another list of the same type: an LVLN list
  // takes NPC_ and LVLN forms, but not CREA.
  if (!type || (*type != list_type && *type != member_type)) return number(0);
  // Keeps the low 16 bits instead of limiting the number as clamp_u16 does: 65537 becomes 1 and -1
  // becomes 65535. A result of 0, as from 65536, is raised to 1.
  auto stored = static_cast<std::uint16_t>(static_cast<std::uint64_t>(integer_part(*level)));
  if (stored == 0) stored = 1;
  // Charged after all the checks and before the first change, so a refusal leaves both records
  // below untouched.
  if (!charge_work(game, placed_actor_work(game))) return number(0);
  game.forms.actor_list_additions[*list].emplace_back(stored, *form);
  // A list that was rewritten earlier has a copy of its own, which would miss the addition. The
  // entry goes to its end with count 1 and no health.
  if (auto copy = game.rewritten_leveled_lists.find(*list); copy != game.rewritten_leveled_lists.end())
    copy->second.entries.push_back({*form, stored, 1, 0});
  // Has to follow both changes so that it works from the new entry.
  placed_refs_of(game, false);
  return number(0);
}

void dump_list(Game& game, const LeveledListView& view) {
  // The number printed first is the index the Nth commands take.
  for (std::size_t i = 0; i < view.entries.size(); ++i) {
    const LeveledEntry& e = view.entries[i];
    game.console_output.push_back(
        fmt::format("{}: {} level {} count {}", i, form_label(game.data, e.form), e.level, e.count));
  }
}

CommandResult run(Game& game, Command command, Args args) {
  // These two leave before the list is read, since they check their own arguments and pay by
  // placed actors instead of entries.
  if (command == AddNpcToLeveledList) return add_actor_to_list(game, args, "LVLN", "NPC_");
  if (command == AddCreatureToLeveledList) return add_actor_to_list(game, args, "LVLC", "CREA");
  const std::optional<FormId> list = arg_form_id(args, 0);
  if (!list) return number(0);
  // The answer when the list cannot be read or paid for: the null form where a form is expected,
  // -1 where an index is, and 0 otherwise.
  const auto nothing = [&] {
    if (command == GetNthLevItem) return CommandResult{ScriptValue::ref(0)};
    if (command == GetLevItemIndexByForm || command == GetLevItemIndexByLevel) return number(-1);
    return number(0);
  };
  std::optional<LeveledListView> read = leveled_list_entries(game, *list);
  // Every command reads the whole list as the game sees it now.
  if (!read || !charge_work(game, read->entries.size())) return nothing();
  LeveledListView& view = *read;
  auto& entries = view.entries;
  // Call this after the edit, as it writes the view as it stands at that moment. When the charge
  // is refused it answers 0, whatever `answer` holds, and the edited view is dropped.
  auto store = [&](double answer = 0) {
    if (!charge_store(game, *list)) return number(0);
    store_leveled_list(game, *list, view);
    return number(answer);
  };
  switch (command) {
    case GetNumLevItems: return number(static_cast<double>(entries.size()));
    case GetNthLevItem: {
      const auto i = index_arg(args, 1, view);
      // An index out of range gives the null form, not an error.
      return CommandResult{ScriptValue::ref(i ? entries[*i].form : 0)};
    }
    case GetNthLevItemCount: {
      const auto i = index_arg(args, 1, view);
      return number(i ? entries[*i].count : 0);
    }
    case GetNthLevItemLevel: {
      const auto i = index_arg(args, 1, view);
      return number(i ? entries[*i].level : 0);
    }
    case SetNthLevItem: {
      const auto i = index_arg(args, 1, view);
      const std::optional<FormId> form = arg_form_id(args, 2);
      if (!i || !form) return number(0);
      // Only the form changes; the entry keeps its level, count and health.
      entries[*i].form = *form;
      return store();
    }
    case SetNthLevItemCount:
    case SetNthLevItemLevel: {
      const auto i = index_arg(args, 1, view);
      if (!i) return number(0);
      // A missing number counts as 1, but an explicit 0 is stored as 0.
      const std::uint16_t v = clamp_u16(number_arg(args, 2).value_or(1));
      (command == SetNthLevItemCount ? entries[*i].count : entries[*i].level) = v;
      return store();
    }
    case GetChanceNone: return number(view.chance_none);
    case SetChanceNone: {
      const std::optional<double> chance = number_arg(args, 1);
      // Both ends are allowed. The negation also refuses NaN, and a refused chance leaves the list
      // unstored.
      if (!chance || !(*chance >= 0 && *chance <= 100)) return number(0);
      view.chance_none = saturate_cast<std::uint8_t>(*chance);
      return store();
    }
    // Without a form argument the global is cleared, and the list is stored either way.
    case SetChanceNoneGlobal: view.chance_none_global = arg_form_id(args, 1); return store();
    case GetLeveledListFlags: return number(view.flags);
    case SetLeveledListFlags: {
      const std::optional<double> flags = number_arg(args, 1);
      // Only the low byte is kept, so 257 sets just bit 0 and -1 sets all eight. A missing number
      // clears every flag.
      view.flags = flags ? static_cast<std::uint8_t>(static_cast<std::uint64_t>(integer_part(*flags)) & 0xFF) : 0;
      return store();
    }
    case GetLevItemIndexByForm: {
      const std::optional<FormId> form = arg_form_id(args, 1);
      if (!form) return number(-1);
      // With duplicates the lowest index wins.
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].form == *form) return number(static_cast<double>(i));
      return number(-1);
    }
    case GetLevItemIndexByLevel: {
      const std::optional<double> level = number_arg(args, 1);
      if (!level) return number(-1);
      // Looks for this exact level, not the nearest one: 5.9 searches for 5. The wide type lets
      // 70000 match nothing instead of wrapping into the 16-bit range.
      const std::int64_t wanted = integer_part(*level);
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].level == wanted) return number(static_cast<double>(i));
      return number(-1);
    }
    case LeveledListAddForm: {
      const std::optional<FormId> form = arg_form_id(args, 1);
      if (!form) return number(0);
      const std::uint16_t level = clamp_u16(number_arg(args, 2).value_or(1));
      // Item lists never offer what the player's level could not reach.
      if (record_type(game.data, *list) == "LVLI" && level > player_level(game)) return number(0);
      const std::uint16_t count = clamp_u16(number_arg(args, 3).value_or(1));
      const std::uint32_t health = health_bits(number_arg(args, 4).value_or(0));
      // The new entry goes first, so every index a script read earlier now points one entry too
      // low. Without the optional arguments it has level 1, count 1 and no health.
      entries.insert(entries.begin(), LeveledEntry{*form, level, count, health});
      return store();
    }
    case LeveledListRemoveForm:
    case RemoveFormFromLeveledList: {
      // Taken before the erase, because the answer is the number of entries removed. Without a
      // form nothing is removed, yet the list is still stored and the answer is 0.
      const std::size_t before = entries.size();
      if (const std::optional<FormId> form = arg_form_id(args, 1))
        std::erase_if(entries, [&](const LeveledEntry& e) { return e.form == *form; });
      return store(static_cast<double>(before - entries.size()));
    }
    case LeveledListReplaceForm: {
      const std::optional<FormId> from = arg_form_id(args, 1);
      const std::optional<FormId> to = arg_form_id(args, 2);
      if (!from || !to) return number(0);
      // Every matching entry changes, and each keeps its level, count and health.
      for (LeveledEntry& e : entries)
        if (e.form == *from) e.form = *to;
      return store();
    }
    // Only the entries go; the chance and the flags stay, and an empty list is stored.
    case LeveledListClear: entries.clear(); return store();
    case RemoveNthLevItem: {
      const auto i = index_arg(args, 1, view);
      if (!i) return number(0);
      // Later entries move down by one, so a script that removes several by index should start
      // from the highest.
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*i));
      return store();
    }
    case LeveledListHasFormDeep: {
      const std::optional<FormId> form = arg_form_id(args, 1);
      // Asks by the list's id and does not use the view read above.
      return number(form && leveled_list_has_form_deep(game, *list, *form) ? 1 : 0);
    }
    case DumpLevList: dump_list(game, view); return number(0);
    // Both returned at the top of the function; they stand here so that the switch names every
    // command.
    case AddNpcToLeveledList:
    case AddCreatureToLeveledList: break;
  }
  return number(0);
}

// Fixes the command at compile time, giving each table row a plain function with the signature the
// dispatcher calls.
template <Command C>
CommandResult leveled_command(Game& game, const DispatchCall& call) { return run(game, C, call.args); }

constexpr ModuleCommand COMMANDS[] = {
    {"getnumlevitems", leveled_command<GetNumLevItems>},
    {"getnthlevitem", leveled_command<GetNthLevItem>},
    {"getnthlevitemcount", leveled_command<GetNthLevItemCount>},
    {"getnthlevitemlevel", leveled_command<GetNthLevItemLevel>},
    {"setnthlevitem", leveled_command<SetNthLevItem>},
    {"setnthlevitemcount", leveled_command<SetNthLevItemCount>},
    {"setnthlevitemlevel", leveled_command<SetNthLevItemLevel>},
    {"getchancenone", leveled_command<GetChanceNone>},
    {"setchancenone", leveled_command<SetChanceNone>},
    {"setchancenoneglobal", leveled_command<SetChanceNoneGlobal>},
    {"getleveledlistflags", leveled_command<GetLeveledListFlags>},
    {"setleveledlistflags", leveled_command<SetLeveledListFlags>},
    {"getlevitemindexbyform", leveled_command<GetLevItemIndexByForm>},
    {"getlevitemindexbylevel", leveled_command<GetLevItemIndexByLevel>},
    {"leveledlistaddform", leveled_command<LeveledListAddForm>},
    {"leveledlistremoveform", leveled_command<LeveledListRemoveForm>},
    {"removeformfromleveledlist", leveled_command<RemoveFormFromLeveledList>},
    {"leveledlistreplaceform", leveled_command<LeveledListReplaceForm>},
    {"leveledlistclear", leveled_command<LeveledListClear>},
    {"removenthlevitem", leveled_command<RemoveNthLevItem>},
    {"leveledlisthasformdeep", leveled_command<LeveledListHasFormDeep>},
    {"dumplevlist", leveled_command<DumpLevList>},
    {"addnpctoleveledlist", leveled_command<AddNpcToLeveledList>},
    {"addcreaturetoleveledlist", leveled_command<AddCreatureToLeveledList>},
};

// Packed at compile time from the same table that dispatch uses, so names and functions cannot
// drift apart.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames NVSE_LEVELED_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_leveled_command_list() { return COMMANDS; }

// Takes the whole list, not a change to it: an earlier override or copy under the same id is
// replaced. It charges nothing itself, so callers pay through charge_store first.
void store_leveled_list(Game& game, FormId list, const LeveledListView& copy) {
  if (!world_holds(game, list)) {
    game.rewritten_leveled_lists.insert_or_assign(list, copy);
    // Comes after the copy is in place, so that the placed actors are worked out from the new
    // entries. The branch for lists the world holds has no such step.
    placed_refs_of(game, false);
    return;
  }
  // The world keeps three flag bits; the whole byte is kept beside it for
  // the commands that read it back.
  sim::LeveledList w;
  w.entries.reserve(copy.entries.size());
  for (const LeveledEntry& e : copy.entries) {
    std::optional<float> condition;
    // Zero bits mean no condition and leave the optional empty; other bits are the float that
    // health_bits packed, so 0x3F000000 comes back as 0.5.
    if (e.extra != 0) condition = std::bit_cast<float>(e.extra);
    w.entries.push_back({e.level, e.form, e.count, condition});
  }
  w.chance_none_global = copy.chance_none_global;
  // Flags of 5, for example, set all_levels and use_all but not each_count.
  w.all_levels = (copy.flags & 0x1) != 0;
  w.each_count = (copy.flags & 0x2) != 0;
  w.use_all = (copy.flags & 0x4) != 0;
  w.chance_none = copy.chance_none;
  game.sim.leveled_overrides.insert_or_assign(list, std::move(w));
  // Written together with the override above, so that the full byte and the three booleans
  // describe the same store.
  game.leveled_flag_overrides.insert_or_assign(list, copy.flags);
}

CommandResult nvse_leveled_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
