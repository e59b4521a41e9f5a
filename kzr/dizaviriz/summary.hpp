#pragma once
// What the import reads out of the converted game for the slot's texts and
// the report: where the player stands, the hour, the weapons with their
// loaded rounds, the places found. Everything here reads the live world of
// the loaded game and the snapshot's static data; nothing changes them
// except the world's own lazily built lookups.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kzr/dizaviriz/slot_text.hpp"
#include "kzr/dizaviriz/slots.hpp"
#include "ziz/base/result.hpp"
#include "ziz/save/fos/save.hpp"
#include "ziz/sim/world/world.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace kzr::dizaviriz {

inline constexpr FormId PLAYER = 0x14;
inline constexpr FormId MAIN_WORLDSPACE = 0x000DA726;
inline constexpr FormId CAPS = 0x0000000F;
inline constexpr FormId STIMPAK = 0x00015169;
inline constexpr FormId BOBBY_PIN = 0x0000000A;
inline constexpr std::uint16_t HEALTH = 16;
// The skills' actor-value codes, in the order "save.txt" lists them.
inline constexpr std::uint16_t SKILLS[] = {32, 34, 35, 41, 36, 37, 38, 39, 40, 42, 43, 44, 45};

// How many of the item the player holds; 0 for a negative count or an error.
std::uint32_t player_item_count(ziz::sim::World& world, FormId item);

// (rounds in the magazine, rounds carried) of a weapon, from its cooked
// weapon file and the player's first ammunition of it that they hold.
std::pair<std::uint32_t, std::uint32_t> loaded_rounds(const std::filesystem::path& cooked,
                                                      ziz::sim::World& world, FormId weapon);

struct PlayerPlace {
  bool interior = false;
  FormId id = 0;  // the interior cell, or the worldspace of an exterior cell
  Vec3 outside{};
};

// The place of a player in `cell` at `pos`: for an interior, the arrival
// point of the first door (by form id) of the cell that leads into the main
// worldspace is its outside position; else the player's own position.
PlayerPlace player_place(const ziz::snap::WorldData& world, FormId cell, const Vec3& pos);

// The value of the global "GameHour" in the world, 12.0 without one.
float game_hour(const ziz::sim::World& world);

struct Weapons {
  std::vector<FormId> carried;  // ascending, no repeats
  std::optional<FormId> in_hand;
};
// The player's weapons: the items of the weapon kind they hold at least one
// of (live stacks not counted) or have equipped; in hand the lowest equipped.
Weapons player_weapons(const ziz::sim::RefState& player, const ziz::snap::SimData& sim);

// The places the save marks as found: the map markers' x and y, rounded to
// whole numbers, sorted, without repeats.
std::vector<std::pair<std::int32_t, std::int32_t>> found_places(const ziz::save::FosSave& save,
                                                                const ziz::snap::WorldData& world);

// The slot's name: the save's player name unless it is empty or blank.
std::string slot_player_name(const std::string& save_name);

// The description of the manual slot `slot` for the save: the player's name,
// the save's place and play time (in hours), the level and hour of the game.
SlotInfo slot_info_for(const ziz::save::FosSave& save, std::uint32_t slot, std::uint32_t level, float hour,
                       std::uint64_t written);

// A failure of the slot's write as the import gives it: the saves folder
// and the system's error.
std::unexpected<ziz::Error> slot_write_failure(const std::filesystem::path& saves, const ziz::Error& error);

// Ends the slot's write with its "save.txt" (its "tmr.json" is streamed in
// before) and "info.txt", written and synced side by side, then the renames;
// fails as `slot_write_failure`, with the failure of "save.txt" before that
// of "info.txt".
// `streamed`, when given, waits for the streamed file to be on the disk; it
// runs once the small files are written and synced, so that their syncs and
// the streamed file's run at once, and the folder is complete only after it
// succeeded. Its failure comes before theirs. The old slot it replaced is
// left aside for the caller to remove.
ziz::Result<FinishedSlot> finish_import_slot(SlotWriter& slot, const std::filesystem::path& saves,
                                             const SlotInfo& info, std::string_view save_text,
                                             const std::function<ziz::Result<void>()>& streamed = {});

// Everything the slot's texts and the closing report lines say of the player.
struct PlayerSummary {
  Vec3 pos{};
  float rotation_z = 0;  // about the vertical axis, radians
  PlayerPlace place;
  float hour = 12.0f;
  double health = 0;
  std::uint32_t experience = 0;
  std::uint32_t level = 1;
  std::vector<std::uint32_t> skills;  // one per entry of SKILLS
  std::uint32_t caps = 0;
  std::uint32_t stimpaks = 0;
  std::uint32_t pins = 0;
  Weapons weapons;
  std::vector<std::pair<FormId, std::uint32_t>> loaded;  // each carried weapon's rounds in the magazine
  std::pair<std::uint32_t, std::uint32_t> gun{};         // in hand: in the magazine, more carried
  std::vector<std::pair<std::int32_t, std::int32_t>> found;
};

// The look angle of "save.txt": a quarter turn less the player's rotation.
float look_angle(float rotation_z);

SlotSummary slot_summary(const PlayerSummary& player);
// "ammunition: 1 of 2 weapons loaded; in hand 12 in the magazine, 18 more"
std::string ammunition_line(const PlayerSummary& player);
// "written: <folder> (Save 7), worldspace 000DA726 at (1, 2, 3), 12:30, ..."
std::string written_line(const std::filesystem::path& slot_folder, const SlotKind& kind, const PlayerSummary& player,
                         std::size_t json_bytes);

}  // namespace kzr::dizaviriz
