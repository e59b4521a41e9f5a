// Arbitrary bytes through the .fos reader and every body reader: once as a
// whole file, and once as the body of a change form of every kind and as
// every global data entry of a small save.
//
// fuzz limits: -max_len=65536 -- a change form's body or a global data entry, and a small save (whole saves go through the import)

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "testing/fuzz_cost.hpp"
#include "ziz/base/result.hpp"
#include "ziz/save/fos.hpp"

namespace {

using namespace ziz::save;

void run_readers(const FosSave& save) {
  for_each_ref_change(save, [](RefChange&) {});
  for_each_ref_placement(save, [](std::uint32_t) {}, [](const ziz::Result<RefPlacement>&) {});
  (void)collect_map_markers(save);
  (void)read_pgre_changes(save);
  (void)read_challenge_changes(save);
  (void)read_reputation_changes(save);
  (void)read_misc_item_changes(save);
  (void)said_info_form_ids(save);
  (void)note_form_ids(save);
  (void)read_form_list_changes(save);
  (void)read_created_refs(save);
  (void)read_leveled_lists(save);
  (void)read_encounter_zones(save);
  (void)read_factions(save);
  (void)read_talking_activators(save);
  (void)read_containers(save);
  (void)read_cells(save);
  (void)read_quests(save);
  (void)read_actor_changes(save);
  (void)read_created_actors(save);
  (void)read_actor_bases(save);
  ziz::ignore(read_player_record(save), "the fuzzer looks for crashes and overruns, not for the verdict");
  ziz::ignore(read_misc_stats(save), "the fuzzer looks for crashes and overruns, not for the verdict");
  ziz::ignore(read_radio_state(save), "the fuzzer looks for crashes and overruns, not for the verdict");
  ziz::ignore(read_global_variables(save), "the fuzzer looks for crashes and overruns, not for the verdict");
  ziz::ignore(read_dead_counts(save), "the fuzzer looks for crashes and overruns, not for the verdict");
  (void)read_global_type_1(save);
  ziz::ignore(read_weather(save), "the fuzzer looks for crashes and overruns, not for the verdict");
  (void)parse_play_time(save);
  const ModIndexMap map = build_mod_index_map(save.plugins, save.plugins);
  for (const auto& cf : save.change_forms) (void)remap_form_id(map, cf.form_id);
}

}  // namespace

static int one_input(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto save = read_fos_in_place(bytes)) run_readers(*save);

  // The first four bytes choose the change flags; the rest is the body.
  std::uint32_t flags = 0;
  for (std::size_t i = 0; i < 4 && i < size; ++i) flags |= std::uint32_t{data[i]} << (8 * i);
  const auto body = bytes.subspan(size < 4 ? size : 4);
  FosSave save;
  save.form_ids = {0x14, 0x01000001};
  save.play_time.assign(body.begin(), body.end());
  static constexpr std::uint8_t TYPES[] = {0, 1, 2, 4, 7, 8, 9, 10, 11, 13, 22, 31, 32, 33, 34, 37, 40, 43, 50};
  for (std::uint8_t type : TYPES) {
    // The player's own forms too: its reference, its base form and the tag skills.
    for (std::uint32_t form_id : {0x10u, 0xFF000010u, 0x14u, 0x7u, 0x57E6Au}) {
      ChangeForm cf;
      cf.form_id = form_id;
      cf.change_flags = flags;
      cf.change_type = type & 0x3F;
      if (!add_change_form(save, cf, body)) __builtin_trap();
    }
  }
  for (std::uint32_t type : {0u, 1u, 2u, 3u, 8u, 10u}) save.global_data.push_back({type, body});
  run_readers(save);

  // A type-0 body read in place reads as the checked read reads it, or is
  // left to it.
  {
    const ChangeForm& cf = save.change_forms.front();  // type 0, form 0x10
    RefChange fast, checked;
    std::vector<InventoryEntry> fast_room(3), checked_room(3);
    fast_room.reserve(64);
    checked_room.reserve(64);
    ExtraValues fast_values, checked_values;
    const std::optional<bool> in_place = detail::decode_ref_change_in_place(save, cf, fast, fast_room, fast_values);
    const ziz::Result<bool> read = detail::decode_ref_change(save, cf, checked, checked_room, checked_values);
    if (in_place) {
      if (!read || *in_place != *read) __builtin_trap();
      // A float read from arbitrary bytes may be a NaN, equal only by its bits.
      for (auto field : {&RefChange::scale, &RefChange::destructible_health})
        if ((fast.*field).has_value() && (checked.*field).has_value() &&
            std::bit_cast<std::uint32_t>(*(fast.*field)) == std::bit_cast<std::uint32_t>(*(checked.*field)))
          fast.*field = checked.*field = 0.0f;
      if (!(fast == checked)) __builtin_trap();
    }
  }

  FosReader r(body);
  ziz::ignore(read_inventory(save, r), "the fuzzer looks for crashes and overruns, not for the verdict");
  FosReader s(body);
  ziz::ignore(read_script_extra(save, s), "the fuzzer looks for crashes and overruns, not for the verdict");
  FosReader m(body);
  ziz::ignore(read_move_block(save, flags, m), "the fuzzer looks for crashes and overruns, not for the verdict");
  FosReader p(body);
  ziz::ignore(read_package_state(p, 1, true, true), "the fuzzer looks for crashes and overruns, not for the verdict");

  // The tail scanners over the body as the player reference's tail.
  (void)find_weapon_magazine(body);
  (void)find_base_av_overrides(body);
  (void)find_notes(save, body);
  (void)find_power_armor_flag(save, body);
  (void)find_perks(save, body);
  if (auto teammates = find_teammate_perks(save, body)) (void)find_active_effects(save, body, teammates->end);
  (void)find_active_effects(save, body, body.size());
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
