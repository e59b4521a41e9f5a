/*
 * Reads and edits the lists that belong to a form: its animation files, and the numbered lists of
 * form ids such as packages, spells, head parts and form list members. Readers look for an edited
 * list first and fall back to the record, and the game data itself is never written. A generic
 * command gets a copy from generic_list_entries, changes it and hands it to store_list, so those
 * two must agree on where each list type is kept. Animation edits instead change a kept entry in
 * place, together with its name lookup and byte total.
 */
#include "ziz/game/extender/nvse_lists/nvse_lists.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/anim/command_args.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

// For the editing path. Const readers use modules.find instead and take missing state to mean that
// nothing was edited.
NvseListsState& nvse_lists_state(Game& game) { return game.modules.get<NvseListsState>(); }

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr std::string_view TARGET = "ziz_game::nvse_lists";
constexpr FormId PLAYER = 0x14, PLAYER_BASE = 7;
// List types as a script passes them in the first argument. The types 0 and 1, both lists of a
// race, are written as plain numbers below.
constexpr std::int64_t PACKAGES = 5, SPELLS = 6, LEVELED_SPELLS = 7, HEAD_PARTS = 10, FORM_LIST = 13;

using answers::number, answers::reference;

std::vector<FormId> record_ids(const Game& game, FormId form, std::string_view tag) {
  const esm::Value* v = record_value(game.data, form, tag, "");
  return record_form_ids(v != nullptr ? std::optional<esm::Value>(*v) : std::nullopt);
}

// The record type that decides which lists a form has: its clone source's;
// the player and the player's base count as NPCs when the data lacks them.
bool is_of(const Game& game, FormId form, std::string_view type) {
  const FormId source = clone_source(game, form);
  if (has_any_record_type(game.data, source)) return has_record_type(game.data, source, type);
  return type == "NPC_" && (source == PLAYER || source == PLAYER_BASE);
}
bool is_actor_base(const Game& game, FormId form) { return is_of(game, form, "NPC_") || is_of(game, form, "CREA"); }

// Each PNAM value is text with a hex id in it. Only what follows the first 0x is parsed, and
// values without a readable id are skipped, so the result can be shorter than the record's list.
std::vector<FormId> pnam_ids(const Game& game, FormId npc) {
  std::vector<FormId> out;
  for (const esm::Value* v : record_values(game.data, npc, "PNAM")) {
    if (v == nullptr || !v->is_string()) continue;
    const std::string& t = v->get_ref<const std::string&>();
    const std::size_t at = t.find("0x");
    if (at == std::string::npos) continue;
    if (const std::optional<FormId> id = parse_hex_u32(std::string_view(t).substr(at + 2))) out.push_back(*id);
  }
  return out;
}

std::vector<FormId> spell_list_of_base(const Game& game, FormId form) {
  // The clone's source comes first and then its template for actor effects, so the spells may come
  // from another record than the form's own.
  const FormId base = template_base(game.data, clone_source(game, form), TemplateAspect::ActorEffects);
  std::vector<FormId> out;
  for (const esm::Value* v : record_values(game.data, base, "SPLO"))
    if (v != nullptr)
      if (const std::optional<FormId> id = form_id_text(*v)) out.push_back(*id);
  return out;
}

std::vector<FormId> package_list_of_base(const Game& game, FormId form) {
  // The override is keyed by the form as given and is looked up before clones and templates are
  // followed. An edit to a clone therefore stays with that clone, and an emptied override still
  // hides the record's packages.
  if (auto it = game.package_list_overrides.find(form); it != game.package_list_overrides.end()) return it->second;
  const FormId base = template_base(game.data, clone_source(game, form), TemplateAspect::AiPackages);
  auto it = game.data.actor_bases.find(base);
  // A base without actor data answers an empty list, which can still be added to.
  return it == game.data.actor_bases.end() ? std::vector<FormId>{} : it->second.packages;
}

// Gives the fallback for an argument that is missing or no number. NaN is a number here and is not
// filtered out, so a caller that must refuse it checks first, as generic_command does for the list
// type.
std::int64_t int_or(Args args, std::size_t i, std::int64_t otherwise) {
  if (i >= args.size() || !args[i].is_num()) return otherwise;
  return saturate_cast<std::int64_t>(args[i].as_num()->value);
}

// A form that resolves to nothing stands for itself.
FormId base_of(const Game& game, FormId form) { return resolve_form_id(game, form).value_or(form); }

// ---- animations -------------------------------------------------------------------

std::optional<FormId> animation_form(const Game& game, Args args, std::size_t i, std::optional<FormId> receiver) {
  // The argument wins over the receiver. Edits are kept under the resolved id, so forms that
  // resolve to the same id share one edited list.
  std::optional<FormId> form = i < args.size() ? arg_form_id(args, i) : std::nullopt;
  if (!form) form = receiver;
  if (!form) return std::nullopt;
  return base_of(game, *form);
}

// The form's edited list, made from the record's list on the first edit.
AnimationListEdit& animation_list_edit(Game& game, FormId form) {
  auto& edits = nvse_lists_state(game).animation_list_edits;
  if (auto it = edits.find(form); it != edits.end()) return it->second;
  AnimationListEdit edit;
  // No edit exists at this point, so this call yields the record's list.
  edit.files = animation_list(game, form);
  // The lookup set and the byte total mirror the file list. Every change to files must update
  // both, or the duplicate check and the size limit go wrong.
  for (const std::string& f : edit.files) {
    edit.lower_case.insert(edit.lower_case_name(f));
    edit.text_bytes += f.size();
  }
  return edits.emplace(form, std::move(edit)).first->second;
}

// AddAnimation, DelAnimation, DelAnimations and GetNthAnimation share the
// list a form argument or the receiver names.
CommandResult animation_command(Game& game, const DispatchCall& call) {
  const std::string_view name = call.name;
  const Args args = call.args;
  const std::optional<FormId>& receiver = call.receiver;
  const bool all = name == "delanimations";
  // delanimations takes the form as its first argument. The other three have a file or an index
  // there and the form second.
  const std::optional<FormId> form = animation_form(game, args, all ? 0 : 1, receiver);
  if (!form) return number(0);
  if (name == "getnthanimation") {
    const std::int64_t index = int_or(args, 0, -1);
    // Both sources share this range check: a missing, non-numeric, negative or too large index
    // answers an empty string.
    const auto nth = [&](const std::vector<std::string>& list) {
      const bool in_range =
          !args.empty() && args[0].is_num() && index >= 0 && static_cast<std::uint64_t>(index) < list.size();
      return CommandResult{ScriptValue::str(in_range ? list[static_cast<std::size_t>(index)] : std::string())};
    };
    // Looked up here, without animation_list_edit, so that reading never creates an edit, and an
    // edited list is indexed in place without copying it.
    if (const NvseListsState* s = game.modules.find<NvseListsState>())
      if (auto it = s->animation_list_edits.find(*form); it != s->animation_list_edits.end())
        return nth(it->second.files);
    return nth(animation_list(game, *form));
  }
  // From here on the form has its own edit entry, even if the command then changes nothing.
  AnimationListEdit& edit = animation_list_edit(game, *form);
  const ScriptValue* file = args.empty() || all ? nullptr : &args[0];
  if (all) {
    // Reset to an empty edit, not erased: without an entry, the next read would bring back the
    // record's files.
    edit = AnimationListEdit{};
  } else if (file != nullptr && file->is_str()) {
    const std::string& f = file->as_str()->text;
    LowerCaseName lower = edit.lower_case_name(f);
    if (name == "addanimation") {
      // A list holds what one array may hold: past that nothing is added,
      // and the log says why.
      if (edit.lower_case.contains(lower)) {
        // there already, in some letter case
      } else if (auto room = script::check_array_budget(edit.files.size() + 1, edit.text_bytes + f.size()); !room) {
        log::warn(TARGET, fmt::format("AddAnimation: {}", room.error().text));
      } else {
        // The original spelling is stored, while the lower-case form serves only for lookup and is
        // moved away as its last use.
        edit.files.push_back(f);
        edit.lower_case.insert(std::move(lower));
        edit.text_bytes += f.size();
      }
    } else if (edit.lower_case.erase(lower) != 0) {
      // One name may stand in the record's list several times or in several letter cases, so all
      // matches go. The test runs exactly once per element, so each removed size is subtracted
      // once.
      std::erase_if(edit.files, [&](const std::string& e) {
        if (!iequals(e, f)) return false;
        edit.text_bytes -= e.size();
        return true;
      });
    }
  }
  return number(0);
}

// ---- generic lists ----------------------------------------------------------------

void store_list(Game& game, std::int64_t type, FormId form, std::vector<FormId> list) {
  // Packages, form lists and the remaining types each have their own store. An empty list is
  // stored as well, and for packages and the record lists it goes on hiding the record's. The type
  // has already passed generic_list_entries, so the narrowing cast below loses nothing.
  if (type == PACKAGES) game.package_list_overrides.insert_or_assign(form, std::move(list));
  else if (type == FORM_LIST) form_list_mut(game, form) = std::move(list);
  else module_state(game).record_list_edits[{static_cast<std::uint32_t>(type), form}] = std::move(list);
}

// The Generic*Form commands read one list type of one form the same way.
CommandResult generic_command(Game& game, const DispatchCall& call) {
  const std::string_view name = call.name;
  const Args args = call.args;
  const bool add = name == "genericaddform";
  // The add command answers a position, so its failure is -1; the others answer a form, so theirs
  // is 0.
  const CommandResult fail = add ? number(-1) : reference(0);
  // A NaN names no list: it is not list type 0.
  const std::int64_t type = args.empty() || !args[0].is_num() || std::isnan(args[0].as_num()->value)
                                ? -1
                                : int_or(args, 0, -1);
  std::optional<FormId> form = arg_form_id(args, 1);
  if (!form) return fail;
  // Race and form lists belong to the form as given. The actor lists belong to the base, so a
  // placed reference is resolved first.
  if (type != 0 && type != 1 && type != FORM_LIST) form = base_of(game, *form);
  std::optional<std::vector<FormId>> found = generic_list_entries(game, type, *form);
  // Every entry is copied, searched or moved: the run pays for them.
  if (!found || !charge_work(game, found->size())) return fail;
  std::vector<FormId>& list = *found;
  const std::int64_t length = static_cast<std::int64_t>(list.size());
  const bool replace = name == "genericreplaceform";
  // Add and replace have a form in the third argument and the index in the fourth; get and delete
  // have the index third. An index left out becomes -1, which get, add and replace treat as out of
  // range and delete takes as the first element.
  const std::int64_t index = int_or(args, add || replace ? 3 : 2, -1);
  const bool in_range = index >= 0 && index < length;

  if (name == "genericgetform") return reference(in_range ? list[static_cast<std::size_t>(index)] : 0);
  if (add) {
    const std::optional<FormId> added = third_arg_form_id(args);
    if (!added) return number(0);
    std::int64_t at = index;
    // -2 appends. For three entries it gives position 3, while 0 to 2 insert before that entry and
    // a plain 3 is refused. On an empty list the upper bound is raised to 1, so index 0 works
    // there too.
    if (index == -2) at = length;
    else if (!(index >= 0 && index < std::max<std::int64_t>(length, 1))) return number(-1);
    list.insert(list.begin() + at, *added);
    store_list(game, type, *form, std::move(list));
    return number(static_cast<double>(at));
  }
  if (replace) {
    const std::optional<FormId> with = arg_form_id(args, 2);
    if (!with) return reference(0);
    FormId replaced = 0;
    // -2 means the last entry. On an empty list there is none, so the new form becomes the only
    // entry and the answer is 0, as nothing was replaced.
    if (index == -2 && list.empty()) {
      list = {*with};
    } else if (index == -2 || in_range) {
      FormId& slot = index == -2 ? list.back() : list[static_cast<std::size_t>(index)];
      replaced = std::exchange(slot, *with);
    } else {
      return reference(0);
    }
    store_list(game, type, *form, std::move(list));
    return reference(replaced);
  }
  // genericdeleteform: a negative index takes the first element.
  if (list.empty() || index >= length) return reference(0);
  const std::size_t at = index < 0 ? 0 : static_cast<std::size_t>(index);
  // Read before the erase, which moves the following entries down into this place.
  const FormId removed = list[at];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  store_list(game, type, *form, std::move(list));
  return reference(removed);
}


// Both the packed names and the dispatch use this table, so a command is added in one place. The
// handlers compare names again and end in their delete branch: a name added here without its own
// test there would delete.
constexpr ModuleCommand COMMANDS[] = {
    {"addanimation", animation_command},
    {"delanimation", animation_command},
    {"delanimations", animation_command},
    {"getnthanimation", animation_command},
    {"genericgetform", generic_command},
    {"genericaddform", generic_command},
    {"genericreplaceform", generic_command},
    {"genericdeleteform", generic_command},
};

// Packed at compile time; the first call works out the size that the second needs as its template
// argument.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes this ready before any run-time initialisation, so static objects in other source
// files may read it in any order.
constinit const CommandNames NVSE_LISTS_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_lists_command_list() { return COMMANDS; }

// Expects the id that animation_form yields, since edits are kept under it and only the clone's
// source is looked up here, not the base. The form itself is tried for an edit before its source
// is asked for the record.
std::vector<std::string> animation_list(const Game& game, FormId form) {
  if (const NvseListsState* s = game.modules.find<NvseListsState>())
    if (auto it = s->animation_list_edits.find(form); it != s->animation_list_edits.end())
      return it->second.files;
  std::vector<std::string> out;
  const esm::Value* v = record_value(game.data, clone_source(game, form), "KFFZ", "");
  if (v == nullptr) return out;
  const auto take = [&](const esm::Value& e) {
    if (e.is_string() && !e.get_ref<const std::string&>().empty()) out.push_back(e.get<std::string>());
  };
  // The record holds either one file name or an array of them. Values that are no text and empty
  // names are dropped.
  if (v->is_array())
    for (const esm::Value& e : *v) take(e);
  else
    take(*v);
  return out;
}

// No value means that the form cannot have such a list, or that the type is unknown; an empty list
// means that it can but holds nothing. generic_command fails on the first and may add to the
// second.
std::optional<std::vector<FormId>> generic_list_entries(const Game& game, std::int64_t type, FormId form) {
  bool fits = false;
  switch (type) {
    case 0:
    case 1: fits = is_of(game, form, "RACE"); break;
    case PACKAGES:
    case SPELLS:
    case LEVELED_SPELLS: fits = is_actor_base(game, form); break;
    case HEAD_PARTS: fits = is_of(game, form, "NPC_"); break;
    case FORM_LIST: fits = is_of(game, form, "FLST"); break;
    default: break;
  }
  if (!fits) return std::nullopt;
  // These two types have stores of their own, and the functions called here deal with any edits,
  // so they must leave before the module's record edits are searched.
  if (type == PACKAGES) return package_list_of_base(game, form);
  if (type == FORM_LIST) return form_list_members(game, form);
  if (const ExtenderModuleState* s = module_state_if(game))
    if (auto it = s->record_list_edits.find({static_cast<std::uint32_t>(type), form}); it != s->record_list_edits.end())
      return it->second;
  // A clone that no edit gave its own list has its source's record.
  const FormId source = clone_source(game, form);
  // Packages and form lists have returned and unknown types were refused above, so the default
  // case is reached by the leveled spells alone.
  switch (type) {
    case 0: return record_ids(game, source, "HNAM");
    case 1: return record_ids(game, source, "ENAM");
    case SPELLS: return spell_list_of_base(game, source);
    case HEAD_PARTS: return pnam_ids(game, source);
    default: return std::vector<FormId>{};  // leveled spells: nothing in the game data
  }
}

CommandResult nvse_lists_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
