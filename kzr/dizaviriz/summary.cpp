/*
 * Turns a player's state, read from the simulated world and an imported save, into what a save
 * slot stores and reports. The small readers at the top each fetch one kind of fact and fall back
 * to a plain value, such as zero or noon, where the world has none. Later functions only reshape
 * such facts, into the slot's info, its summary and the printed lines. The one step that writes to
 * disk works through a slot writer its caller has already begun, and completes the slot only once
 * its files are written.
 */
#include "kzr/dizaviriz/summary.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "kzr/dizaviriz/platform.hpp"
#include "kzr/dizaviriz/report.hpp"
#include "kzr/dizaviriz/text_lines.hpp"
#include "kzr/dizaviriz/weapon_file.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/json/summary.hpp"
#include "ziz/save/fos/mod_index.hpp"
#include "ziz/save/fos/references.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace kzr::dizaviriz {

// A missing count and a negative one both come back as 0. The sign is tested before the cast,
// since a negative number cast to unsigned would become a huge one.
std::uint32_t player_item_count(ziz::sim::World& world, FormId item) {
  const auto count = ziz::sim::item_count(world, PLAYER, item);
  return count && *count > 0 ? static_cast<std::uint32_t>(*count) : 0;
}

// Gives the rounds in the magazine, then the full number carried. The first ammunition in the
// weapon's list that the player has at all decides; later kinds are not added. With a clip of 6
// and counts of 0, 20 and 50 the result is {6, 20}; with 4 in place of 20 it is {4, 4}.
std::pair<std::uint32_t, std::uint32_t> loaded_rounds(const std::filesystem::path& cooked, ziz::sim::World& world,
                                                      FormId weapon) {
  const auto info = read_weapon_file(cooked, weapon);
  if (!info || info->clip == 0 || info->melee) return {0, 0};
  std::uint32_t carried = 0;
  for (const FormId ammo : info->ammo_ids) {
    if (const std::uint32_t n = player_item_count(world, ammo); n >= 1) {
      carried = n;
      break;
    }
  }
  return {std::min(carried, info->clip), carried};
}

// The id is a worldspace outdoors and a cell indoors, so it means something only together with the
// interior flag.
PlayerPlace player_place(const ziz::snap::WorldData& world, FormId cell, const Vec3& pos) {
  PlayerPlace place;
  place.outside = pos;
  if (const auto worldspace = ziz::sim::cell_worldspace(world, cell)) {
    place.id = *worldspace;
    return place;
  }
  place.interior = true;
  place.id = cell;
  // An interior with no exit door keeps the player's own position, set above.
  if (const auto* exit = ziz::game::exit_door_destination(cell, world)) place.outside = exit->pos;
  return place;
}

float game_hour(const ziz::sim::World& world) {
  const auto id = ziz::sim::global_by_name(*world.sim, "GameHour");
  if (!id) return 12.0f;
  const auto value = ziz::sim::global_value(world, *id);
  return value ? static_cast<float>(*value) : 12.0f;
}

Weapons player_weapons(const ziz::sim::RefState& player, const ziz::snap::SimData& sim) {
  Weapons w;
  if (!player.inventory) return w;
  const ziz::sim::Inventory& inv = *player.inventory;
  for (const auto& [item, stacks] : inv.items) {
    std::int64_t held = 0;
    for (const auto& stack : stacks) {
      // Live stacks add nothing here, so a weapon held only in those is listed only if the
      // equipped index below names it.
      if (!stack.extra.live) held += stack.count;
    }
    if (held >= 1 && ziz::game::is_snapshot_weapon(sim, item)) w.carried.push_back(item);
  }
  for (const FormId item : inv.equipped_index) {
    if (ziz::game::is_snapshot_weapon(sim, item)) w.carried.push_back(item);
  }
  w.in_hand = ziz::game::first_weapon_id(inv.equipped_index, sim);
  // An equipped weapon may already be listed from the stacks. unique drops only neighbouring
  // equals, so the sort has to come first.
  std::ranges::sort(w.carried);
  w.carried.erase(std::unique(w.carried.begin(), w.carried.end()), w.carried.end());
  return w;
}

// Form ids in the save follow its own plugin order, so each is remapped to the port's before the
// lookup. The position comes from the world data, and markers that cannot be remapped or are not
// placed there are passed over.
std::vector<std::pair<std::int32_t, std::int32_t>> found_places(const ziz::save::FosSave& save,
                                                                const ziz::snap::WorldData& world) {
  const std::vector<std::string> port(PORT_PLUGINS.begin(), PORT_PLUGINS.end());
  const ziz::save::ModIndexMap map = ziz::save::build_mod_index_map(save.plugins, port);
  std::vector<std::pair<std::int32_t, std::int32_t>> places;
  for (const auto& marker : ziz::save::collect_map_markers(save)) {
    if (!marker || (marker->marker_flags & 1) == 0) continue;
    const auto id = ziz::save::remap_form_id(map, marker->form_id);
    if (!id) continue;
    const ziz::snap::PlacedRef* ref = ziz::sim::placed_ref(world, *id);
    if (ref == nullptr) continue;
    // Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11. Markers that land on the
    // same pair are merged below.
    places.emplace_back(ziz::saturate_cast<std::int32_t>(std::round(ref->pos[0])),
                        ziz::saturate_cast<std::int32_t>(std::round(ref->pos[1])));
  }
  std::ranges::sort(places);
  places.erase(std::unique(places.begin(), places.end()), places.end());
  return places;
}

// Trimming serves only the test for a blank name; any other name is returned with its spaces.
std::string slot_player_name(const std::string& save_name) {
  return ziz::trim_white_space(save_name).empty() ? "Courier" : save_name;
}

SlotInfo slot_info_for(const ziz::save::FosSave& save, std::uint32_t slot, std::uint32_t level, float hour,
                       std::uint64_t written) {
  SlotInfo info;
  info.name = slot_player_name(save.player_name);
  info.place = save.location;
  info.kind = ManualSlot{slot};
  info.written = written;
  info.level = level;
  info.hour = hour;
  // The save keeps its play time as hours, minutes and seconds; the slot
  // shows hours.
  const auto seconds = ziz::save::parse_play_time(save);
  // 5400 seconds give 1.5 hours; a play time that cannot be parsed gives 0.
  info.played = seconds ? static_cast<float>(*seconds / 3600.0) : 0.0f;
  return info;
}

std::unexpected<ziz::Error> slot_write_failure(const std::filesystem::path& saves, const ziz::Error& error) {
  return ziz::fail("{}: {}", path_text(saves), error.message);
}

ziz::Result<FinishedSlot> finish_import_slot(SlotWriter& slot, const std::filesystem::path& saves,
                                             const SlotInfo& info, std::string_view save_text,
                                             const std::function<ziz::Result<void>()>& streamed) {
  // Each small file's flush waits for a commit of the file system's journal,
  // which carries the streamed file's blocks too while they are still going
  // to the disk: made side by side, both flushes end with one commit rather
  // than the second waiting for one of its own after the first.
  std::optional<ziz::Result<void>> info_written;
  // Joined however this call ends, also by an exception out of the other
  // file's write.
  std::jthread info_writer;
  try {
    // The thread fills info_written, which is declared before info_writer so that the joining
    // destructor runs while it still exists.
    info_writer = std::jthread([&] { info_written.emplace(slot.write_info(info)); });
  } catch (const std::exception&) {
    // No thread for it: "info.txt" follows "save.txt", as it would anyway.
  }
  ziz::Result<void> written = slot.write_file("save.txt", save_text);
  // The join must come before info_written is read. With no thread, "info.txt" is written here,
  // and only if "save.txt" succeeded.
  if (info_writer.joinable()) info_writer.join();
  else if (written) info_written.emplace(slot.write_info(info));
  // The failure of "save.txt" first, whatever became of "info.txt".
  if (written && info_written) written = std::move(*info_written);
  // Called even when a small file failed, and its own error is then the one reported. An empty
  // function means there is nothing to wait for.
  if (streamed) {
    if (auto synced = streamed(); !synced) return slot_write_failure(saves, synced.error());
  }
  if (!written) return slot_write_failure(saves, written.error());
  auto finished = slot.complete();
  if (!finished) return slot_write_failure(saves, finished.error());
  return finished;
}

float look_angle(float rotation_z) { return 1.5707964f - rotation_z; }

SlotSummary slot_summary(const PlayerSummary& p) {
  SlotSummary s;
  s.found = p.found;
  // With nothing in hand the field keeps its default, even if there are loaded counts.
  if (p.weapons.in_hand) s.weapons = std::pair(*p.weapons.in_hand, p.loaded);
  s.skills = std::pair(0u, p.skills);
  s.place_kind = p.place.interior ? PLACE_INTERIOR : 0;
  s.place_id = p.place.id;
  s.pins = p.pins;
  s.items = std::pair(p.stimpaks, p.caps);
  s.xp = std::pair(p.experience, p.level);
  s.pos = p.pos;
  s.look = {look_angle(p.rotation_z), 0.0f};
  s.outside = p.place.outside;
  s.hour = p.hour;
  s.health = static_cast<float>(p.health);
  s.gun = p.gun;
  s.kills = 0;
  return s;
}

std::string ammunition_line(const PlayerSummary& p) {
  // Entries with zero rounds are left out, so two non-zero entries among three carried weapons
  // read "2 of 3".
  const auto loaded = std::ranges::count_if(p.loaded, [](const auto& w) { return w.second != 0; });
  return fmt::format("ammunition: {} of {} weapons loaded; in hand {} in the magazine, {} more", loaded,
                     p.weapons.carried.size(), p.gun.first, p.gun.second);
}

std::string written_line(const std::filesystem::path& slot_folder, const SlotKind& kind, const PlayerSummary& p,
                         std::size_t json_bytes) {
  const std::string place = fmt::format("{} {:08X}", p.place.interior ? "interior" : "worldspace", p.place.id);
  const float whole = std::trunc(p.hour);
  // The hour is split into its whole part and the rest: 13.5 gives 13 and 0.5 * 60 = 30, printed
  // as 13:30.
  const auto hours = ziz::saturate_cast<std::uint32_t>(whole);
  const auto minutes = ziz::saturate_cast<std::uint32_t>((p.hour - whole) * 60.0f);
  const float kib = static_cast<float>(json_bytes) / 1024.0f;
  return fmt::format(
      "written: {} ({}), {} at ({}, {}, {}), {:02}:{:02}, level {}, {} health, {} caps, {} Stimpaks, {} weapons, "
      "{} places found, {} KiB of Telmoor's game",
      path_text(slot_folder), slot_display_name(kind), place, fixed_text(p.pos[0], 0),
      fixed_text(p.pos[1], 0), fixed_text(p.pos[2], 0), hours, minutes, p.level, fixed_text(p.health, 0), p.caps,
      p.stimpaks, p.weapons.carried.size(), p.found.size(), fixed_text(kib, 0));
}

}  // namespace kzr::dizaviriz
