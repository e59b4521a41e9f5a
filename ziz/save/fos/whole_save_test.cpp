// One save holding a change form of every kind and the global data entries:
// each reader picks its own entry only and reads back what was written.

#include <gtest/gtest.h>

#include "testing/fos_fixtures.hpp"
#include "ziz/save/fos.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

// Builds one in-memory save, parses it, and runs the readers over that same object. The counts
// matter as much as the values: several readers pick from the same change type, so a selection
// rule that is too wide shows up as a second entry. Sizes are asserted before an index is used,
// because a failed ASSERT leaves the test while a failed EXPECT goes on.
TEST(WholeSave, EveryReaderFindsItsOwnEntry) {
  auto parsed = testing::read_fos_copy(testing::whole_save().build());
  ASSERT_TRUE(parsed) << parsed.error().message;
  // A reference into parsed, so parsed has to outlive all the reads below.
  const FosSave& save = *parsed;

  const auto refs = testing::ref_changes(save);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].form_id, 0x100u);
  EXPECT_EQ(refs[0].scale, 2.0f);
  // The same form, 0x01000ABC, serves as owner, item, list entry and perk in this save, which
  // shows that the readers resolve a saved reference alike.
  EXPECT_EQ(refs[0].owner, ExtraRef::of(0x01000ABC));

  const auto places = testing::ref_placements(save);
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0]->form_id, 0x101u);
  EXPECT_EQ(places[0]->place->position, (std::array<float, 3>{10, 20, 30}));

  const auto markers = collect_map_markers(save);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->form_id, 0x102u);
  EXPECT_EQ(markers[0]->marker_flags, 3);

  // Containers and created references share a change type. The form ID and the change flags keep
  // them apart, so this list and the next must each hold exactly one entry.
  const auto containers = read_containers(save);
  ASSERT_EQ(containers.size(), 1u);
  // at() throws on an empty inventory, which the test framework reports as a failure, where
  // operator[] would be undefined.
  EXPECT_EQ(containers[0]->inventory.at(0).item, 0x01000ABCu);

  const auto created = read_created_refs(save);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]->base, 0xBA5Eu);

  const auto pgre = read_pgre_changes(save);
  ASSERT_EQ(pgre.size(), 1u);
  EXPECT_EQ(pgre[0]->form_flags, 42u);

  // From here the reader is called once for the count and again for the field. Both calls decode
  // afresh from the const save.
  ASSERT_EQ(read_cells(save).size(), 1u);
  EXPECT_EQ(read_cells(save)[0]->public_flags, 1);
  ASSERT_EQ(read_quests(save).size(), 1u);
  EXPECT_EQ(read_quests(save)[0]->quest_flags, 5);
  ASSERT_EQ(read_talking_activators(save).size(), 1u);
  EXPECT_EQ(read_talking_activators(save)[0]->name, "Eyebot");
  ASSERT_EQ(read_misc_item_changes(save).size(), 1u);
  EXPECT_EQ(read_misc_item_changes(save)[0]->value_word, 30u);
  ASSERT_EQ(read_encounter_zones(save).size(), 1u);
  // The field is an optional, so the comparison also fails when no flag was read at all.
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
  // Comparing the whole vector checks count, order and value in one step.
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
  // There is a single player record, so this reader returns one result instead of a list, and its
  // error text is printed on failure.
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
  // The expected value has two optional layers, both filled. An empty layer at either level would
  // compare unequal to 0x3E.
  EXPECT_EQ(read_weather(save).value(), std::optional<std::optional<std::uint32_t>>(0x3Eu));
  const auto radio = read_radio_state(save).value();
  // value() has only unwrapped the read itself; the state inside may still be absent and is
  // checked before it is used.
  ASSERT_TRUE(radio);
  EXPECT_EQ(radio->station, 0x5EAu);

  // The saved plugin numbering moves onto a load order that has the add-on second.
  const std::vector<std::string> load_order = {"FalloutNV.esm", "DeadMoney.esm", "HonestHearts.esm"};
  const ModIndexMap map = build_mod_index_map(save.plugins, load_order);
  // The top byte is the plugin index: 01 in the save becomes 02, the place of HonestHearts.esm
  // counted from zero, and the low 24 bits, 000ABC, stay as they are.
  EXPECT_EQ(remap_form_id(map, refs[0].owner.form), 0x02000ABCu);
  EXPECT_EQ(parse_play_time(save), 3723.0);
}

}  // namespace
}  // namespace ziz::save
