#pragma once
// Helpers around the extender's handlers and the runs of item blocks: the
// filter tests of registered handlers, the parameter count of a callable,
// the JohnnyGuitar dispatcher, one-shot runs of compiled units, item blocks,
// the item-added event and the queue of references due an OnLoad.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ziz/game/state/handlers.hpp"

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

struct Game;

inline constexpr std::uint16_t BLOCK_ON_ADD = 3;
inline constexpr std::uint16_t BLOCK_ON_EQUIP = 4;
inline constexpr std::uint16_t BLOCK_ON_UNEQUIP = 5;
inline constexpr std::uint16_t BLOCK_ON_LOAD = 21;
inline constexpr std::uint16_t BLOCK_FUNCTION = 0x7F00;

// One filter value against one event value; an array filter (with the flag
// set) matches when one of its elements does.
bool event_filter_match(const Game& game, const ScriptValue& filter, const ScriptValue& value, std::uint8_t array_flag);

// Every filter of the handler against the event's values; index 0 tests the
// own reference, which must then be given.
bool event_filters_match(const Game& game, const EventHandler& handler, std::span<const ScriptValue> values,
                         std::optional<FormId> own_reference);

// A script of the game data, else one compiled at run time.
const snap::CompiledScript* compiled_script(const Game& game, FormId script);

// The parameter count of a lambda handle or a function script; none for a
// script without a Function block and for anything else.
std::optional<std::size_t> callable_arity(const Game& game, const ScriptValue& callable);

// Runs the JohnnyGuitar handlers of the kind whose filters accept the
// event's filter values, each with the arguments.
void dispatch_jg_event(Game& game, std::uint8_t kind, std::span<const ScriptValue> filter_values,
                       std::vector<ScriptValue> args);

// Runs the unit's statements once as a handler, with the run's references;
// false when the run recorded a script failure under the unit's label.
bool run_compiled_unit(Game& game, const snap::CompiledScript& unit, const RunContext& context);

// Runs the blocks of a type of an inventory item's script.
void run_item_block(Game& game, FormId container, FormId item, std::uint16_t block_type,
                    std::span<const ScriptValue> extra);

// An item came into a container: the ShowOff event, then its OnAdd block.
void on_item_added(Game& game, FormId container, FormId item, std::span<const ScriptValue> extra,
                   std::optional<FormId> added_reference);


// Queues a reference in a loaded cell whose script or handlers want its OnLoad.
void queue_on_load(Game& game, FormId reference);

}  // namespace ziz::game
