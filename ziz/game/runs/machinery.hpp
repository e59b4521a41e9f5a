#pragma once
// What the game core asks of the subsystems that run scripts, drive
// conversations and apply magic. The free functions below are the seams
// the core calls; each hands its call to the machinery installed in the
// game (`Game::runs`), which the game host provides and tests replace with
// fakes. A game without machinery runs no script: a run reports a script
// failure, the other calls change nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/runs/handlers.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

struct Game;

// A run of a script of the game data's script list.
struct ScriptRunContext {
  std::optional<FormId> own_reference;
  std::optional<FormId> running_quest;
};

// The owner of a block run: an active effect, or an item in a container.
struct BlockOwner {
  enum class Kind : std::uint8_t { Effect, Item };
  Kind kind = Kind::Effect;
  std::uint32_t effect_id = 0;
  FormId container = 0;
  FormId item = 0;
};

class RunMachinery {
 public:
  virtual ~RunMachinery() = default;

  virtual void script_index_entry(Game& game, std::size_t script_index, const ScriptRunContext& context) = 0;
  virtual bool run_block_scripts(Game& game, const BlockOwner& owner, FormId script, std::uint16_t block_type,
                                 std::span<const ScriptValue> extra) = 0;
  virtual Result<std::optional<ScriptValue>> call_function_nested(Game& game, const ScriptValue& callable,
                                                                  const RunContext& context,
                                                                  std::vector<ScriptValue> args,
                                                                  std::optional<FormId> own_reference) = 0;
  virtual Result<std::optional<ScriptValue>> run_handler_nested(Game& game, const snap::CompiledScript& unit,
                                                                const RunContext& context,
                                                                std::vector<ScriptValue> args,
                                                                std::optional<FormId> own_reference) = 0;
  virtual void run_event_handler(Game& game, std::string_view name, std::vector<ScriptValue> values,
                                 std::optional<FormId> own_reference) = 0;
  virtual void dispatch_jip_event(Game& game, std::string_view name, std::span<const ScriptValue> values) = 0;
  virtual bool jip_handler_applies(const Game& game, const JipHandler& handler,
                                   std::span<const ScriptValue> values) = 0;
  virtual void run_conversation(Game& game, std::size_t speech_position) = 0;
};

// ---- the seams -----------------------------------------------------------------

void script_index_entry(Game& game, std::size_t script_index, const ScriptRunContext& context);
bool run_block_scripts(Game& game, const BlockOwner& owner, FormId script, std::uint16_t block_type,
                       std::span<const ScriptValue> extra);
Result<std::optional<ScriptValue>> call_function_nested(Game& game, const ScriptValue& callable,
                                                        const RunContext& context, std::vector<ScriptValue> args,
                                                        std::optional<FormId> own_reference);
Result<std::optional<ScriptValue>> run_handler_nested(Game& game, const snap::CompiledScript& unit,
                                                      const RunContext& context, std::vector<ScriptValue> args,
                                                      std::optional<FormId> own_reference);
void run_event_handler(Game& game, std::string_view name, std::vector<ScriptValue> values,
                       std::optional<FormId> own_reference);
void dispatch_jip_event(Game& game, std::string_view name, std::span<const ScriptValue> values);
bool jip_handler_applies(const Game& game, const JipHandler& handler, std::span<const ScriptValue> values);
void run_conversation(Game& game, std::size_t speech_position);

// The text of a run refused for want of machinery.
inline constexpr std::string_view NO_RUN_MACHINERY = "this game runs no scripts";

}  // namespace ziz::game
