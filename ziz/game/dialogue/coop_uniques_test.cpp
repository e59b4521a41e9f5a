#include "ziz/game/dialogue/coop_uniques.hpp"

#include <array>
#include <chrono>
#include <regex>

#include <gtest/gtest.h>

#include "testing/coop_fixture.hpp"
#include "testing/cpu_time.hpp"
#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::Body;
using testing::F;
using testing::int_arg;
using Calls = std::vector<CollectedCall>;

constexpr FormId SWORD = 0x7001, ARMOR = 0x7002, TOKEN = 0x7003;

script::Arg var_arg() { return script::Arg(script::Arg::Var{script::VarRef{std::nullopt, script::VarSlot::Local{1, script::VarLetter::Float}}}); }

TEST(CoopRewardCalls, EachFunctionCollectsTheFormsItNames) {
  testing::CoopParts p;
  struct Case {
    const char* name;
    std::vector<testing::Param> params;
    std::optional<FormId> on;
    Calls expected;
  };
  const Case cases[] = {
      {"AddItem", {F{SWORD}, int_arg(1)}, {}, {{RewardCall::Give, SWORD}}},
      {"additemhealthpercent", {F{SWORD}, int_arg(1), int_arg(50)}, {}, {{RewardCall::Give, SWORD}}},
      {"PlaceAtMe", {F{SWORD}, F{ARMOR}}, {}, {{RewardCall::Place, SWORD}, {RewardCall::Place, ARMOR}}},
      {"AddItemToLeveledList", {F{TOKEN}, int_arg(1), F{SWORD}}, {}, {{RewardCall::Place, TOKEN}, {RewardCall::Place, SWORD}}},
      {"AddPerk", {F{TOKEN}}, {}, {{RewardCall::Perk, TOKEN}}},
      {"AddSpell", {F{TOKEN}}, {}, {{RewardCall::Spell, TOKEN}}},
      {"RemoveItem", {F{CAPS}, int_arg(100)}, {}, {{RewardCall::Remove, CAPS}}},
      // Only the first parameter names the thing given.
      {"AddItem", {int_arg(1), F{SWORD}}, {}, {}},
      {"AddItem", {var_arg()}, {}, {}},
      {"RemoveItem", {}, {}, {}},
      {"SetPlayerTeammate", {int_arg(1)}, {}, {{RewardCall::Teammate, 0}}},
      {"SetPlayerTeammate", {int_arg(1)}, TOKEN, {{RewardCall::Teammate, TOKEN}}},
      {"SetStage", {F{TOKEN}, int_arg(10)}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body b;
    const script::Call call = b.make_call(c.name, c.params, c.on);
    std::vector<script::RefSlot> refs;
    for (FormId f : b.refs) refs.emplace_back(script::RefSlot::Form{f});
    Calls out;
    classify_reward_call(p.data, refs, call, out);
    EXPECT_EQ(out, c.expected);
  }

  // Names are compared without case.
  {
    Body b;
    const script::Call call = b.make_call("AddSpell", {F{TOKEN}});
    p.data.script_library.functions.at(call.opcode).name = "ADDSPELL";
    Calls out;
    classify_reward_call(p.data, std::vector<script::RefSlot>{script::RefSlot::Form{TOKEN}}, call, out);
    EXPECT_EQ(out, (Calls{{RewardCall::Spell, TOKEN}}));
  }

  // A reference-list entry that is no form, or no entry at all, names nothing.
  const std::vector<script::RefSlot> refs{script::RefSlot::Local{0}, script::RefSlot::Unmapped{SWORD},
                                          script::RefSlot::Form{ARMOR}};
  Body b;
  script::Call call = b.make_call("AddItem", {script::Arg(script::Arg::Ref{1})});
  Calls out;
  for (const std::uint16_t entry : std::array<std::uint16_t, 4>{0, 1, 2, 4}) {
    call.args[0] = script::Arg::Ref{entry};
    classify_reward_call(p.data, refs, call, out);
  }
  script::Call teammate = b.make_call("SetPlayerTeammate");
  for (const std::uint16_t entry : std::array<std::uint16_t, 3>{1, 2, 9}) {
    teammate.on = entry;
    classify_reward_call(p.data, refs, teammate, out);
  }
  EXPECT_TRUE(out.empty());
  call.args[0] = script::Arg::Ref{3};
  classify_reward_call(p.data, refs, call, out);
  EXPECT_EQ(out, (Calls{{RewardCall::Give, ARMOR}}));

  // An opcode the command catalogue lacks names nothing.
  call.opcode = 0x1FFF;
  out.clear();
  classify_reward_call(p.data, refs, call, out);
  EXPECT_TRUE(out.empty());
}

TEST(CoopRewardCalls, TheWalkGoesIntoEveryBranchAndLoop) {
  testing::CoopParts p;
  Body b;
  auto give = [&](FormId f) { return b.make_call("AddItem", {F{f}}); };
  auto token = [](script::Call c) { return script::Token(script::Token::Call{std::move(c)}); };
  const FormId A = 0x10, B = 0x11, C = 0x12, D = 0x13, E = 0x14, G = 0x15, H = 0x16, I = 0x17, J = 0x18;
  script::Arm first{{token(give(A))}, {script::Stmt::Call{give(B)}}};
  script::Arm second{{token(give(C))}, {}};
  std::vector<script::Stmt> statements{
      script::Stmt::Set{{}, {token(give(D)), script::Token(script::Token::Op{script::Op::Add})}},
      script::Stmt::If{{first, second}, std::vector<script::Stmt>{script::Stmt::Call{give(E)}}},
      script::Stmt::While{{}, {script::Stmt::Call{give(G)}}},
      script::Stmt::ForEach{{}, {script::Stmt::Call{give(H)}}},
      // A stray else's condition and the extender's expressions are not looked into.
      script::Stmt::Unmatched{script::Marker::ElseIf, std::nullopt, std::vector<script::Token>{token(give(I))}},
      script::Stmt::Eval{script::XExpr::Call{script::XCall{std::nullopt, script::FuncId::Opcode{give(J).opcode}, {}}}},
      script::Stmt::Return{},
  };
  const snap::CompiledScript unit = testing::compiled_script("walk", {}, b.refs);
  Calls out;
  collect_reward_calls(p.data, unit, statements, out);
  EXPECT_EQ(out, (Calls{{RewardCall::Give, D}, {RewardCall::Give, A}, {RewardCall::Give, B}, {RewardCall::Give, C},
                        {RewardCall::Give, E}, {RewardCall::Give, G}, {RewardCall::Give, H}}));
}

// Quests, items and scripts that settle which quest rewards are unique.
namespace rewards {
constexpr FormId Q_A = 0x7100, Q_B = 0x7101, Q_C = 0x7102, Q_TRADE = 0x7103, Q_HOLDER = 0x7104, Q_TWIN1 = 0x7105,
                 Q_TWIN2 = 0x7106;
constexpr FormId SCRIPT_A = 0x7200, SCRIPT_TRADE = 0x7201, SCRIPT_HOLDER = 0x7202, SCRIPT_TWIN = 0x7203,
                 SCRIPT_OBJECT = 0x7204, SCRIPT_ELSEWHERE = 0x7205;
constexpr FormId INFO_C = 0x7300, INFO_LOOSE = 0x7301, INFO_OTHER_UNIT = 0x7302;
constexpr FormId PERK = 0x7400, PLAYABLE_PERK = 0x7401, SPELL = 0x7402, FORM_LIST = 0x7403;
constexpr FormId SHARED = 0x7010, LOAN = 0x7011, PLACED = 0x7012, IN_CHEST = 0x7013, IN_LEVELED = 0x7014,
                 CRAFTED = 0x7015, INGREDIENT = 0x7016, TRADED = 0x7017, HOLDER_ITEM = 0x7018, LISTED = 0x7019,
                 DROPPED = 0x701A, OBJECT_PLACED = 0x701B, TWIN_ITEM = 0x701C, LOOSE_ITEM = 0x701D,
                 STATUE = 0x701E, CARRIED = 0x701F;
constexpr FormId CHEST = 0x7500, LIST = 0x7501, TRADER = 0x7502;
constexpr FormId RECIPE = 0x7600;

testing::CoopParts parts() {
  testing::CoopParts p;
  for (FormId f : {SWORD, ARMOR, SHARED, LOAN, PLACED, IN_CHEST, IN_LEVELED, CRAFTED, INGREDIENT, TRADED, HOLDER_ITEM,
                   LISTED, DROPPED, OBJECT_PLACED, TWIN_ITEM, LOOSE_ITEM, CARRIED})
    p.item(f);
  p.base(STATUE, "STAT", snap::BasePlain{});
  p.base(CHEST, "CONT", snap::BaseContainer{false, {snap::InventoryEntry{IN_CHEST, 1, {}}}});
  p.base(TRADER, "NPC_", snap::BaseActor{{snap::InventoryEntry{CARRIED, 1, {}}}, std::nullopt});
  snap::BaseLeveled leveled;
  leveled.entries = {snap::BaseLeveledEntry{1, IN_LEVELED, 1, std::nullopt}};
  p.base(LIST, "LVLI", leveled);
  p.place(0x7511, PLACED, "REFR", testing::sample::CELL);
  snap::RecipeData recipe;
  recipe.pairs_a = {{INGREDIENT, 2}};
  recipe.pairs_b = {{CRAFTED, 1}};
  p.data.recipes.insert_or_assign(RECIPE, recipe);
  p.data.perks.insert_or_assign(PERK, snap::PerkData{});
  snap::PerkData playable;
  playable.playable = true;
  p.data.perks.insert_or_assign(PLAYABLE_PERK, playable);
  p.data.form_lists.insert_or_assign(FORM_LIST, snap::IdList{LISTED});

  p.quest(Q_A);
  p.quest(Q_B);
  p.quest(Q_C);
  p.quest(Q_TRADE);
  // A start-game quest without name, stages or objectives only holds a script.
  p.quest(Q_HOLDER, {}, 1).name = "  ";
  p.quest(Q_TWIN1);
  p.quest(Q_TWIN2);

  p.quest_script(Q_A, SCRIPT_A,
                 Body{}
                     .call("AddItem", {F{SWORD}, int_arg(1)})
                     .call("AddItem", {F{SHARED}, int_arg(1)})
                     .call("AddItem", {F{LOAN}, int_arg(1)})
                     .call("RemoveItem", {F{LOAN}, int_arg(1)})
                     .call("AddItem", {F{PLACED}, int_arg(1)})
                     .call("AddItem", {F{IN_CHEST}, int_arg(1)})
                     .call("AddItem", {F{IN_LEVELED}, int_arg(1)})
                     .call("AddItem", {F{CARRIED}, int_arg(1)})
                     .call("AddItem", {F{CRAFTED}, int_arg(1)})
                     .call("AddItem", {F{INGREDIENT}, int_arg(1)})
                     .call("AddItem", {F{FORM_LIST}, int_arg(1)})
                     .call("PlaceAtMe", {F{DROPPED}, int_arg(1)})
                     .call("AddItem", {F{STATUE}, int_arg(1)})
                     .call("AddItem", {F{LOOSE_ITEM}, int_arg(1)}));
  p.stage_result(Q_B, 10,
                 Body{}
                     .call("AddItem", {F{SHARED}, int_arg(1)})
                     .call("AddItem", {F{LISTED}, int_arg(1)})
                     .call("AddPerk", {F{PERK}})
                     .call("AddPerk", {F{PLAYABLE_PERK}})
                     .call("AddSpell", {F{SPELL}})
                     .call("AddItem", {F{OBJECT_PLACED}, int_arg(1)}));
  p.info(INFO_C, Q_C);
  p.info_result(INFO_C, Body{}.call("AddItem", {F{ARMOR}, int_arg(1)}).call("AddItem", {F{TRADED}, int_arg(1)}));
  // Selling takes the player's caps: what the seller hands out is not earned.
  p.quest_script(Q_TRADE, SCRIPT_TRADE,
                 Body{}.call("RemoveItem", {F{CAPS}, int_arg(10)}).call("AddItem", {F{TRADED}, int_arg(1)}));
  p.quest_script(Q_HOLDER, SCRIPT_HOLDER, Body{}.call("AddItem", {F{HOLDER_ITEM}, int_arg(1)}));
  // A script shared by two quests belongs to neither.
  p.object_script(SCRIPT_TWIN, {Q_TWIN1, Q_TWIN2}, Body{}.call("AddItem", {F{TWIN_ITEM}, int_arg(1)}));
  p.object_script(SCRIPT_OBJECT, {TRADER}, Body{}.call("PlaceAtMe", {F{OBJECT_PLACED}}));
  // An info without a quest may hand out anything.
  p.info(INFO_LOOSE, std::nullopt);
  p.info_result(INFO_LOOSE, Body{}.call("AddItem", {F{LOOSE_ITEM}, int_arg(1)}));

  // Units that their owner does not run count for nothing: a stage unit no
  // log entry names, a script unit its form's index does not point to, an
  // info's unit that is not the info's result script.
  p.unit(script::UnitOwner::QuestStage{Q_B, 20, 0}, Body{}.call("AddItem", {F{SWORD}, int_arg(1)}));
  p.unit(script::UnitOwner::Script{SCRIPT_ELSEWHERE}, Body{}.call("AddItem", {F{SWORD}, int_arg(1)}));
  p.unit(script::UnitOwner::Script{SCRIPT_A}, Body{}.call("AddItem", {F{SWORD}, int_arg(1)}));
  p.info(INFO_OTHER_UNIT, Q_B);
  p.unit(script::UnitOwner::DialogueResult{INFO_OTHER_UNIT, true}, Body{}.call("AddItem", {F{ARMOR}, int_arg(1)}));
  return p;
}

}  // namespace rewards

TEST(CoopUniquesIndex, OnlyWhatOneQuestAloneHandsOutIsAUniqueReward) {
  using namespace rewards;
  const testing::DataGame g(parts());
  const CoopUniques index = coop_uniques_index(g.cooked->data, g.cooked->sim, g.cooked->world);
  EXPECT_EQ(index.rewards, (std::map<FormId, CoopReward>{
                               {SWORD, {RewardKind::Item, Q_A}},
                               {ARMOR, {RewardKind::Item, Q_C}},
                               {INGREDIENT, {RewardKind::Item, Q_A}},  // what a recipe uses, not what it makes
                               {PERK, {RewardKind::Perk, Q_B}},
                               {SPELL, {RewardKind::Spell, Q_B}},
                           }));
  EXPECT_TRUE(index.companion_perks.empty());
}

TEST(CoopUniquesIndex, ANamedQuestWithStagesIsNoScriptHolder) {
  using namespace rewards;
  // The same start-game quest with a name, or with a stage, hands out its
  // item as a reward.
  for (const bool named : {true, false}) {
    testing::CoopParts p = parts();
    snap::QuestData& holder = p.data.quests.at(rewards::Q_HOLDER);
    if (named) {
      holder.name = "Holder";
    } else {
      holder.stages[10] = {snap::QuestStageEntry{}};
    }
    const testing::DataGame g(p);
    const CoopUniques index = coop_uniques_index(g.cooked->data, g.cooked->sim, g.cooked->world);
    ASSERT_TRUE(index.rewards.contains(HOLDER_ITEM)) << named;
    EXPECT_EQ(index.rewards.at(HOLDER_ITEM), (CoopReward{RewardKind::Item, Q_HOLDER}));
  }
}

// Companions: actors made teammates, the quests they alone speak for, and
// the companion perks of the load order.
namespace companions {
constexpr FormId BOONE = 0x7600, CASS = 0x7601, EDE = 0x7602, VERONICA = 0x7603, STRANGER = 0x7604, GHOST = 0x7605;
constexpr FormId BOONE_REF = 0x7610;
constexpr FormId Q_BOONE = 0x7700, Q_PAIR = 0x7701, Q_MIXED = 0x7702, Q_TALK = 0x7703, Q_VERONICA = 0x7704;
constexpr FormId TEAM_SCRIPT = 0x7800;
constexpr FormId PERK_BOONE = 0x7900, PERK_PAIR = 0x7901, PERK_MIXED = 0x7902, PERK_TALK = 0x7903,
                 PERK_VERONICA = 0x7904, SPOTTING = 0x7905;

snap::Condition get_is_id(FormId form, bool on_subject = true) {
  snap::Condition c;
  c.function = 72;
  if (!on_subject) c.run_on = snap::RunOnTarget{};
  c.params = {snap::ArgValue(snap::Value(std::uint32_t{form}))};
  c.operand = 1.0;
  return c;
}

testing::CoopParts parts() {
  testing::CoopParts p;
  for (FormId actor : {BOONE, CASS, EDE, VERONICA, STRANGER}) p.base(actor, "NPC_", snap::BaseActor{});
  p.place(BOONE_REF, BOONE, "ACHR", testing::sample::CELL);
  for (FormId perk : {PERK_BOONE, PERK_PAIR, PERK_MIXED, PERK_TALK, PERK_VERONICA, SPOTTING})
    p.data.perks.insert_or_assign(perk, snap::PerkData{});
  p.name(SPOTTING, "Spotting", "PERK");

  // Boone is made a teammate through his placed reference; every line of
  // his quest is his, by speaker field or by a condition on the speaker.
  p.quest(Q_BOONE);
  p.stage_result(Q_BOONE, 10,
                 Body{}.call("SetPlayerTeammate", {int_arg(1)}, BOONE_REF).call("AddPerk", {F{PERK_BOONE}}));
  p.info(0x7A00, Q_BOONE, BOONE);
  p.info(0x7A01, Q_BOONE).conditions = {get_is_id(BOONE)};
  p.info(0x7A02, Q_BOONE, BOONE).conditions = {get_is_id(STRANGER, false)};  // on the target: the field holds
  p.info(0x7A03, Q_BOONE, GHOST);  // no such form: no speaker
  p.info(0x7A04, Q_BOONE);         // no speaker

  // A script that makes its own reference a teammate makes every form that
  // uses it a companion.
  p.object_script(TEAM_SCRIPT, {CASS, EDE}, Body{}.call("SetPlayerTeammate", {int_arg(1)}));
  p.quest(Q_PAIR);
  p.stage_result(Q_PAIR, 10, Body{}.call("AddPerk", {F{PERK_PAIR}}));
  p.info(0x7A10, Q_PAIR, CASS);
  p.info(0x7A11, Q_PAIR, EDE);

  // One stranger's line keeps a quest from being a companion's.
  p.quest(Q_MIXED);
  p.stage_result(Q_MIXED, 10, Body{}.call("AddPerk", {F{PERK_MIXED}}).call("AddPerk", {F{SPOTTING}}));
  p.info(0x7A20, Q_MIXED, CASS);
  p.info(0x7A21, Q_MIXED, STRANGER);

  // ...but a perk a companion gives in a line of its own is the companion's.
  p.quest(Q_TALK);
  p.info(0x7A30, Q_TALK, STRANGER).conditions = {get_is_id(CASS)};
  p.info_result(0x7A30, Body{}.call("AddPerk", {F{PERK_TALK}}));
  p.info(0x7A31, Q_TALK, STRANGER);

  // A line that makes its speaker a teammate.
  p.quest(Q_VERONICA);
  p.info(0x7A40, Q_VERONICA, VERONICA);
  p.info_result(0x7A40, Body{}.call("SetPlayerTeammate", {int_arg(1)}), true);
  p.stage_result(Q_VERONICA, 10, Body{}.call("AddPerk", {F{PERK_VERONICA}}));
  return p;
}

}  // namespace companions

TEST(CoopUniquesIndex, CompanionsKeepTheirQuestsPerksAndTheNamedPerks) {
  using namespace companions;
  const testing::DataGame g(parts());
  const CoopUniques index = coop_uniques_index(g.cooked->data, g.cooked->sim, g.cooked->world);
  EXPECT_EQ(index.companion_perks, (std::set<FormId>{PERK_BOONE, PERK_PAIR, PERK_TALK, PERK_VERONICA, SPOTTING}));
  // A named companion perk is the host's even though one quest hands it out.
  EXPECT_EQ(index.rewards, (std::map<FormId, CoopReward>{
                               {PERK_BOONE, {RewardKind::Perk, Q_BOONE}},
                               {PERK_PAIR, {RewardKind::Perk, Q_PAIR}},
                               {PERK_MIXED, {RewardKind::Perk, Q_MIXED}},
                               {PERK_TALK, {RewardKind::Perk, Q_TALK}},
                               {PERK_VERONICA, {RewardKind::Perk, Q_VERONICA}},
                           }));
}

TEST(CoopUniquesIndex, ANamedCompanionPerkNeedsNoScript) {
  testing::CoopParts p;
  constexpr FormId SEARCH = 0x7B00;
  p.data.perks.insert_or_assign(SEARCH, snap::PerkData{});
  p.name(SEARCH, "searchandmark", "PERK");  // editor ids are found without case
  const testing::DataGame g(p);
  const CoopUniques index = coop_uniques_index(g.cooked->data, g.cooked->sim, g.cooked->world);
  EXPECT_EQ(index.companion_perks, (std::set<FormId>{SEARCH}));
  EXPECT_TRUE(index.rewards.empty());
}

// A quest script that hands out and takes back many different items is
// judged in time in proportion to its calls.
TEST(CoopUniquesIndex, ALongScriptOfGiftsAndTakingsTakesTimeInProportion) {
  const auto cost = [](std::uint32_t items) {
    testing::CoopParts p;
    p.quest(rewards::Q_A);
    Body body;
    for (std::uint32_t i = 0; i < items; ++i) {
      body.call("AddItem", {F{0x10000 + i}, int_arg(1)});
      body.call("RemoveItem", {F{0x30000 + i}, int_arg(1)});
    }
    body.call("RemoveItem", {F{0x10000}, int_arg(1)});  // one loan among them
    p.quest_script(rewards::Q_A, rewards::SCRIPT_A, body);
    p.item(0x10000);
    p.item(0x10001);
    const testing::DataGame g(p);
    const auto started = ziz::testing::process_cpu_time();
    const CoopUniques index = coop_uniques_index(g.cooked->data, g.cooked->sim, g.cooked->world);
    const auto spent = ziz::testing::process_cpu_time() - started;
    EXPECT_FALSE(index.rewards.contains(0x10000));
    EXPECT_TRUE(index.rewards.contains(0x10001));
    return spent;
  };
  const auto small = cost(150);
  const auto large = cost(15'000);
  EXPECT_LT(large, 400 * ziz::testing::at_least_a_tick(small) + std::chrono::milliseconds(50));
}

TEST(CoopUniquesIndex, TheGameBuildsItOnceAndLogsTheRewards) {
  testing::DataGame g(rewards::parts());
  EXPECT_FALSE(g.game.coop_uniques);  // a new game has none
  ziz::testing::CapturingSink sink;
  const CoopUniques& first = coop_uniques_once(g.game);
  EXPECT_EQ(first.rewards.size(), 5u);
  const CoopUniques& again = coop_uniques_once(g.game);
  EXPECT_EQ(&first, &again);
  const auto events = sink.events("ziz_game::coop_uniques", log::Level::info);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(std::regex_match(events[0].message, std::regex(R"(co-op: 5 unique quest rewards in this load order \(\d+ ms\))")))
      << events[0].message;
}

}  // namespace
}  // namespace ziz::game
