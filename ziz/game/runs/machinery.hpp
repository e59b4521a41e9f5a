#pragma once
// The seams through which the game core reaches the subsystems that run
// scripts, answer built-in functions, drive dialogue and apply magic. Each
// free function below hands its call to the machinery installed in the game
// (`Game::runs`) when there is one, which only tests install; a real game
// has none, and then the seams call the machinery installed at start-up,
// which calls the subsystems themselves (host/subsystem_runs.hpp). Those
// stand on the runs: a condition asks a built-in function or an extender
// command, a performed line comes from the dialogue, and all of them run
// scripts. Script runs, handlers and events themselves (nested.hpp,
// event_registry.hpp, jip_events.hpp) are included here for the core's
// callers.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/runs/script_call.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/runs/perform_info.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/game/state/run_machinery.hpp"
#include "ziz/snap/args.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

struct Game;

// The machinery of a real game, installed at start-up; a seam called with
// neither it nor a test's stand-in stops the program with a message.
void install_game_runs(RunMachinery& runs);

// ---- the seams -----------------------------------------------------------------

void script_index_entry(Game& game, std::size_t script_index, const ScriptRunContext& context);
bool run_block_scripts(Game& game, const BlockOwner& owner, FormId script, std::uint16_t block_type,
                       std::span<const ScriptValue> extra);
void run_conversation(Game& game, std::size_t speech_position);
bool has_vanilla_function(const Game& game, std::uint16_t opcode);
Result<double> call_vanilla_function(Game& game, const ScriptCall& call, std::span<const snap::ArgValue> params);
std::optional<double> extender_condition_value(Game& game, const ScriptCall& call, std::optional<FormId> run_on,
                                               std::span<const snap::ArgValue> params);
std::optional<FormId> say_topic(Game& game, FormId speaker, std::optional<FormId> target, FormId topic,
                                InfoMode kind = InfoMode::Plain);
void reputation_after_equip(Game& game, const std::map<FormId, FloatPair>& before);
std::vector<CastEffect> apply_magic_item(Game& game, const MagicCast& cast, const MagicOptions& options);
void revert_effect_value(Game& game, std::uint32_t effect_id);
// The info as a performed line reads it (the dialogue lookup itself is
// `dialogue_info_lookup`, dialogue/edits.hpp).
std::optional<DialogueInfoRecord> info_to_perform(const Game& game, FormId info);
void book_info_said(Game& game, FormId speaker, FormId info, std::uint32_t flag);
double info_spoken_length(Game& game, FormId speaker, FormId info);
double first_response_length(Game& game, FormId speaker, FormId info);
void play_dialogue_idles(Game& game, FormId speaker, std::optional<FormId> listener, FormId info,
                         std::size_t response);

// The core's earlier call forms, on the real runs. A call runs on the
// context's own reference with `own_reference` as its caller. A JIP LN
// event's values begin with its receiver when the event has one.
Result<std::optional<ScriptValue>> call_function_nested(Game& game, const ScriptValue& callable,
                                                        const RunContext& context, std::vector<ScriptValue> args,
                                                        std::optional<FormId> own_reference);
void run_event_handler(Game& game, std::string_view name, std::vector<ScriptValue> values,
                       std::optional<FormId> own_reference);
void dispatch_jip_event(Game& game, std::string_view name, std::span<const ScriptValue> values);
bool jip_handler_applies(const Game& game, const JipHandler& handler, std::span<const ScriptValue> values);

}  // namespace ziz::game
