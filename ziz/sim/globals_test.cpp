#include "ziz/sim/globals.hpp"

#include <gtest/gtest.h>

#include "testing/sim_world_fixtures.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;
using snap::Setting;

class Globals : public ::testing::Test {
 protected:
  testing::SnapWorld snap = testing::sample_snap_world();
  World w = new_world(snap.sim, snap.world, {});
};

TEST_F(Globals, WorldValueFirstThenPlugin) {
  EXPECT_EQ(global_value(w, GAME_HOUR), 13.5f);
  ASSERT_TRUE(set_global(w, GAME_HOUR, 20.0f));
  EXPECT_EQ(global_value(w, GAME_HOUR), 20.0f);
  EXPECT_EQ(global_value_by_name(w, "GAMEHOUR"), (std::pair<FormId, double>{GAME_HOUR, 20.0}));

  // Only plugin globals can be set; a value the world holds is read all the same.
  EXPECT_EQ(set_global(w, 0x999, 1.0f).error(), SimError::unknown_base(0x999));
  EXPECT_FALSE(w.globals.contains(0x999));
  w.globals[0x999] = 4.0f;
  EXPECT_EQ(global_value(w, 0x999), 4.0f);
  EXPECT_EQ(global_value(w, 0x998).error().message(), "unknown base form 0x00000998");
  EXPECT_EQ(global_value_by_name(w, "NoSuchGlobal").error().message(),
            "the global NoSuchGlobal is not defined by any plugin");
}

// A 32-bit float rounds ids of 2^24 and up (0x0100ABCD to 0x0100ABCC); a
// global set to a form id keeps every bit of it.
TEST_F(Globals, FormIdsAreStoredWhole) {
  for (const FormId id : {FormId{0x0100ABCD}, FormId{0xFF000801}, FormId{0x01000001}, FormId{0x14}}) {
    ASSERT_TRUE(set_global_form_id(w, CHANCE_GLOBAL, id));
    EXPECT_EQ(global_value(w, CHANCE_GLOBAL), static_cast<double>(id)) << id;
    EXPECT_EQ(global_value_by_name(w, "chanceglobal"),
              (std::pair<FormId, double>{CHANCE_GLOBAL, static_cast<double>(id)}))
        << id;
  }
  // A number is still the 32-bit float it was given as.
  ASSERT_TRUE(set_global(w, CHANCE_GLOBAL, 2.7f));
  EXPECT_EQ(global_value(w, CHANCE_GLOBAL), static_cast<double>(2.7f));

  // A global no plugin defines refuses a form id as it refuses a number.
  EXPECT_EQ(set_global_form_id(w, 0x999, 0x0100ABCD).error(), SimError::unknown_base(0x999));
  EXPECT_FALSE(w.globals.contains(0x999));
}

TEST_F(Globals, SettingAClockGlobalDropsItsPreciseValue) {
  // A number and a form id stored whole drop them alike.
  using Setter = SimResult<void> (*)(World&, FormId);
  const Setter setters[] = {
      [](World& v, FormId id) { return set_global(v, id, 14.0f); },
      [](World& v, FormId id) { return set_global_form_id(v, id, 0x0100ABCD); },
  };
  for (const Setter set : setters) {
    w.clock_hour = ClockPair{13.5, 13.5f};
    w.clock_days_passed = ClockPair{3.25, 3.25f};
    ASSERT_TRUE(set(w, DAYS_PASSED));
    EXPECT_TRUE(w.clock_hour);
    EXPECT_FALSE(w.clock_days_passed);
    ASSERT_TRUE(set(w, GAME_HOUR));
    EXPECT_FALSE(w.clock_hour);
  }
  // The clock reads its globals as 32-bit floats.
  EXPECT_EQ(clock_globals(w)->hour, 16821196.0f);
}

TEST_F(Globals, SettingLookupOrder) {
  EXPECT_EQ(*game_setting(w, "iBarterLevel"), Setting(std::in_place_index<1>, 5));
  EXPECT_EQ(game_setting_f32(w, "IBARTERLEVEL"), 5.0f);
  EXPECT_EQ(game_setting_f32(w, "sGreeting"), std::nullopt);
  EXPECT_EQ(game_setting(w, "fNoSuchSetting"), nullptr);
  // Built-in entries answer in any case when nothing else defines them.
  EXPECT_EQ(game_setting_f32(w, "FCOMBATENVIRONMENTBLOODCHANCE"), 0.75f);
  EXPECT_EQ(*game_setting(w, "iAntiCheatDuration"), Setting(std::in_place_index<1>, 60));
}

TEST_F(Globals, SettingTakesOnlyItsDeclaredKind) {
  struct Case {
    const char* name;
    Setting value;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {"iBarterLevel", Setting(std::in_place_index<0>, 2.0f),
       "the game setting iBarterLevel holds another kind of value"},
      {"iBarterLevel", Setting(std::in_place_index<1>, 9), nullptr},
      {"iAntiCheatDuration", Setting(std::in_place_index<1>, 5), nullptr},
      {"fSeenDataUpdateRadius", Setting(std::in_place_index<1>, 5),
       "the game setting fSeenDataUpdateRadius holds another kind of value"},
      {"bBlob", Setting(std::in_place_index<3>, std::vector<std::uint8_t>{9}),
       "the game setting bBlob holds another kind of value"},
      {"sGreeting", Setting(std::in_place_index<2>, std::string("Hi")), nullptr},
      {"fNoSuchSetting", Setting(std::in_place_index<0>, 1.0f),
       "the game setting fNoSuchSetting is not defined by any plugin"},
  };
  for (const Case& c : cases) {
    auto before = w.setting_overrides;
    auto got = set_game_setting(w, c.name, c.value);
    if (c.error == nullptr) {
      ASSERT_TRUE(got) << c.name;
      EXPECT_EQ(*game_setting(w, c.name), c.value) << c.name;
    } else {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().message(), c.error);
      EXPECT_EQ(w.setting_overrides, before) << c.name;
    }
  }
  EXPECT_EQ(game_setting_f32(w, "ibarterlevel"), 9.0f);
  EXPECT_TRUE(w.setting_overrides.contains("ianticheatduration"));
}

TEST_F(Globals, ClockGlobalsNeedAllFive) {
  auto c = clock_globals(w);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, (Clock{2281, 9, 19, 13.5f, 3.25f}));
  snap::SimData no_day = testing::sample_sim_data();
  no_day.global_ids.erase("gameday");
  World v = new_world(no_day, snap.world, {});
  EXPECT_EQ(clock_globals(v).error(), SimError::global_undefined("GameDay"));

  // A name whose global no plugin defines is undefined, whatever the world holds.
  snap::SimData no_month = testing::sample_sim_data();
  no_month.global_values.erase(GAME_MONTH);
  World u = new_world(no_month, snap.world, {});
  u.globals[GAME_MONTH] = 4;
  EXPECT_EQ(global_value_by_name(u, "gameMonth").error(), SimError::global_undefined("gameMonth"));
  EXPECT_EQ(global_value(u, GAME_MONTH), 4.0f);
}

}  // namespace
}  // namespace ziz::sim
