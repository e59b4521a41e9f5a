/*
 * Answers a broad set of script commands: reads of records, inventories, packages, cells and the
 * load order, access to quest-script variables, and edits of form lists. A call enters through
 * dispatcher_command, which looks its name up in one table and runs the handler; several handlers
 * are templates that serve a group of related names. Most handlers read their arguments leniently:
 * a missing or mistyped one becomes form 0, an empty text or the receiver, and a failed lookup
 * gives 0, -1 or an empty text instead of an error. List commands that walk or shift members pay
 * for that work before they touch the list.
 */
#include "ziz/game/extender/own_commands.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <variant>

#include "ziz/base/numeric.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/runs/script_variables.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/state/saved_records.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/vars.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::reference;

// An index argument: a number truncated and saturated; absent otherwise.
std::optional<std::int64_t> index_arg(Args args, std::size_t i) {
  // Absence is kept apart from 0 so that callers can pick their own meaning for it: the end of a
  // list, the first item or a refusal.
  if (i >= args.size()) return std::nullopt;
  const auto* n = args[i].as_num();
  if (n == nullptr) return std::nullopt;
  return saturate_cast<std::int64_t>(n->value);
}

// The argument wins; the receiver is used only when no form can be read at that position. The
// result can still be empty, when the call has neither.
std::optional<FormId> form_or_receiver(const DispatchCall& call, std::size_t i) {
  if (std::optional<FormId> id = arg_form_id(call.args, i)) return id;
  return call.receiver;
}

// Answers the position the form ended up at, or -1 when nothing was added.
CommandResult list_add_form(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormId list_id = arg_form_id(args, 0).value_or(0);
  const std::optional<FormId> form = arg_form_id(args, 1);
  if (!form) return number(-1);
  const std::optional<std::int64_t> index = index_arg(args, 2);
  // -2 asks for the end, just like a missing index; other negatives are refused before anything is
  // charged or changed.
  if (index && *index < 0 && *index != -2) return number(-1);
  // The members after the new one move up: the run pays for them.
  if (!charge_work(game, form_list_work(game, list_id))) return number(-1);
  FormList& list = form_list_mut(game, list_id);
  // A true fourth argument refuses a form that the list already holds. Without it duplicates are
  // allowed.
  if (args.size() > 3 && value_truthy(args[3]) && std::find(list.begin(), list.end(), *form) != list.end())
    return number(-1);
  // An index past the end is pulled back to it: in a list of 3, index 10 inserts at 3, and 3 is
  // what the script gets. Without this the insert iterator would lie outside the vector.
  const std::size_t at = !index || *index == -2 ? list.size()
                                                : static_cast<std::size_t>(std::min<std::int64_t>(
                                                      *index, static_cast<std::int64_t>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), *form);
  return number(static_cast<double>(at));
}

CommandResult list_remove_nth(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormId list_id = arg_form_id(args, 0).value_or(0);
  if (!charge_work(game, form_list_work(game, list_id))) return reference(0);
  FormList& list = form_list_mut(game, list_id);
  if (list.empty()) return reference(0);
  const std::optional<std::int64_t> index = index_arg(args, 1);
  // A missing or negative index means the last member. The subtraction relies on the empty check
  // above; on an empty list it would wrap around.
  std::size_t at = list.size() - 1;
  if (index && *index >= 0) {
    // A position past the end removes nothing, unlike in list_add_form, where it is pulled back.
    if (static_cast<std::uint64_t>(*index) >= list.size()) return reference(0);
    at = static_cast<std::size_t>(*index);
  }
  // The id is copied out first because the erase moves the later members down into its place.
  const FormId removed = list[at];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  return reference(removed);
}

// With duplicates the earliest position counts, so list_remove_form and list_get_form_index agree
// on which one they mean.
std::optional<std::size_t> first_index(const FormList& list, std::optional<FormId> form) {
  if (!form) return std::nullopt;
  auto it = std::find(list.begin(), list.end(), *form);
  if (it == list.end()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

// The quest-script variable commands share one body: the kind chooses the
// argument holding the quest, the answer when the quest's script has no such
// variable, and what is read or written when it has.
enum class QuestVar { Set, SetRef, SetString, Has, Get, GetRef, GetArray, GetString };

template <QuestVar K>
CommandResult quest_variable(Game& game, const DispatchCall& call) {
  // Setters carry the new value as argument 1, which pushes the quest to argument 2; the others
  // have the quest at 1. With no quest argument the receiver is taken as the quest.
  constexpr bool setter = K == QuestVar::Set || K == QuestVar::SetRef || K == QuestVar::SetString;
  const Args args = call.args;
  const auto* text = args.empty() ? nullptr : args[0].as_str();
  const std::string_view var_name = text != nullptr ? std::string_view(text->text) : std::string_view();
  const std::optional<FormId> quest = form_or_receiver(call, setter ? 2 : 1);
  // Stays empty if any link is missing: the quest, its script or a variable of that name. All of
  // these lead to the same default answer.
  std::optional<VarAddress> address;
  if (quest)
    if (const std::optional<ScriptOwner> owner = quest_script(game, *quest))
      address = script_var_by_name(game, var_name, script_owner_instance(*owner), owner->script);
  if (!address) {
    // The default keeps the type that a successful read would have, so a script that expects an
    // array or a text does not get a plain number.
    if constexpr (K == QuestVar::GetRef) return reference(0);
    else if constexpr (K == QuestVar::GetArray) return CommandResult{ScriptValue::array(0)};
    else if constexpr (K == QuestVar::GetString) return CommandResult{ScriptValue::str("")};
    else return number(0);
  }
  // Read before the kinds part ways; Has, Set and SetRef make no use of it, hence the attribute.
  [[maybe_unused]] const script::Value stored = find_script_var(game, address->owner, address->index);
  if constexpr (K == QuestVar::Has) {
    return number(1);
  } else if constexpr (K == QuestVar::Get) {
    // A variable holding a reference answers its form id as a number.
    return number(stored.is_ref() ? static_cast<double>(stored.form_id) : stored.number);
  } else if constexpr (K == QuestVar::GetRef) {
    if (stored.is_ref()) return reference(stored.form_id);
    const double x = stored.number;
    // A reference may have been stored as a plain number. Values below 1 and NaN fail the
    // comparison, and a number that exact_cast refuses becomes 0 as well.
    return reference(x >= 1 ? exact_cast<FormId>(x).value_or(0) : 0);
  } else if constexpr (K == QuestVar::GetArray) {
    return CommandResult{ScriptValue::array(script::stored_id(stored))};
  } else if constexpr (K == QuestVar::GetString) {
    // The variable holds a string's id and not its text. An id without an entry reads as an empty
    // text.
    auto it = game.arrays.strings.find(script::stored_id(stored));
    return CommandResult{ScriptValue::str(it != game.arrays.strings.end() ? it->second : std::string())};
  } else {
    constexpr std::string_view label = K == QuestVar::Set      ? "SetVariable"
                                       : K == QuestVar::SetRef ? "SetRefVariable"
                                                               : "SetStringVariable";
    const auto store = [&](script::Value v) {
      set_script_var(game, address->owner, address->script, address->index, v, label, false);
    };
    if constexpr (K == QuestVar::Set) {
      const auto* n = args.size() > 1 ? args[1].as_num() : nullptr;
      store(script::Value::num(n != nullptr ? n->value : 0));
    } else if constexpr (K == QuestVar::SetRef) {
      store(script::Value::ref(arg_form_id(args, 1).value_or(0)));
    } else {
      const auto* new_text = args.size() > 1 ? args[1].as_str() : nullptr;
      std::string value = new_text != nullptr ? new_text->text : std::string();
      // An existing string is changed in place and the variable keeps its id, so any other
      // variable holding that id sees the new text too. Only a variable without a live string gets
      // a new one, whose id is then stored as a number.
      if (auto it = game.arrays.strings.find(script::stored_id(stored)); it != game.arrays.strings.end()) {
        it->second = std::move(value);
      } else {
        store(script::Value::num(script::add_string(game.arrays, std::move(value))));
      }
    }
    return number(0);
  }
}

// A true third argument of GetNthFactionRankName, as ListAddForm's fourth.
bool flag_arg(Args args, std::size_t i) { return i < args.size() && value_truthy(args[i]); }

// Each pair is the male title, then the female one. A missing faction is looked up as form 0.
std::vector<std::pair<std::string, std::string>> rank_titles(const Game& game, const DispatchCall& call) {
  return faction_rank_titles(game.data, arg_form_id(call.args, 0).value_or(0));
}

CommandResult get_num_ranks(Game& game, const DispatchCall& call) {
  return number(static_cast<double>(rank_titles(game, call).size()));
}

CommandResult get_nth_faction_rank_name(Game& game, const DispatchCall& call) {
  const FormId faction = arg_form_id(call.args, 0).value_or(0);
  const std::vector<std::pair<std::string, std::string>> ranks = rank_titles(game, call);
  const std::optional<std::int64_t> rank = index_arg(call.args, 1);
  const bool female = flag_arg(call.args, 2);
  if (!rank) return CommandResult{ScriptValue::str("")};
  // The override is asked for before the range check, so a rank outside the record's titles can
  // still have a name. Moving the check up would hide such names.
  if (const std::string* title = rank_name_override(game, faction, *rank, female))
    return CommandResult{ScriptValue::str(*title)};
  // The sign is tested first; a negative rank cast to unsigned would otherwise turn into a huge
  // index.
  if (*rank < 0 || static_cast<std::uint64_t>(*rank) >= ranks.size()) return CommandResult{ScriptValue::str("")};
  const auto& titles = ranks[static_cast<std::size_t>(*rank)];
  return CommandResult{ScriptValue::str(female ? titles.second : titles.first)};
}

// The record's rank titles, male or female, as an array.
template <bool Female>
CommandResult faction_rank_names(Game& game, const DispatchCall& call) {
  std::vector<ScriptValue> titles;
  for (const auto& [male_title, female_title] : rank_titles(game, call))
    titles.push_back(ScriptValue::str(Female ? female_title : male_title));
  return CommandResult{new_array_from_values(game, std::move(titles))};
}

// The pointer leads into the game's data and is null for a form that is no known quest. Callers
// treat null as a quest without objectives.
const std::map<std::int32_t, snap::IndexedEntry>* quest_objectives(const Game& game, const DispatchCall& call) {
  auto it = game.data.quests.find(arg_form_id(call.args, 0).value_or(0));
  return it == game.data.quests.end() ? nullptr : &it->second.objectives;
}

CommandResult get_quest_objective_count(Game& game, const DispatchCall& call) {
  const auto* objectives = quest_objectives(game, call);
  return number(static_cast<double>(objectives == nullptr ? 0 : objectives->size()));
}

// Turns a position into the objective's own number. The map is sorted by that number, so with
// objectives 10, 20 and 30 position 1 answers 20. The answer is -1 when the position is missing or
// out of range.
CommandResult get_nth_quest_objective(Game& game, const DispatchCall& call) {
  const auto* objectives = quest_objectives(game, call);
  const std::size_t count = objectives == nullptr ? 0 : objectives->size();
  const std::optional<std::int64_t> i = index_arg(call.args, 1);
  if (!i || *i < 0 || static_cast<std::uint64_t>(*i) >= count) return number(-1);
  // A map iterator has no random access, so this steps along the entries; the range check above
  // keeps it short of the end.
  return number(std::next(objectives->begin(), *i)->first);
}

// The faction entries of the base that supplies the target's factions,
// last record entry first.
std::vector<snap::FactionRank> base_factions(const Game& game, std::optional<FormId> target) {
  if (!target) return {};
  // The entries may come from a template and not from the target itself, which is why the base is
  // resolved for the factions aspect first.
  auto it = game.data.actor_bases.find(template_base(game.data, *target, TemplateAspect::Factions));
  if (it == game.data.actor_bases.end()) return {};
  // Record entries A, B, C come back as C, B, A, so position 0 is the last one written in the
  // record. The count and both position commands use this copy and therefore agree on the order.
  return {it->second.factions.rbegin(), it->second.factions.rend()};
}

CommandResult get_race(Game& game, const DispatchCall& call) {
  const std::optional<FormId> t = form_or_receiver(call, 0);
  if (!t) return reference(0);
  // For an id that does not resolve to a form, npc_race is asked first; if that has no answer
  // either, the general lookup below still runs.
  if (!resolve_form_id(game, *t))
    if (const std::optional<FormId> race = npc_race(game, *t)) return reference(*race);
  return reference(actor_race(game, *t).value_or(0));
}

CommandResult get_base_num_factions(Game& game, const DispatchCall& call) {
  return number(static_cast<double>(base_factions(game, target_form(call.args, call.receiver, game, 0)).size()));
}

// GetBaseNthFaction answers the entry's faction, GetBaseNthRank its rank.
template <bool Faction>
CommandResult base_nth_faction(Game& game, const DispatchCall& call) {
  // The position is argument 0 here, so the optional form moves to argument 1, whereas
  // get_base_num_factions has it at 0.
  const std::vector<snap::FactionRank> factions = base_factions(game, target_form(call.args, call.receiver, game, 1));
  const std::optional<std::int64_t> i = index_arg(call.args, 0);
  if (!i || *i < 0 || static_cast<std::uint64_t>(*i) >= factions.size()) return Faction ? reference(0) : number(0);
  const snap::FactionRank& entry = factions[static_cast<std::size_t>(*i)];
  // The rank is read as a signed byte, so a stored 255 answers -1.
  return Faction ? reference(entry.faction) : number(static_cast<std::int8_t>(entry.rank));
}

// There is no form argument for these commands: without a receiver the list is empty, so the count
// is 0 and any position answers form 0.
std::vector<FormId> receiver_packages(const Game& game, const DispatchCall& call) {
  return call.receiver ? package_list_of(game, *call.receiver) : std::vector<FormId>{};
}

CommandResult get_package_count(Game& game, const DispatchCall& call) {
  return number(static_cast<double>(receiver_packages(game, call).size()));
}

CommandResult get_nth_package(Game& game, const DispatchCall& call) {
  const std::vector<FormId> packages = receiver_packages(game, call);
  const std::optional<std::int64_t> i = index_arg(call.args, 0);
  if (!i || *i < 0 || static_cast<std::uint64_t>(*i) >= packages.size()) return reference(0);
  return reference(packages[static_cast<std::size_t>(*i)]);
}

CommandResult get_package_target_distance(Game& game, const DispatchCall& call) {
  const snap::PackageData* p = package_record(game, arg_form_id(call.args, 0).value_or(0));
  // Both the package and its target are optional; if either is missing the answer is 0.
  return number(p != nullptr && p->target ? p->target->number : 0);
}

// The receiver's inventory (form 0's without one) and what it holds:
// GetEquippedObject by equip slot, GetInventoryObject by position.
template <bool Equipped>
CommandResult inventory_object(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(0);
  const std::optional<std::int64_t> i = index_arg(call.args, 0);
  if constexpr (Equipped) {
    // The range check must come before the cast to unsigned further down, and also makes the later
    // use of *i valid. Here a missing slot is refused, while GetInventoryObject takes a missing
    // position as 0.
    if (!i || *i < 0 || *i > 31) return reference(0);
    // Slot 5 is answered by the weapon lookup and never reaches the walk over the inventory.
    if (*i == 5) return reference(has_equipped_weapon(game, actor).value_or(0));
  }
  const sim::SimResult<sim::Inventory*> inventory = sim::inventory_mut(game.sim, actor);
  // An inventory that cannot be had reads the same as an empty slot.
  if (!inventory) return reference(0);
  // The ids are copied in the inventory's own order, and that order is what GetInventoryObject's
  // positions count.
  std::vector<FormId> items;
  items.reserve((*inventory)->items.size());
  for (const auto& entry : (*inventory)->items) items.push_back(entry.first);
  if constexpr (Equipped) {
    return reference(equipped_in_slot(items, game, static_cast<std::uint32_t>(*i)).value_or(0));
  } else {
    const std::int64_t at = i.value_or(0);
    if (at < 0 || static_cast<std::uint64_t>(at) >= items.size()) return reference(0);
    return reference(items[static_cast<std::size_t>(at)]);
  }
}

CommandResult get_name(Game& game, const DispatchCall& call) {
  // With neither an argument nor a receiver the name of form 0 is asked for, so the answer is
  // still a text.
  const std::optional<FormId> t = form_or_receiver(call, 0);
  return CommandResult{ScriptValue::str(form_display_name(game, t.value_or(0)))};
}

// GetScript answers the form's script, IsScripted whether it has one.
template <bool Test>
CommandResult form_script_command(Game& game, const DispatchCall& call) {
  // A script id of 0 counts as having none, so both commands agree: GetScript answers 0 exactly
  // where IsScripted does.
  const std::optional<FormId> script = form_script(game, target_form(call.args, call.receiver, game, 0).value_or(0));
  if constexpr (Test) return number(script && *script != 0 ? 1 : 0);
  else return reference(script.value_or(0));
}

CommandResult get_parent_cell(Game& game, const DispatchCall& call) {
  return reference(call.receiver ? reference_cell(game, *call.receiver).value_or(0) : 0);
}

CommandResult get_parent_cell_owner(Game& game, const DispatchCall& call) {
  // Each step may come up empty: no receiver, a reference without a cell, or a cell without an
  // owner. All three answer form 0.
  const std::optional<FormId> cell = call.receiver ? reference_cell(game, *call.receiver) : std::nullopt;
  const std::optional<Ownership> owner = cell ? cell_owner(game, *cell) : std::nullopt;
  return reference(owner ? owner->owner : 0);
}

CommandResult get_owning_faction_required_rank(Game& game, const DispatchCall& call) {
  // 0 is the answer both without a receiver and where no rank is required; a script cannot tell
  // them apart.
  return number(call.receiver ? static_cast<double>(required_rank_of(game, *call.receiver).value_or(0)) : 0);
}

// The low or the high 16 bits of the base's ACBS flags.
template <bool Low>
CommandResult actor_base_flags_half(Game& game, const DispatchCall& call) {
  const std::optional<FormId> t = form_or_receiver(call, 0);
  // The target may be a placed reference, so its base form is found first; the flags belong to the
  // base.
  const std::uint32_t flags = t ? actor_base_flags(game, base_form_of_ref(game, *t)) : 0;
  // Flags 0x00120003 answer 3 for the low half and 0x12, or 18, for the high half. Split this way,
  // either half fits in 16 bits.
  return number(Low ? flags & 0xFFFF : flags >> 16);
}

CommandResult get_current_package(Game& game, const DispatchCall& call) {
  const std::optional<FormId> actor = form_or_receiver(call, 0);
  return reference(actor ? current_package(game, *actor).value_or(0) : 0);
}

CommandResult get_num_loaded_mods(Game& game, const DispatchCall&) {
  // Mods are counted from the same list that get_nth_mod_name indexes, so valid positions run from
  // 0 to this number less one.
  return number(static_cast<double>(game.data.plugin_names.size()));
}

CommandResult get_nth_mod_name(Game& game, const DispatchCall& call) {
  const std::optional<std::int64_t> i = index_arg(call.args, 0);
  const auto& plugins = game.data.plugin_names;
  if (!i || *i < 0 || static_cast<std::uint64_t>(*i) >= plugins.size()) return CommandResult{ScriptValue::str("")};
  return CommandResult{ScriptValue::str(plugins[static_cast<std::size_t>(*i)])};
}

// The edited copies of form lists.
CommandResult list_clear(Game& game, const DispatchCall& call) {
  // Clearing is not charged, unlike the commands that search or shift members, and it answers 0
  // even if the list was already empty.
  form_list_mut(game, arg_form_id(call.args, 0).value_or(0)).clear();
  return number(0);
}

CommandResult list_remove_form(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormId list_id = arg_form_id(args, 0).value_or(0);
  // A refused charge answers -1, the same as a form that is not in the list, and leaves the list
  // alone.
  if (!charge_work(game, form_list_work(game, list_id))) return number(-1);
  FormList& list = form_list_mut(game, list_id);
  const std::optional<std::size_t> at = first_index(list, arg_form_id(args, 1));
  if (!at) return number(-1);
  // Just the first match goes; further copies of the form stay and move down by one. The answer is
  // the position it had before.
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(*at));
  return number(static_cast<double>(*at));
}

CommandResult list_get_nth_form(Game& game, const DispatchCall& call) {
  // A missing index reads member 0. Negatives are turned away before the cast to an unsigned size,
  // where -1 would become the largest position.
  const std::int64_t i = index_arg(call.args, 1).value_or(0);
  if (i < 0) return reference(0);
  return reference(
      form_list_member(game, arg_form_id(call.args, 0).value_or(0), static_cast<std::size_t>(i)).value_or(0));
}

CommandResult list_get_form_index(Game& game, const DispatchCall& call) {
  const FormId list_id = arg_form_id(call.args, 0).value_or(0);
  if (!charge_work(game, form_list_work(game, list_id))) return number(-1);
  // This command only reads, so it takes the members by value and does not ask for the list's
  // mutable form. The copy and the search are what the charge above pays for.
  const FormList list = form_list_members(game, list_id);
  const std::optional<std::size_t> at = first_index(list, arg_form_id(call.args, 1));
  return number(at ? static_cast<double>(*at) : -1.0);
}

// The single source of this module's names and handlers. Names are written in lower case. A
// template handler must be given the right argument here, as nothing else ties a name to its
// variant: swapping true and false for getbasenthfaction and getbasenthrank would still compile.
// Two names may share one handler, as geticonpath and gettexturepath do.
constexpr ModuleCommand COMMANDS[] = {
    // the direct record-field getters
    {"getweight", field_getters::weight},
    {"getarmordt", field_getters::armor_dt},
    {"getitemvalue", field_getters::item_value},
    {"getbasehealth", field_getters::base_health},
    {"getarmorarmorrating", field_getters::armor_rating},
    {"getnpcheight", field_getters::npc_height},
    {"getnpcweight", field_getters::npc_weight},
    {"gethairlength", field_getters::hair_length},
    {"getammospeed", field_getters::ammo_speed},
    {"getammoconsumedpercent", field_getters::ammo_consumed_percent},
    {"getammocasing", field_getters::ammo_casing},
    {"getrepairlist", field_getters::repair_list},
    {"geteyes", field_getters::eyes},
    {"gethair", field_getters::hair},
    {"getweaponhasscope", field_getters::weapon_has_scope},
    {"getweaponisautomatic", field_getters::weapon_is_automatic},
    {"getweaponlongbursts", field_getters::weapon_long_bursts},
    {"getmodelpath", field_getters::model_path},
    {"geticonpath", field_getters::icon_path},
    {"gettexturepath", field_getters::icon_path},
    {"getbipedmodelpath", field_getters::biped_model_path},
    {"getequiptype", field_getters::equip_type},
    {"gethaircolor", field_getters::hair_color},
    // quest-script variables
    {"setvariable", quest_variable<QuestVar::Set>},
    {"setrefvariable", quest_variable<QuestVar::SetRef>},
    {"setstringvariable", quest_variable<QuestVar::SetString>},
    {"hasvariable", quest_variable<QuestVar::Has>},
    {"getvariable", quest_variable<QuestVar::Get>},
    {"getrefvariable", quest_variable<QuestVar::GetRef>},
    {"getarrayvariable", quest_variable<QuestVar::GetArray>},
    {"getstringvariable", quest_variable<QuestVar::GetString>},
    // faction ranks and quest objectives
    {"getnumranks", get_num_ranks},
    {"getnthfactionrankname", get_nth_faction_rank_name},
    {"getfactionranknames", faction_rank_names<false>},
    {"getfactionrankfemalenames", faction_rank_names<true>},
    {"getquestobjectivecount", get_quest_objective_count},
    {"getnthquestobjective", get_nth_quest_objective},
    // actor bases and inventories
    {"getrace", get_race},
    {"getbasenumfactions", get_base_num_factions},
    {"getbasenthfaction", base_nth_faction<true>},
    {"getbasenthrank", base_nth_faction<false>},
    {"getpackagecount", get_package_count},
    {"getnthpackage", get_nth_package},
    {"getpackagetargetdistance", get_package_target_distance},
    {"getequippedobject", inventory_object<true>},
    {"getinventoryobject", inventory_object<false>},
    // names, scripts, cells, packages and the load order
    {"getname", get_name},
    {"getscript", form_script_command<false>},
    {"isscripted", form_script_command<true>},
    {"getparentcell", get_parent_cell},
    {"getparentcellowner", get_parent_cell_owner},
    {"getowningfactionrequiredrank", get_owning_faction_required_rank},
    {"getactorbaseflagslow", actor_base_flags_half<true>},
    {"getactorbaseflagshigh", actor_base_flags_half<false>},
    {"getcurrentpackage", get_current_package},
    {"getnumloadedmods", get_num_loaded_mods},
    {"getnthmodname", get_nth_mod_name},
    // the edited form lists
    {"listclear", list_clear},
    {"listaddform", list_add_form},
    {"listremoveform", list_remove_form},
    {"listremoventhform", list_remove_nth},
    {"listgetnthform", list_get_nth_form},
    {"listgetformindex", list_get_form_index},
};

}  // namespace

std::span<const ModuleCommand> dispatcher_command_list() { return COMMANDS; }

std::optional<CommandResult> dispatcher_command(Game& game, const DispatchCall& call) {
  CommandResult r = run_listed_command(COMMANDS, game, call);
  // A name that is not in the table becomes an empty optional, so the caller can tell it from a
  // command that ran and answered 0.
  if (std::holds_alternative<CommandResult::NotMine>(r.v)) return std::nullopt;
  return r;
}

}  // namespace ziz::game
