/*
 * Carries out the module's script commands by changing or reading the game state, and answers 0
 * from all of them but the waiting query. A call comes in through nvse_ttw_commands, which finds
 * the handler in one table; the packed names are built from the same table, so the two cannot
 * drift apart. Waits are split in two: the wait command leaves a request in the game, while the
 * query and the stop command work on blocks already suspended. Marks, models and music requests
 * live in the shared data-module state, and an ash pile can be attached only after its activator
 * was marked.
 */
#include "ziz/game/extender/nvse_ttw/nvse_ttw_commands.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "ziz/base/ascii.hpp"
#include "ziz/base/game_bytes.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/actors/ash_piles.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/extender/nvse_jip13/nvse_jip13.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"

namespace ziz::game {

// The conversion to UTF-8 comes before the lower-casing. Both stat commands build their key here,
// so "Caps Found" and "CAPS FOUND" reach the same entry.
std::string extra_misc_stat_key(std::string_view name) { return ascii_lowercase(game_bytes_as_utf8(name)); }

using script::CommandResult;
using script::ScriptValue;

namespace {

constexpr std::string_view TARGET = "ziz_game::nvse_ttw";

// Nothing in this game plays music: the requests keep at least the newest
// 4,096 and at most twice that, so that a script asking every frame holds
// no growing memory.
constexpr std::size_t MUSIC_STATE_REQUESTS_KEPT = 4096;

CommandResult zero() { return CommandResult{ScriptValue::num(0)}; }

using readers::ref_arg;
// Null stands for a missing argument and for one of another type alike. The pointer looks into the
// caller's arguments and must not outlive them.
const std::string* text_arg(std::span<const ScriptValue> args, std::size_t i) {
  return i < args.size() && args[i].as_str() ? &args[i].as_str()->text : nullptr;
}
const double* number_arg(std::span<const ScriptValue> args, std::size_t i) {
  return i < args.size() && args[i].as_num() ? &args[i].as_num()->value : nullptr;
}

std::string hex_id(FormId id) { return fmt::format("0x{:08X}", id); }

// The loop has no step of its own: next_utf8 moves pos. Bytes that do not decode count as visible
// and end the loop at once; an empty text has nothing visible.
bool has_visible_char(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const auto cp = next_utf8(text, pos);
    if (!cp || !is_white_space(*cp)) return true;
  }
  return false;
}

// Only a reference's own blocks are suspended by a wait; a frame of a
// lambda or function (kind 1) never waits here.
bool waiting(const Game& game, std::uint32_t kind, FormId id) {
  return kind == 0 && game.suspended_blocks.contains(InstanceOwner::ref(id));
}

CommandResult script_wait(Game& game, const DispatchCall& call) {
  // running_block holds the depth at which the block runs. With a block at depth 2, a function
  // called from it runs at depth 3, and a wait asked for there is refused.
  if (!game.running_block || *game.running_block != game.handler_depth) {
    log::info(TARGET, "ScriptWait outside a script's block does not wait");
    return zero();
  }
  const double* wait = number_arg(call.args, 0);
  // The value is cut and held to 32 bits: 500.7 gives 500, -3 gives 0 and 1e12 gives 4294967295.
  // An argument that is no number still records a wait, of 0, in place of any earlier request.
  game.pending_wait = wait != nullptr ? saturate_cast<std::uint32_t>(*wait) : 0;
  return zero();
}

// A reference named first is a lambda's or function's frame; else the
// receiver's own blocks.
std::optional<std::pair<std::uint32_t, FormId>> wait_key(const DispatchCall& call) {
  // The argument wins over the receiver, so a call with both asks about the frame and not about
  // the receiver's blocks.
  if (const auto r = ref_arg(call.args, 0)) return std::pair<std::uint32_t, FormId>{1, *r};
  if (call.receiver) return std::pair<std::uint32_t, FormId>{0, *call.receiver};
  return std::nullopt;
}

CommandResult is_script_waiting(Game& game, const DispatchCall& call) {
  const auto key = wait_key(call);
  return CommandResult{ScriptValue::num(key && waiting(game, key->first, key->second) ? 1 : 0)};
}

CommandResult stop_script_waiting(Game& game, const DispatchCall& call) {
  // A key of kind 1 is left alone, since suspended_blocks is keyed by the reference alone and the
  // erase would otherwise hit that reference's own blocks.
  if (const auto key = wait_key(call); key && key->first == 0)
    game.suspended_blocks.erase(InstanceOwner::ref(key->second));
  return zero();
}

CommandResult set_music_state(Game& game, const DispatchCall& call) {
  const double* state = number_arg(call.args, 0);
  // The default of -1 sends a missing or non-numeric state into the refusal below. 2.9 is cut to 2
  // and accepted.
  const std::int64_t n = state != nullptr ? saturate_cast<std::int64_t>(*state) : -1;
  if (n >= 0 && n <= 2) {
    auto& requests = data_modules_state(game).music_state_requests;
    requests.push_back(static_cast<std::uint8_t>(n));
    // Cutting at 8,192 down to the newest 4,096 means the costly shift of the vector happens once
    // in 4,096 requests and not at each one.
    if (requests.size() >= 2 * MUSIC_STATE_REQUESTS_KEPT)
      requests.erase(requests.begin(), requests.end() - static_cast<std::ptrdiff_t>(MUSIC_STATE_REQUESTS_KEPT));
  } else {
    log::info(TARGET, "SetMusicState: not 0, 1 or 2, nothing done");
  }
  return zero();
}

CommandResult mark_activator_ash_pile(Game& game, const DispatchCall& call) {
  // One form or the members of a list are handled alike. The type is judged by the clone's source,
  // but the id stored is the clone's own, so marking a clone does not mark its source.
  if (const auto r = ref_arg(call.args, 0))
    if (const std::optional<std::vector<FormId>> forms = forms_or_list(game, *r))
      for (FormId id : *forms)
        // A clone of an activator is one too.
        if (record_type(game.data, clone_source(game, id)) == "ACTI")
          data_modules_state(game).ash_pile_activators.insert(id);
  return zero();
}

CommandResult attach_ash_pile_ex(Game& game, const DispatchCall& call) {
  const auto activator = ref_arg(call.args, 0);
  const std::optional<FormId> receiver = call.receiver;
  if (!activator || !receiver) return zero();
  // The state may not exist yet; that is treated as nothing having been marked.
  const DataModuleState* state = game.modules.find<DataModuleState>();
  if (state == nullptr || !state->ash_pile_activators.contains(*activator)) {
    log::info(TARGET, fmt::format("AttachAshPileEx on {}: {} is not marked as an ash pile (MarkActivatorAshPile), no pile",
                                  hex_id(*receiver), hex_id(*activator)));
    return zero();
  }
  // A failed attachment goes to the log alone; the script sees 0 either way.
  if (Result<FormId> pile = attach_ash_pile(game, *receiver, *activator); !pile)
    log::info(TARGET, fmt::format("AttachAshPileEx on {}: {}", hex_id(*receiver), pile.error().message));
  return zero();
}

CommandResult set_terminal_ui_model(Game& game, const DispatchCall& call) {
  const auto r = ref_arg(call.args, 0);
  if (!r) return zero();
  const std::string* model = text_arg(call.args, 1);
  // A blank path is treated like a missing one and clears the model.
  if (model != nullptr && !has_visible_char(*model)) model = nullptr;
  // The charge is members times path length, so 100 forms with a 20-byte path cost 2,000. It is
  // taken before the first change, so a refused call leaves all models as they were. Clearing is
  // not charged.
  const std::optional<std::vector<FormId>> forms = forms_or_list(game, *r);
  // Each member keeps its own copy of the model's path: the run pays for them.
  if (!forms || (model != nullptr && !charge_work(game, forms->size() * model->size()))) return zero();
  auto& models = data_modules_state(game).terminal_ui_models;
  for (FormId id : *forms) {
    if (model != nullptr) models.insert_or_assign(id, *model);
    else models.erase(id);
  }
  return zero();
}

CommandResult mod_extra_misc_stat(Game& game, const DispatchCall& call) {
  const std::string* stat = text_arg(call.args, 0);
  const double* amount = number_arg(call.args, 1);
  if (stat == nullptr || amount == nullptr) return zero();
  // Only a stat created earlier by initextramiscstat is changed; an unknown name is ignored. The
  // amount loses its fraction first, so 2.9 adds 2 and -7.5 takes away 7.
  if (auto it = game.extra_misc_stats.find(extra_misc_stat_key(*stat)); it != game.extra_misc_stats.end())
    it->second += static_cast<double>(saturate_cast<std::int64_t>(*amount));
  return zero();
}

CommandResult init_extra_misc_stat(Game& game, const DispatchCall& call) {
  // try_emplace keeps an existing total, so a script may repeat the call on each load without
  // resetting the count.
  if (const std::string* stat = text_arg(call.args, 0))
    game.extra_misc_stats.try_emplace(extra_misc_stat_key(*stat), 0.0);
  return zero();
}

// theotherotherwhitemeat, donnerreedkuruparty: the receiver's eaten mark.
CommandResult set_eaten(Game& game, const DispatchCall& call) {
  if (call.receiver) {
    const double* on = number_arg(call.args, 0);
    // Written as a negated comparison so that NaN counts as set. Without a number the mark is
    // cleared.
    actor_entry_mut(game, *call.receiver).eaten = on != nullptr && !(*on == 0);
  }
  return zero();
}

constexpr ModuleCommand COMMANDS[] = {
    {"scriptwait", script_wait},
    {"isscriptwaiting", is_script_waiting},
    {"stopscriptwaiting", stop_script_waiting},
    {"setmusicstate", set_music_state},
    {"attachashpileex", attach_ash_pile_ex},
    {"markactivatorashpile", mark_activator_ash_pile},
    {"setterminaluimodel", set_terminal_ui_model},
    {"modextramiscstat", mod_extra_misc_stat},
    {"initextramiscstat", init_extra_misc_stat},
    {"theotherotherwhitemeat", set_eaten},
    {"donnerreedkuruparty", set_eaten},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject any start-up initialisation here, so other static objects
// can use the names whatever the order of initialisation.
constinit const CommandNames NVSE_TTW_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_ttw_command_list() { return COMMANDS; }

CommandResult nvse_ttw_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
