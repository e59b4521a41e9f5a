// Functions that ask about or act on the player and other actors: the
// player's last action, whether an actor talks, whether it has talked to the
// player or is forced to sneak, the tag-skill
// request of the character menu, the name entry of the player, waiting in
// a package, and the player's young and toddler flags.

#include <algorithm>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t CHARGEN_MENU = 1048;
constexpr std::uint16_t TEXT_EDIT_MENU = 1051;

// The action codes of the player's animation: 4 and 2 for the two steps of
// the weapon action, 9 for the action out of combat.
CallResult get_last_player_action(Game& game, const ScriptCall&, CallArgs) {
  auto it = game.animation_states.find(PLAYER_REF);
  if (it == game.animation_states.end()) return ZERO;
  const AnimationState& a = it->second;
  if (a.flag_b) return CallValue::num(a.flag_c ? 4 : 2);
  return CallValue::num(a.flag_a && !is_in_combat(game, PLAYER_REF) ? 9 : 0);
}

// A line being said by the actor, or through it as a talking activator, or
// the player's conversation with it while it speaks.
CallResult is_talking(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  if (std::ranges::any_of(game.speech,
                          [&](const SpeechLine& l) { return l.speaker == actor || l.through == actor; }))
    return CallValue::num(1);
  return CallValue::yes_no(game.dialogue && game.dialogue->line && game.dialogue->actor == actor);
}

CallResult get_talked_to_pc(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const ActorEntry* e = actor_entry(game, actor);
  return CallValue::yes_no(e != nullptr && e->talked_to_pc);
}

CallResult set_tag_skills(Game& game, const ScriptCall&, CallArgs args) {
  const double count = ZIZ_TRY(arg_number(args, 0));
  game.tag_skill_request = {saturate_cast<std::uint64_t>(std::max(count, 0.0)), arg_flag_or(args, 1, true)};
  open_menu(game, CHARGEN_MENU);
  return ZERO;
}

CallResult get_player_name(Game& game, const ScriptCall&, CallArgs) {
  open_menu(game, TEXT_EDIT_MENU);
  return ZERO;
}

// Only a package of the wait kinds (1 and 7) that the actor runs now makes
// it wait.
CallResult wait(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId package = ZIZ_TRY(arg_form(args, 0));
  const snap::PackageData* record = package_record(game, package);
  if (record == nullptr || (record->package_type.index != 1 && record->package_type.index != 7)) return ZERO;
  // An actor that has not chosen its package yet chooses it now, as the
  // package conditions do, so a wait package it is about to run counts.
  if (current_package(game, actor) != package) return ZERO;
  actor_entry_mut(game, actor).waiting = package;
  return ZERO;
}

CallResult get_talked_to_pc_param(Game& game, const ScriptCall&, CallArgs args) {
  const FormId actor = ZIZ_TRY(arg_form(args, 0));
  const ActorEntry* e = actor_entry(game, actor);
  return CallValue::yes_no(e != nullptr && e->talked_to_pc);
}

CallResult get_force_sneak(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const ActorEntry* e = actor_entry(game, actor);
  return CallValue::yes_no(e != nullptr && e->force_sneak);
}

CallResult is_waiting(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const ActorEntry* e = actor_entry(game, actor);
  return CallValue::yes_no(e != nullptr && e->waiting && e->current_package && *e->waiting == *e->current_package);
}

CallResult stop_waiting(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId package = ZIZ_TRY(arg_form(args, 0));
  touch_actor(game, actor);  // whether or not it waited
  if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && e->waiting == package)
    actor_entry_mut(game, actor).waiting.reset();
  return ZERO;
}

// An unreadable argument sets the flag.
bool player_flag_argument(CallArgs args) {
  auto v = arg_number(args, 0);
  return v ? is_on(*v) : true;
}

CallResult set_pc_young(Game& game, const ScriptCall&, CallArgs args) {
  const bool young = player_flag_argument(args);
  if (young == game.player.young) return ZERO;
  game.player.young = young;
  game.appearance_changes.emplace_back(PLAYER_REF, std::uint8_t{0});
  return ZERO;
}

CallResult set_pc_toddler(Game& game, const ScriptCall&, CallArgs args) {
  game.player.toddler = player_flag_argument(args);
  return ZERO;
}

constexpr FunctionBinding PLAYER_FUNCTIONS[] = {
    {0x10AC, get_talked_to_pc_param},
    {0x10D2, get_force_sneak},
    {0x106F, is_waiting},
    {0x10B8, stop_waiting},
    {0x11E6, set_pc_young},
    {0x1202, set_pc_toddler},
    {0x10B7, wait},
    {0x1032, get_talked_to_pc},
    {0x121A, set_tag_skills},
    {0x11E1, get_player_name},
    {0x116F, get_last_player_action},
    {0x108D, is_talking},
};

}  // namespace

FunctionFamily player_functions() { return PLAYER_FUNCTIONS; }

}  // namespace ziz::game
