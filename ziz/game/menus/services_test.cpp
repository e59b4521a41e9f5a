// The small services the menus give other parts of the game: caravan
// cards, change-form type names, the companion plugin's index global and
// next-frame calls.

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/game_fixture.hpp"
#include "ziz/game/functions/caravan.hpp"
#include "ziz/game/menus/change_forms.hpp"
#include "ziz/game/menus/jip_ccc.hpp"
#include "ziz/game/menus/next_frame.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// Codes without a name, whether a gap between named ones such as 5 or past the end such as 51,
// must give "UNKNOWN" and not an empty text.
TEST(ChangeFormTypeNames, NamedAndUnknownCodes) {
  struct Case {
    std::uint8_t code;
    std::string_view want;
  };
  for (const Case& c : {Case{0, "REFR"}, Case{5, "UNKNOWN"}, Case{10, "NPC_"}, Case{43, "REPU"}, Case{50, "CHAL"},
                        Case{51, "UNKNOWN"}, Case{200, "UNKNOWN"}})
    EXPECT_EQ(change_form_type_name(c.code), c.want) << int{c.code};
}

// A form counts as a card when the game data has a caravan card entry under its id, so inserting
// an empty record for 0xC001 is enough.
TEST(PlayerCards, CardsAddTwiceOtherFormsAreRefused) {
  testing::DataParts parts;
  constexpr FormId CARD = 0xC001;
  parts.data.caravan_cards.insert_or_assign(CARD, snap::CaravanCard{});
  testing::DataGame g{parts};
  ASSERT_TRUE(add_player_card(g.game, CARD));
  ASSERT_TRUE(add_player_card(g.game, CARD));
  // The player's cards are a list and not a set: adding the same card twice leaves two entries.
  EXPECT_EQ(g.game.player.caravan.cards, (std::vector<FormId>{CARD, CARD}));
  // 0xC002 has no card entry. The refusal must name the id in eight hex digits and leave the list
  // at its two cards.
  const Result<void> refused = add_player_card(g.game, 0xC002);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "0x0000C002 is not a Caravan card");
  EXPECT_EQ(g.game.player.caravan.cards.size(), 2u);
}

// The global receives the plugin's zero-based place in the load list.
TEST(CompanionControlIndex, FirstPluginOfTheNameIgnoringCase) {
  struct Case {
    std::vector<std::string> plugins;
    bool set;
    float value;
  };
  // In the first case the name matches at 3 in capitals and again at 4, and the first match wins.
  // The second case differs in its extension, .esm against .esp, so it does not match. In both
  // cases without a match the global must read 7.
  const Case cases[] = {
      {{"FalloutNV.esm", "A.esp", "B.esp", "JIP COMPANIONS COMMAND & CONTROL.ESP", "jip companions command & control.esp"},
       true, 3},
      {{"FalloutNV.esm", "JIP Companions Command & Control.esm"}, false, 7},
      {{}, false, 7},
  };
  // A fresh game for each case keeps an index set by one from showing up in the next.
  for (const Case& c : cases) {
    testing::DataGame g{testing::DataParts{}};
    EXPECT_EQ(set_jip_ccc_mod_index(c.plugins, g.game.sim), c.set);
    EXPECT_EQ(*sim::global_value(g.game.sim, testing::game_sample::CCC_GLOBAL), c.value);
  }
}

// Queues a call with mixed arguments and checks both the queued entry and the reference count of
// the array it carries.
TEST(NextFrameCalls, QueuedAfterOneFrameHoldingTheirArrays) {
  testing::DataGame g{testing::DataParts{}};
  const std::uint32_t array = script::new_array(g.game.arrays, script::ArrayKind::List, {});
  // Read before queueing, so the last check measures the change and does not depend on the count a
  // new array starts with.
  const std::uint32_t refs = script::array_get(g.game.arrays, array)->refs;
  // 999 is an array id this test did not create; it must neither stop the call from being queued
  // nor be dropped from its arguments.
  queue_call_next_frame(g.game, script::ScriptValue::ref(0x4001), std::nullopt,
                        {script::ScriptValue::num(0), script::ScriptValue::str(""), script::ScriptValue::array(array),
                         script::ScriptValue::array(999)});
  ASSERT_EQ(g.game.main_loop_callbacks.size(), 1u);
  const MainLoopCallback& call = g.game.main_loop_callbacks.back();
  EXPECT_EQ(call.trigger.v, (decltype(call.trigger.v){DeferredTrigger::AfterFrames{1}}));
  EXPECT_EQ(call.callable, script::ScriptValue::ref(0x4001));
  EXPECT_EQ(call.arguments.size(), 4u);
  // Exactly one reference is added, matching the array's single appearance among the arguments.
  EXPECT_EQ(script::array_get(g.game.arrays, array)->refs, refs + 1);
}

}  // namespace
}  // namespace ziz::game
