#pragma once
// What the extender's data modules keep between calls and never save: the
// JSON document cache and the like. It lives in the game's module store.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/json.hpp"
#include "ziz/script/vm/value.hpp"
#include "ziz/snap/placed_ref.hpp"

namespace ziz::game {

// What a hotkey slot keeps beside its item: a health (-1 for none) and
// the weapon-mod flags.
struct HotkeyDetails {
  float health = -1;
  std::uint8_t mods = 0;
  friend bool operator==(const HotkeyDetails&, const HotkeyDetails&) = default;
};

// A weapon draw or holster the weapon-state code carries out once the
// game's frame reaches `due`.
struct WeaponStateChange {
  std::uint64_t due = 0;
  std::uint8_t drawn = 0;
  std::uint8_t redraw = 0;
  friend bool operator==(const WeaponStateChange&, const WeaponStateChange&) = default;
};

struct MenuTargetEntry {
  std::uint32_t reference = 0;          // the reference, or the entry's container
  std::optional<std::uint32_t> item;    // set for an inventory entry
  friend bool operator==(const MenuTargetEntry&, const MenuTargetEntry&) = default;
};

struct DataModuleState {
  // Parsed JSON documents by cache key, each with its object keys in byte
  // order; only JSONCloseFile takes one out.
  std::map<std::string, JsonValue> json_cache;
  // The references GetNextRef still hands out, one walk for every script.
  std::deque<std::uint32_t> ref_walk;

  // The script runner's registered files (path, kind 0 to 4) and its stage;
  // registration is open only at stage 0, and nothing opens it yet.
  std::vector<std::pair<std::string, std::uint8_t>> script_runner_files;
  std::uint8_t script_runner_stage = 255;

  // The TTW commands: music states asked for (0, 1, 2) in call order, for a
  // host; activators that make ash piles; terminal models by form.
  std::vector<std::uint8_t> music_state_requests;
  std::set<std::uint32_t> ash_pile_activators;
  std::map<std::uint32_t, std::string> terminal_ui_models;

  // The hotkey slots' details (their items are the extender module
  // state's `hotkeys`).
  std::array<std::optional<HotkeyDetails>, 8> hotkey_details{};

  // Weapon draws asked for by scripts, for the weapon-state code, and the
  // log of every draw (1) and holster (0) in call order.
  std::map<std::uint32_t, WeaponStateChange> weapon_state_changes;
  std::vector<std::pair<std::uint32_t, std::uint8_t>> weapon_state_log;
  // The HUD's visibility override and the corner-message queue as the HUD
  // commands see it; nothing queues a corner message yet (AddNote's note
  // messages wait in the game's own queue).
  std::uint32_t hud_visibility_override = 0;
  std::uint64_t queued_corner_messages = 0;
  std::uint64_t message_queue_clears = 0;
  bool message_queue_cleared = false;
  std::optional<std::uint64_t> message_queue_cleared_at;  // the event log's length then

  // RefreshItemsList's request.
  bool items_list_refresh = false;
  // GetPCMovedCell: the player's cell each calling script saw last, by
  // (own reference, running quest); none for a call without a cell.
  std::map<std::pair<std::optional<std::uint32_t>, std::optional<std::uint32_t>>, std::optional<std::uint32_t>>
      moved_cell_marks;
  // What each menu was opened on, by menu code: a reference, or an inventory
  // entry (container, item). Not saved; the host that opens menus fills it.
  std::map<std::uint16_t, MenuTargetEntry> menu_targets;
};

struct Game;
// The module's state in a game, made on first use.
DataModuleState& data_modules_state(Game& game);

}  // namespace ziz::game
