// One save holding a change form of every kind and the global data entries:
// each reader picks its own entry only and reads back what was written.

#include <gtest/gtest.h>

#include "testing/fos_writer.hpp"
#include "ziz/save/fos.hpp"

namespace ziz::save {
namespace {

using testing::Bytes;
using testing::extra_entry;
using testing::FosBody;
using testing::FosRef;

TEST(WholeSave, EveryReaderFindsItsOwnEntry) {
  testing::FosWriter w;
  w.plugins = {"FalloutNV.esm", "HonestHearts.esm"};
  w.form_ids = {0x01000ABC};
  const FosRef plugin_form = FosRef::index(1);
  const std::array<float, 6> pos = {10, 20, 30, 0, 0, 1};

  w.global(0, FosBody().u32s(1).u32s(42).take());
  w.global(1, FosBody().u32s(0).refs(FosRef::null()).u32s(0).u32s(0).refs(FosRef::form(0xDA7A)).f32(1).f32(2).f32(3).sep()
                  .ref(FosRef::form(0x9E57)).take());
  w.global(2, FosBody().vsvals(1).refs(plugin_form).u16s(2).take());
  w.globals_2 = {{3, FosBody().vsvals(1).refs(FosRef::form(0x6B)).f32s(0.5f).take()},
                 {8, FosBody().refs(FosRef::form(0x3E)).refs(FosRef::null()).take()},
                 {10, FosBody().fill(4).sep().u8s(1).string("").vsvals(1).refs(FosRef::form(0x5EA)).u8s(0).u8s(0).u8s(0).u8s(0).take()}};

  w.change_form(0, 0x100, 0x10 | 0x40,
                FosBody().f32s(2.0f).extra_list({extra_entry(0x21, FosBody().refs(plugin_form))}).take());
  w.change_form(0, 0x101, 0x02, testing::fos_move_block(0x02, FosRef::form(0xCE11), pos).take());
  w.change_form(0, 0x102, 0x80000000, FosBody().extra_list({extra_entry(0x2C, FosBody().u8s(3))}).take());
  w.change_form(0, 0x103, 0x20, testing::fos_inventory({{plugin_form, 5, {}}}).take());
  w.change_form(0, FosRef::created(1), 0,
                FosBody().ref(FosRef::form(0xCE11)).f32(1).f32(2).f32(3).f32(0).f32(0).f32(0).u8(0)
                    .refs(FosRef::form(0xBA5E)).take());
  w.change_form(4, 0x104, 0x01, FosBody().u8s(0).u32s(42).take());
  w.change_form(7, 0x105, 0x2, FosBody().u8s(1).take());
  w.change_form(8, 0x106, 0x80000000, {});
  w.change_form(9, 0x107, 0x2, FosBody().u8s(5).take());
  w.change_form(13, 0x108, 0x4, FosBody().string("Eyebot").take());
  w.change_form(22, 0x109, 0x2, FosBody().u32s(30).take());
  w.change_form(31, 0x10A, 0x80000000, {});
  w.change_form(32, 0x10B, 0x2, FosBody().u8s(1).take());
  w.change_form(34, 0x10C, 0x2, FosBody().u32s(7).take());
  w.change_form(37, 0x10D, 0x80000000, FosBody().u32s(1).refs(plugin_form).take());
  w.change_form(40, 0x10E, 0x80000000, FosBody().vsvals(0).take());
  w.change_form(43, 0x10F, 0x2, FosBody().f32s(1).f32s(2).take());
  w.change_form(50, 0x110, 0x2, FosBody().u32s(3).u32s(0).take());

  // Actors: a placed one, one created in the save, a changed base, and the player.
  w.change_form(1, 0x111, 0x10 | 0x800,
                FosBody().u8s(0).f32s(0.5f).extra_list({extra_entry(0x89, FosBody().refs(plugin_form))}).take());
  w.change_form(2, FosRef::created(2), 0,
                testing::fos_created_actor_header(FosRef::form(0xBA5F), pos, 0, FosRef::form(0xCE11)).u8s(4).take());
  w.change_form(11, 0x112, 0x20, FosBody().string("Vulpes").take());
  w.change_form(10, 0x7, 0x1000000, FosBody().u8s(1).take());
  w.change_form(33, 0x57E6A, 0x2, FosBody().u32s(40).u32s(41).u32s(42).u32s(0xFFFFFFFF).take());
  testing::FosPlayerTail tail;
  tail.magazine = 30;
  tail.perks = {{plugin_form, 1}};
  tail.power_armor_flag = 1;
  w.change_form(1, PLAYER_REF, 0x20,
                FosBody()
                    .body(testing::fos_player_place(FosRef::form(0xCE11), pos))
                    .body(testing::fos_actor_values({{16, 10}}))
                    .u8s(0)
                    .extra_list({})
                    .body(testing::fos_inventory({{plugin_form, 1, {}}}))
                    .body(testing::fos_player_tail(tail))
                    .take());

  auto parsed = read_fos(w.build());
  ASSERT_TRUE(parsed) << parsed.error().message;
  const FosSave& save = *parsed;

  const auto refs = read_ref_changes(save);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].form_id, 0x100u);
  EXPECT_EQ(refs[0].scale, 2.0f);
  EXPECT_EQ(refs[0].owner, ExtraRef::of(0x01000ABC));

  const auto places = read_ref_placements(save);
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0]->form_id, 0x101u);
  EXPECT_EQ(places[0]->place->position, (std::array<float, 3>{10, 20, 30}));

  const auto markers = collect_map_markers(save);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->form_id, 0x102u);
  EXPECT_EQ(markers[0]->marker_flags, 3);

  const auto containers = read_containers(save);
  ASSERT_EQ(containers.size(), 1u);
  EXPECT_EQ(containers[0]->inventory.at(0).item, 0x01000ABCu);

  const auto created = read_created_refs(save);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]->base, 0xBA5Eu);

  const auto pgre = read_pgre_changes(save);
  ASSERT_EQ(pgre.size(), 1u);
  EXPECT_EQ(pgre[0]->form_flags, 42u);

  ASSERT_EQ(read_cells(save).size(), 1u);
  EXPECT_EQ(read_cells(save)[0]->public_flags, 1);
  ASSERT_EQ(read_quests(save).size(), 1u);
  EXPECT_EQ(read_quests(save)[0]->quest_flags, 5);
  ASSERT_EQ(read_talking_activators(save).size(), 1u);
  EXPECT_EQ(read_talking_activators(save)[0]->name, "Eyebot");
  ASSERT_EQ(read_misc_item_changes(save).size(), 1u);
  EXPECT_EQ(read_misc_item_changes(save)[0]->value_word, 30u);
  ASSERT_EQ(read_encounter_zones(save).size(), 1u);
  EXPECT_EQ(read_encounter_zones(save)[0]->zone_flag, true);
  ASSERT_EQ(read_factions(save).size(), 1u);
  EXPECT_EQ(read_factions(save)[0]->faction_flags, 7u);
  ASSERT_EQ(read_form_list_changes(save).size(), 1u);
  EXPECT_EQ(read_form_list_changes(save)[0]->entries.at(0), 0x01000ABCu);
  ASSERT_EQ(read_leveled_lists(save).size(), 1u);
  ASSERT_EQ(read_reputation_changes(save).size(), 1u);
  EXPECT_EQ(read_reputation_changes(save)[0]->second_value, 2.0f);
  ASSERT_EQ(read_challenge_changes(save).size(), 1u);
  EXPECT_EQ(read_challenge_changes(save)[0]->progress, 3u);
  EXPECT_EQ(said_info_form_ids(save), std::vector<std::uint32_t>{0x106});
  EXPECT_EQ(note_form_ids(save), std::vector<std::uint32_t>{0x10A});

  const auto actors = read_actor_changes(save);
  ASSERT_EQ(actors.size(), 1u);
  EXPECT_EQ(actors[0].form_id, 0x111u);
  EXPECT_EQ(actors[0].body.scale, 0.5f);
  EXPECT_EQ(actors[0].body.ash_pile, 0x01000ABCu);
  const auto created_actors = read_created_actors(save);
  ASSERT_EQ(created_actors.size(), 1u);
  EXPECT_EQ(created_actors[0]->base, 0xBA5Fu);
  EXPECT_EQ(created_actors[0]->body.value().head_byte, 4);
  const auto bases = read_actor_bases(save);
  ASSERT_EQ(bases.size(), 1u);
  EXPECT_EQ(bases[0]->name, "Vulpes");
  const auto player = read_player_record(save);
  ASSERT_TRUE(player) << player.error().message;
  EXPECT_EQ(player->sex, true);
  EXPECT_EQ(player->tag_skills, (std::vector<std::uint32_t>{40, 41, 42}));
  EXPECT_EQ(player->place.value().cell, 0xCE11u);
  EXPECT_EQ(player->av_effect_modifiers, (std::vector<AvEntry>{{16, 10}}));
  EXPECT_EQ(player->inventory.value().at(0).item, 0x01000ABCu);
  EXPECT_EQ(player->weapon_magazine, 30u);
  EXPECT_EQ(player->perks, (std::vector<RankedForm>{{0x01000ABC, 1}}));
  EXPECT_EQ(player->power_armor_training, true);

  EXPECT_EQ(read_misc_stats(save).value(), std::vector<std::uint32_t>{42});
  const auto place = read_global_type_1(save);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->cell, 0xDA7Au);
  EXPECT_EQ(place->active_quest, 0x9E57u);
  EXPECT_EQ(read_dead_counts(save).value().entries.at(0).form, 0x01000ABCu);
  EXPECT_EQ(read_global_variables(save).value().at(0).form, 0x6Bu);
  EXPECT_EQ(read_weather(save).value(), std::optional<std::optional<std::uint32_t>>(0x3Eu));
  const auto radio = read_radio_state(save).value();
  ASSERT_TRUE(radio);
  EXPECT_EQ(radio->station, 0x5EAu);

  // The saved plugin numbering moves onto a load order that has the add-on second.
  const std::vector<std::string> load_order = {"FalloutNV.esm", "DeadMoney.esm", "HonestHearts.esm"};
  const ModIndexMap map = build_mod_index_map(save.plugins, load_order);
  EXPECT_EQ(remap_form_id(map, refs[0].owner.form), 0x02000ABCu);
  EXPECT_EQ(parse_play_time(save), 3723.0);
}

}  // namespace
}  // namespace ziz::save
