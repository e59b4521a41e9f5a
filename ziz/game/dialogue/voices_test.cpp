/*
 * Checks which entry of the default object list gives the player a voice, for each sex and age and
 * for lists with gaps or missing ends. Each case builds its own game, sets the player's look or
 * the fields used without one, and compares player_voice_type with the expected form.
 */
#include "ziz/game/dialogue/voices.hpp"

#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId ADULT = 0xC100, CHILD = 0xC101;
constexpr FormId MALE = 0xC014, MALE_CHILD = 0xC015, FEMALE = 0xC016, FEMALE_CHILD = 0xC017;

// The player speaks with the default object for his sex and age; the race
// record's own voices are for the actors of that race.
TEST(PlayerVoice, TheDefaultVoiceObjectForTheSexAndAge) {
  // Slots 14 to 17 hold the man, boy, woman and girl voices, so a child's slot is the adult's plus
  // one.
  std::vector<std::optional<FormId>> all(18);
  all[14] = MALE, all[15] = MALE_CHILD, all[16] = FEMALE, all[17] = FEMALE_CHILD;
  std::vector<std::optional<FormId>> no_girl = all;
  // The girl's slot exists here but is empty, so the woman's voice in slot 16 is expected.
  no_girl[17].reset();
  // This list ends with slot 14, so the boy's slot is out of range and the man's voice is
  // expected.
  const std::vector<std::optional<FormId>> to_boy(all.begin(), all.begin() + 15);
  const std::vector<std::optional<FormId>> short_list(all.begin(), all.begin() + 14);
  struct Case {
    const char* name;
    std::vector<std::optional<FormId>> objects;
    std::function<void(Game&)> player;
    std::optional<FormId> voice;
  };
  const auto look = [](FormId race, bool female) {
    return [=](Game& g) { g.player.look = CharacterLook{.race = race, .female = female}; };
  };
  const Case cases[] = {
      {"a man", all, look(ADULT, false), MALE},
      {"a woman", all, look(ADULT, true), FEMALE},
      {"a boy", all, look(CHILD, false), MALE_CHILD},
      {"a girl", all, look(CHILD, true), FEMALE_CHILD},
      {"a girl without a voice of her own", no_girl, look(CHILD, true), FEMALE},
      {"a boy past the end of the list", to_boy, look(CHILD, false), MALE},
      {"a list too short for any voice", short_list, look(ADULT, false), std::nullopt},
      {"no character: the sex and race set in play", all,
       [](Game& g) {
         // No look is set in this case, so race and sex must come from these fields.
         g.player.female = true;
         g.player.race = CHILD;
       },
       FEMALE_CHILD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RulesGame g = testing::rules_game({.data = [&](snap::GameData& d) {
      d.default_objects = c.objects;
      // Membership in child_races is what makes CHILD a child's race.
      d.child_races.insert(CHILD);
    }});
    c.player(*g);
    EXPECT_EQ(player_voice_type(*g), c.voice);
    if (c.voice) {
      EXPECT_EQ(actor_voice_type(*g, PLAYER_REF), c.voice);
    }
  }
}

}  // namespace
}  // namespace ziz::game
