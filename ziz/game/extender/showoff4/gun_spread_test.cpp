/*
 * Checks the spread of an equipped pistol. The cases of the first two tests each build a new game,
 * set the weapon's fields and the actor's values, movement and aiming, and ask the
 * getcalculatedactorspread command. Expected values are written as the fallback penalties added up
 * and multiplied by the skill factor, so a case shows which terms it touches. Changed settings and
 * weapon tables go into the actor parts before the game is built from them.
 */
#include "ziz/game/extender/showoff4/gun_spread.hpp"

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
namespace sample = testing::sample;
using testing::actors_sample::SETTLER_REF;

constexpr std::uint16_t GUNS = 41, LEFT_ARM = 27, RIGHT_ARM = 28;

// One case. The defaults silence most terms: no requirements, sound arms and no movement. Skill
// 100 makes the factor 1 - 0.5 * 100 / 100 = 0.5.
struct Spread {
  FormId actor = PLAYER_REF;
  double animation_type = 3;
  double strength_req = 0;
  double skill_req = 0;
  double skill = 100;
  // When empty, the actor keeps the strength it has, which costs nothing at a requirement of 0.
  std::optional<double> strength;
  std::array<std::uint8_t, 7> movement{};  // none: no record
  bool left_crippled = false, right_crippled = false;
  std::uint8_t aiming = 0;  // the player's blocking-or-aiming byte
  bool aiming_alt = false;  // the player's second aiming flag
};

// The actor holds the pistol with the given data; the answer of the
// command on it.
double spread_of(const Spread& s, const testing::ActorParts& parts = testing::ActorParts{}) {
  testing::DataGame g(parts);
  Game& game = g.game;
  // The pistol is added first so that the actor has it to equip.
  EXPECT_TRUE(sim::add_item_plain(game.sim, s.actor, sample::PISTOL, 1, {}));
  EXPECT_TRUE(sim::equip_item(game.sim, s.actor, sample::PISTOL, {}, false));
  auto edit = [&](std::string_view key, double v) {
    // An edit counts before the record's own field, so the pistol's real type, skill and
    // requirements play no part.
    set_form_field(game.field_edits, sample::PISTOL, std::string(key), ScriptValue::num(v));
  };
  edit("DNAM/animation_type", s.animation_type);
  edit("DNAM/skill", GUNS);
  edit("DNAM/strength_req", s.strength_req);
  edit("DNAM/skill_req", s.skill_req);
  auto set_value = [&](std::uint16_t code, double v) {
    // force_actor_value takes the change, not the target: to get from 30 to 50 it is given 20.
    EXPECT_TRUE(force_actor_value(game, s.actor, code, v - actor_value(game, s.actor, code).value()));
  };
  set_value(GUNS, s.skill);
  if (s.strength) set_value(AV_STRENGTH, *s.strength);
  if (s.left_crippled) set_value(LEFT_ARM, 0);
  if (s.right_crippled) set_value(RIGHT_ARM, 0);
  // With all bytes 0 no record is made, which covers the path of an actor without movement data.
  if (s.movement != std::array<std::uint8_t, 7>{}) game.movement_states[s.actor] = s.movement;
  game.player_aiming = s.aiming;
  game.player_aiming_alt = s.aiming_alt;
  const std::vector<ScriptValue> none;
  const script::CommandResult r = call_function_by_name(game, CommandContext{}, "getcalculatedactorspread", true,
                                                        s.actor, std::span<const ScriptValue>(none));
  // std::get throws when the command failed or refused, so such an answer cannot pass as a spread.
  return std::get<ScriptValue>(r.v).as_num()->value;
}

// Two cases worked out: the NPC that runs and sneaks pays 0.2 unaimed and 0.2 running but no
// standing penalty, halved to 0.2. Skill 50 against a requirement of 80 gives 0.3 + 0.3 = 0.6,
// times 0.75 is 0.45.
TEST(GunSpread, PenaltiesAddUpAndTheSkillTakesOffTheWobble) {
  struct Case {
    const char* what;
    Spread spread;
    double expected;
  };
  const std::array<std::uint8_t, 7> running_sneaking{1, 1, 1, 0, 0, 0, 0};
  const std::array<std::uint8_t, 7> walking{1, 0, 0, 0, 0, 0, 0};
  // Unless it says otherwise, the player is not aiming: the unaimed 0.2 is
  // in every player case.
  const Case cases[] = {
      {"standing", {}, (0.2 + 0.1) * 0.5},
      {"standing and aiming", {.aiming = 1}, 0.1 * 0.5},
      {"standing, the second aiming flag", {.aiming_alt = true}, 0.1 * 0.5},
      {"an NPC takes no aiming flag", {.actor = SETTLER_REF, .aiming = 1}, (0.2 + 0.1) * 0.5},
      {"walking", {.movement = walking}, (0.2 + 0.1 + 0.1) * 0.5},
      {"an NPC moving, running and sneaking", {.actor = SETTLER_REF, .movement = running_sneaking},
       (0.2 + 0.2) * 0.5},
      {"one-handed, left arm", {.left_crippled = true}, 0.3 * 0.5},
      {"one-handed, right arm", {.right_crippled = true}, (0.3 + 0.2) * 0.5},
      {"one-handed, both arms", {.left_crippled = true, .right_crippled = true}, (0.3 + 0.4) * 0.5},
      {"two-handed, one arm", {.animation_type = 7, .left_crippled = true}, (0.3 + 0.4) * 0.5},
      {"two-handed, both arms", {.animation_type = 7.9, .left_crippled = true, .right_crippled = true},
       (0.3 + 0.6) * 0.5},
      {"grenade type takes no arm penalty", {.animation_type = 10, .right_crippled = true}, 0.3 * 0.5},
      {"strength over 10 counts as 10", {.strength_req = 12, .strength = 12}, (0.3 + 0.025 * 2) * 0.5},
      {"skill below the requirement", {.skill_req = 80, .skill = 50}, (0.3 + 0.01 * 30) * (1 - 0.25)},
      {"skill above the requirement adds nothing", {.skill_req = 0, .skill = 250}, 0.3 * 0.5},
  };
  // The settings are floats widened to double, so sums of decimal literals match them only within
  // a tolerance.
  for (const Case& c : cases) EXPECT_NEAR(spread_of(c.spread), c.expected, 1e-6) << c.what;
}

TEST(GunSpread, TheFloorSettingRaisesASmallSpread) {
  testing::ActorParts parts;
  parts.set_setting("fMinGunSpreadValue", 0.5f);
  parts.set_setting("fStandingSpreadPenalty", 0.3f);
  // The sum is (0.2 + 0.3) * 0.5 = 0.25, below the floor of 0.5, so the floor is the answer.
  EXPECT_NEAR(spread_of({}, parts), 0.5, 1e-7);
  parts.set_setting("fMinGunSpreadValue", 0.01f);
  // With the low floor the sum shows again; double(0.3f) repeats the widening from float that the
  // setting goes through.
  EXPECT_NEAR(spread_of({}, parts), (0.2 + double(0.3f)) * 0.5, 1e-7);
}

TEST(GunSpread, NoWeaponOrNoReceiverGivesZero) {
  testing::DataGame g(testing::ActorParts{});
  EXPECT_EQ(actor_gun_spread(g.game, SETTLER_REF), 0);
  const std::vector<ScriptValue> none;
  // Without a receiver the command answers the number 0, not a failure.
  EXPECT_EQ(call_function_by_name(g.game, CommandContext{}, "getcalculatedactorspread", false, 0,
                                  std::span<const ScriptValue>(none)),
            script::CommandResult{ScriptValue::num(0)});
}

TEST(GunSpread, TheWeaponTablesGiveTheTypeAndSkillARecordFieldDoesNot) {
  // No DNAM field to read: the weapon's type (two-handed) and skill (Guns)
  // are those of the game data's weapon tables, as every weapon reader takes them.
  testing::ActorParts parts;
  parts.data.weapon_anim_types[sample::PISTOL] = 7;
  parts.data.weapon_skills[sample::PISTOL] = GUNS;
  testing::DataGame g(parts);
  Game& game = g.game;
  ASSERT_TRUE(sim::add_item_plain(game.sim, PLAYER_REF, sample::PISTOL, 1, {}));
  ASSERT_TRUE(sim::equip_item(game.sim, PLAYER_REF, sample::PISTOL, {}, false));
  // Only the right arm is crippled. Type 7 makes that 0.4 and the result 0.35; read as one-handed
  // it would be 0.2 and 0.25.
  for (const auto& [code, v] : {std::pair<std::uint16_t, double>{GUNS, 100}, {RIGHT_ARM, 0}})
    ASSERT_TRUE(force_actor_value(game, PLAYER_REF, code, v - actor_value(game, PLAYER_REF, code).value()));
  EXPECT_NEAR(actor_gun_spread(game, PLAYER_REF), (0.2 + 0.1 + 0.4) * 0.5, 1e-6);
}

}  // namespace
}  // namespace ziz::game
