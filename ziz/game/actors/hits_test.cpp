/*
 * Builds a small combat game for each check, sends one or more hits through apply_hit and compares
 * the returned HitOutcome with what the game itself now holds: health, limbs, the dead flag,
 * last-hit records, spoken topics, script block runs and notices. hit_game supplies the common
 * starting state, and a test changes it through the data and simulation callbacks or by writing to
 * the game before the hit. Those writes have to come first, since the hit is worked out from the
 * state it finds. Random results are repeatable because the draws are pinned, so the order and
 * number of hits matter in the tests about speech.
 */
#include "ziz/game/actors/hits.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "testing/combat_fixture.hpp"
#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/blocks.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::combat::BYSTANDER;
using testing::combat::VICTIM;
using Said = std::vector<std::pair<FormId, std::string>>;

constexpr FormId PISTOL = testing::sample::PISTOL;
// paralysis links these: PALM is the perk, and PARALYSIS_SPELL is the default object whose effect
// list holds PARALYSIS.
constexpr FormId PALM = 0x9100, PARALYSIS_SPELL = 0x9101, PARALYSIS = 0x9102, FIRE = 0x9103;
constexpr FormId HIT_ANYWHERE = 0x9200, HIT_HEAD = 0x9201, CRIPPLE_ANY = 0x9202, DAMAGE_HEAD = 0x9203;
constexpr FormId GUEST = 0x9300;

// The perk has a single entry with an empty list of condition tabs, so no condition given here can
// hold it back.
snap::PerkData palm_perk() {
  snap::PerkEntryPoint ep;
  ep.entry_point = 29;
  ep.entry_function = 1;  // set the value
  ep.value = 1.0f;
  ep.condition_tabs = std::vector<snap::PerkConditionTab>{};
  snap::PerkData p;
  p.entries = {snap::PerkEntry{0, 0, ep, 0}};
  return p;
}

// Lays out the chain an unarmed VATS hit needs: the perk, then the spell as a default object, then
// the effect in that spell's list. The spell sits at index 5 of the default objects, so five empty
// slots have to come before it.
void paralysis(snap::GameData& d) {
  d.perks[PALM] = palm_perk();
  d.default_objects = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, PARALYSIS_SPELL};
  d.effect_lists[PARALYSIS_SPELL] = {snap::EffectItem{PARALYSIS}};
  d.item_records[PARALYSIS].kind = 24;
  d.item_records[FIRE].short_a = 52;
}

// The paralysis data goes in before more runs, so a test can add to it or replace it. The lambda
// holds more by reference and must therefore run before this function returns. The perk rank and
// the prepared cast result are set on the finished game, because they are running state and not
// game data.
testing::RulesGame hit_game(std::function<void(snap::GameData&)> more = {},
                            std::function<void(snap::SimData&)> sim = {}) {
  auto g = testing::combat_game({.data =
                                     [&](snap::GameData& d) {
                                       paralysis(d);
                                       if (more) more(d);
                                     },
                                 .sim = sim});
  g->player.perks[PALM] = 1;
  g.runs->applied = {CastEffect{7, std::nullopt, false, PARALYSIS}};
  return g;
}

// The block types of the reference's own script that ran, as the
// block-run events name them.
std::vector<std::uint16_t> blocks_on(const testing::RulesGame& g, FormId ref) {
  // The events carry a block's name while the table of hits lists type codes, so each name is
  // looked up in the script library. The result keeps the order of the events, and a block that
  // ran twice appears twice.
  std::vector<std::uint16_t> out;
  for (const event::ScriptBlockRun& run : g.events_of<event::ScriptBlockRun>())
    if (run.reference == ref)
      for (const auto& [code, name] : g.game->data.script_library.block_names)
        if (name == run.block) out.push_back(code);
  return out;
}

// The hits table: what each hit does to health, limb, life, experience,
// the last-hit flags, the lines said, the blocks run and the paralysis.
struct HitCase {
  const char* name;
  FormId attacker;
  std::optional<FormId> weapon;
  bool critical;
  // In these rows mode 0 with limb_damage 10 and a body part percent of 50 leaves the limb at 80,
  // mode 1 takes limb_damage as it stands, so 150 leaves 0, and mode 2 touches no limb at all.
  std::uint8_t limb_mode;
  std::uint16_t limb_av;
  double limb_damage;
  double body_percent;
  // The damage asked for, before it is cut to the health that is left: 300 against 100 health
  // applies 100.
  double damage;
  // Feeds the palm draw, which depends on target and time, so picking 0 or 1 here picks success or
  // failure.
  double time;
  std::uint8_t vats;
  // what follows
  double applied;
  double after;
  // Empty for mode 2, where the outcome names no limb. A 0 is a real value and goes with a
  // crippled limb.
  std::optional<double> limb;
  bool crippled;
  bool killed;
  // Compared with the outcome and with the player's own total, so a kill has to pay the experience
  // out and not just report it.
  double xp;
  std::uint16_t flags;
  Said said;
  // Type codes in run order: 8 comes with each hit in the table, 9 joins it when the pistol is
  // used and 10 follows on a death.
  std::vector<std::uint16_t> blocks;
  bool paralysed;
};

TEST(Hits, TableOfHits) {
  // The raider's 60 leaves 40 health, which is under half and brings the HealthHalf line. The
  // three VATS rows differ only in weapon and time, so they isolate two conditions of the palm:
  // bare hands and a draw under 0.3.
  const HitCase cases[] = {
      {"pistol to the torso", PLAYER_REF, PISTOL, false, 0, 26, 10, 50, 30, 5, 0,
       30, 70, 80, false, false, 0, 0, {}, {8, 9}, false},
      {"aimed shot cripples the head", PLAYER_REF, PISTOL, false, 1, 25, 150, 0, 10, 5, 0,
       10, 90, 0, true, false, 0, LAST_HIT_CRIPPLED, {{VICTIM, "Crippled"}}, {8, 9}, false},
      {"sneak critical kills", PLAYER_REF, PISTOL, true, 2, 0, 0, 0, 300, 5, 0,
       100, 0, std::nullopt, false, true, 10, LAST_HIT_CRITICAL | LAST_HIT_AT_FLOOR, {{VICTIM, "Death"}},
       {8, 9, 10}, false},
      {"raider on raider to half", BYSTANDER, std::nullopt, false, 2, 0, 0, 0, 60, 5, 0,
       60, 40, std::nullopt, false, false, 0, 0, {{VICTIM, "HealthHalf"}}, {8}, false},
      {"unarmed VATS, roll 0.238 under 0.3", PLAYER_REF, std::nullopt, false, 2, 0, 0, 0, 10, 0, 4,
       10, 90, std::nullopt, false, false, 0, 0, {}, {8}, true},
      {"unarmed VATS, roll 0.573 over 0.3", PLAYER_REF, std::nullopt, false, 2, 0, 0, 0, 10, 1, 4,
       10, 90, std::nullopt, false, false, 0, 0, {}, {8}, false},
      {"pistol in VATS: no palm", PLAYER_REF, PISTOL, false, 2, 0, 0, 0, 10, 0, 4,
       10, 90, std::nullopt, false, false, 0, 0, {}, {8, 9}, false},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh game per row keeps the damage, experience and statistics of one row out of the next.
    auto g = hit_game();
    g->time = c.time;
    g->vats_mode = c.vats;
    HitData hit;
    hit.attacker = c.attacker;
    hit.weapon = c.weapon;
    hit.critical = c.critical;
    hit.limb_damage_mode = c.limb_mode;
    hit.limb_actor_value = c.limb_av;
    hit.limb_damage = c.limb_damage;
    hit.body_part_percent = c.body_percent;
    const HitOutcome out = apply_hit(*g, VICTIM, c.damage, hit);

    EXPECT_EQ(out.damage_applied, c.applied);
    EXPECT_EQ(out.health_after, c.after);
    // Read back through the general lookup, so the outcome cannot report a health that the game
    // does not hold.
    EXPECT_EQ(actor_value(*g, VICTIM, av::HEALTH).value(), c.after);
    EXPECT_EQ(out.max_health, 100);
    EXPECT_EQ(out.limb.has_value(), c.limb.has_value());
    // EXPECT_EQ does not stop the test when it fails, so both sides are checked again before they
    // are dereferenced.
    if (out.limb && c.limb) { EXPECT_EQ(out.limb->second, *c.limb); }
    EXPECT_EQ(out.crippled, c.crippled);
    EXPECT_EQ(out.killed, c.killed);
    EXPECT_EQ(g->extra.at(VICTIM).dead, c.killed);
    EXPECT_EQ(out.kill_experience, c.xp);
    EXPECT_EQ(g->player.xp, c.xp);
    EXPECT_EQ(g->last_hits.at(VICTIM).flags, c.flags);
    EXPECT_EQ(testing::asked_topics(g), c.said);
    EXPECT_EQ(blocks_on(g, VICTIM), c.blocks);
    // The whole list is compared, so a paralysing row must leave exactly one notice, and it must
    // be for the victim.
    EXPECT_EQ(g->effect_notices == (std::vector<EffectNotice>{{3, VICTIM}}), c.paralysed);
    EXPECT_EQ(g->player.misc_stats[21], c.paralysed ? 1 : 0);
    // A hit runs script blocks while it is being worked out, so whatever was stacked for it must
    // be gone again when apply_hit returns.
    EXPECT_TRUE(g->hit_stack.empty());
    if (c.killed) {
      // What the body could not take: 300 asked less 100 applied gives 200.
      EXPECT_EQ(out.overkill, c.damage - c.applied);
      EXPECT_EQ(g->player.misc_stats[2], 1);  // people killed
      EXPECT_EQ(g->player.misc_stats[35], 1);
      EXPECT_EQ(g->extra.at(VICTIM).killing_hit, g->extra.at(VICTIM).last_hit);
      EXPECT_FALSE(g->recent_hits.contains(VICTIM));  // settled by the kill
    }
  }
}

TEST(Hits, DeadOrUnkillableTargetsAreIgnored) {
  auto g = hit_game();
  g->extra[VICTIM].dead = true;
  // A hit on a dead target is wholly overkill, 40 for 40, while a negative one is floored at 0 and
  // not returned as -5.
  for (const auto& [damage, overkill] : {std::pair{40.0, 40.0}, {-5.0, 0.0}}) {
    const HitOutcome out = apply_hit(*g, VICTIM, damage, HitData{.attacker = PLAYER_REF});
    EXPECT_TRUE(out.ignored && out.already_dead);
    EXPECT_EQ(out.overkill, overkill);
    EXPECT_EQ(out.health_after, 100);
  }
  // An ignored hit leaves no last-hit record for the target.
  EXPECT_FALSE(g->last_hits.contains(VICTIM));

  // The dead flag is cleared so that the ghost flag alone accounts for the refusal.
  g->extra[VICTIM].dead = false;
  g->extra[VICTIM].ghost = true;
  const HitOutcome ghost = apply_hit(*g, VICTIM, 40, HitData{.attacker = PLAYER_REF});
  EXPECT_TRUE(ghost.ignored);
  EXPECT_FALSE(ghost.already_dead);
  // Unlike a dead target, a ghost yields no overkill for the same 40 damage.
  EXPECT_EQ(ghost.overkill, 0);
  EXPECT_TRUE(blocks_on(g, VICTIM).empty());
}

TEST(Hits, TheWeaponsScriptHearsOfTheHit) {
  // The pistol's script has an OnHit block: it runs as the attacker's held
  // item, with the target as the event's reference.
  struct Case {
    const char* name;
    std::optional<FormId> attacker;
    std::optional<FormId> weapon;
    bool runs;
  };
  const Case cases[] = {
      {"the player's pistol", PLAYER_REF, PISTOL, true},
      {"a pistol nobody fired", std::nullopt, PISTOL, false},
      {"no weapon", PLAYER_REF, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = hit_game([](snap::GameData& d) { d.base_scripts[PISTOL] = testing::combat::VICTIM_SCRIPT; });
    (void)apply_hit(*g, VICTIM, 5, HitData{.attacker = c.attacker, .weapon = c.weapon, .limb_damage_mode = 2});
    // The victim runs the same script on its own account, so only the runs owned by an item count
    // here.
    std::vector<testing::FakeRuns::BlockRun> item_runs;
    for (const auto& run : g.runs->block_runs)
      if (run.owner.kind == BlockOwner::Kind::Item) item_runs.push_back(run);
    // This has to be an ASSERT: item_runs[0] is read below and would be out of bounds if nothing
    // had run.
    ASSERT_EQ(item_runs.size(), c.runs ? 1u : 0u);
    if (!c.runs) continue;
    EXPECT_EQ(item_runs[0].owner.container, PLAYER_REF);
    EXPECT_EQ(item_runs[0].owner.item, PISTOL);
    EXPECT_EQ(item_runs[0].block_type, BLOCK_ON_HIT);
    EXPECT_EQ(item_runs[0].extra, (std::vector<ScriptValue>{ScriptValue::ref(VICTIM)}));
  }
}

TEST(Hits, TheKillingBlowOutlivesAnEntryTheScriptsDropped) {
  // The bystander's pistol script drops the player's actor entry during the
  // hit (its Health base and damage with it); what is left of the player's
  // Health then comes from its base record: nothing. The player dies of this
  // hit, its own record the killing blow.
  auto g = hit_game([](snap::GameData& d) {
    d.base_scripts[PISTOL] = testing::combat::VICTIM_SCRIPT;
    // The attributes are zeroed along with the base health, so that neither can add to the Health
    // worked out from the base record.
    snap::ActorBaseData& player = d.actor_bases[PLAYER_BASE];
    player.signature = snap::NPC_SIGNATURE;
    player.base_health = 0;
    player.attributes = std::array<std::uint8_t, 7>{};
  });
  g.runs->on_block_run = [](Game& game, const testing::FakeRuns::BlockRun& run) {
    // The entry vanishes while apply_hit is still working, so apply_hit cannot keep a reference to
    // it across a block run and has to look it up anew.
    if (run.owner.kind == BlockOwner::Kind::Item) game.extra.erase(PLAYER_REF);
  };
  const HitOutcome out =
      apply_hit(*g, PLAYER_REF, 30, HitData{.attacker = BYSTANDER, .weapon = PISTOL, .limb_damage_mode = 2, .body_part = 3});
  EXPECT_EQ(out.health_after, 0);
  EXPECT_TRUE(out.killed);
  // Recording the kill brings the erased entry back. The ASSERT guards the at below, which would
  // throw if the entry were absent.
  ASSERT_TRUE(g->extra.contains(PLAYER_REF));
  EXPECT_EQ(g->extra.at(PLAYER_REF).killing_hit, (HitRecord{BYSTANDER, PISTOL, 3, false, false}));
}

TEST(Hits, NegativeDamageStillCountsAsAHit) {
  auto g = hit_game();
  const HitOutcome out = apply_hit(*g, VICTIM, -20, HitData{.attacker = PLAYER_REF, .limb_damage_mode = 2});
  // Negative damage is floored at 0 and does not heal, yet the hit is still recorded and block 8
  // still runs.
  EXPECT_EQ(out.damage_applied, 0);
  EXPECT_EQ(out.health_after, 100);
  EXPECT_EQ(g->last_hits.at(VICTIM).health, 0);
  EXPECT_EQ(blocks_on(g, VICTIM), (std::vector<std::uint16_t>{8}));
}

TEST(Hits, EssentialActorsAreKnockedOutAtOne) {
  auto g = hit_game();
  // The mark sits on the base form and covers the victim through it.
  g->forms.essential[testing::sample::RAIDER] = true;
  // Health now stands at 10, so the floor of 1 leaves room for 9 of the 50 asked.
  g->extra[VICTIM].av_damage[av::HEALTH] = 90;
  const HitOutcome out = apply_hit(*g, VICTIM, 50, HitData{.attacker = PLAYER_REF, .limb_damage_mode = 2});
  EXPECT_EQ(out.damage_applied, 9);
  EXPECT_EQ(out.health_after, 1);
  EXPECT_TRUE(out.knocked_out);
  EXPECT_FALSE(out.killed);
  EXPECT_EQ(g->extra.at(VICTIM).knocked_out->cause, KnockOutCause::Essential);
  // The floor flag is shared: it is set at 0 on a death and at 1 here, so by itself it does not
  // mean that the target died.
  EXPECT_NE(g->last_hits.at(VICTIM).flags & LAST_HIT_AT_FLOOR, 0);
  EXPECT_TRUE(testing::asked_topics(g).empty());  // a knocked-out actor says nothing
}

TEST(Hits, TeammatesByTheCompanionRule) {
  struct Case {
    const char* name;
    bool hardcore_tweaks, essential_companions, killable_mark, base_essential;
    bool killed;
  };
  // The rows give the order of precedence: without the essential setting the teammate dies, with
  // it the teammate is knocked out, the killable mark overrides the setting, and an essential base
  // overrides the mark.
  const Case cases[] = {
      {"mortal companions", true, false, false, false, true},
      {"essential companions", true, true, false, false, false},
      {"killable and not essential", true, true, true, false, true},
      {"killable but essential", true, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = hit_game();
    g->extra[VICTIM].teammate = true;
    g->tweaks.bHardcoreTweaks = c.hardcore_tweaks;
    g->tweaks.bEssentialCompanions = c.essential_companions;
    if (c.killable_mark) g->reference_marks.insert({VICTIM, "killable"});
    if (c.base_essential) g->forms.essential[testing::sample::RAIDER] = true;
    // 500 is far above the 100 health, so each row ends in death or in a knockout, and the checks
    // below demand exactly one of the two.
    const HitOutcome out = apply_hit(*g, VICTIM, 500, HitData{.attacker = BYSTANDER, .limb_damage_mode = 2});
    EXPECT_EQ(out.killed, c.killed);
    EXPECT_EQ(out.knocked_out, !c.killed);
  }
}

TEST(Hits, PlayerImmortalityModes) {
  // Mode 1 lets damage through down to 1 health: with 30 left and 100 asked, 29 is applied, and
  // the limb still loses its 50. Mode 2 lets nothing through, so health stays at 30 and the limb
  // at 100.
  for (const std::uint8_t mode : {1, 2}) {
    // A std::uint8_t would be streamed as a character, hence the int.
    SCOPED_TRACE(int(mode));
    auto g = hit_game();
    // The mode as a script sets it, through the extender's command.
    (void)call_function_by_name(*g, CommandContext{}, "toggleimmortalmode", false, 0,
                                {ScriptValue::num(mode)});
    g->extra[PLAYER_REF].av_damage[av::HEALTH] = 70;
    // The initialisers follow the declaration order of the fields in HitData, as C++ demands of
    // designated initialisers.
    HitData hit{.attacker = BYSTANDER, .limb_damage = 50, .limb_actor_value = 28, .limb_damage_mode = 1};
    const HitOutcome out = apply_hit(*g, PLAYER_REF, 100, hit);
    EXPECT_EQ(out.damage_applied, mode == 1 ? 29 : 0);
    EXPECT_EQ(out.health_after, mode == 1 ? 1 : 30);
    EXPECT_FALSE(out.killed || out.knocked_out);
    EXPECT_EQ(out.limb->second, mode == 1 ? 50 : 100);
  }
  // Any other byte the toggle stores is no mode: the hit kills.
  auto g = hit_game();
  (void)call_function_by_name(*g, CommandContext{}, "toggleimmortalmode", false, 0, {ScriptValue::num(-1)});
  // The same 30 health as in the loop, so the result can be set against the two modes: now all 30
  // are taken and the player dies.
  g->extra[PLAYER_REF].av_damage[av::HEALTH] = 70;
  const HitOutcome out = apply_hit(*g, PLAYER_REF, 100, HitData{.attacker = BYSTANDER, .limb_damage_mode = 2});
  EXPECT_EQ(out.damage_applied, 30);
  EXPECT_TRUE(out.killed);
}

TEST(Hits, DifficultyScalesOnlyThePlayersHits) {
  auto g = hit_game();
  g->difficulty = 4;  // very hard: the player deals half, takes double
  // The sink has to be in place before the first hit, because it collects the trace lines the hits
  // write.
  ziz::testing::CapturingSink sink;
  // Three pairings at one difficulty: the player dealing turns 40 into 20, the player receiving
  // turns 10 into 20, and a hit between two others stays at 10.
  EXPECT_EQ(apply_hit(*g, VICTIM, 40, HitData{.attacker = PLAYER_REF, .limb_damage_mode = 2}).damage_applied, 20);
  EXPECT_EQ(apply_hit(*g, PLAYER_REF, 10, HitData{.attacker = VICTIM, .limb_damage_mode = 2}).damage_applied, 20);
  EXPECT_EQ(apply_hit(*g, BYSTANDER, 10, HitData{.attacker = VICTIM, .limb_damage_mode = 2}).damage_applied, 10);
  std::vector<std::string> traces;
  for (const auto& e : sink.events("ziz_game::difficulty", log::Level::debug)) traces.push_back(e.message);
  // Two lines for three hits: the hit that is not scaled writes no trace. In the texts 0x00000014
  // is the player and 0x00001001 the victim.
  EXPECT_EQ(traces, (std::vector<std::string>{
                        "difficulty: a hit of 40.0 on 0x00001001 by 0x00000014 is 20.0 (x0.50)",
                        "difficulty: a hit of 10.0 on 0x00000014 by 0x00001001 is 20.0 (x2.00)",
                    }));
}

TEST(Hits, CoopConversationProtectsFromWhomTheSettingSays) {
  struct Case {
    std::optional<FormId> attacker;
    bool kill_in_conversation;
    const char* message;  // none: the hit lands
  };
  // The setting speaks for players only. Others are turned away even with it on, and so is a hit
  // with no attacker; only a player's hit with the setting on lands.
  const Case cases[] = {
      {BYSTANDER, true,
       "co-op: 0x00001001 is in a conversation with a player: the hit by 0x00001100 does no damage (not a player's)"},
      {std::nullopt, true,
       "co-op: 0x00001001 is in a conversation with a player: the hit by nobody does no damage (not a player's)"},
      {PLAYER_REF, false,
       "co-op: 0x00001001 is in a conversation with a player: the hit by 0x00000014 does no damage (the host's "
       "setting: players cannot kill it meanwhile)"},
      {PLAYER_REF, true, nullptr},
  };
  for (const Case& c : cases) {
    auto g = hit_game();
    g->coop_conversation.insert(VICTIM);
    g->coop_kill_in_conversation = c.kill_in_conversation;
    // Made anew for each row, so that the count below covers a single hit.
    ziz::testing::CapturingSink sink;
    const HitOutcome out = apply_hit(*g, VICTIM, 30, HitData{.attacker = c.attacker, .limb_damage_mode = 2});
    const auto logged = sink.events("ziz_game::combat", log::Level::info);
    if (c.message == nullptr) {
      EXPECT_EQ(out.damage_applied, 30);
      EXPECT_TRUE(logged.empty());
    } else {
      EXPECT_TRUE(out.ignored);
      EXPECT_EQ(out.health_after, 100);
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_EQ(logged[0].message, c.message);
    }
  }
}

TEST(Hits, HealthBandsAreSaidOncePerDrop) {
  // The attacker is not the player and no limb is hit, so neither the player's experience nor a
  // Crippled line mixes with the band lines.
  auto hit = [](testing::RulesGame& g, double damage) {
    apply_hit(*g, VICTIM, damage, HitData{.attacker = BYSTANDER, .limb_damage_mode = 2});
  };
  auto g = hit_game();
  hit(g, 80);  // 100 to 20: past both bands, the quarter is said
  hit(g, 10);  // 20 to 10: nothing new
  EXPECT_EQ(testing::asked_topics(g), (Said{{VICTIM, "HealthQuarter"}}));

  auto h = hit_game();
  h->extra[VICTIM].av_damage[av::HEALTH] = 40;
  hit(h, 20);  // 60 to 40
  hit(h, 20);  // 40 to 20
  h->extra[VICTIM].av_damage.clear();  // healed
  hit(h, 10);  // 100 to 90: above half, the memory is cleared
  // Exactly 50 of 100 counts as half, and the line can be said a second time only because the rise
  // above half cleared the memory.
  hit(h, 40);  // 90 to 50
  EXPECT_EQ(testing::asked_topics(h), (Said{{VICTIM, "HealthHalf"}, {VICTIM, "HealthQuarter"}, {VICTIM, "HealthHalf"}}));
}

TEST(Hits, CrippledComesFirstAndEndsTheReaction) {
  // The hit leaves health at 20, which would earn HealthQuarter, but the crippled limb is spoken
  // of first and a line that was said ends the reaction.
  auto g = hit_game();
  apply_hit(*g, VICTIM, 80, HitData{.attacker = BYSTANDER, .limb_damage = 100, .limb_actor_value = 29,
                                    .limb_damage_mode = 1});
  EXPECT_EQ(testing::asked_topics(g), (Said{{VICTIM, "Crippled"}}));

  // When no "Crippled" line is said, the band line follows.
  auto h = hit_game();
  // Without its topic info the line is still asked for but not said, which is why Crippled stays
  // in the list below while the reaction carries on to the band.
  h.runs->topic_infos.erase(0x8103);
  apply_hit(*h, VICTIM, 80, HitData{.attacker = BYSTANDER, .limb_damage = 100, .limb_actor_value = 29,
                                    .limb_damage_mode = 1});
  EXPECT_EQ(testing::asked_topics(h), (Said{{VICTIM, "Crippled"}, {VICTIM, "HealthQuarter"}}));
}

TEST(Hits, HitLinesFollowThePinnedDraws) {
  // With a chance of 0.09 the draws 0.0782, 0.1017, 0.6053 ... let only the
  // first NPC hit speak; the player speaks whenever more than 1% is taken.
  auto g = hit_game({}, [](snap::SimData& s) { s.settings["fcombatspeakhitchance"] = 0.09f; });
  // The draws are used up in hit order: 0.0782 is under 0.09 and speaks, 0.1017 and 0.6053 are
  // over it. Three times 5 leaves 85 health, so no band line gets in between.
  for (int i = 0; i < 3; ++i) apply_hit(*g, VICTIM, 5, HitData{.attacker = BYSTANDER, .limb_damage_mode = 2});
  apply_hit(*g, PLAYER_REF, 5, HitData{.attacker = BYSTANDER, .limb_damage_mode = 2});
  apply_hit(*g, PLAYER_REF, 1, HitData{.attacker = BYSTANDER, .limb_damage_mode = 2});  // 1% is not more
  EXPECT_EQ(testing::asked_topics(g), (Said{{VICTIM, "Hit"}, {PLAYER_REF, "Hit"}}));
  // The line is addressed to the one who struck.
  EXPECT_EQ(g.runs->says[0].target, BYSTANDER);

  // A menu keeps everyone quiet; the draw is still taken.
  auto h = hit_game({}, [](snap::SimData& s) { s.settings["fcombatspeakhitchance"] = 0.09f; });
  h->menu = 1;
  apply_hit(*h, VICTIM, 5, HitData{.attacker = BYSTANDER, .limb_damage_mode = 2});
  h->menu.reset();
  // This hit gets the second draw, 0.1017, and stays quiet. Had the menu left the first draw
  // unused, 0.0782 would have spoken here.
  apply_hit(*h, VICTIM, 5, HitData{.attacker = BYSTANDER, .limb_damage_mode = 2});
  EXPECT_TRUE(testing::asked_topics(h).empty());
}

TEST(Hits, FriendlyFireCommentsFollowThePackage) {
  // The player hits its teammate, who would always speak: a package that
  // skips the fallout behaviour keeps it quiet, before any draw, unless
  // the package asks for friendly-fire comments.
  constexpr FormId QUIET = 0x9600, TALKATIVE = 0x9601, PLAIN_PACKAGE = 0x9602;
  struct Case {
    const char* name;
    std::optional<FormId> package;
    bool speaks;
  };
  const Case cases[] = {
      {"no package", std::nullopt, true},
      {"skips the fallout behaviour", QUIET, false},
      {"skips it but comments on friendly fire", TALKATIVE, true},
      {"a plain package", PLAIN_PACKAGE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At a chance of 1 a draw cannot fail, so silence can only come from the package.
    auto g = hit_game(
        [&](snap::GameData& d) {
          // QUIET and TALKATIVE share 0x1000, which skips the fallout behaviour. The 0x20 in
          // flags_b asks for friendly-fire comments, and that one bit is the whole difference
          // between them.
          d.packages[QUIET].flags = 0x1000;
          d.packages[TALKATIVE].flags = 0x1000;
          d.packages[TALKATIVE].flags_b = 0x20;
          d.packages[PLAIN_PACKAGE].flags = 0;
        },
        [](snap::SimData& s) { s.settings["fcombatspeakhitchance"] = 1.0f; });
    g->extra[VICTIM].teammate = true;
    g->extra[VICTIM].current_package = c.package;
    // The random state tells a line refused by the package from a draw that failed: a quiet
    // package must leave the state untouched, so later draws do not shift.
    const std::uint64_t draws_before = g->hit_reaction_state;
    apply_hit(*g, VICTIM, 5, HitData{.attacker = PLAYER_REF, .limb_damage_mode = 2});
    const Said expected = c.speaks ? Said{{VICTIM, "Hit"}} : Said{};
    EXPECT_EQ(testing::asked_topics(g), expected);
    EXPECT_EQ(g->hit_reaction_state != draws_before, c.speaks);
  }
}

TEST(Hits, LastHitPositionAndDirection) {
  using V = std::array<float, 3>;
  // NaN compares unequal even to itself, so the expected result for such a vector is an empty
  // optional and not a NaN.
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::optional<V> position, direction;
    bool flag8;
    std::optional<V> stored_position, stored_direction;
  };
  // {3, 4, 0} has length 5 and is stored as {0.6, 0.8, 0}. A zero direction has no length to
  // divide by and is dropped while the position stays. Flag 8 stores zeros in both places whether
  // or not vectors were given.
  const Case cases[] = {
      {"normalised", V{1, 2, 3}, V{3, 4, 0}, false, V{1, 2, 3}, V{0.6f, 0.8f, 0}},
      {"zero length", V{1, 2, 3}, V{0, 0, 0}, false, V{1, 2, 3}, std::nullopt},
      {"not finite", V{NaN, 0, 0}, V{NaN, 1, 0}, false, std::nullopt, std::nullopt},
      {"flag 8 zeroes both", V{1, 2, 3}, V{3, 4, 0}, true, V{0, 0, 0}, V{0, 0, 0}},
      {"flag 8 without vectors", std::nullopt, std::nullopt, true, V{0, 0, 0}, V{0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = hit_game();
    apply_hit(*g, VICTIM, 1,
              HitData{.attacker = BYSTANDER, .position = c.position, .direction = c.direction,
                      .limb_damage_mode = 2, .base_weapon_damage = 7, .fatigue_damage = -3, .flag8 = c.flag8});
    const LastHit& r = g->last_hits.at(VICTIM);
    EXPECT_EQ(r.first_point, c.stored_position);
    EXPECT_EQ(r.second_point, c.stored_direction);
    // The hit carried -3: negative fatigue damage is stored as 0.
    EXPECT_EQ(r.fatigue, 0);
    EXPECT_EQ(r.base_weapon, 7);
    EXPECT_EQ(r.flags, c.flag8 ? LAST_HIT_FLAG8 : 0);
  }
}

TEST(Hits, PlayersHitChallengesByTypeAndLocation) {
  auto g = hit_game([](snap::GameData& d) {
    // data_a narrows the location and data_b the type, with 0 leaving either open. The threshold
    // of 1000 stays out of reach, so progress can be read as a plain running total.
    auto c = [](std::int64_t kind, std::uint32_t location, std::uint32_t type) {
      snap::ChallengeData x;
      x.kind = kind;
      x.threshold = 1000;
      x.data_a = location;
      x.data_b = type;
      return x;
    };
    d.challenges[HIT_ANYWHERE] = c(CHALLENGE_HIT, 0, 0);
    d.challenges[HIT_HEAD] = c(CHALLENGE_HIT, 1, 0);
    d.challenges[CRIPPLE_ANY] = c(CHALLENGE_HIT, 0, 3);
    d.challenges[DAMAGE_HEAD] = c(CHALLENGE_DAMAGE, 1, 0);
  });
  // The head by limb value 25, then the left arm by body part 3.
  apply_hit(*g, VICTIM, 12, HitData{.attacker = PLAYER_REF, .limb_damage = 100, .limb_actor_value = 25,
                                    .limb_damage_mode = 1});
  apply_hit(*g, VICTIM, 8, HitData{.attacker = PLAYER_REF, .limb_damage_mode = 2, .body_part = 3});
  // Two hits landed, and the first was both on the head and crippling. The damage challenge adds
  // up damage, not hits, so it gains 12 from the head and nothing from the 8 on the arm.
  EXPECT_EQ(g->player.challenges[HIT_ANYWHERE].progress, 2u);
  EXPECT_EQ(g->player.challenges[HIT_HEAD].progress, 1u);
  EXPECT_EQ(g->player.challenges[CRIPPLE_ANY].progress, 1u);
  EXPECT_EQ(g->player.challenges[DAMAGE_HEAD].progress, 12u);
}

TEST(Hits, CoopGuestHitsAreRecordedForTheGuest) {
  auto g = hit_game();
  g->coop_players.emplace(GUEST, 0);
  apply_hit(*g, VICTIM, 25, HitData{.attacker = GUEST, .weapon = PISTOL, .limb_damage_mode = 2, .body_part = 1});
  EXPECT_EQ(g->coop_hit_records, (std::vector<CoopHitRecord>{{PISTOL, 1, 25, GUEST, VICTIM, false, false}}));
  EXPECT_EQ(g->recent_hits[VICTIM][GUEST].damage, 25);
  // Damage done by a guest counts toward the victim's player damage.
  EXPECT_EQ(g->extra[VICTIM].player_damage, 25);
  EXPECT_EQ(g->extra[GUEST].last_target, VICTIM);
}

TEST(Hits, CrippledLimbArgumentAndLocations) {
  // Limb actor values and body parts are two separate ways to a location: value 25 and part 13
  // both give 1, value 30 and part 12 both give 6.
  for (const auto& [limb_av, location] : {std::pair{25, 1u}, {27, 3u}, {30, 6u}}) {
    // The pair holds an int, and braces refuse the narrowing to 16 bits without a cast.
    HitData h{.limb_actor_value = static_cast<std::uint16_t>(limb_av), .limb_damage_mode = 0};
    EXPECT_EQ(hit_location(h), location);
  }
  // The first pair spells out its optional because the element type of the list is taken from it;
  // with a plain number there, the nullopt for part 14 would not fit.
  for (const auto& [part, location] : {std::pair{0u, std::optional<std::uint32_t>(2)}, {13u, 1u}, {6u, 4u},
                                       {9u, 5u}, {12u, 6u}, {14u, std::nullopt}}) {
    EXPECT_EQ(hit_location(HitData{.limb_damage_mode = 2, .body_part = part}), location) << part;
  }
  EXPECT_EQ(hit_location(HitData{.limb_actor_value = 31, .limb_damage_mode = 0, .body_part = 0}), 2u);  // the brain
}

TEST(Hits, PalmDrawIsPinnedToTargetAndTime) {
  // These draws stand behind the two unarmed VATS rows of the table: 0.238 is below 0.3 and
  // paralyses, 0.573 is not. Changing how target and time are mixed breaks both places.
  EXPECT_DOUBLE_EQ(paralyze_palm_draw(VICTIM, 0.0), 0.23786942080188234);
  EXPECT_DOUBLE_EQ(paralyze_palm_draw(VICTIM, 1.0), 0.572900616835707);
  // The same arguments give the same value, so asking twice does not use up a draw.
  EXPECT_EQ(paralyze_palm_draw(VICTIM, 2.0), paralyze_palm_draw(VICTIM, 2.0));
}

}  // namespace
}  // namespace ziz::game
