// The recipe, casino, challenge, zone, flag and record-field commands of
// table entry 8, run by name over a written game.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_flags.hpp"
#include "ziz/game/extender/nvse_lutana/nvse_lutana.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
// The one-letter helpers build arguments and the longer ones above build whole answers, which
// keeps the step tables narrow.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }

// Commands that store a float clamp to this value, so it is the expected reading after an
// oversized number such as 1e40.
constexpr double FLOAT_MAX = std::numeric_limits<float>::max();

constexpr FormId RECIPE = 0xA000, RECIPE_2 = 0xA001, RECIPE_3 = 0xA002, CATEGORY = 0xA010, SUBCATEGORY = 0xA011;
constexpr FormId SCRAP = 0xA020, SCRAP_2 = 0xA021, OUTPUT = 0xA030, OUTPUT_2 = 0xA031, OTHER = 0xA032;
constexpr FormId CASINO = 0xA100, CHALLENGE = 0xA200, CHALLENGE_FORM = 0xA201;
constexpr FormId EXTERIOR = 0xA300, FAR_EXTERIOR = 0xA301, INDOORS = 0xA302, WORLD = 0xA310, PARENT_WORLD = 0xA311;
constexpr FormId WATER = 0xA320, CELL_WATER = 0xA321, WATER_SPELL = 0xA322;
constexpr FormId LIGHT = 0xA400, LIGHT_REF = 0xA401, SCREEN = 0xA410, SCREEN_TYPE = 0xA411, ACTIVATOR = 0xA420;
constexpr FormId STATION = 0xA421, SOUND = 0xA422, GUN = 0xA430, GUN_CLONE = 0xA431, SPELL = 0xA432;
constexpr FormId ARMOR = 0xA440, RACE = 0xA450, EYES = 0xA451, PERK = 0xA452, BOX = 0xA453;
constexpr FormId NPC = 0xA500, TEMPLATE_NPC = 0xA501, NPC_REF = 0xA502, NPC_REF_2 = 0xA503, STYLE = 0xA510;
constexpr FormId DEFAULT_STYLE = 0xA511, ZONE_RECORD = 0xA600;

// Builds the records that the tests in this file share. Values are picked so that a wrong source
// shows up as a wrong number: a base and its template differ, a reference and its base differ, and
// flag words carry extra bits that must survive an edit.
testing::DataParts record_parts() {
  testing::DataParts p;
  snap::RecipeData recipe;
  recipe.pairs_a = {{SCRAP, 2}, {SCRAP_2, 1}};
  recipe.pairs_b = {{OUTPUT, 1}};
  recipe.form_a = CATEGORY;
  recipe.requirement = snap::RecipeRequirement{45, 30};
  snap::RecipeData second;
  second.pairs_a = {{SCRAP, 1}};
  // `OUTPUT_2` appears twice with different counts, so the tests can tell the first match from the
  // second and see whether listing outputs drops the repeat.
  second.pairs_b = {{OUTPUT_2, 2}, {OUTPUT, 1}, {OUTPUT_2, 3}};
  second.form_b = SUBCATEGORY;
  // Shares no input with the other two recipes, so it must stay out of the look-ups and never gain
  // an edited copy.
  snap::RecipeData third;
  third.pairs_a = {{OTHER, 1}};
  third.pairs_b = {{OTHER, 1}};
  // Written out of id order on purpose, as the look-up has to return its recipes sorted by id.
  p.data.recipes = {{RECIPE_2, second}, {RECIPE, recipe}, {RECIPE_3, third}};

  snap::CasinoData casino;
  casino.shuffle_percent = 0.5f;
  casino.blackjack_payout = 1.5f;
  casino.num_decks = 6;
  casino.max_winnings = 1000;
  casino.reel_stops = {1, 2, 3, 4, 5, 6, 7};
  p.data.casinos.insert_or_assign(CASINO, casino);
  snap::ChallengeData challenge;
  challenge.kind = 3;
  challenge.threshold = 10;
  challenge.form_a = CHALLENGE_FORM;
  // All bits set in an unsigned field: a script has to read it as -1, not as 4294967295.
  challenge.data_a = 0xFFFFFFFF;
  p.data.challenges.insert_or_assign(CHALLENGE, challenge);

  p.world.cell_worldspaces.insert_or_assign(EXTERIOR, WORLD);
  p.world.cell_worldspaces.insert_or_assign(FAR_EXTERIOR, WORLD);
  // The two exterior cells differ in more than distance: this one, where the player stands, has no
  // water height of its own, while the far one carries -20, which must stay hidden until the cell
  // counts as loaded.
  p.add_record(EXTERIOR, "CELL", {});
  p.add_record(FAR_EXTERIOR, "CELL", {{"XCLW", "-20"}});
  p.add_record(INDOORS, "CELL", {{"XCLW", "12.5"}, {"XCWT", "\"0x0000A321\""}, {"XCLC", R"({"x":3,"y":-4})"}});
  p.add_record(WORLD, "WRLD", {{"NAM2", "\"0x0000A320\""}, {"WNAM", "\"0x0000A311\""}});
  p.data.water_effects = {{WATER, WATER_SPELL}};
  p.place(PLAYER_REF, 0x7, "ACHR", EXTERIOR);
  // The zone is described twice, by the simulation's zone entry and by the record's DATA flags.
  // The flag commands draw on both, so each source needs its own values here.
  p.sim.encounter_zones.insert_or_assign(ZONE_RECORD, snap::EncounterZone{std::nullopt, 0, 5, false, false});
  p.add_record(ZONE_RECORD, "ECZN", {{"DATA", R"({"flags":20})"}});  // bits 2 and 4

  p.add_record(LIGHT, "LIGH", {{"DATA", R"({"radius":256})"}});
  // The reference carries its own radius of 64 against the base's 256, so a read shows which of
  // the two was used.
  p.place(LIGHT_REF, LIGHT, "REFR", CELL).extras.edit().radius = 64.0f;
  p.add_record(SCREEN, "LSCR", {});
  p.add_record(SCREEN_TYPE, "LSCT", {});
  p.add_record(ACTIVATOR, "ACTI", {{"RNAM", "\"0x0000A421\""}});
  p.add_record(STATION, "TACT", {});
  p.add_record(SOUND, "SOUN", {});
  // 129 is 0x81: the 0x80 bit makes the weapon unplayable, and the 0x01 bit is there to prove that
  // clearing 0x80 leaves its neighbours alone.
  p.add_record(GUN, "WEAP", {{"DNAM", R"({"flags1":129})"}});
  p.add_record(SPELL, "SPEL", {});
  p.add_record(ARMOR, "ARMO", {{"BMDT", R"({"general_flags":32})"}});
  p.add_record(RACE, "RACE", {{"DATA", R"({"flags":6})"}});
  p.add_record(EYES, "EYES", {{"DATA", "0"}});
  p.set_type(PERK, "PERK");
  p.data.perks.insert_or_assign(PERK, snap::PerkData{});
  p.add_record(BOX, "CONT", {});

  snap::ActorBaseData npc;
  npc.signature = testing::sig("NPC_");
  npc.template_id = TEMPLATE_NPC;
  // This switch sends AI data to the template, so the base's own flags (0x1) and radius (100) are
  // decoys; the right answers are the template's 0x6 and 500.
  npc.template_ai_data = true;
  npc.aux_u32_1 = 0x1;
  npc.aux_u32_2 = 100;
  npc.combat_style = 0xDEAD;
  // Starts as a copy and then loses its template id, which ends the chain here. The style 0xDEAD
  // it would otherwise share is replaced by a real record.
  snap::ActorBaseData source = npc;
  source.template_id.reset();
  source.aux_u32_1 = 0x6;
  source.aux_u32_2 = 500;
  source.combat_style = STYLE;
  p.data.actor_bases.insert_or_assign(NPC, npc);
  p.data.actor_bases.insert_or_assign(TEMPLATE_NPC, source);
  p.set_type(NPC, "NPC_");
  p.set_type(TEMPLATE_NPC, "NPC_");
  p.place(NPC_REF, NPC, "ACHR", CELL);
  p.place(NPC_REF_2, NPC, "ACHR", CELL);
  p.add_record(STYLE, "CSTY", {});
  p.add_record(DEFAULT_STYLE, "CSTY", {});
  p.data.editor_ids.insert_or_assign(DEFAULT_STYLE, "DefaultCombatstyle");
  // The look-up key is the editor id in lower case, while the map from form to name above keeps
  // the original spelling.
  p.data.forms_by_editor_id.insert_or_assign("defaultcombatstyle", DEFAULT_STYLE);
  return p;
}

// `on` comes last and defaults to empty, so most rows can leave it out and only calls on a
// reference name it.
struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  CommandResult answer;
  std::optional<FormId> on = {};
};

struct RecordGame : ::testing::Test {
  testing::DataGame g{record_parts()};
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // All rows run against the fixture's one game, in order. A row may rely on the rows before it,
  // so reordering or removing one can change later answers.
  void run_steps(std::span<const Step> steps) {
    for (const Step& s : steps)
      EXPECT_EQ(run(s.name, s.args, s.on), s.answer) << s.name << " " << ::testing::PrintToString(s.args);
  }
  // The references of an array answer; none for the array id 0.
  std::optional<std::vector<FormId>> refs(const CommandResult& result) {
    const auto* v = std::get_if<ScriptValue>(&result.v);
    const auto* a = v != nullptr ? v->as_array() : nullptr;
    // Array id 0 means that no array was made. Returning an empty optional keeps it apart from a
    // real array without entries, and the recipe tests rely on that difference.
    if (a == nullptr || a->id == 0) return std::nullopt;
    std::vector<FormId> out;
    // Entries that are not references come out as 0xFFFFFFFF instead of being skipped, so a stray
    // value makes the comparison fail.
    for (const auto& [key, e] : script::array_get(g.game.arrays, a->id)->entries)
      out.push_back(e.as_ref() != nullptr ? e.as_ref()->id : 0xFFFFFFFF);
    return out;
  }
  std::optional<ScriptValue> field(FormId form, std::string_view tag, std::string_view path) {
    return get_form_field(g.game, form, tag, path);
  }
};

TEST_F(RecordGame, RecipesAreFoundByInputAndEditedAsCopies) {
  using Forms = std::vector<FormId>;
  EXPECT_EQ(refs(run("getformrecipes", {r(SCRAP)})), (Forms{RECIPE, RECIPE_2}));  // in id order
  EXPECT_EQ(refs(run("getformrecipes", {r(SCRAP), r(CATEGORY)})), Forms{RECIPE});
  EXPECT_EQ(refs(run("getformrecipes", {r(SCRAP), r(SUBCATEGORY)})), Forms{RECIPE_2});
  EXPECT_EQ(refs(run("getformrecipes", {r(SCRAP), n(0.5)})), (Forms{RECIPE, RECIPE_2}));  // no filter
  // `OUTPUT` is produced but never consumed, so the answer is a real, empty array. The same form
  // given to `getformrecipeoutputs` below yields array id 0.
  EXPECT_EQ(refs(run("getformrecipes", {r(OUTPUT)})), Forms{});
  EXPECT_EQ(refs(run("getformrecipes", {})), Forms{});
  // Each output once, where it first shows.
  EXPECT_EQ(refs(run("getformrecipeoutputs", {r(SCRAP)})), (Forms{OUTPUT, OUTPUT_2}));
  EXPECT_EQ(refs(run("getformrecipeoutputs", {r(OUTPUT)})), std::nullopt);
  EXPECT_EQ(refs(run("getformrecipeoutputs", {})), std::nullopt);

  // Setters answer 0 even when they do nothing, so the getter after each one is the actual check.
  // Numbers are fitted to the field: 1e12 becomes the largest signed 32-bit count, 70000 the
  // largest 16-bit skill, and 55.7 is cut to 55. The level set on `RECIPE_2` while it requires no
  // skill reappears once skill 12 is set.
  const Step steps[] = {
      {"getrecipeinputcount", {r(RECIPE), r(SCRAP)}, num(2)},
      {"addrecipeinputform", {r(RECIPE), r(SCRAP), n(7)}, num(0)},
      {"getrecipeinputcount", {r(RECIPE), r(SCRAP)}, num(7)},  // the newer entry comes first
      {"addrecipeinputform", {r(RECIPE), r(SCRAP)}, num(0)},    // no count: nothing
      {"setrecipeinputcount", {r(RECIPE), r(SCRAP), n(1e12)}, num(0)},
      {"getrecipeinputcount", {r(RECIPE), r(SCRAP)}, num(2147483647)},
      {"setrecipeinputcount", {r(RECIPE), r(SCRAP), n(NAN)}, num(0)},
      {"getrecipeinputcount", {r(RECIPE), r(SCRAP)}, num(2147483647)},
      {"removerecipeoutputform", {r(RECIPE_2), r(OUTPUT_2)}, num(0)},  // the first of two
      {"getrecipeoutputcount", {r(RECIPE_2), r(OUTPUT_2)}, num(3)},
      {"replacerecipeoutputform", {r(RECIPE_2), r(OUTPUT), r(OTHER)}, num(0)},
      {"getrecipeoutputcount", {r(RECIPE_2), r(OTHER)}, num(1)},
      {"getrecipeoutputcount", {r(RECIPE_2), r(OUTPUT)}, num(0)},
      {"addrecipeoutputform", {r(SCRAP), r(OUTPUT), n(1)}, num(0)},  // no recipe
      {"getreciperequiredskill", {r(RECIPE)}, num(45)},
      {"getreciperequiredskilllevel", {r(RECIPE)}, num(30)},
      {"setreciperequiredskill", {r(RECIPE), n(70000)}, num(0)},
      {"getreciperequiredskill", {r(RECIPE)}, num(65535)},
      {"getreciperequiredskilllevel", {r(RECIPE)}, num(30)},
      {"setreciperequiredskill", {r(RECIPE), n(-1)}, num(0)},
      {"getreciperequiredskill", {r(RECIPE)}, num(-1)},
      {"getreciperequiredskilllevel", {r(RECIPE)}, num(30)},
      {"getreciperequiredskill", {r(RECIPE_2)}, num(-1)},
      {"getreciperequiredskill", {}, num(-1)},
      {"setreciperequiredskilllevel", {r(RECIPE_2), n(-5)}, num(0)},
      {"getreciperequiredskilllevel", {r(RECIPE_2)}, num(0)},
      {"setreciperequiredskilllevel", {r(RECIPE_2), n(55.7)}, num(0)},
      {"getreciperequiredskilllevel", {r(RECIPE_2)}, num(55)},
      {"getreciperequiredskill", {r(RECIPE_2)}, num(-1)},
      {"setreciperequiredskill", {r(RECIPE_2), n(12)}, num(0)},
      {"getreciperequiredskill", {r(RECIPE_2)}, num(12)},
      {"getreciperequiredskilllevel", {r(RECIPE_2)}, num(55)},
  };
  run_steps(steps);
  // The game data stays as it was; the copies carry the edits.
  EXPECT_EQ(g.game.data.recipes.at(RECIPE).pairs_a.size(), 2u);
  // Three entries, not four: the second add lacked a count and inserted nothing.
  EXPECT_EQ(g.game.recipe_edits.at(RECIPE).pairs_a.size(), 3u);
  // Traced from the record: removing the first `OUTPUT_2` leaves `OUTPUT` 1 and `OUTPUT_2` 3, and
  // the replacement then turns `OUTPUT` into `OTHER` while keeping its count of 1.
  EXPECT_EQ(g.game.recipe_edits.at(RECIPE_2).pairs_b,
            (std::vector<snap::U32I32Pair>{{OTHER, 1}, {OUTPUT_2, 3}}));
  EXPECT_FALSE(g.game.recipe_edits.contains(RECIPE_3));
  // The edited inputs are what the look-up by input reads.
  EXPECT_EQ(run("removerecipeinputform", {r(RECIPE_2), r(SCRAP)}), num(0));
  EXPECT_EQ(refs(run("getformrecipes", {r(SCRAP)})), Forms{RECIPE});
}

TEST_F(RecordGame, CasinoAndChallengeNumbers) {
  // NaN is treated in two ways: number setters ignore it and keep the old value, while the
  // `setcasinobj17stand` switch takes it as on. Leaving the switch out turns it off. Reels count
  // from 1 to 7, with 3.7 cut to 3; a reel out of range reads -1, but a form that is no casino
  // reads 0.
  const Step steps[] = {
      {"getcasinoshufflepercent", {r(CASINO)}, num(0.5)},
      {"setcasinoshufflepercent", {r(CASINO), n(0.1)}, num(0)},
      {"getcasinoshufflepercent", {r(CASINO)}, num(0.1)},  // not the float's longer expansion
      {"setcasinoshufflepercent", {r(CASINO), n(1e40)}, num(0)},
      {"getcasinoshufflepercent", {r(CASINO)}, num(FLOAT_MAX)},
      {"setcasinobjpayout", {r(CASINO), n(INFINITY)}, num(0)},
      {"getcasinobjpayout", {r(CASINO)}, num(1.5)},
      {"setcasinonumdecks", {r(CASINO), n(2.9)}, num(0)},
      {"getcasinonumdecks", {r(CASINO)}, num(2)},
      {"setcasinonumdecks", {r(CASINO), n(-1)}, num(0)},
      {"getcasinonumdecks", {r(CASINO)}, num(-1)},
      {"setcasinonumdecks", {r(CASINO), n(NAN)}, num(0)},
      {"getcasinonumdecks", {r(CASINO)}, num(-1)},
      {"setcasinobj17stand", {r(CASINO), n(NAN)}, num(0)},
      {"getcasinobj17stand", {r(CASINO)}, num(1)},
      {"setcasinobj17stand", {r(CASINO)}, num(0)},
      {"getcasinobj17stand", {r(CASINO)}, num(0)},
      {"getcasinoreelstops", {r(CASINO), n(3.7)}, num(3)},
      {"getcasinoreelstops", {r(CASINO), n(0)}, num(-1)},
      {"getcasinoreelstops", {r(CASINO), n(8)}, num(-1)},
      {"getcasinoreelstops", {r(CASINO)}, num(-1)},
      {"getcasinoreelstops", {r(CHALLENGE), n(1)}, num(0)},  // no casino
      {"setcasinoreelstops", {r(CASINO), n(7), n(-3.5)}, num(0)},
      {"getcasinoreelstops", {r(CASINO), n(7)}, num(-3)},
      {"setcasinoreelstops", {r(CASINO), n(8), n(1)}, num(0)},
      {"getcasinomaxwinnings", {r(CASINO)}, num(1000)},
      {"getcasinomaxwinnings", {n(0)}, num(0)},
      {"getchallengetype", {r(CHALLENGE)}, num(3)},
      {"getchallengeform1", {r(CHALLENGE)}, ref(CHALLENGE_FORM)},
      {"getchallengeform2", {r(CHALLENGE)}, ref(0)},
      {"getchallengevalue1", {r(CHALLENGE)}, num(-1)},  // signed to scripts
      {"setchallengeform2", {r(CHALLENGE), n(CHALLENGE_FORM)}, num(0)},
      {"getchallengeform2", {r(CHALLENGE)}, ref(CHALLENGE_FORM)},
      {"setchallengeform2", {r(CHALLENGE), n(0)}, num(0)},
      {"getchallengeform2", {r(CHALLENGE)}, ref(0)},
      {"setchallengethreshold", {r(CHALLENGE), n(-7.9)}, num(0)},
      {"getchallengethreshold", {r(CHALLENGE)}, num(-7)},
      {"setchallengeinterval", {r(CHALLENGE), n(4)}, num(0)},
      {"setchallengeflags", {r(CHALLENGE), n(3)}, num(0)},
      {"setchallengevalue3", {r(CHALLENGE), n(1e12)}, num(0)},
      {"getchallengeinterval", {r(CHALLENGE)}, num(4)},
      {"getchallengeflags", {r(CHALLENGE)}, num(3)},
      {"getchallengevalue3", {r(CHALLENGE)}, num(2147483647)},
      {"setchallengethreshold", {r(CASINO), n(5)}, num(0)},  // no challenge
      {"getchallengethreshold", {r(CASINO)}, num(0)},
  };
  run_steps(steps);
  // The refused call named a casino as its challenge and must not have left a challenge copy under
  // that id.
  EXPECT_FALSE(g.game.challenge_edits.contains(CASINO));
  EXPECT_EQ(g.game.data.casinos.at(CASINO).num_decks, 6u);

  // A bad value still makes the copy; a bad reel does not.
  g.game.casino_edits.clear();
  EXPECT_EQ(run("setcasinoreelstops", {r(CASINO), n(0), n(1)}), num(0));
  EXPECT_FALSE(g.game.casino_edits.contains(CASINO));
  EXPECT_EQ(run("setcasinonumdecks", {r(CASINO), ScriptValue::str("2")}), num(0));
  EXPECT_TRUE(g.game.casino_edits.contains(CASINO));
}

// The winnings level reads the edited maximum; a negative one counts as 0.
TEST_F(RecordGame, WinningsLevelReadsTheEditedMaximum) {
  // Gives the player a level entry for this casino to start from before the level is changed.
  g.game.player.casino_levels[CASINO] = 0;
  EXPECT_EQ(run("setcasinomaxwinnings", {r(CASINO), n(400)}), num(0));
  EXPECT_EQ(run("setcasinowinningslevel", {r(CASINO), n(1)}), num(0));
  // With the maximum at 400, level 1 stands for 100 in earnings. The record's own maximum of 1000
  // is not used.
  EXPECT_EQ(g.game.player.casino_earnings.at(CASINO), 100u);
  EXPECT_EQ(run("setcasinomaxwinnings", {r(CASINO), n(-5)}), num(0));
  EXPECT_EQ(run("setcasinowinningslevel", {r(CASINO), n(4)}), num(0));
  // Had -5 been taken as an unsigned number, level 4 would have produced a huge sum here.
  EXPECT_EQ(g.game.player.casino_earnings.at(CASINO), 0u);
}

TEST_F(RecordGame, ZoneFlagsCellsWorldsAndWater) {
  // A flag argument can combine bits. Asking `ZONE_RECORD` for 3 gives 0 because neither bit is
  // set, and 9 sets both 1 and 8, with NaN as the switch counting as on. Only the low byte counts:
  // 260 is 4 after dropping 256, and with no switch given it clears that bit. In the water rows,
  // NaN leaves a height alone, and 1e39 is clamped to the float maximum.
  const Step steps[] = {
      {"getzone", {}, ref(ZONE_MATCH), RAIDER_REF},  // the cell's zone, not the reference's own
      {"getzone", {}, ref(0)},
      // ZONE_MATCH never resets and has its second world flag set.
      {"getzoneflag", {r(ZONE_MATCH), n(3)}, num(1)},
      {"getzoneflag", {r(ZONE_MATCH), n(1)}, num(1)},
      {"getzoneflag", {r(ZONE_RECORD), n(3)}, num(0)},
      {"getzoneflag", {r(ZONE_RECORD), n(4)}, num(1)},  // DATA flags 20: bits 2 and 4
      {"getzoneflag", {r(ZONE_RECORD), n(8)}, num(0)},
      {"getzoneflag", {r(ZONE_RECORD)}, num(0)},
      {"getzoneflag", {r(ROCK), n(255)}, num(0)},
      {"setzoneflag", {r(ZONE_RECORD), n(260)}, num(0)},  // flag 4, cleared
      {"getzoneflag", {r(ZONE_RECORD), n(4)}, num(0)},
      {"getzoneflag", {r(ZONE_RECORD), n(16)}, num(1)},
      {"setzoneflag", {r(ZONE_RECORD), n(9), n(NAN)}, num(0)},  // never resets, bit 3
      {"getzoneflag", {r(ZONE_RECORD), n(1)}, num(1)},
      {"getzoneflag", {r(ZONE_RECORD), n(8)}, num(1)},
      {"setzoneflag", {r(ZONE_MATCH), n(2), n(0)}, num(0)},
      {"getzoneflag", {r(ZONE_MATCH), n(2)}, num(0)},
      {"setzoneflag", {r(ROCK), n(1), n(1)}, num(0)},  // no zone of the static data
      {"getcellwaterform", {r(INDOORS)}, ref(CELL_WATER)},
      {"getcellwaterform", {}, ref(WATER)},  // the player's cell takes its worldspace's
      {"getcellwaterheight", {r(INDOORS)}, num(12.5)},
      {"getcellwaterheight", {}, num(FLOAT_MAX)},  // the player's cell has no height of its own
      {"getcellwaterheight", {r(FAR_EXTERIOR)}, num(0)},  // not loaded
      {"setcellwaterheight", {n(1e39)}, num(0)},
      {"getcellwaterheight", {}, num(FLOAT_MAX)},
      {"setcellwaterheight", {n(-3), r(INDOORS)}, num(0)},
      {"getcellwaterheight", {r(INDOORS)}, num(-3)},
      {"setcellwaterheight", {n(NAN), r(INDOORS)}, num(0)},
      {"getcellwaterheight", {r(INDOORS)}, num(-3)},
      {"getwaterformeffect", {}, ref(WATER_SPELL)},
      {"getwaterformeffect", {r(CELL_WATER)}, ref(0)},
      {"getworldparentworld", {r(WORLD)}, ref(PARENT_WORLD)},
      {"getworldspaceparentworldspace", {r(WORLD)}, ref(PARENT_WORLD)},
      {"getworldparentworld", {}, ref(0)},
  };
  run_steps(steps);
  // A rock is no encounter zone, so setting a flag on it must not create an override entry either.
  EXPECT_FALSE(g.game.zone_overrides.contains(ROCK));
  EXPECT_EQ(g.game.zone_overrides.at(ZONE_RECORD).never_resets, 1);
  // The reset switch the commands set is the one the cells reset by.
  EXPECT_TRUE(encounter_zone_record(g.game, ZONE_RECORD)->never_resets);

  // An override that holds no value means "no effect" and hides the `WATER_SPELL` of the static
  // table; a missing override would let it through.
  g.game.water_effect_overrides[WATER] = std::nullopt;
  EXPECT_EQ(run("getwaterformeffect"), ref(0));
  // A cell of the cell buffer counts as loaded, as one the game holds.
  g.game.buffered_cell_ids.insert(FAR_EXTERIOR);
  EXPECT_EQ(run("getcellwaterheight", {r(FAR_EXTERIOR)}), num(-20));
  // The buffer is emptied so that the second reading can rest on `loaded_cells` alone.
  g.game.buffered_cell_ids.clear();
  g.game.loaded_cells.insert(FAR_EXTERIOR);
  EXPECT_EQ(run("getcellwaterheight", {r(FAR_EXTERIOR)}), num(-20));
}

// The zone's DATA flags as a grass trait can write them: clamped into
// 0..255 before their bits 2-7 count, NaN as 0.
TEST_F(RecordGame, ZoneFlagReadsAnyNumberTheDataFlagsHold) {
  // Each write is followed by a read of a bit that tells the outcomes apart. The record starts at
  // 20, so bits 4 and 16 must go out on NaN. 1e300 becomes 255, which has bit 128, and negative
  // infinity becomes 0. 36.9 is cut to 36, which is 32 plus 4, so bit 32 is on and bit 16 is off.
  const std::vector<Step> steps{
      {"setgrasstraitnumeric", {r(ZONE_RECORD), n(9), n(NAN)}, num(0)},
      {"getzoneflag", {r(ZONE_RECORD), n(4)}, num(0)},
      {"setgrasstraitnumeric", {r(ZONE_RECORD), n(9), n(-NAN)}, num(0)},
      {"getzoneflag", {r(ZONE_RECORD), n(16)}, num(0)},
      {"setgrasstraitnumeric", {r(ZONE_RECORD), n(9), n(1e300)}, num(0)},
      {"getzoneflag", {r(ZONE_RECORD), n(128)}, num(1)},
      {"setgrasstraitnumeric", {r(ZONE_RECORD), n(9), n(-INFINITY)}, num(0)},
      {"getzoneflag", {r(ZONE_RECORD), n(4)}, num(0)},
      {"setgrasstraitnumeric", {r(ZONE_RECORD), n(9), n(36.9)}, num(0)},
      {"getzoneflag", {r(ZONE_RECORD), n(32)}, num(1)},
      {"getzoneflag", {r(ZONE_RECORD), n(16)}, num(0)},
  };
  run_steps(steps);
}

TEST_F(RecordGame, CellCoordinatesAsAStringMap) {
  // Flattens the returned array into name and number pairs. It dereferences the array and its
  // values without checks, so an answer of another shape crashes the test instead of failing an
  // expectation.
  auto coords = [&](std::vector<ScriptValue> args) {
    const CommandResult result = run("getcellcoords", std::move(args));
    const script::ArrayEntry* a = script::array_get(g.game.arrays, std::get<ScriptValue>(result.v).as_array()->id);
    EXPECT_EQ(a->kind, script::ArrayKind::StringMap);
    std::vector<std::pair<std::string, double>> out;
    for (const auto& [key, e] : a->entries) out.emplace_back(std::get<std::string>(key.v), e.as_num()->value);
    return out;
  };
  using Coords = std::vector<std::pair<std::string, double>>;
  EXPECT_EQ(coords({r(INDOORS)}), (Coords{{"x", 3}, {"y", -4}}));
  // A cell without coordinates still gets both keys, each with 0, so a script can read `x` and `y`
  // without first testing for them.
  EXPECT_EQ(coords({}), (Coords{{"x", 0}, {"y", 0}}));  // the player's cell, with no XCLC
}

TEST_F(RecordGame, FormAndServiceFlagsAggroRadiusAndCombatStyle) {
  // Service flags start from the template's 0x6, so bit 4 reads as set and bit 1 as clear despite
  // the base's own 0x1. The radius is clamped to the unsigned 32-bit range: -5 gives 0 and 1e12
  // gives 4294967295, while NaN changes nothing. `getcombatstyle` falls back to the default style
  // only when no argument is given at all.
  const Step steps[] = {
      {"setformflag", {r(ROCK), n(0x400), n(1)}, num(0)},
      {"getformflag", {r(ROCK), n(0x400)}, num(1)},
      {"getformflag", {r(ROCK), n(0)}, num(0)},
      {"setformflag", {r(ROCK), n(0x400)}, num(0)},  // no switch: cleared
      {"getformflag", {r(ROCK), n(0x400)}, num(0)},
      {"getformflag", {r(ROCK)}, num(0)},
      // The AI data comes through the template.
      {"getserviceflag", {r(NPC), n(4)}, num(1)},
      {"getserviceflag", {r(NPC_REF), n(1)}, num(0)},
      {"setserviceflag", {r(NPC_REF), n(1), n(1)}, num(0)},
      {"getserviceflag", {r(NPC_REF_2), n(1)}, num(1)},  // the base changed, so every reference of it
      {"getserviceflag", {r(NPC), n(4)}, num(1)},
      {"getserviceflag", {r(ROCK), n(1)}, num(0)},
      {"lngetaggroradius", {r(NPC)}, num(500)},
      {"lngetaggroradius", {}, num(500), NPC_REF},
      {"lnsetaggroradius", {n(-5), r(NPC)}, num(0)},
      {"lngetaggroradius", {r(NPC_REF)}, num(0)},
      {"lnsetaggroradius", {n(1e12)}, num(0), NPC_REF},
      {"lngetaggroradius", {r(NPC)}, num(4294967295.0)},
      {"lnsetaggroradius", {n(NAN), r(NPC)}, num(0)},
      {"lngetaggroradius", {r(NPC)}, num(4294967295.0)},
      {"lngetaggroradius", {r(ROCK)}, num(0)},
      {"getcombatstyle", {r(NPC)}, ref(STYLE)},
      {"getcombatstyle", {r(NPC_REF)}, ref(0)},  // a reference is no base
      {"getcombatstyle", {r(ROCK)}, ref(0)},
      {"getcombatstyle", {}, ref(DEFAULT_STYLE)},
  };
  run_steps(steps);
  // The override holds the form's complete flag word, not just the bit that was changed, so it
  // equals what `form_flags` reports.
  EXPECT_EQ(g.game.form_flag_overrides.at(ROCK), form_flags(g.game, ROCK));
  // The template's 0x6 plus the new bit 0x1 gives 0x7. It is stored under `NPC`, the base of the
  // reference used, and not under the template that the flags were read from.
  EXPECT_EQ(g.game.service_flag_overrides.at(NPC), 0x7u);
}

TEST_F(RecordGame, PlayableStateByRecordType) {
  // Each record type keeps the state in its own place, and the sense differs: a set bit means
  // unplayable for weapons and armor, but playable for races. A container has no such state, so
  // setting it does nothing and it reads 0. NaN switches on.
  const Step steps[] = {
      {"lnisplayable", {r(GUN)}, num(0)},
      {"lnsetisplayable", {n(1), r(GUN)}, num(0)},
      {"lnisplayable", {r(GUN)}, num(1)},
      {"lnsetisplayable", {n(1), r(ARMOR)}, num(0)},
      {"lnisplayable", {r(ARMOR)}, num(1)},
      {"lnsetisplayable", {n(0), r(ARMOR)}, num(0)},
      {"lnisplayable", {r(ARMOR)}, num(0)},
      {"lnisplayable", {r(RACE)}, num(0)},
      {"lnsetisplayable", {n(NAN), r(RACE)}, num(0)},
      {"lnisplayable", {r(RACE)}, num(1)},
      {"lnisplayable", {r(EYES)}, num(0)},
      {"lnsetisplayable", {n(1), r(EYES)}, num(0)},
      {"lnisplayable", {r(EYES)}, num(1)},
      {"lnisplayable", {r(PERK)}, num(0)},
      {"lnsetisplayable", {n(1), r(PERK)}, num(0)},
      {"lnisplayable", {r(PERK)}, num(1)},
      {"lnsetisplayable", {n(1), r(BOX)}, num(0)},
      {"lnisplayable", {r(BOX)}, num(0)},
  };
  run_steps(steps);
  // 0x81 without the 0x80 bit; the unrelated 0x01 bit is still there.
  EXPECT_EQ(field(GUN, "DNAM", "flags1"), ScriptValue::num(0x01));
  // The last write made the armor unplayable, which adds 0x40 to the 0x20 it began with.
  EXPECT_EQ(field(ARMOR, "BMDT", "general_flags"), ScriptValue::num(0x60));  // power armour kept
  EXPECT_EQ(field(RACE, "DATA", "flags"), ScriptValue::num(7));
  EXPECT_TRUE(perk_record(g.game, PERK)->playable);
  // The edit went to a copy that `perk_record` returns, so the loaded perk still has its old
  // state.
  EXPECT_FALSE(g.game.data.perks.at(PERK).playable);
}

// A temporary clone is playable as the weapon it was cloned from, until a
// script changes the clone itself.
TEST(RecordClones, AClonePlaysAsItsSource) {
  testing::DataParts p = record_parts();
  // A weapon record without fields carries no unplayable bit, so both it and its clone start out
  // playable.
  p.add_record(PISTOL, "WEAP", {});
  testing::DataGame g{std::move(p)};
  auto run = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  };
  const CommandResult made = run("tempcloneform", {r(PISTOL)});
  const FormId clone = std::get<ScriptValue>(made.v).as_ref()->id;
  ASSERT_NE(clone, PISTOL);
  // Both commands for the playable state are tried on both forms, so the two have to agree on
  // clones as well.
  for (const char* name : {"lnisplayable", "isplayable"})
    for (const FormId form : {PISTOL, clone}) EXPECT_EQ(run(name, {r(form)}), num(1)) << name << " " << form;
  EXPECT_EQ(run("lnsetisplayable", {n(0), r(clone)}), num(0));
  EXPECT_EQ(run("lnisplayable", {r(clone)}), num(0));
  // The write on the clone must stay there; the source weapon keeps its own state.
  EXPECT_EQ(run("lnisplayable", {r(PISTOL)}), num(1));
}

// A perk's playable byte is read and written on the id as given: a clone of
// a perk has no perk record, so it is not playable and LNSetIsPlayable on it
// changes neither the clone nor the perk copied.
TEST(RecordClones, APerkCloneHasNoPerkRecord) {
  testing::DataParts p = record_parts();
  // The source is made playable so that a clone reading through to it would answer 1 and be
  // noticed.
  p.data.perks.at(PERK).playable = true;
  testing::DataGame g{std::move(p)};
  auto run = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  };
  const FormId clone = std::get<ScriptValue>(run("tempcloneform", {r(PERK)}).v).as_ref()->id;
  ASSERT_NE(clone, PERK);
  EXPECT_EQ(run("lnisplayable", {r(PERK)}), num(1));
  EXPECT_EQ(run("lnisplayable", {r(clone)}), num(0));
  EXPECT_EQ(run("lnsetisplayable", {n(1), r(clone)}), num(0));
  EXPECT_EQ(run("lnisplayable", {r(clone)}), num(0));
  EXPECT_EQ(perk_record(g.game, clone), nullptr);
  // The refused write must not have been redirected to the source perk, which would have left an
  // edited copy under its id.
  EXPECT_FALSE(g.game.perk_edits.contains(PERK));
}

// No arguments on a calling race: the switch is off.
TEST_F(RecordGame, PlayableSwitchOffOnACallingReference) {
  constexpr FormId RACE_REF = 0xA460;
  // Gives the race a live reference by hand, so that the commands have a calling reference whose
  // base they must resolve.
  g.game.sim.live_refs[RACE_REF].base = RACE;
  EXPECT_EQ(run("lnsetisplayable", {n(1)}, RACE_REF), num(0));
  EXPECT_EQ(run("lnisplayable", {}, RACE_REF), num(1));
  EXPECT_EQ(run("lnsetisplayable", {}, RACE_REF), num(0));
  // Read through the race itself this time, which shows that the calls on the reference changed
  // the base.
  EXPECT_EQ(run("lnisplayable", {r(RACE)}), num(0));
}

TEST_F(RecordGame, LightLoadScreenActivatorAndWeaponFields) {
  // Declares the clone by its parent link alone, without a record of its own, so whatever is read
  // from it has to come from `GUN`.
  g.game.instance_parents[GUN_CLONE] = GUN;
  // A light's base radius is a whole number, so 512.9 is stored as 512, whereas the reference's
  // own radius keeps its fraction and reads 300.7. The weapon and sound rows answer 0 whatever
  // they do; their results are checked as fields after the run.
  const Step steps[] = {
      {"getradius", {r(LIGHT)}, num(256)},
      {"setradius", {n(512.9), r(LIGHT)}, num(0)},
      {"getradius", {r(LIGHT)}, num(512)},
      {"getradius", {}, num(64), LIGHT_REF},
      {"setradius", {n(300.7)}, num(0), LIGHT_REF},
      {"getradius", {}, num(300.7), LIGHT_REF},
      {"setradius", {n(100), r(GUN)}, num(0)},  // not a light
      {"getradius", {r(GUN)}, num(0)},
      {"getradius", {}, num(0)},
      {"getloadscreentype", {r(SCREEN)}, ref(0)},
      {"setloadscreentype", {r(SCREEN), r(LIGHT)}, num(0)},
      {"setloadscreentype", {r(SCREEN), r(SCREEN_TYPE)}, num(0)},
      {"getloadscreentype", {r(SCREEN)}, ref(SCREEN_TYPE)},
      {"getactivatorradiostation", {r(ACTIVATOR)}, ref(STATION)},
      {"setactivatorradiostation", {}, num(0), ACTIVATOR},
      {"getactivatorradiostation", {}, ref(0), ACTIVATOR},
      {"setactivatorsoundlooping", {n(0), r(ACTIVATOR)}, num(0)},
      {"setactivatorsoundactivate", {r(LIGHT), r(ACTIVATOR)}, num(0)},
      {"setactivatorsoundactivate", {r(SOUND), r(ACTIVATOR)}, num(0)},
      {"setweaponcritflags", {r(GUN), n(257)}, num(0)},
      {"setweaponkillimpulse", {r(GUN), n(-1e39)}, num(0)},
      {"setweaponimpulsedistance", {r(GUN), n(NAN)}, num(0)},
      {"setweaponkillimpulse", {r(GUN_CLONE), n(5)}, num(0)},  // a clone is no weapon record
      {"setweaponvatseffect", {r(GUN), r(SPELL)}, num(0)},
  };
  run_steps(steps);
  // Form 0 is stored as an explicit empty reference, which is different from having no value for
  // the field.
  EXPECT_EQ(field(ACTIVATOR, "SNAM", ""), ScriptValue::ref(0));
  EXPECT_EQ(field(ACTIVATOR, "VNAM", ""), ScriptValue::ref(SOUND));
  // 257 is 0x101 and only the low byte is kept, leaving 1.
  EXPECT_EQ(field(GUN, "CRDT", "flags"), ScriptValue::num(1));
  EXPECT_EQ(field(GUN, "DNAM", "kill_impulse"), ScriptValue::num(-FLOAT_MAX));
  // NaN stores nothing, and the record itself lacks this field, so there is no value to read.
  EXPECT_EQ(field(GUN, "DNAM", "impulse_dist"), std::nullopt);
  // The 5 meant for the clone was refused. The clone shows the clamped -1e39 written to `GUN`,
  // because its field reads fall through to the source.
  EXPECT_EQ(field(GUN_CLONE, "DNAM", "kill_impulse"), ScriptValue::num(-FLOAT_MAX));  // the source's edit
  EXPECT_EQ(field(GUN, "VATS", "effect"), ScriptValue::ref(SPELL));

  // The number is cut toward zero before its low byte is taken: 2.9 gives 2, and -1 wraps round to
  // 255 instead of being clamped to 0.
  for (auto [value, stored] : {std::pair{-1.0, 255.0}, {2.9, 2.0}}) {
    EXPECT_EQ(run("setweaponcritflags", {r(GUN), n(value)}), num(0));
    EXPECT_EQ(field(GUN, "CRDT", "flags"), ScriptValue::num(stored)) << value;
  }
  EXPECT_EQ(run("setweaponvatseffect", {r(GUN), r(LIGHT)}), num(0));
  // A light is not a spell, so the call is refused and the earlier effect stays.
  EXPECT_EQ(field(GUN, "VATS", "effect"), ScriptValue::ref(SPELL));
  EXPECT_EQ(run("setweaponvatseffect", {r(GUN_CLONE)}), num(0));  // the clone's source is a weapon
  // Leaving the effect out clears it on the clone with an explicit form 0. Without that stored
  // value the read would fall through and return the source's `SPELL`.
  EXPECT_EQ(field(GUN_CLONE, "VATS", "effect"), ScriptValue::ref(0));
}

// The station and looping-sound setters test the activator's own record
// type, so a TempCloneForm copy of an activator takes neither; the
// activation-sound setter tests the copy's source and takes it.
TEST_F(RecordGame, ActivatorClonesTakeOnlyTheActivationSound) {
  const CommandResult made = run("tempcloneform", {r(ACTIVATOR)});
  const ScriptValue* cloned = std::get_if<ScriptValue>(&made.v);
  // Asserted instead of expected, because the next line dereferences the pointers and the cases
  // need a clone id that differs from the source.
  ASSERT_TRUE(cloned != nullptr && cloned->as_ref() != nullptr && cloned->as_ref()->id != ACTIVATOR);
  const FormId clone = cloned->as_ref()->id;
  struct Case {
    std::string_view setter;
    // The key under which the edit table files the field: the tag, a slash, and a path that is
    // empty for these three.
    std::string_view key;
    bool taken;
  };
  const Case cases[] = {
      {"setactivatorradiostation", "RNAM/", false},
      {"setactivatorsoundlooping", "SNAM/", false},
      {"setactivatorsoundactivate", "VNAM/", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.setter, {r(SOUND), r(clone)}), num(0)) << c.setter;
    // Looks in the edit table under the clone's own id. Reading with `get_form_field` would not
    // do, as it can fall through to the source and hide where the value was written.
    const ScriptValue* own = g.game.field_edits.find(clone, c.key);
    EXPECT_EQ(own != nullptr && *own == ScriptValue::ref(SOUND), c.taken) << c.setter;
    // Whether or not the clone took the value, nothing may be written to the activator it was
    // copied from.
    EXPECT_EQ(g.game.field_edits.find(ACTIVATOR, c.key), nullptr) << c.setter;
  }
  // The activator copied takes the station as before.
  EXPECT_EQ(run("setactivatorradiostation", {r(SOUND), r(ACTIVATOR)}), num(0));
  // The same setter and the same sound that the clone refused, so the refusal came from the target
  // and not from the value.
  EXPECT_EQ(field(ACTIVATOR, "RNAM", ""), ScriptValue::ref(SOUND));
}

}  // namespace
}  // namespace ziz::game
