/*
 * Carries out the script functions that give, take and test perks. All three read their arguments
 * through read_perk_call and then part ways: other actors keep perks in their actor entry, while
 * the player has ranked perks and a separate set for teammate perks. Only changes to the player's
 * ranked perks run the perk event handlers, and while coop_story_holds is true the rank from
 * before the change is also recorded.
 */
#include "ziz/game/actors/perk_functions.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/dialogue/coop_uniques.hpp"
#include "ziz/game/dialogue/perk_routines.hpp"
#include "ziz/game/functions/revision.hpp"
#include "ziz/game/rules/perk_abilities.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/runs/jg_events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::string_view PLAYER_TARGET = "ziz_game::functions::player";

struct PerkCall {
  FormId target = PLAYER_REF;
  FormId perk = 0;
  bool teammate = false;
};

// A call without a calling reference means the player. The perk must be a form, or the error goes
// back to the script; the flag is optional, and one that cannot be read counts as unset.
Result<PerkCall> read_perk_call(const ScriptCall& call, CallArgs args) {
  PerkCall c;
  c.target = calling_ref(call).value_or(PLAYER_REF);
  c.perk = ZIZ_TRY(arg_form(args, 0));
  const Result<double> flag = arg_number(args, 1);
  c.teammate = flag && *flag != 0;  // NaN is set
  return c;
}

// 0 stands for a perk not held, which lets the callers compare ranks before and after.
std::uint8_t player_rank(const Game& game, FormId perk) {
  auto it = game.player.perks.find(perk);
  return it == game.player.perks.end() ? 0 : it->second;
}

CallResult add_perk_function(Game& game, const ScriptCall& call, CallArgs args) {
  const PerkCall c = ZIZ_TRY(read_perk_call(call, args));
  if (c.target != PLAYER_REF) {
    const std::uint8_t limit = perk_rank_count(game, c.perk);
    touch_actor(game, c.target);
    // Indexing starts a new perk at rank 0, so the first gain makes it 1. With a limit of 3, a
    // fourth call changes and logs nothing.
    std::uint8_t& rank = actor_entry_mut(game, c.target).perks[c.perk];
    if (rank < limit) {
      ++rank;
      log::info(PLAYER_TARGET, fmt::format("perks: {} gains {} (rank {})", form_label(game.data, c.target),
                                           form_label(game.data, c.perk), rank));
    }
    return CallValue::num(0);
  }
  // Teammate perks have no rank and run no event handlers.
  if (c.teammate) {
    game.player.teammate_perks.insert(c.perk);
    return CallValue::num(0);
  }
  // The host's companions' perks stay with the host; the index is built
  // only once a co-op game gives a perk.
  if ((game.coop_guest || game.coop_replay) && coop_uniques_once(game).companion_perks.contains(c.perk)) {
    log::info(PLAYER_TARGET, fmt::format("co-op: {} is a companion perk, the host's alone: not given to this guest",
                                         form_label(game.data, c.perk)));
    return CallValue::num(0);
  }
  // Whether the perk was really gained is judged by the rank on either side of add_perk. If it did
  // not move, nothing is recorded and no handler runs.
  const std::uint8_t old = player_rank(game, c.perk);
  (void)add_perk(game, c.perk);
  const std::uint8_t now = player_rank(game, c.perk);
  if (now == old) return CallValue::num(0);
  if (coop_story_holds(game, call)) {
    // Keeps the first rank recorded: a perk that goes from 0 to 1 and then to 2 stays noted as 0.
    game.coop_story_perk_changes.try_emplace(c.perk, old);
    log::info(PLAYER_TARGET,
              fmt::format("co-op story: {} gave the player perk {}", call.unit(), form_label(game.data, c.perk)));
  }
  run_perk_event_handlers(game, c.perk, 1, old, now);
  return CallValue::num(0);
}

CallResult remove_perk(Game& game, const ScriptCall& call, CallArgs args) {
  const PerkCall c = ZIZ_TRY(read_perk_call(call, args));
  if (c.target != PLAYER_REF) {
    touch_actor(game, c.target);
    const ActorEntry* entry = actor_entry(game, c.target);
    // Looked up without creating anything, so an actor that lacks the perk gets no entry from the
    // attempt.
    if (entry == nullptr || !entry->perks.contains(c.perk)) return CallValue::num(0);
    actor_entry_mut(game, c.target).perks.erase(c.perk);
    log::info(PLAYER_TARGET, fmt::format("perks: {} loses {}", form_label(game.data, c.target),
                                         form_label(game.data, c.perk)));
    // Must follow the erase, so that the effects are worked out without the perk.
    refresh_perk_effects(game, c.target);
    return CallValue::num(0);
  }
  // Stands before the teammate branch, so it can keep a teammate perk as well as the player's own.
  // The script gets the usual 0 either way.
  if (revision_keeps_perk(game, call, c.target, c.perk)) return CallValue::num(0);
  if (c.teammate) {
    game.player.teammate_perks.erase(c.perk);
    return CallValue::num(0);
  }
  auto held = game.player.perks.find(c.perk);
  if (held == game.player.perks.end()) return CallValue::num(0);
  // Copied now, because erasing makes the iterator invalid and the rank is needed below.
  const std::uint8_t removed = held->second;
  game.player.perks.erase(held);
  // The order list names the same perks as the map, so both must lose it together.
  std::erase(game.player.perk_order, c.perk);
  if (coop_story_holds(game, call)) {
    // A perk the story gave earlier keeps its first record: given from 0 and then taken away, it
    // is still noted as 0.
    game.coop_story_perk_changes.try_emplace(c.perk, removed);
    log::info(PLAYER_TARGET,
              fmt::format("co-op story: {} took perk {} from the player", call.unit(), form_label(game.data, c.perk)));
  }
  // A removal takes all ranks at once, so the handlers get 0 for both old and new rank.
  run_perk_event_handlers(game, c.perk, 0, 0, 0);
  return CallValue::num(0);
}

// The teammate flag matters only for the player; for other actors it is read and ignored.
CallResult has_perk(Game& game, const ScriptCall& call, CallArgs args) {
  const PerkCall c = ZIZ_TRY(read_perk_call(call, args));
  if (c.target == PLAYER_REF)
    return CallValue::yes_no(c.teammate ? game.player.teammate_perks.contains(c.perk)
                                        : game.player.perks.contains(c.perk));
  const auto perks = actor_perks(game, c.target);
  return CallValue::yes_no(std::ranges::any_of(perks, [&](const auto& p) { return p.first == c.perk; }));
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1176, add_perk_function},
    FunctionBinding{0x11a8, remove_perk},
    FunctionBinding{0x11c1, has_perk},
};

}  // namespace

bool coop_story_holds(const Game& game, const ScriptCall& call) {
  // A call from the console counts only when coop_story_byte is set; a call from another unit
  // counts without it.
  return game.coop_guest && game.coop_story_counter == 0 && (game.coop_story_byte != 0 || call.unit() != "console");
}

FunctionFamily perk_functions() { return BINDINGS; }

}  // namespace ziz::game
