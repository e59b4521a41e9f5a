/*
 * Helpers that turn script arguments and form ids into checked answers, and that record requests
 * in the IterationState kept among the game's modules. A recording command checks its receiver
 * first, then reads its arguments, and only then appends, so a refused call leaves the lists
 * unchanged. The appends go through one bounded push, which keeps a list from growing without end
 * when nothing empties it. Form tests read the game data's tables, so a clone is looked up there
 * by its source's id while the clone's own id is what gets returned or recorded.
 */
#include "ziz/game/extender/iteration/shared.hpp"

#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/dialogue/weapon_sounds.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

IterationState& iteration_state(Game& game) { return game.modules.get<IterationState>(); }

namespace {

using script::ScriptValue;

constexpr snap::Signature NPC{'N', 'P', 'C', '_'};
constexpr snap::Signature CREATURE{'C', 'R', 'E', 'A'};
constexpr snap::Signature RACE{'R', 'A', 'C', 'E'};
constexpr snap::Signature TOPIC{'D', 'I', 'A', 'L'};
constexpr snap::Signature INGESTIBLE{'A', 'L', 'C', 'H'};
constexpr snap::Signature WEAPON{'W', 'E', 'A', 'P'};

bool has_type(const snap::GameData& data, FormId id, snap::Signature type) {
  auto it = data.record_types.find(id);
  return it != data.record_types.end() && it->second == type;
}

// The id comes back even when the test fails, so callers must look at `present` before they use
// it.
FormArg by_type(FormArg arg, const snap::GameData& data, snap::Signature type) {
  return {arg.present && has_type(data, arg.id, type), arg.id};
}

template <class Table>
FormArg in_table(FormArg arg, const Table& table) {
  return {arg.present && table.contains(arg.id), arg.id};
}

template <class T>
void push_bounded(std::vector<T>& list, T entry) {
  // Room is made before the append: with a limit of 64, a full list of 64 keeps its last 63 and
  // the new entry makes 64 again. The size check also keeps `end() - 63` from reaching before
  // `begin()` on a short list.
  if (list.size() >= REQUEST_LIST_LIMIT) list.erase(list.begin(), list.end() - (REQUEST_LIST_LIMIT - 1));
  list.push_back(std::move(entry));
}

// The pointer leads into the caller's arguments, so it must not outlive them. Null covers both a
// missing argument and one of another type, which lets callers keep a default in either case.
const double* number_at(std::span<const ScriptValue> args, std::size_t index) {
  if (index >= args.size()) return nullptr;
  const auto* n = args[index].as_num();
  return n != nullptr ? &n->value : nullptr;
}

}  // namespace

FormArg ref_arg(std::span<const ScriptValue> args, std::size_t index) {
  if (index >= args.size()) return {};
  const auto* r = args[index].as_ref();
  return r != nullptr ? FormArg{true, r->id} : FormArg{};
}

FormArg is_npc_form(FormArg arg, const snap::GameData& data) { return by_type(arg, data, NPC); }
FormArg is_creature_form(FormArg arg, const snap::GameData& data) { return by_type(arg, data, CREATURE); }
FormArg is_race_form(FormArg arg, const snap::GameData& data) { return by_type(arg, data, RACE); }
FormArg is_dialogue_topic(FormArg arg, const snap::GameData& data) { return by_type(arg, data, TOPIC); }
FormArg is_ingestible(FormArg arg, const snap::GameData& data) { return by_type(arg, data, INGESTIBLE); }
FormArg is_casino(FormArg arg, const snap::GameData& data) { return in_table(arg, data.casinos); }

std::optional<FormId> base_of_kind(const Game& game, std::optional<FormId> form,
                                   FormArg (*kind)(FormArg, const snap::GameData&)) {
  if (!form) return std::nullopt;
  // An id that does not resolve is tested as it stands instead of being refused here.
  const FormId base = resolve_form_id(game, *form).value_or(*form);
  if (!kind(FormArg{true, clone_source(game, base)}, game.data).present) return std::nullopt;
  return base;
}

std::optional<double> form_data_number(const Game& game, FormId form) {
  return form_field_number(game, form, "DATA", "");
}

std::optional<std::uint16_t> dialogue_info_flags(const Game& game, FormId info) {
  const InfoView view = dialogue_info_lookup(game, info);
  if (!view) return std::nullopt;
  return view->flags;
}

void push_ragdoll_request(std::vector<RagdollRequest>& list, RagdollRequest entry) {
  push_bounded(list, std::move(entry));
}
void push_forced_reload(std::vector<FormId>& list, FormId ref) { push_bounded(list, ref); }
void push_fake_impact(std::vector<FakeImpact>& list, FakeImpact entry) { push_bounded(list, std::move(entry)); }

bool is_actor_receiver(const Game& game, std::optional<FormId> receiver) {
  return receiver && is_actor_reference(game, *receiver);
}

bool record_ragdoll_request(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (!is_actor_receiver(game, receiver)) return false;
  // Fields begin at the struct's defaults, and an argument that is missing or no number leaves its
  // field alone. Arguments (3.7, 1, "x", -2.5, 4, 5, -7.9) give limb 3, values 1, 0, -2.5, 4, 5
  // and extra -7.
  RagdollRequest r;
  r.ref = *receiver;
  if (const double* limb = number_at(args, 0)) r.limb = saturate_cast<std::int64_t>(*limb);
  // Argument 0 is the limb, so value `i` comes from argument `i + 1`; the five values take
  // arguments 1 to 5 and leave 6 for the extra number.
  for (std::size_t i = 0; i < r.values.size(); ++i)
    if (const double* v = number_at(args, i + 1)) r.values[i] = *v;
  if (const double* extra = number_at(args, 6)) r.extra = saturate_cast<std::int64_t>(*extra);
  push_ragdoll_request(iteration_state(game).ragdoll_requests, r);
  return true;
}

bool record_forced_reload(Game& game, std::optional<FormId> receiver) {
  // The actor test must come first: it also proves that the receiver holds a value before it is
  // dereferenced.
  if (!is_actor_receiver(game, receiver) || !has_equipped_weapon(game, *receiver)) return false;
  push_forced_reload(iteration_state(game).forced_reloads, *receiver);
  return true;
}

bool record_fake_impact(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (!receiver) return false;
  const std::optional<FormId> given = arg_form_id(args, 0);
  if (!given) return false;
  // A weapon cloned at run time is a weapon too: its type is its source's.
  const FormId weapon = resolve_form_id(game, *given).value_or(*given);
  if (!has_type(game.data, clone_source(game, weapon), WEAPON)) return false;
  // The impact starts without an index, and a bad index leaves it so: the request is still
  // recorded.
  FakeImpact impact{*receiver, weapon, false, 0};
  // The index reads as a number the way the module's other numbers do (a
  // reference as its id); NaN has no integer value, so it gives no index.
  const std::optional<double> index = args.size() > 1 ? value_as_number(args[1]) : std::nullopt;
  if (index && !std::isnan(*index)) {
    const auto whole = saturate_cast<std::int64_t>(*index);
    // The cast drops the fraction before this test, so 31.9 passes as 31 and -0.5 as 0. Infinities
    // saturate to the ends of the 64-bit range and fail.
    if (whole >= 0 && whole <= 31) {
      impact.indexed = true;
      impact.index = static_cast<std::uint8_t>(whole);
    }
  }
  push_fake_impact(iteration_state(game).fake_impacts, impact);
  return true;
}

std::vector<FormId> visible_item_ids(const sim::Inventory& inventory) {
  std::vector<FormId> ids;
  for (const auto& [item, stacks] : inventory.items) {
    // A signed 32-bit sum, as the game adds its stacks.
    std::int32_t total = 0;
    // The addition is done unsigned because signed overflow is undefined. Stacks of 2147483647 and
    // 1 wrap to -2147483648, and the item is then left out.
    for (const snap::ItemStack& s : stacks)
      total = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) + static_cast<std::uint32_t>(s.count));
    if (total > 0) ids.push_back(item);
  }
  return ids;
}

std::string normalize_path_key(std::string_view path) {
  std::string key(path);
  for (char& c : key) {
    if (c == '\\') c = '/';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace ziz::game
