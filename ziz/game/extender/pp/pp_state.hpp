#pragma once
// What the pp commands keep while a game runs: the mods attached to named
// slots of weapons, the item-mod and instance handlers, the call loops, the
// sighting-node override, the degradation multipliers and the AX variables.
// None of it is saved; the form instances themselves live in the game.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ziz/game/state/handler_list.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

enum class ItemModEvent : std::uint8_t { Attach, Detach };

struct ItemModHandler {
  script::ScriptValue callable;
  std::optional<FormId> mod_filter;
  std::optional<FormId> weapon_filter;
  std::int32_t priority = 0;
  ItemModEvent kind = ItemModEvent::Attach;
  friend bool operator==(const ItemModHandler&, const ItemModHandler&) = default;
};

struct CallLoopEntry {
  std::vector<script::ScriptValue> arguments;
  script::ScriptValue callable;
  double interval = 0;
  double due = 0;  // the game clock when made, plus the interval
  FormId receiver = 0;
  friend bool operator==(const CallLoopEntry&, const CallLoopEntry&) = default;
};

enum class InstanceEvent : std::uint8_t { Deconstruct, Reconstruct };

struct InstanceHandler {
  std::optional<std::string> filter;  // lower case
  script::ScriptValue callable;
  std::int32_t priority = 0;
  InstanceEvent kind = InstanceEvent::Deconstruct;
  friend bool operator==(const InstanceHandler&, const InstanceHandler&) = default;
};

// A registration is known by its event, handler and filters; one of the
// same fields replaces it.
void handler_twin(const ItemModHandler& h, HandlerIdentity& id);
void handler_twin(const InstanceHandler& h, HandlerIdentity& id);
// A call loop is known by its callable and its receiver.
void handler_twin(const CallLoopEntry& e, HandlerIdentity& id);

// The node name holds only while the player keeps the weapon he had in
// hand when it was set.
struct SightingNodeOverride {
  std::optional<FormId> weapon;
  std::optional<std::string> name;
  friend bool operator==(const SightingNodeOverride&, const SightingNodeOverride&) = default;
};

// Names are exact: "Count" and "count" are two variables.
struct AxKey {
  std::optional<FormId> owner;
  std::string name;
  friend auto operator<=>(const AxKey&, const AxKey&) = default;
  friend bool operator==(const AxKey&, const AxKey&) = default;
};

struct AxVariable {
  std::string name;
  std::vector<std::optional<script::ScriptValue>> entries;
  friend bool operator==(const AxVariable&, const AxVariable&) = default;
};

struct PpState {
  // weapon as the script named it -> lower-case slot key -> (slot text as given, mod)
  std::map<FormId, std::map<std::string, std::pair<std::string, FormId>>> weapon_attachments;
  // The named slots attachmod accepts. Nothing in the game's data names
  // any, so the set stays empty and named attachments are refused.
  std::set<std::string> attachment_slot_names;
  HandlerList<ItemModHandler> item_mod_handlers;
  // Kept, replaced and removed by their commands; nothing runs them.
  HandlerList<CallLoopEntry> call_loops;
  HandlerList<InstanceHandler> instance_handlers;
  SightingNodeOverride sighting_node_override;
  std::map<FormId, double> degradation_overrides;  // authored weapon -> multiplier
  std::map<AxKey, AxVariable> ax_variables;
};

// The module's state in a game, made on first use; a game where no command
// touched it reads as empty.
PpState& pp_state(Game& game);
const PpState& pp_state(const Game& game);

}  // namespace ziz::game
