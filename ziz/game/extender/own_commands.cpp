#include "ziz/game/extender/own_commands.hpp"

#include <algorithm>
#include <cmath>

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
  if (i >= args.size()) return std::nullopt;
  const auto* n = args[i].as_num();
  if (n == nullptr) return std::nullopt;
  return saturate_cast<std::int64_t>(n->value);
}

std::optional<FormId> form_or_receiver(const DispatchCall& call, std::size_t i) {
  if (std::optional<FormId> id = arg_form_id(call.args, i)) return id;
  return call.receiver;
}

CommandResult list_add_form(Game& game, Args args) {
  const FormId list_id = arg_form_id(args, 0).value_or(0);
  const std::optional<FormId> form = arg_form_id(args, 1);
  if (!form) return number(-1);
  const std::optional<std::int64_t> index = index_arg(args, 2);
  if (index && *index < 0 && *index != -2) return number(-1);
  // The members after the new one move up: the run pays for them.
  if (!charge_work(game, form_list_work(game, list_id))) return number(-1);
  FormList& list = form_list_mut(game, list_id);
  if (args.size() > 3 && value_truthy(args[3]) && std::find(list.begin(), list.end(), *form) != list.end())
    return number(-1);
  const std::size_t at = !index || *index == -2 ? list.size()
                                                : static_cast<std::size_t>(std::min<std::int64_t>(
                                                      *index, static_cast<std::int64_t>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), *form);
  return number(static_cast<double>(at));
}

CommandResult list_remove_nth(Game& game, Args args) {
  const FormId list_id = arg_form_id(args, 0).value_or(0);
  if (!charge_work(game, form_list_work(game, list_id))) return reference(0);
  FormList& list = form_list_mut(game, list_id);
  if (list.empty()) return reference(0);
  const std::optional<std::int64_t> index = index_arg(args, 1);
  std::size_t at = list.size() - 1;
  if (index && *index >= 0) {
    if (static_cast<std::uint64_t>(*index) >= list.size()) return reference(0);
    at = static_cast<std::size_t>(*index);
  }
  const FormId removed = list[at];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  return reference(removed);
}

std::optional<std::size_t> first_index(const FormList& list, std::optional<FormId> form) {
  if (!form) return std::nullopt;
  auto it = std::find(list.begin(), list.end(), *form);
  if (it == list.end()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

// The quest-script variable commands; none for another name.
std::optional<CommandResult> quest_variable_command(Game& game, const DispatchCall& call) {
  const std::string_view name = call.name;
  const bool setter = name == "setvariable" || name == "setrefvariable" || name == "setstringvariable";
  if (!setter && name != "hasvariable" && name != "getvariable" && name != "getrefvariable" &&
      name != "getarrayvariable" && name != "getstringvariable")
    return std::nullopt;
  const Args args = call.args;
  const auto* text = args.empty() ? nullptr : args[0].as_str();
  const std::string_view var_name = text != nullptr ? std::string_view(text->text) : std::string_view();
  const std::optional<FormId> quest = form_or_receiver(call, setter ? 2 : 1);
  std::optional<VarAddress> address;
  if (quest)
    if (const std::optional<ScriptOwner> owner = quest_script(game, *quest))
      address = script_var_by_name(game, var_name, script_owner_instance(*owner), owner->script);
  if (!address) {
    if (name == "getrefvariable") return reference(0);
    if (name == "getarrayvariable") return CommandResult{ScriptValue::array(0)};
    if (name == "getstringvariable") return CommandResult{ScriptValue::str("")};
    return number(0);
  }
  const script::Value stored = find_script_var(game, address->owner, address->index);
  const auto store = [&](script::Value v) {
    const std::string_view label = name == "setvariable"      ? "SetVariable"
                                   : name == "setrefvariable" ? "SetRefVariable"
                                                              : "SetStringVariable";
    set_script_var(game, address->owner, address->script, address->index, v, label, false);
  };
  if (name == "hasvariable") return number(1);
  if (name == "getvariable") return number(stored.is_ref() ? static_cast<double>(stored.form_id) : stored.number);
  if (name == "getrefvariable") {
    if (stored.is_ref()) return reference(stored.form_id);
    const double x = stored.number;
    return reference(x >= 1 ? exact_cast<FormId>(x).value_or(0) : 0);
  }
  if (name == "getarrayvariable") return CommandResult{ScriptValue::array(script::stored_id(stored))};
  if (name == "getstringvariable") {
    auto it = game.arrays.strings.find(script::stored_id(stored));
    return CommandResult{ScriptValue::str(it != game.arrays.strings.end() ? it->second : std::string())};
  }
  if (name == "setvariable") {
    const auto* n = args.size() > 1 ? args[1].as_num() : nullptr;
    store(script::Value::num(n != nullptr ? n->value : 0));
    return number(0);
  }
  if (name == "setrefvariable") {
    store(script::Value::ref(arg_form_id(args, 1).value_or(0)));
    return number(0);
  }
  const auto* new_text = args.size() > 1 ? args[1].as_str() : nullptr;
  std::string value = new_text != nullptr ? new_text->text : std::string();
  if (auto it = game.arrays.strings.find(script::stored_id(stored)); it != game.arrays.strings.end()) {
    it->second = std::move(value);
  } else {
    store(script::Value::num(script::add_string(game.arrays, std::move(value))));
  }
  return number(0);
}

// A true third argument of GetNthFactionRankName, as ListAddForm's fourth.
bool flag_arg(Args args, std::size_t i) { return i < args.size() && value_truthy(args[i]); }

std::optional<CommandResult> faction_rank_command(Game& game, const DispatchCall& call) {
  const std::string_view name = call.name;
  if (name != "getnumranks" && name != "getnthfactionrankname" && name != "getfactionranknames" &&
      name != "getfactionrankfemalenames")
    return std::nullopt;
  const FormId faction = arg_form_id(call.args, 0).value_or(0);
  const std::vector<std::pair<std::string, std::string>> ranks = faction_rank_titles(game.data, faction);
  if (name == "getnumranks") return number(static_cast<double>(ranks.size()));
  if (name == "getnthfactionrankname") {
    const std::optional<std::int64_t> rank = index_arg(call.args, 1);
    const bool female = flag_arg(call.args, 2);
    if (!rank) return CommandResult{ScriptValue::str("")};
    if (const std::string* title = rank_name_override(game, faction, *rank, female))
      return CommandResult{ScriptValue::str(*title)};
    if (*rank < 0 || static_cast<std::uint64_t>(*rank) >= ranks.size()) return CommandResult{ScriptValue::str("")};
    const auto& titles = ranks[static_cast<std::size_t>(*rank)];
    return CommandResult{ScriptValue::str(female ? titles.second : titles.first)};
  }
  const bool female = name.find("female") != std::string_view::npos;
  std::vector<ScriptValue> titles;
  for (const auto& [male_title, female_title] : ranks) titles.push_back(ScriptValue::str(female ? female_title : male_title));
  return CommandResult{new_array_from_values(game, std::move(titles))};
}

std::optional<CommandResult> quest_objective_command(Game& game, const DispatchCall& call) {
  if (call.name != "getquestobjectivecount" && call.name != "getnthquestobjective") return std::nullopt;
  const FormId quest = arg_form_id(call.args, 0).value_or(0);
  auto it = game.data.quests.find(quest);
  const std::size_t count = it == game.data.quests.end() ? 0 : it->second.objectives.size();
  if (call.name == "getquestobjectivecount") return number(static_cast<double>(count));
  const std::optional<std::int64_t> i = index_arg(call.args, 1);
  if (!i || *i < 0 || static_cast<std::uint64_t>(*i) >= count) return number(-1);
  return number(std::next(it->second.objectives.begin(), *i)->first);
}

// The faction entries of the base that supplies the target's factions,
// last record entry first.
std::vector<snap::FactionRank> base_factions(const Game& game, std::optional<FormId> target) {
  if (!target) return {};
  auto it = game.data.actor_bases.find(template_base(game.data, *target, TemplateAspect::Factions));
  if (it == game.data.actor_bases.end()) return {};
  return {it->second.factions.rbegin(), it->second.factions.rend()};
}

std::optional<CommandResult> actor_base_command(Game& game, const DispatchCall& call) {
  const std::string_view name = call.name;
  const Args args = call.args;
  if (name == "getrace") {
    const std::optional<FormId> t = form_or_receiver(call, 0);
    if (!t) return reference(0);
    if (!resolve_form_id(game, *t))
      if (const std::optional<FormId> race = npc_race(game, *t)) return reference(*race);
    return reference(actor_race(game, *t).value_or(0));
  }
  if (name == "getbasenumfactions")
    return number(static_cast<double>(base_factions(game, target_form(args, call.receiver, game, 0)).size()));
  if (name == "getbasenthfaction" || name == "getbasenthrank") {
    const std::vector<snap::FactionRank> factions = base_factions(game, target_form(args, call.receiver, game, 1));
    const std::optional<std::int64_t> i = index_arg(args, 0);
    const bool faction = name == "getbasenthfaction";
    if (!i || *i < 0 || static_cast<std::uint64_t>(*i) >= factions.size()) return faction ? reference(0) : number(0);
    const snap::FactionRank& entry = factions[static_cast<std::size_t>(*i)];
    return faction ? reference(entry.faction) : number(static_cast<std::int8_t>(entry.rank));
  }
  if (name == "getpackagecount" || name == "getnthpackage") {
    const std::vector<FormId> packages = call.receiver ? package_list_of(game, *call.receiver) : std::vector<FormId>{};
    if (name == "getpackagecount") return number(static_cast<double>(packages.size()));
    const std::optional<std::int64_t> i = index_arg(args, 0);
    if (!i || *i < 0 || static_cast<std::uint64_t>(*i) >= packages.size()) return reference(0);
    return reference(packages[static_cast<std::size_t>(*i)]);
  }
  if (name == "getpackagetargetdistance") {
    const snap::PackageData* p = package_record(game, arg_form_id(args, 0).value_or(0));
    return number(p != nullptr && p->target ? p->target->number : 0);
  }
  return std::nullopt;
}

// The receiver's inventory (form 0's without one) and what it holds.
std::optional<CommandResult> inventory_command(Game& game, const DispatchCall& call) {
  const std::string_view name = call.name;
  if (name != "getequippedobject" && name != "getinventoryobject") return std::nullopt;
  const FormId actor = call.receiver.value_or(0);
  const std::optional<std::int64_t> i = index_arg(call.args, 0);
  if (name == "getequippedobject") {
    if (!i || *i < 0 || *i > 31) return reference(0);
    if (*i == 5) return reference(has_equipped_weapon(game, actor).value_or(0));
  }
  const sim::SimResult<sim::Inventory*> inventory = sim::inventory_mut(game.sim, actor);
  if (!inventory) return reference(0);
  std::vector<FormId> items;
  items.reserve((*inventory)->items.size());
  for (const auto& entry : (*inventory)->items) items.push_back(entry.first);
  if (name == "getequippedobject")
    return reference(equipped_in_slot(items, game, static_cast<std::uint32_t>(*i)).value_or(0));
  const std::int64_t at = i.value_or(0);
  if (at < 0 || static_cast<std::uint64_t>(at) >= items.size()) return reference(0);
  return reference(items[static_cast<std::size_t>(at)]);
}

}  // namespace

std::optional<CommandResult> dispatcher_command(Game& game, const DispatchCall& call) {
  const std::string_view name = call.name;
  if (!DISPATCHER_COMMAND_PACKED_NAMES.names().find(name)) return std::nullopt;
  if (std::optional<CommandResult> r = direct_field_getter(game, call)) return r;
  if (std::optional<CommandResult> r = quest_variable_command(game, call)) return r;
  if (std::optional<CommandResult> r = faction_rank_command(game, call)) return r;
  if (std::optional<CommandResult> r = quest_objective_command(game, call)) return r;
  if (std::optional<CommandResult> r = actor_base_command(game, call)) return r;
  if (std::optional<CommandResult> r = inventory_command(game, call)) return r;
  const Args args = call.args;
  if (name == "getname") {
    const std::optional<FormId> t = form_or_receiver(call, 0);
    return CommandResult{ScriptValue::str(form_display_name(game, t.value_or(0)))};
  }
  if (name == "getscript" || name == "isscripted") {
    const std::optional<FormId> script = form_script(game, target_form(args, call.receiver, game, 0).value_or(0));
    if (name == "isscripted") return number(script && *script != 0 ? 1 : 0);
    return reference(script.value_or(0));
  }
  if (name == "getparentcell") return reference(call.receiver ? reference_cell(game, *call.receiver).value_or(0) : 0);
  if (name == "getparentcellowner") {
    const std::optional<FormId> cell = call.receiver ? reference_cell(game, *call.receiver) : std::nullopt;
    const std::optional<Ownership> owner = cell ? cell_owner(game, *cell) : std::nullopt;
    return reference(owner ? owner->owner : 0);
  }
  if (name == "getowningfactionrequiredrank")
    return number(call.receiver ? static_cast<double>(required_rank_of(game, *call.receiver).value_or(0)) : 0);
  if (name == "getactorbaseflagslow" || name == "getactorbaseflagshigh") {
    const std::optional<FormId> t = form_or_receiver(call, 0);
    const std::uint32_t flags = t ? actor_base_flags(game, base_form_of_ref(game, *t)) : 0;
    return number(name == "getactorbaseflagslow" ? flags & 0xFFFF : flags >> 16);
  }
  if (name == "getcurrentpackage") {
    const std::optional<FormId> actor = form_or_receiver(call, 0);
    return reference(actor ? current_package(game, *actor).value_or(0) : 0);
  }
  if (name == "getnumloadedmods") return number(static_cast<double>(game.data.plugin_names.size()));
  if (name == "getnthmodname") {
    const std::optional<std::int64_t> i = index_arg(args, 0);
    const auto& plugins = game.data.plugin_names;
    if (!i || *i < 0 || static_cast<std::uint64_t>(*i) >= plugins.size()) return CommandResult{ScriptValue::str("")};
    return CommandResult{ScriptValue::str(plugins[static_cast<std::size_t>(*i)])};
  }
  // The edited copies of form lists.
  if (name == "listclear") {
    form_list_mut(game, arg_form_id(args, 0).value_or(0)).clear();
    return number(0);
  }
  if (name == "listaddform") return list_add_form(game, args);
  if (name == "listremoveform") {
    const FormId list_id = arg_form_id(args, 0).value_or(0);
    if (!charge_work(game, form_list_work(game, list_id))) return number(-1);
    FormList& list = form_list_mut(game, list_id);
    const std::optional<std::size_t> at = first_index(list, arg_form_id(args, 1));
    if (!at) return number(-1);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(*at));
    return number(static_cast<double>(*at));
  }
  if (name == "listremoventhform") return list_remove_nth(game, args);
  if (name == "listgetnthform") {
    const std::int64_t i = index_arg(args, 1).value_or(0);
    if (i < 0) return reference(0);
    return reference(form_list_member(game, arg_form_id(args, 0).value_or(0), static_cast<std::size_t>(i)).value_or(0));
  }
  if (name == "listgetformindex") {
    const FormId list_id = arg_form_id(args, 0).value_or(0);
    if (!charge_work(game, form_list_work(game, list_id))) return number(-1);
    const FormList list = form_list_members(game, list_id);
    const std::optional<std::size_t> at = first_index(list, arg_form_id(args, 1));
    return number(at ? static_cast<double>(*at) : -1.0);
  }
  return std::nullopt;
}

}  // namespace ziz::game
