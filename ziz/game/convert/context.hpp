#pragma once
// The working state of one conversion, shared by its passes, and the one
// rule by which a form id of the PC save is mapped into the load order.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/esm/schema.hpp"
#include "ziz/game/convert/handled_ids.hpp"
#include "ziz/game/convert/item_bases.hpp"
#include "ziz/game/convert/recent_counts.hpp"
#include "ziz/game/convert/fos_convert.hpp"
#include "ziz/game/convert/report.hpp"
#include "ziz/save/fos/created_actors.hpp"
#include "ziz/save/fos/player_tail.hpp"
#include "ziz/save/fos/mod_index.hpp"
#include "ziz/save/port_header.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

struct Game;

// Why a saved form id does not map into the load order.
enum class SaveFormError : std::uint8_t { NotInArray, Zero, Created, PluginNotLoaded };

inline constexpr std::string_view REASON_NOT_IN_ARRAY = "not in save form ID array";
inline constexpr std::string_view REASON_ZERO = "zero form ID";
inline constexpr std::string_view REASON_CREATED = "created form (0xFF)";
inline constexpr std::string_view REASON_NOT_LOADED = "form of a plugin not loaded";
inline constexpr std::string_view REASON_NON_FINITE = "non-finite value";
inline constexpr std::string_view REASON_NON_FINITE_TRANSFORM = "non-finite transform";
inline constexpr std::string_view REASON_NOT_PLACED = "not a placed reference of load order";
inline constexpr std::string_view REASON_NO_CELL = "cell or worldspace not present in load order";
inline constexpr std::string_view REASON_RECORD_NOT_UNDERSTOOD = "record not understood";
inline constexpr std::string_view REASON_LAYOUT_NOT_UNDERSTOOD = "record layout not understood";

std::string_view save_form_reason(SaveFormError error);

// A saved form id (none: the reader could not resolve it) in load-order
// numbering: the top byte indexes the save's plugins, whose load-order
// position replaces it.
// In line, as the passes map several ids of every change form.
[[nodiscard]] inline std::expected<FormId, SaveFormError> resolve_save_form(const save::ModIndexMap& mods,
                                                              std::optional<std::uint32_t> id) {
  if (!id) return std::unexpected(SaveFormError::NotInArray);
  if (*id == 0) return std::unexpected(SaveFormError::Zero);
  if (*id >= save::CREATED_FORM_BASE) return std::unexpected(SaveFormError::Created);
  if (const std::optional<std::uint32_t> mapped = save::remap_form_id(mods, *id)) return *mapped;
  return std::unexpected(SaveFormError::PluginNotLoaded);
}

// The exterior cell of a worldspace at a position, else the id itself when
// it is a cell that holds placed references or an exterior cell the world
// data knows; none otherwise.
std::optional<FormId> find_place_cell(const snap::WorldData& world, FormId id, float x, float y);

// The save header's record of where the player stands: the worldspace of an
// exterior cell, else the mapped player-location reference when its plugin
// is loaded; the angles in degrees.
save::HeaderPlace player_place_record(const snap::WorldData& world, std::optional<std::uint32_t> location_ref,
                                      const save::ModIndexMap& mods, FormId cell, const std::array<float, 3>& pos,
                                      float rot_x, float rot_z);

// Whether the final scan takes a plugin reference's change form by its
// change flags alone: a place or the form flags changed, or an inventory with
// nothing the conversion does not read. A pass need not list such a form.
inline bool reference_change_taken_by_flags(std::uint32_t flags) {
  return (flags & 0xF) != 0 || ((flags & 0x08000020) != 0 && (flags & 0xE7FFFFD0) == 0);
}

// Save form ids of the change forms a pass took, for the final scan.
struct HandledForms {
  HandledIds created_refs;
  HandledIds created_actors;
  HandledIds placed_actors;
  HandledIds ref_extras;
  HandledIds map_markers;
  HandledIds pgre;
  HandledIds factions;
  HandledIds cells;
  HandledIds actor_bases;
  HandledIds talking_activators;
  HandledIds misc;
  HandledIds containers;  // inventories already converted; the scan does not read it
};

// A created actor placed again, with what the save keeps of it.
struct CreatedActorWork {
  FormId id = 0;  // its new reference
  save::CreatedActor change;
};

struct Conversion {
  const save::FosSave& save;
  const snap::GameData& data;
  const snap::SimData& sim;
  const snap::WorldData& world;
  const ConvertOptions& options;
  Game& game;
  ConvertReport& report;
  save::ModIndexMap mods;
  EngineState engine;

  // Save id of a created reference -> its copy in the port's world.
  std::map<FormId, FormId> created_ref_ids;
  std::vector<CreatedActorWork> created_actors;
  std::vector<std::pair<FormId, FormId>> created_actor_bases;  // new id, base; in placing order
  HandledForms handled;
  save::HeaderPlace place;  // where the player stands, for the save header
  std::optional<std::string> weather_editor_id;

  void count(std::string_view key) { converted_counts.add(key); }
  void hypothesis(std::string_view key) { hypothesis_counts.add(key); }
  void leave_out(std::string_view category, std::string_view reason) { left_out_counts.add(category, reason); }
  void warn(std::string text) { report.warnings.push_back(std::move(text)); }

  // The load-order id, or none after leaving out (category, reason).
  std::optional<FormId> resolve(std::string_view category, std::optional<std::uint32_t> id) {
    auto r = resolve_save_form(mods, id);
    if (!r) {
      leave_out(category, save_form_reason(r.error()));
      return std::nullopt;
    }
    return *r;
  }
  // The same, created forms followed to their copies ("created form (0xFF)"
  // when there is none).
  std::optional<FormId> resolve_following(std::string_view category, std::optional<std::uint32_t> id);

  // The record signature of a load-order form in the game data.
  std::optional<esm::Signature> signature(FormId id) const;
  bool is_record(FormId id, std::string_view four) const;

  // The placed reference of a load-order id in "game.snap", or none, and
  // `find_place_cell` in this conversion's world. The passes over the change
  // forms mostly take the references in rising order, and a cell's
  // references together, so each search widens from what the last one found
  // instead of halving the whole table each time.
  const snap::PlacedRef* placed_ref(FormId id) { return placed_ref(id, placed_near); }
  // The same, widening from `near` instead, for a search run ahead of the
  // pass's own.
  const snap::PlacedRef* placed_ref(FormId id, std::size_t& near) const;
  std::optional<FormId> place_cell(FormId id, float x, float y) {
    const std::uint64_t cell = place_cell_word(id, x, y);
    if (cell == 0) return std::nullopt;
    return static_cast<FormId>(cell);
  }
  // `place_cell`'s answer in one register, the cell with bit 32 set, or 0
  // for none; the optional is made in line where it is read, as one handed
  // back from a call goes through the stack in two stores that its one load
  // then waits on.
  std::uint64_t place_cell_word(FormId id, float x, float y);

  // The report's counts, through the keys counted last.
  RecentCounts converted_counts{report.converted};
  RecentCounts hypothesis_counts{report.hypothesis_fields};
  RecentCounts left_out_counts{report.left_out};
  std::size_t placed_near = 0;  // the table positions `placed_ref` and `place_cell` found last
  std::size_t cell_near = 0;
  ItemBases item_bases{};  // of the items put into inventories
  std::vector<std::pair<FormId, std::int32_t>> added_items{};  // what an add gave, its room kept for the next
  // The worldspaces' cell grids by id, sorted at the first place asked for:
  // most places name a cell, which a search of these few tells from a
  // worldspace without hashing its id.
  std::vector<std::pair<FormId, const snap::CellGrid*>> worldspace_grids{};
  bool worldspace_grids_made = false;
};

// ---- the passes, in the order the driver runs them --------------------------

void convert_global_data(Conversion& c);
void convert_created_refs(Conversion& c);
void convert_quests(Conversion& c);
void convert_player(Conversion& c);
// Placed references and actors: flags and places, containers, placed
// actors, extra data, map markers, created actors, ash piles, grenades.
void convert_references(Conversion& c);
void convert_base_forms(Conversion& c);

// The passes of the reference stage.
void convert_reference_places(Conversion& c);
void convert_containers(Conversion& c);
void convert_placed_actors(Conversion& c, std::vector<std::pair<FormId, std::uint32_t>>& ash_piles);
void convert_reference_extras(Conversion& c);
void convert_map_markers(Conversion& c);
void convert_created_actors(Conversion& c, std::vector<std::pair<FormId, std::uint32_t>>& ash_piles);
void convert_ash_piles(Conversion& c, const std::vector<std::pair<FormId, std::uint32_t>>& ash_piles);
void convert_grenades(Conversion& c);

// The three actor-value lists of an actor other than the player; true when
// a value was written.
bool convert_actor_values(Conversion& c, FormId actor, std::span<const save::AvEntry> damage,
                          std::span<const save::AvEntry> base_overrides, std::span<const save::AvEntry> permanent);
void scan_change_forms(Conversion& c);

}  // namespace ziz::game
