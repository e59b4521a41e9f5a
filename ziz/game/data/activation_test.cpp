/*
 * Checks how activation is queued, recorded, written as JSON and played as an open or close
 * animation. Most tests build a DataGame from the shared parts, set up what they need on the
 * game's state, call one operation and then read that state directly. Parts have to be changed
 * before the DataGame is built from them, while the clock is set afterwards on the game itself.
 * The JSON test needs no game, since it works on outcome values alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/rules/group_requests.hpp"
#include "ziz/game/rules/reference_activation.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;
using testing::sample::INTERIOR;
using testing::sample::ROCK;

constexpr FormId LEVER = 0xB000, GATE = 0xB001, LIGHT = 0xB002, TRAP = 0xB003, LONE = 0xB004;

// All five references share one base and one cell, and only LEVER has children. LONE therefore
// stands for the empty case.
DataParts parts() {
  DataParts p;
  for (FormId r : {LEVER, GATE, LIGHT, TRAP, LONE}) p.place(r, ROCK, "REFR", INTERIOR);
  // The three delays cover a positive, a negative and a NaN value. With the clock at 100 the first
  // child falls due at 102.5, and the other two at 100, that is at once.
  p.world.activate_children[LEVER] = {{GATE, 2.5f}, {LIGHT, -1.0f}, {TRAP, NAN}};
  return p;
}

TEST(Activation, ChildrenAreQueuedAfterTheirDelaysEachAfterItsEvent) {
  DataGame g(parts());
  Game& game = g.game;
  // A clock other than zero shows that due times are the clock plus the delay, not the bare delay.
  game.time = 100;
  // The log is counted from here, so that events already in it do not matter.
  const std::size_t events_before = game.event_log.size();
  queue_activate_children(game, LONE);  // no children: nothing
  EXPECT_EQ(game.event_log.size(), events_before);
  EXPECT_TRUE(game.due_children.empty());

  queue_activate_children(game, LEVER);
  // The queue keeps the order of the child list and is not sorted by due time: 102.5 stands ahead
  // of both 100s.
  EXPECT_EQ(game.due_children, (std::vector<DueChild>{{102.5, LEVER, GATE}, {100, LEVER, LIGHT}, {100, LEVER, TRAP}}));
  ASSERT_EQ(game.event_log.size(), events_before + 3);
  const auto* first = game.event_log[events_before].event.as<event::ActivationScheduled>();
  ASSERT_NE(first, nullptr);
  // The event carries the delay as listed, 2.5, not the due time 102.5.
  EXPECT_EQ(*first, (event::ActivationScheduled{LEVER, GATE, 2.5f}));
  EXPECT_EQ(game.event_log[events_before + 1].event.as<event::ActivationScheduled>()->linked, LIGHT);
}

TEST(Activation, TheLastActivationOfAnActorReplacesTheEarlier) {
  DataGame g(parts());
  Game& game = g.game;
  game.time = 5;
  record_last_activation(game, PLAYER_REF, LEVER);
  record_last_activation(game, GATE, LIGHT);
  game.time = 7.5;
  // As a signed 32-bit number this id is negative, -16777215, which is why the expected map casts
  // its ids.
  record_last_activation(game, PLAYER_REF, 0xFF000001);
  // Entries are kept per actor: the player's holds only the call at 7.5, while GATE's keeps its
  // time of 5.
  EXPECT_EQ(game.last_activations, (std::map<FormId, std::pair<std::int32_t, double>>{
                                       {PLAYER_REF, {static_cast<std::int32_t>(0xFF000001), 7.5}},
                                       {GATE, {static_cast<std::int32_t>(LIGHT), 5}}}));
}

TEST(Activation, OutcomeObjects) {
  namespace a = sim::activation;
  struct Case {
    // The first two members of an outcome are written as "unlocked_with" and "script", after the
    // result's own fields.
    sim::Activation outcome;
    const char* json;
  };
  // The text is compared whole, so the order of keys counts too. An unset "unlocked_with" or
  // "script" is left out, but an unset field of the result itself, such as owner, cell or placed,
  // is written as null. NaN and infinity also become null. Form ids are strings of eight
  // upper-case hex digits, and counts keep their sign.
  const Case cases[] = {
      {{0x10, std::nullopt, a::PickedUp{std::nullopt, 0x103, 3}},
       R"({"result":"picked_up","item":"0x00000103","count":3,"owner":null,"unlocked_with":"0x00000010"})"},
      {{std::nullopt, 0xAB, a::PickedUp{0x14, 0x103, -2}},
       R"({"result":"picked_up","item":"0x00000103","count":-2,"owner":"0x00000014","script":"0x000000AB"})"},
      {{std::nullopt, std::nullopt, a::OpenedContainer{0x1000}},
       R"({"result":"opened_container","container":"0x00001000"})"},
      {{std::nullopt, std::nullopt, a::Locked{255}}, R"({"result":"locked","level":255})"},
      {{std::nullopt, std::nullopt, a::Teleported{0x1002, std::nullopt, {1.5f, -2, 0}, {0, NAN, INFINITY}}},
       R"({"result":"teleported","to_door":"0x00001002","cell":null,"pos":[1.5,-2.0,0.0],"rot":[0.0,null,null]})"},
      {{std::nullopt, std::nullopt, a::Disarmed{std::nullopt, 0xFE000A01}},
       R"({"result":"disarmed","item":"0xFE000A01","placed":null})"},
      {{std::nullopt, std::nullopt, a::DoorToggled{true}}, R"({"result":"door_toggled","open":true})"},
      {{std::nullopt, std::nullopt, a::Talk{0x1001}}, R"({"result":"talk","actor":"0x00001001"})"},
      {{1, 2, a::Activated{}}, R"({"result":"activated","unlocked_with":"0x00000001","script":"0x00000002"})"},
      {{std::nullopt, std::nullopt, a::Disabled{}}, R"({"result":"disabled"})"},
      {{std::nullopt, std::nullopt, a::NoDefault{"STAT"}}, R"({"result":"no_default","sig":"STAT"})"},
  };
  for (const Case& c : cases) {
    const Result<std::string> text = to_json_text(game_json_value(c.outcome));
    // Stops here on a failed conversion, because the next line reads the text out of the result.
    ASSERT_TRUE(text) << c.json;
    EXPECT_EQ(*text, c.json);
  }
}

TEST(Activation, PlacementOfALiveReference) {
  DataParts p = parts();
  p.world.refs.at(LEVER).pos = {1, 2, 3};
  p.world.refs.at(LEVER).rot = {0, 0, 1.5f};
  DataGame g(p);
  EXPECT_EQ(ref_placement(g.game, LEVER), (Placement{{1, 2, 3}, {0, 0, 1.5f}}));
  EXPECT_EQ(ref_placement(g.game, 0xB0FF), std::nullopt);  // no such reference
}

TEST(Activation, OpenStateAndTheActivatorsSequences) {
  constexpr FormId ANIMATED = 0xB100, STILL = 0xB101, DOOR_BASE = 0xB102;
  constexpr FormId WHEEL = 0xB010, VENT = 0xB011, DOOR = 0xB012;
  DataParts p = parts();
  p.set_type(ANIMATED, "ACTI");
  p.set_type(STILL, "ACTI");
  p.set_type(DOOR_BASE, "DOOR");
  p.data.unanimated_activators.insert(STILL);
  p.place(WHEEL, ANIMATED, "REFR", INTERIOR);
  p.place(VENT, STILL, "REFR", INTERIOR);
  p.place(DOOR, DOOR_BASE, "REFR", INTERIOR);
  // The list holds an open group alone, spelled in capitals. That sets up both the match that
  // ignores case and the missing "Close".
  p.data.script_library.script_var_names["anim_group"].insert_or_assign(17, "OPEN");
  DataGame g(p);
  Game& game = g.game;
  // A request without a name shows up as an empty string, so it would still break the comparison
  // below.
  auto requests = [&] {
    std::vector<std::pair<std::string, std::uint16_t>> out;
    for (const AnimGroupRequest& r : game.group_request_history) out.emplace_back(r.name.value_or(""), r.group);
    return out;
  };

  // `changed` is the answer expected from the call, and `open` is both the state asked for and the
  // state expected afterwards.
  struct Step {
    FormId ref;
    bool open;
    bool changed;
  };
  // The order matters, since each step starts from the state the earlier ones left: the second
  // opening of WHEEL answers false only because the first one opened it.
  const Step steps[] = {
      {DOOR, false, false},  // already closed: nothing changes, nothing plays
      {DOOR, true, true},    // a door changes but plays nothing here
      {VENT, true, true},    // listed as not animated
      {VENT, false, true},
      {WHEEL, true, true},   // "Open" found in any case
      {WHEEL, true, false},
      {WHEEL, false, true},  // no "Close" group: the closing fallback
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << std::hex << s.ref << " " << s.open);
    // The answer tells whether the open state changed, not whether anything played: VENT answers
    // true yet leaves no request.
    EXPECT_EQ(play_open_close_anim(game, s.ref, s.open), Result<bool>(s.changed));
    EXPECT_EQ(game.sim.live_ref(s.ref)->open, s.open);
  }
  // Seven steps leave two requests, both for WHEEL. They carry the name as asked for, "Open", not
  // the list's "OPEN", together with the code 17 found for it.
  EXPECT_EQ(requests(), (std::vector<std::pair<std::string, std::uint16_t>>{{"Open", 17}, {"Close", 0xFF01}}));
  EXPECT_EQ(game.object_groups.at(WHEEL), (ObjectGroup{0xFF01, "Close"}));

  // An unknown reference is an error with a message, which differs from a successful answer of
  // false.
  const Result<bool> missing = play_open_close_anim(game, 0xB0FF, true);
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().message.empty());
}

}  // namespace
}  // namespace ziz::game
