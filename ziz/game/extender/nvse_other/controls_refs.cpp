// The player's controls as scripts disable them, the hotkeys, door
// teleports and locks, items with owners, and the crosshair, camera, VATS
// and console state.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/anim/command_args.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/nvse_other/other_call.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game::other {

namespace {

// Left out both as the watcher and as the watched in is_detected_by_others.
constexpr FormId PLAYER = 0x14;
using Controls = std::array<bool, 7>;

// Bit i of an Ex mask stands for this control.
// The controls a call names: no arguments give the first default; an Ex
// mask spreads its bits; else one flag per argument, the second default
// for controls without one.
Controls control_flags(bool ex, std::span<const ScriptValue> args, const Controls& none, const Controls& missing) {
  // player_control_flags works on its own ControlFlags type, so the boolean defaults are turned
  // into 0 or 1 here and the answer is turned back below.
  ControlFlags when_empty{}, when_missing{};
  for (std::size_t i = 0; i < 7; ++i) {
    when_empty[i] = none[i] ? 1 : 0;
    when_missing[i] = missing[i] ? 1 : 0;
  }
  const ControlFlags flags = player_control_flags(ex, args, when_empty, when_missing);
  Controls out{};
  for (std::size_t i = 0; i < 7; ++i) out[i] = flags[i] != 0;
  return out;
}

// The plain disable command uses this for both defaults: a single argument of 0 spares control 0
// but still disables controls 1 to 3.
constexpr Controls FIRST_FOUR{true, true, true, true, false, false, false};
constexpr Controls ALL{true, true, true, true, true, true, true};
constexpr Controls NONE{};

// The key under which a script's disabled controls are filed. Scripts without a name all share the
// empty key, and so share one entry.
std::string calling_name(const Game& game) { return game.calling_source.name.value_or(std::string()); }

// Scripts count slots from 1 to 8 and the storage from 0 to 7. The range is checked before the
// subtraction, since slot 0 would otherwise wrap to a huge index.
std::optional<std::size_t> hotkey_slot(const Call& call) {
  const std::optional<std::int64_t> slot = call.integer(0);
  if (!slot || *slot < 1 || *slot > 8) return std::nullopt;
  return static_cast<std::size_t>(*slot - 1);
}

bool actor_receiver(const Call& call) {
  if (!call.receiver) return false;
  const FormId base = call.base_of(*call.receiver);
  // An actor base may take its traits from a template; finding such a source settles the question
  // before the base's own record type is asked.
  if (template_source(call.game, base, *call.receiver, TemplateAspect::Traits).record != nullptr) return true;
  const std::optional<std::string> type = record_type(call.game.data, base);
  return type == "NPC_" || type == "CREA";
}

// The first half of a pair is the watcher and the second the watched. Only level 2 counts, and the
// player's or the actor's own watching does not.
bool is_detected_by_others(const Game& game, FormId actor) {
  if (actor == PLAYER) return false;
  for (const auto& [pair, record] : game.detections)
    if (pair.second == actor && pair.first != PLAYER && pair.first != actor && record.level == 2) return true;
  return false;
}

// Shared by both ownership commands, which differ only in the health argument. Success answers 0,
// just as a missing receiver or item does, so a script can't tell them apart.
CommandResult add_owned_items(const Call& call, bool with_health) {
  const std::optional<FormId> item = value_form_id(call.arg(0));
  if (!call.receiver || !item) return num(0);
  std::int32_t count = 1;
  if (const ScriptValue* c = call.arg(1); c != nullptr && c->is_num()) {
    const double x = c->as_num()->value;
    // At least one item is added: NaN, 0 and negative counts all become 1. The cast saturates, so
    // a huge count can't overflow.
    count = std::isnan(x) ? 1 : std::max<std::int32_t>(saturate_cast<std::int32_t>(x), 1);
  }
  sim::ItemExtra key;
  // The health argument sits at index 2 when there is one and pushes the owner to index 3.
  key.owner = arg_form_id(call.args, with_health ? 3 : 2);
  if (with_health) {
    double health = 1.0;
    if (const ScriptValue* h = call.arg(2); h != nullptr && h->is_num()) health = std::clamp(h->as_num()->value, 0.0, 1.0);
    // Full health leaves the condition unset, so such items carry the same key as items added
    // without health.
    if (health < 1) key.condition = static_cast<float>(health);
  }
  auto inventory = sim::inventory_mut(call.game.sim, *call.receiver);
  if (!inventory) return CommandResult{CommandResult::Failed{inventory.error().message()}};
  sim::insert_items(**inventory, *item, count, key);
  return num(0);
}

}  // namespace

// Each script has its own set of disabled controls, so enabling a control takes back only the
// caller's own request and leaves those of other scripts standing.
CommandResult set_player_controls_alt(const Call& call) {
  Game& game = call.game;
  const std::string_view n = call.name;
  const bool disable = n.starts_with("disable");
  // With no arguments disabling names the first four controls, while enabling names all seven and
  // so undoes everything the script disabled.
  const Controls flags = control_flags(n.ends_with("ex"), call.args, disable ? FIRST_FOUR : ALL,
                                       disable ? FIRST_FOUR : ALL);
  const std::string key = calling_name(game);
  auto& entry = game.controls_disabled_sources[key];
  // Controls the call doesn't name keep their state: with 0 to 3 disabled, enabling 0 and 1 leaves
  // 2 and 3 disabled.
  for (std::size_t i = 0; i < 7; ++i)
    if (flags[i]) entry[i] = disable ? 1 : 0;
  // The lookup above creates an entry even for a script that never disabled anything, so one left
  // all zero is removed here. The reference `entry` must not be used after the erase.
  if (!disable && std::all_of(entry.begin(), entry.end(), [](std::uint8_t b) { return b == 0; }))
    game.controls_disabled_sources.erase(key);
  return num(0);
}

CommandResult player_controls_disabled_alt(const Call& call) {
  Game& game = call.game;
  const std::string_view n = call.name;
  // Scope 0 looks at the calling script alone, 1 at all scripts, and 2 or more also at the
  // player's own disabled controls. A missing scope counts as 0.
  const std::int64_t scope = call.integer(0).value_or(0);
  // The first argument is the scope and the rest name controls. Taking subspan(1) of an empty span
  // is undefined, hence the check.
  const std::span<const ScriptValue> flags_args = call.args.empty() ? call.args : call.args.subspan(1);
  // With no controls named the question covers all seven; once some are given, those left out are
  // not asked about.
  const Controls asked = control_flags(n != "getplayercontrolsdisabledalt", flags_args, ALL, NONE);
  Controls held{};
  const std::string key = calling_name(game);
  for (const auto& [source, flags] : game.controls_disabled_sources)
    if (scope >= 1 || source == key)
      for (std::size_t i = 0; i < 7; ++i) held[i] = held[i] || flags[i] != 0;
  if (scope >= 2)
    for (std::size_t i = 0; i < 7; ++i) held[i] = held[i] || game.player.controls_disabled[i];
  // One control both asked about and held is enough for 1; this is not a test that all of them are
  // disabled.
  for (std::size_t i = 0; i < 7; ++i)
    if (asked[i] && held[i]) return num(1);
  return num(0);
}

CommandResult hotkey_item(const Call& call) {
  Game& game = call.game;
  const std::string_view n = call.name;
  const std::optional<std::size_t> slot = hotkey_slot(call);
  if (!slot) return num(0);
  if (n == "gethotkeyitem") {
    // Reading goes through module_state_if, so a query doesn't create the module's state; clearing
    // and setting use module_state.
    const ExtenderModuleState* side = module_state_if(game);
    return ref(side != nullptr ? side->hotkeys[*slot].value_or(0) : 0);
  }
  if (n == "clearhotkey") {
    module_state(game).hotkeys[*slot].reset();
    return num(0);
  }
  const std::optional<FormId> item = call.form(1);
  if (!item) return num(0);
  const FormId base = call.base_of(*item);
  // The slot keeps the base form, not the reference passed in. If the player doesn't have the
  // item, the slot's former content stays.
  if (player_has_item(game.sim, base)) module_state(game).hotkeys[*slot] = base;
  return num(0);
}

CommandResult door_teleport(const Call& call) {
  Game& game = call.game;
  const std::string_view n = call.name;
  // The call with two arguments is the lookup for a door's destination, a different function from
  // this command despite the shared name.
  const std::optional<DoorDestination> t = call.receiver ? door_teleport(game, *call.receiver) : std::nullopt;
  if (!t) return num(0);
  // The rotation is held in radians and answered in degrees, so 1.5708 comes out as about 90.
  if (n == "getdoorteleportrot") return num(static_cast<float>(t->rot_z * 57.29578f));
  // The last letter of the command's name picks the axis: x, y, and z for anything else.
  return num(t->pos[n.back() == 'x' ? 0 : n.back() == 'y' ? 1 : 2]);
}

CommandResult set_door_teleport(const Call& call) {
  Game& game = call.game;
  const std::optional<FormId> door = call.form(0);
  if (!call.receiver || !door) return num(0);
  TeleportOverride t{*door, 0, 0, 0, 0};
  // The destination starts at the target door's own placement. Without one the position and
  // rotation stay 0.
  if (const std::optional<Placement> p = ref_placement(game, *door)) {
    t.x = p->pos[0];
    t.y = p->pos[1];
    t.z = p->pos[2];
    t.rot_z = p->rot[2];
  }
  float* axes[] = {&t.x, &t.y, &t.z};
  // An axis that is missing or not a number keeps the value taken from the door, so a script can
  // move just one of them.
  for (std::size_t i = 0; i < 3; ++i)
    if (const ScriptValue* v = call.arg(i + 1); v != nullptr && v->is_num())
      *axes[i] = static_cast<float>(v->as_num()->value);
  if (call.args.size() >= 5) {
    const ScriptValue& r = call.args[4];
    // The argument is in degrees and stored in radians: 90 becomes about 1.5708. An argument that
    // is not a number gives 0, not the door's own rotation.
    t.rot_z = r.is_num() ? static_cast<float>(static_cast<float>(r.as_num()->value) * 0.017453292f) : 0.0f;
  }
  game.teleport_overrides.insert_or_assign(*call.receiver, t);
  return num(0);
}

CommandResult open_key(const Call& call) {
  Game& game = call.game;
  if (!call.receiver) return ref(0);
  // The lock is read from the reference that lock_holder names, which need not be the receiver. No
  // lock and a lock without a key both answer 0.
  const std::optional<sim::RefLock> lock = sim::ref_lock(game.sim, sim::lock_holder(game.sim, *call.receiver));
  return ref(lock && lock->key ? *lock->key : 0);
}

CommandResult set_open_key(const Call& call) {
  Game& game = call.game;
  const std::optional<FormId> key = call.form(0);
  if (call.receiver && key)
    ziz::ignore(sim::set_lock_key(game.sim, *call.receiver, *key),
                "a reference the world does not hold keeps no key; the command answers 0 either way");
  return num(0);
}

CommandResult add_item_ownership(const Call& call) { return add_owned_items(call, false); }

CommandResult add_item_health_percent_owner(const Call& call) { return add_owned_items(call, true); }

CommandResult is_actor_detected(const Call& call) {
  Game& game = call.game;
  // actor_receiver is false without a receiver, so the order of the two tests keeps the
  // dereference from touching an empty optional.
  return num(actor_receiver(call) && is_detected_by_others(game, *call.receiver) ? 1 : 0);
}

CommandResult crosshair_ref(const Call& call) {
  Game& game = call.game;
  return ref(game.crosshair_ref.value_or(0));
}

CommandResult crosshair_ref_ex(const Call& call) {
  Game& game = call.game;
  const ExtenderModuleState* side = module_state_if(game);
  return ref(side != nullptr ? side->crosshair_ref_ex.value_or(0) : 0);
}

CommandResult object_under_reticle(const Call& call) {
  Game& game = call.game;
  const ExtenderModuleState* side = module_state_if(game);
  // The far distance is required, and without a camera pose there is no ray to cast.
  if (call.args.size() < 2 || !call.args[1].is_num() || side == nullptr || !side->camera_pose) return ref(0);
  const double low = call.args[0].is_num() && call.args[0].as_num()->value > 0 ? call.args[0].as_num()->value : 0;
  float high = static_cast<float>(call.args[1].as_num()->value);
  // Written as a negated comparison so that NaN takes the limit too, as anything from 50000 up
  // does.
  if (!(high < 50000.0f)) high = 50000.0f;
  // An empty or reversed range, such as 100 to 50, hits nothing.
  if (!(high > low)) return ref(0);
  // The scene-query service of this thread casts the ray; without one
  // nothing is hit.
  const std::shared_ptr<ReticleRayCaster>& service = thread_hooks().scene_query;
  if (service == nullptr) return ref(0);
  const ReticleRayCaster& caster = *service;
  // The first three numbers are the camera's position and the last three its direction. From (0,
  // 0, 100) along (1, 0, 0) with distances 10 and 200, the ray runs from (10, 0, 100) to (200, 0,
  // 100).
  const std::array<float, 6>& pose = *side->camera_pose;
  const auto at_low = static_cast<float>(low);
  const std::array<float, 3> from{pose[0] + pose[3] * at_low, pose[1] + pose[4] * at_low, pose[2] + pose[5] * at_low};
  const std::array<float, 3> to{pose[0] + pose[3] * high, pose[1] + pose[4] * high, pose[2] + pose[5] * high};
  return ref(caster.cast ? caster.cast(from, to).value_or(0) : 0);
}

CommandResult parent_cell_owning_faction_required_rank(const Call& call) {
  Game& game = call.game;
  // Each step depends on the one before: receiver, cell, owner, rank. A gap anywhere answers 0,
  // the same as a required rank of 0.
  const std::optional<FormId> cell = call.receiver ? reference_cell(game, *call.receiver) : std::nullopt;
  const std::optional<Ownership> owner = cell ? cell_owner(game, *cell) : std::nullopt;
  return num(owner && owner->required_rank ? *owner->required_rank : 0);
}

CommandResult set_equipped_weapon_mod_flags(const Call& call) {
  Game& game = call.game;
  const ScriptValue* v = call.arg(0);
  if (!call.receiver || v == nullptr || !v->is_num()) return num(0);
  const double x = v->as_num()->value;
  // Only whole numbers from 0 to 7 pass; NaN fails the range test.
  if (!(x >= 0 && x <= 7) || std::trunc(x) != x) return num(0);
  const std::optional<FormId> weapon = has_equipped_weapon(game, *call.receiver);
  // The inventory is asked for only when a weapon is equipped; otherwise a null pointer stands in,
  // and the next line turns both cases away.
  auto inventory = weapon ? sim::inventory_mut(game.sim, *call.receiver) : sim::SimResult<sim::Inventory*>(nullptr);
  if (!weapon || !inventory || *inventory == nullptr) return num(0);
  if (auto it = (*inventory)->items.find(*weapon); it != (*inventory)->items.end())
    for (const auto& stack : it->second)
      if (stack.extra.equipped) {
        // The key is copied because the original lies in the inventory about to change. The loop
        // stops right after the change, as walking on could step over stacks that have moved.
        const sim::ItemExtra key = stack.extra;
        sim::set_unit_mods(**inventory, *weapon, key, saturate_cast<std::uint8_t>(x));
        break;
      }
  return num(0);
}

CommandResult set_player_current_ammo_rounds(const Call& call) {
  Game& game = call.game;
  const ScriptValue* v = call.arg(0);
  // A missing, negative or NaN count becomes 0, and one too large for 32 bits saturates.
  const std::uint32_t count =
      v != nullptr && v->is_num() && v->as_num()->value > 0 ? saturate_cast<std::uint32_t>(v->as_num()->value) : 0;
  module_state(game).player_ammo_rounds = {count, count};
  return num(0);
}

CommandResult sold_item_inv_ref(const Call&) { return ref(0); }

CommandResult fly_cam(const Call& call) {
  Game& game = call.game;
  const ExtenderModuleState* side = module_state_if(game);
  return num(side != nullptr ? side->free_camera : 0);
}

CommandResult end_vats_cam(const Call& call) {
  Game& game = call.game;
  // VATS is left on both sides: the game's mode and record are cleared first, then the module's
  // own fields and flags, whose state is created if need be.
  game.vats_mode = 0;
  game.vats.reset();
  ExtenderModuleState& side = module_state(game);
  side.vats_fields = {0, 0};
  side.vats_flags = {false, true};
  return num(0);
}

CommandResult console_echo(const Call& call) {
  Game& game = call.game;
  const ExtenderModuleState* side = module_state_if(game);
  return num(side != nullptr && side->console_echo ? 1 : 0);
}

CommandResult set_console_echo(const Call& call) {
  Game& game = call.game;
  ExtenderModuleState& side = module_state(game);
  // The old setting is the answer, so it has to be read before it is overwritten; a script can use
  // it to restore the echo later.
  const bool previous = side.console_echo;
  const ScriptValue* v = call.arg(0);
  // A missing argument or one that is not a number turns the echo on; only a numeric 0 turns it
  // off.
  side.console_echo = v != nullptr && v->is_num() ? v->as_num()->value != 0 : true;
  return num(previous ? 1 : 0);
}

CommandResult console_output_file_name(const Call& call) {
  Game& game = call.game;
  const std::string_view n = call.name;
  const ExtenderModuleState* side = module_state_if(game);
  // No module state and no file set look the same to a script: 0 from the one command and an empty
  // string from the other.
  const bool set = side != nullptr && side->console_output_file;
  if (n == "hasconsoleoutputfilename") return num(set ? 1 : 0);
  return str(set ? *side->console_output_file : std::string());
}

CommandResult fallout_directory(const Call&) {
  const std::optional<std::filesystem::path> root = last_root();
  if (!root) return str("");
  const std::u8string u8 = root->u8string();
  std::string text(u8.begin(), u8.end());
  // A path that can't be given as valid UTF-8 text is answered as an empty string, as is an
  // unknown root.
  if (!is_valid_utf8(text)) return str("");
  while (!text.empty() && text.back() == '\\') text.pop_back();
  // With the trailing backslashes stripped, exactly one is added, so "D:\Game" and "D:\Game\" both
  // give "D:\Game\" and a script can append a file name directly.
  return str(text + "\\");
}

CommandResult local_map_pictures(const Call&) { return num(0); }

}  // namespace ziz::game::other
