#pragma once
// Script block runs: game code tells the scripts what happened by running
// the blocks of one type of a reference's script (OnHit, OnDeath,
// OnActivate, OnLoad ...) or of any owner's script. A block runs unless its
// script or block type is disabled, its `begin` parameter does not match
// the event's argument, or it waits out a suspension; a suspended block
// resumes where it stood. Result scripts run their top-level statements,
// console text is compiled once and run.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/game/state/handlers.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

struct Game;

// Block type codes that game code raises.
inline constexpr std::uint16_t BLOCK_MENU_MODE = 1;
inline constexpr std::uint16_t BLOCK_ON_ACTIVATE = 2;
inline constexpr std::uint16_t BLOCK_ON_HIT = 8;
inline constexpr std::uint16_t BLOCK_ON_HIT_WITH = 9;
inline constexpr std::uint16_t BLOCK_ON_DEATH = 10;
inline constexpr std::uint16_t BLOCK_ON_LOAD_EVENT = 21;
inline constexpr std::uint16_t BLOCK_ON_ACTOR_EQUIP = 28;
inline constexpr std::uint16_t BLOCK_ON_RESET = 30;

// The event's argument, which a block's `begin` parameter is compared with.
struct BlockArg {
  enum class Kind : std::uint8_t { Number = 0, Reference = 1, None = 2 };
  Kind kind = Kind::None;
  double number = 0;
  FormId reference = 0;

  static BlockArg num(double x) { return {Kind::Number, x, 0}; }
  static BlockArg ref(FormId id) { return {Kind::Reference, 0, id}; }
  static BlockArg none() { return {}; }
  friend bool operator==(const BlockArg&, const BlockArg&) = default;
};

// Runs the blocks of `block_type` of the reference's script, with the
// action reference when there is one; true when a block ran. A co-op guest
// stands in for the player for the scripts that let it, and with the co-op
// guest flag set only teammates that live run their blocks (activation and
// the player's own blocks always run).
bool run_ref_block(Game& game, FormId reference, std::uint16_t block_type, const BlockArg& argument,
                   bool has_action_reference, FormId action_reference);

// Runs the blocks of `block_type` of `script` for `owner`, in block order,
// until one stops; true when a block ran.
bool run_script_blocks(Game& game, const InstanceOwner& owner, FormId script, std::uint16_t block_type,
                       const BlockArg& argument, const RunContext& context);

// Every block run of a script goes through here: the game knows the owner
// the blocks run for while they run, nested runs each their own.
bool run_block_scripts(Game& game, const InstanceOwner& owner, FormId script, std::uint16_t block_type,
                       const BlockArg& argument, const RunContext& context);

// Offers a block event to the extender's handlers registered under the
// event name of the block type, with the reference and the event's value;
// activation, death, GameMode and MenuMode events never reach them here.
void dispatch_block_event(Game& game, std::uint16_t block_type, FormId reference, const BlockArg& value);

// Runs the top-level statements of the script at `index` of the game
// data's script list (a result script) in a frame of its own, with the
// context's quest as the current quest. The index must be in the list.
void run_script_top(Game& game, std::size_t index, const RunContext& context);

// Compiles the text as console statements and runs them once; the compile
// error text, or the compiled unit.
[[nodiscard]] std::expected<std::shared_ptr<const snap::CompiledScript>, std::string> run_console_text(Game& game,
                                                                                        std::string_view text,
                                                                                        const RunContext& context);

}  // namespace ziz::game
