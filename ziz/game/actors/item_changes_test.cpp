/*
 * Checks the inventory commands against a sample world, along two routes. Most tests run console
 * text, which covers parsing, the handler and the error list together. The others call a handler
 * by its opcode, which allows arguments and script owners that are set up by hand. Results are
 * read back from the inventories and from the event log, since a change and its event must agree.
 */
#include "ziz/game/actors/item_changes.hpp"

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

// The rock in the middle is what makes the list useful: it shows that the member before it is kept
// and the member after it is never reached.
constexpr FormId KIT = 0x6800;  // FLST: a stimpak, a rock (no inventory item) and a hat
constexpr std::uint16_t REMOVE_ME = 0x10a5, REMOVE_ITEM = 0x1052, ADD_ITEM = 0x1002;

class ItemChanges : public ::testing::Test {
 protected:
  testing::ActorParts parts;
  std::optional<testing::DataGame> g;

  // Console scripts need the names and parameter types declared here. RemoveMe is not declared,
  // because its tests call the handler directly.
  ItemChanges() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(KIT, "Kit", "FLST");
    parts.data.form_lists.insert_or_assign(KIT, snap::IdList{sample::STIMPAK, sample::ROCK, sample::HAT});
    for (const char* f : {"AddItem", "RemoveItem"}) parts.declare(f, {"form", "Integer", "Integer"});
    parts.declare("AddItemHealthPercent", {"form", "Integer", "Float", "Integer"});
    parts.declare("GetItemCount", {"form"});
  }
  // Builds the game on first use, so a test can still change parts before that, and g.reset()
  // gives the next case an untouched world.
  Game& game() {
    if (!g) g.emplace(parts);
    return g->game;
  }
  // A count the world refuses shows as -1, which cannot be mistaken for an empty inventory.
  std::int32_t held(FormId ref, FormId item) { return sim::item_count(game().sim, ref, item).value_or(-1); }
  // Gives one entry per stack, not per item, with nullopt for a stack that stores no condition. An
  // unreadable inventory gives an empty list.
  std::vector<std::optional<float>> conditions(FormId ref, FormId item) {
    std::vector<std::optional<float>> out;
    auto inv = sim::inventory_mut(game().sim, ref);
    if (!inv) return out;
    if (auto it = (*inv)->items.find(item); it != (*inv)->items.end())
      for (const auto& s : it->second) out.push_back(s.extra.condition);
    return out;
  }
  // Picks the events of one type out of the log, in the order they were recorded.
  template <class E>
  std::vector<E> events() {
    std::vector<E> out;
    for (const LoggedEvent& e : game().event_log)
      if (const auto* x = e.event.template as<E>()) out.push_back(*x);
    return out;
  }
  // Runs the handler straight from the opcode table, so a failure comes back as the result and not
  // in a script's error list.
  CallResult call(std::uint16_t opcode, const ScriptCall& c, std::vector<script::CallArg> args) {
    return vanilla_function_by_opcode(opcode)->handler(game(), c, args);
  }
};

// A handler's failure is listed in function_errors while the script itself runs on without an
// error, so both are checked.
TEST_F(ItemChanges, AddAndRemoveThroughScripts) {
  struct Case {
    const char* source;
    FormId item;
    std::int32_t change;  // of the player's count of the item
    std::vector<std::string> errors = {};
  };
  const Case cases[] = {
      {"player.AddItem Stimpak 3", sample::STIMPAK, 3},
      {"player.AddItem Stimpak 2 1", sample::STIMPAK, 2},
      {"player.AddItem Stimpak 0", sample::STIMPAK, 0, {"count must be positive, got 0"}},
      {"player.AddItem Stimpak -2", sample::STIMPAK, 0, {"count must be positive, got -2"}},
      {"player.AddItem Rock 1", sample::ROCK, 0, {"0x00000600 is not an inventory item"}},
      {"player.RemoveItem Stimpak 2", sample::STIMPAK, -2},
      {"player.RemoveItem Stimpak 50", sample::STIMPAK, -3},  // all it had
      {"player.RemoveItem Pistol 1", sample::PISTOL, 0},       // none held: no error
      {"player.RemoveItem Stimpak -1", sample::STIMPAK, 0, {"count must be positive, got -1"}},
      {"AddItem Stimpak 1", sample::STIMPAK, 0, {"no calling reference"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Every case starts from a new game, so the changes are independent: removing 50 takes the 3
    // stimpaks the player starts with, whatever earlier cases added.
    g.reset();
    const std::int32_t before = held(PLAYER_REF, c.item);
    const testing::ScriptOutcome out = testing::run_console(game(), c.source);
    ASSERT_FALSE(out.error) << *out.error;
    EXPECT_EQ(out.function_errors, c.errors);
    EXPECT_EQ(held(PLAYER_REF, c.item), before + c.change);
  }
  // One event per change, with what the world did and the hidden flag.
  g.reset();
  testing::run_console(game(), "player.AddItem Stimpak 2 1\nplayer.RemoveItem Stimpak 50\nplayer.RemoveItem Pistol 1");
  EXPECT_EQ(events<event::ItemsAdded>(), (std::vector{event::ItemsAdded{PLAYER_REF, sample::STIMPAK, 2, true}}));
  // The 3 stimpaks from the start and the 2 just added make 5, not the 50 asked for. The pistol,
  // of which none was held, leaves no event.
  EXPECT_EQ(events<event::ItemsRemoved>(), (std::vector{event::ItemsRemoved{PLAYER_REF, sample::STIMPAK, 5, false}}));
}

// Members before the refused one keep their effect and their event; there is no rollback of a
// partly added list.
TEST_F(ItemChanges, AFormListStopsAtTheFirstItemTheWorldRefuses) {
  const std::int32_t stimpaks = held(PLAYER_REF, sample::STIMPAK);
  const testing::ScriptOutcome out = testing::run_console(game(), "player.AddItem Kit 1");
  EXPECT_EQ(out.function_errors, std::vector<std::string>{"0x00000600 is not an inventory item"});
  EXPECT_EQ(held(PLAYER_REF, sample::STIMPAK), stimpaks + 1);
  EXPECT_EQ(held(PLAYER_REF, sample::HAT), 0);
  EXPECT_EQ(events<event::ItemsAdded>(), (std::vector{event::ItemsAdded{PLAYER_REF, sample::STIMPAK, 1, false}}));
}

// Weapons and armour from AddItem get 0.999, while AddItemHealthPercent stores the clamped health,
// so -3 gives 0 and 1 gives no stored condition. Two hats added together form one stack and
// therefore one entry.
TEST_F(ItemChanges, ConditionsOfAddedItems) {
  struct Case {
    const char* source;
    FormId item;
    std::vector<std::optional<float>> conditions;
  };
  const Case cases[] = {
      {"player.AddItem Pistol 1", sample::PISTOL, {0.999f}},
      {"player.AddItemHealthPercent Pistol 1 0.5", sample::PISTOL, {0.5f}},
      {"player.AddItemHealthPercent Pistol 1 1", sample::PISTOL, {std::nullopt}},
      {"player.AddItemHealthPercent Pistol 1 -3", sample::PISTOL, {0.0f}},
      {"player.AddItem Hat 2", sample::HAT, {0.999f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    g.reset();
    const testing::ScriptOutcome out = testing::run_console(game(), c.source);
    ASSERT_FALSE(out.error) << *out.error;
    EXPECT_TRUE(out.function_errors.empty()) << out.function_errors.front();
    EXPECT_EQ(conditions(PLAYER_REF, c.item), c.conditions);
  }
}

// Fixes the order in which arguments are read, which scripts can notice through the errors they
// get.
TEST_F(ItemChanges, ArgumentRulesOfTheHandlers) {
  // RemoveItem of nothing reads no item; AddItem on the replaying player reads nothing at all.
  EXPECT_EQ(call(REMOVE_ITEM, testing::call_on(PLAYER_REF), {testing::text_arg("no item"), testing::num_arg(0)}),
            CallValue::num(0));
  game().coop_replay = true;
  EXPECT_EQ(call(ADD_ITEM, testing::call_on(PLAYER_REF), {}), CallValue::num(0));
  EXPECT_TRUE(events<event::ItemsAdded>().empty());
  // The replay exception covers the player alone. The chest is handled normally, and with no
  // arguments the count is the first one missed.
  EXPECT_EQ(call(ADD_ITEM, testing::call_on(sample::CHEST_REF), {}).error().message, "parameter 2 is missing");
}

TEST_F(ItemChanges, RemoveMeMovesTheItemAndStopsTheScript) {
  ScriptCall own = testing::call_on(std::nullopt, REMOVE_ME);
  // Stands in for a script running on a stimpak inside the chest; the call itself has no calling
  // reference.
  own.var_owner = InstanceOwner::held_item(sample::CHEST_REF, sample::STIMPAK);
  const std::int32_t in_chest = held(sample::CHEST_REF, sample::STIMPAK);
  const std::int32_t on_player = held(PLAYER_REF, sample::STIMPAK);

  // A target that cannot take it: the chest keeps it.
  const CallResult refused = call(REMOVE_ME, own, {testing::ref_arg(sample::ROCK_REF)});
  // The target refuses before anything is taken, so the chest's count, the event log and the stop
  // request must all be untouched.
  ASSERT_FALSE(refused);
  EXPECT_EQ(held(sample::CHEST_REF, sample::STIMPAK), in_chest);
  EXPECT_TRUE(events<event::ItemsRemoved>().empty());
  EXPECT_FALSE(game().stop_requested);

  ASSERT_TRUE(call(REMOVE_ME, own, {testing::ref_arg(PLAYER_REF)}));
  EXPECT_EQ(held(sample::CHEST_REF, sample::STIMPAK), in_chest - 1);
  EXPECT_EQ(held(PLAYER_REF, sample::STIMPAK), on_player + 1);
  EXPECT_EQ(events<event::ItemsRemoved>(), (std::vector{event::ItemsRemoved{sample::CHEST_REF, sample::STIMPAK, 1, true}}));
  // Both events carry the hidden flag, though the script passed none.
  EXPECT_EQ(events<event::ItemsAdded>(), (std::vector{event::ItemsAdded{PLAYER_REF, sample::STIMPAK, 1, true}}));
  EXPECT_TRUE(game().stop_requested);

  // The last one leaves no script variables behind; a target that is no form is ignored.
  game().instances[*own.var_owner] = ScriptInstance{};
  // Starts at 1 because one stimpak has already gone to the player. The text argument is no form,
  // so each call just removes an item from the chest. The stop request set earlier does not hold
  // back direct calls.
  for (std::int32_t i = 1; i < in_chest; ++i) ASSERT_TRUE(call(REMOVE_ME, own, {testing::text_arg("nowhere")}));
  EXPECT_EQ(held(sample::CHEST_REF, sample::STIMPAK), 0);
  // The variables go when the last stimpak leaves, since they are kept per container and item.
  EXPECT_FALSE(game().instances.contains(*own.var_owner));

  ScriptCall quest = testing::call_on(std::nullopt, REMOVE_ME);
  // A quest owns variables too, but has no container and no item to remove.
  quest.var_owner = InstanceOwner::quest(0x9000);
  EXPECT_EQ(call(REMOVE_ME, quest, {}).error().message, "RemoveMe outside the script of an inventory item");
}

TEST_F(ItemChanges, RemoveMeGivesOnlyWhatTheContainerGaveUp) {
  // A script that runs on after its item left: each further call finds the
  // chest empty, and the player must not get a stimpak from nowhere.
  ScriptCall own = testing::call_on(std::nullopt, REMOVE_ME);
  own.var_owner = InstanceOwner::held_item(sample::CHEST_REF, sample::STIMPAK);
  const std::int32_t in_chest = held(sample::CHEST_REF, sample::STIMPAK);
  const std::int32_t on_player = held(PLAYER_REF, sample::STIMPAK);
  ASSERT_GE(in_chest, 1);
  // The last three calls find the chest empty. They still succeed, but the stimpak given to the
  // player first is taken back each time.
  for (std::int32_t i = 0; i < in_chest + 3; ++i) ASSERT_TRUE(call(REMOVE_ME, own, {testing::ref_arg(PLAYER_REF)}));
  EXPECT_EQ(held(sample::CHEST_REF, sample::STIMPAK), 0);
  EXPECT_EQ(held(PLAYER_REF, sample::STIMPAK), on_player + in_chest);
  // The three empty calls must leave no trace: a gift that was taken back is not logged as added,
  // and nothing is logged as removed.
  EXPECT_EQ(events<event::ItemsAdded>().size(), static_cast<std::size_t>(in_chest));
  EXPECT_EQ(events<event::ItemsRemoved>().size(), static_cast<std::size_t>(in_chest));
}

}  // namespace
}  // namespace ziz::game
