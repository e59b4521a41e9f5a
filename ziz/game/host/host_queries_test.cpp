#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "testing/functions_fixture.hpp"
#include "testing/host_fixture.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/game/extender/clone_local_data/clone_local_data.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/records.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::HostRun;
namespace sample = testing::sample;
namespace gs = testing::game_sample;

class HostQueries : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
};

TEST_F(HostQueries, PronounsFollowTheActorsSex) {
  struct Case {
    FormId id;
    char32_t kind;
    const char* text;
  };
  const Case cases[] = {
      {0, U's', ""},                       // no form
      {sample::PISTOL, U's', "it"},        // a known form that is no actor
      {sample::PISTOL, U'p', "its"},
      {sample::ROCK_REF, U'o', "it"},
      {0x0BADF00D, U's', ""},              // unknown
      {sample::RAIDER_REF, U'x', ""},      // no such letter
  };
  HostRun run(game);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(run.host.pronoun(c.id, c.kind), c.text);
  }
  game.player.female = true;
  EXPECT_EQ(run.host.pronoun(PLAYER_REF, U'p'), "her");
  game.player.female = false;
  EXPECT_EQ(run.host.pronoun(PLAYER_REF, U's'), "he");
}

TEST(HostQueriesOfNpcs, PronounsTakeTheActorBaseFlagsOverride) {
  const auto cooked = testing::host_cooked_game();
  cooked->data.actor_bases[sample::RAIDER].signature = snap::NPC_SIGNATURE;
  cooked->data.actor_bases[PLAYER_BASE].signature = snap::NPC_SIGNATURE;
  Game game = cooked->new_game();
  HostRun run(game);
  EXPECT_EQ(run.host.pronoun(sample::RAIDER_REF, U's'), "he");
  EXPECT_EQ(run.host.pronoun(PLAYER_REF, U'o'), "him");
  // Bit 0 of the flags word is the female flag, for a placed NPC and for
  // the player's own base alike.
  EXPECT_EQ(run.host.pronoun(sample::RAIDER, U's'), "he");
  game.base_flags_overrides[sample::RAIDER] = 1;
  game.base_flags_overrides[PLAYER_BASE] = 1;
  EXPECT_EQ(run.host.pronoun(sample::RAIDER_REF, U's'), "she");
  EXPECT_EQ(run.host.pronoun(PLAYER_REF, U'o'), "her");
  // The base form itself speaks of the sex the running game gave it too.
  EXPECT_EQ(run.host.pronoun(sample::RAIDER, U's'), "she");
  EXPECT_EQ(run.host.pronoun(sample::RAIDER, U'p'), "her");
}

// A placed actor speaks of the base it was given when the game was made, as
// GetIsSex does, not of the one its base form would give now.
TEST(HostQueriesOfNpcs, PronounsFollowTheBaseTheActorWasGiven) {
  constexpr FormId WOMAN = 0x8C01;
  const auto cooked = testing::host_cooked_game();
  cooked->data.actor_bases[sample::RAIDER].signature = snap::NPC_SIGNATURE;
  cooked->data.actor_bases[WOMAN].signature = snap::NPC_SIGNATURE;
  cooked->data.actor_bases[WOMAN].female = true;
  Game game = cooked->new_game();
  HostRun run(game);
  EXPECT_EQ(run.host.pronoun(sample::RAIDER_REF, U's'), "he");
  game.sim.placed_actor_bases[sample::RAIDER_REF] = WOMAN;
  EXPECT_EQ(run.host.pronoun(sample::RAIDER_REF, U's'), "she");
  EXPECT_EQ(run.host.pronoun(sample::RAIDER_REF, U'o'), "her");
}

TEST_F(HostQueries, FormTypesOfFormsReferencesAndRunTimeIds) {
  HostRun run(game);
  EXPECT_EQ(run.host.form_type(sample::PISTOL), "WEAP");
  EXPECT_EQ(run.host.form_type(PLAYER_REF), "ACHR");
  EXPECT_EQ(run.host.form_type(sample::ROCK_REF), "REFR");
  EXPECT_EQ(run.host.form_type(0x0BADF00D), std::nullopt);
  // A temporary inventory reference is a reference only once it was handed out.
  EXPECT_EQ(run.host.form_type(TEMP_INVENTORY_REF_FIRST), std::nullopt);
  game.temp_inventory_refs.emplace_back(sample::CHEST_REF, sample::STIMPAK);
  EXPECT_EQ(run.host.form_type(TEMP_INVENTORY_REF_FIRST), "REFR");
  EXPECT_EQ(run.host.resolve_form(sample::ROCK_REF), sample::ROCK);
}

// A form TempCloneForm made is a form of its source's type, for every
// script question that asks the type, a clone of a clone as well.
TEST_F(HostQueries, ClonesHaveTheirSourcesRecordType) {
  HostRun run(game);
  const auto clone_of = [&](FormId source) {
    const script::CommandResult made =
        run.host.call_command("tempcloneform", script::CallReceiver{}, {script::ScriptValue::ref(source)});
    const auto* v = std::get_if<script::ScriptValue>(&made.v);
    return v != nullptr && v->as_ref() != nullptr ? v->as_ref()->id : FormId{0};
  };
  const FormId clone = clone_of(sample::PISTOL);
  const FormId clone_of_clone = clone_of(clone);
  ASSERT_NE(clone, 0u);
  ASSERT_NE(clone_of_clone, 0u);
  namespace x = testing::x;
  const auto number = [&](const script::XExpr& e) {
    const auto r = run.eval(e);
    EXPECT_TRUE(r) << r.error().display();
    return r && r->as_num() ? r->as_num()->value : -1.0;
  };
  // The clones reach the script as references of its reference list.
  run.unit.header.refs.push_back(script::RefSlot::Form{clone});
  run.unit.header.refs.push_back(script::RefSlot::Form{clone_of_clone});
  const auto slot = static_cast<std::uint16_t>(run.unit.header.refs.size() - 1);
  const double pistol_type = number(x::call("GetType", {x::num(sample::PISTOL)}));
  for (const std::uint16_t s : {slot, static_cast<std::uint16_t>(slot + 1)}) {
    SCOPED_TRACE(s);
    const FormId id = std::get<script::RefSlot::Form>(run.unit.header.refs[s - 1u].v).form_id;
    EXPECT_EQ(run.host.form_type(id), "WEAP");
    EXPECT_EQ(number(x::call("IsFormValid", {x::ref(s)})), 1);
    EXPECT_EQ(number(x::call("GetType", {x::ref(s)})), pistol_type);
  }
  // A string map's validation keeps the clone and drops what names no form.
  ASSERT_TRUE(run.eval(x::call("AuxStringMapArraySetRef", {x::str("refs"), x::str("clone"), x::ref(slot)})));
  ASSERT_TRUE(run.eval(x::call("AuxStringMapArraySetRef", {x::str("refs"), x::str("gone"), x::num(0x0BADF00D)})));
  EXPECT_EQ(number(x::call("AuxStringMapArrayValidateValues", {x::str("refs")})), 1);
  EXPECT_EQ(run.eval(x::call("AuxStringMapArrayGetRef", {x::str("refs"), x::str("clone")})),
            script::VmResult<script::ScriptValue>(script::ScriptValue::ref(clone)));
}

TEST_F(HostQueries, PluginsByNameAndPlace) {
  HostRun run(game);
  EXPECT_EQ(run.host.mod_index("falloutnv.ESM"), 0u);
  EXPECT_EQ(run.host.mod_index("Other.esp"), std::nullopt);
  EXPECT_EQ(run.host.mod_name(0), "FalloutNV.esm");
  EXPECT_EQ(run.host.mod_name(1), std::nullopt);
}

TEST_F(HostQueries, NamesOfFormsAndOfTheirBases) {
  HostRun run(game);
  EXPECT_EQ(run.host.form_name(sample::PISTOL), "9mm Pistol");
  EXPECT_EQ(run.host.form_name(sample::PISTOL_REF), "9mm Pistol");  // through the reference's base
  EXPECT_EQ(run.host.form_name(sample::ROCK), std::nullopt);
  game.player.name = "Courier";
  EXPECT_EQ(run.host.form_name(PLAYER_REF), "Courier");
}

// A name a loaded game kept, and a clone's name, are the names a script's
// %n shows: the same names every other name lookup gives.
TEST_F(HostQueries, NamesOfSavedAndClonedForms) {
  constexpr FormId CLONE = 0xFF000801, CLONE_OF_CLONE = 0xFF000802;
  game.instance_parents.insert_or_assign(CLONE, sample::PISTOL);
  game.instance_parents.insert_or_assign(CLONE_OF_CLONE, CLONE);
  game.forms.saved_names[sample::ROCK] = "Lucky Rock";
  game.forms.saved_names[CLONE] = "Kept";
  game.name_edits[CLONE] = "Renamed";
  struct Case {
    FormId id;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {sample::ROCK, "Lucky Rock"},          // a saved name only
      {sample::ROCK_REF, "Lucky Rock"},      // through the reference's base
      {CLONE, "Renamed"},                    // the run-time name before the saved one
      {CLONE_OF_CLONE, "9mm Pistol"},        // the source's record name; names in between are not asked
  };
  HostRun run(game);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(run.host.form_name(c.id), c.name);
  }
}

TEST_F(HostQueries, FirstTimeIsPerUnitAndPerQuestion) {
  HostRun a(game);
  HostRun b(game, testing::host_unit("Other.esp"));
  EXPECT_TRUE(a.host.first_time(false));
  EXPECT_FALSE(a.host.first_time(false));
  EXPECT_TRUE(a.host.first_time(true));
  EXPECT_TRUE(b.host.first_time(false));
}

TEST_F(HostQueries, RandomNumbersComeFromTheGamesSeed) {
  Game other = cooked->new_game();
  HostRun a(game);
  HostRun b(other);
  for (int i = 0; i < 100; ++i) {
    const double u = a.host.random_unit();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
    EXPECT_EQ(u, b.host.random_unit());
  }
}

TEST_F(HostQueries, GameSettingsOfEachKind) {
  HostRun run(game);
  auto num = [](double v) { return std::optional(script::ScriptValue::num(v)); };
  EXPECT_EQ(run.host.host_game_setting("sGreeting"), std::optional(script::ScriptValue::str("Howdy")));
  EXPECT_EQ(run.host.host_game_setting("fLeveledActorMultHard"), num(1.25));
  EXPECT_EQ(run.host.host_game_setting("iBarterLevel"), num(5));
  // A byte setting has no script value, and an unknown name none either.
  EXPECT_EQ(run.host.host_game_setting("bBlob"), std::nullopt);
  EXPECT_EQ(run.host.host_game_setting("sNoSuchSetting"), std::nullopt);
}

TEST_F(HostQueries, ObjectiveTextsPreferWhatScriptsSet) {
  auto& objectives = cooked->data.quests.at(gs::START_QUEST).objectives;
  objectives[10].text = "Find the chest";
  objectives[20] = {};  // an objective without a text
  Game edited = cooked->new_game();
  HostRun run(edited);
  EXPECT_EQ(run.host.indexed_text(gs::START_QUEST, 10), "Find the chest");
  EXPECT_EQ(run.host.indexed_text(gs::START_QUEST, 20), std::nullopt);
  EXPECT_EQ(run.host.indexed_text(gs::START_QUEST, 30), std::nullopt);
  EXPECT_EQ(run.host.indexed_text(sample::PISTOL, 10), std::nullopt);  // no quest
  edited.objective_texts[{gs::START_QUEST, 10}] = "Open the chest";
  edited.objective_texts[{gs::START_QUEST, 30}] = "Leave";
  EXPECT_EQ(run.host.indexed_text(gs::START_QUEST, 10), "Open the chest");
  EXPECT_EQ(run.host.indexed_text(gs::START_QUEST, 30), "Leave");
}

TEST_F(HostQueries, ItemsOfAContainerAreHandedOutAsInventoryReferences) {
  sim::RefState& chest = **sim::ref_mut(game.sim, sample::CHEST_REF);
  chest.inventory.emplace();
  sim::insert_items(*chest.inventory, sample::STIMPAK, 3, {});
  sim::insert_items(*chest.inventory, sample::PISTOL, 1, {});
  HostRun run(game);
  const auto items = run.host.items_of(sample::CHEST_REF);
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 2u);
  // Each item's reference resolves to the item it stands for.
  std::vector<FormId> bases;
  for (FormId ref : *items) {
    EXPECT_GE(ref, TEMP_INVENTORY_REF_FIRST);
    bases.push_back(run.host.resolve_form(ref).value_or(0));
  }
  std::ranges::sort(bases);
  std::vector<FormId> want{sample::STIMPAK, sample::PISTOL};
  std::ranges::sort(want);
  EXPECT_EQ(bases, want);
  // A reference without an inventory has no items; an unknown one is no container.
  EXPECT_EQ(run.host.items_of(sample::ROCK_REF), std::optional(std::vector<FormId>{}));
  EXPECT_EQ(run.host.items_of(0x0BADF00D), std::nullopt);
  // A deleted container lists nothing.
  chest.deleted = true;
  EXPECT_EQ(run.host.items_of(sample::CHEST_REF), std::optional(std::vector<FormId>{}));
}

// A form list is no container: its members come back as they are, the
// game's edited copy first, else the run-time additions before the plugin's
// entries; no inventory reference is handed out.
TEST(HostQueriesOfFormLists, ItemsOfAFormListAreItsMembers) {
  constexpr FormId LIST = 0x6400, EMPTY_LIST = 0x6401;
  auto cooked = testing::host_cooked_game();
  for (FormId id : {LIST, EMPTY_LIST}) cooked->data.record_types.insert_or_assign(id, snap::Signature{'F', 'L', 'S', 'T'});
  cooked->data.form_lists.insert_or_assign(LIST, snap::IdList{sample::PISTOL, sample::STIMPAK});
  Game game = cooked->new_game();
  HostRun run(game);
  EXPECT_EQ(run.host.items_of(LIST), std::optional(std::vector<FormId>{sample::PISTOL, sample::STIMPAK}));
  EXPECT_EQ(run.host.items_of(EMPTY_LIST), std::optional(std::vector<FormId>{}));
  EXPECT_TRUE(game.temp_inventory_refs.empty());
  game.form_lists[LIST] = {sample::HAT};
  EXPECT_EQ(run.host.items_of(LIST), std::optional(std::vector<FormId>{sample::HAT, sample::PISTOL, sample::STIMPAK}));
  game.form_list_copies[LIST] = {sample::ROCK};
  EXPECT_EQ(run.host.items_of(LIST), std::optional(std::vector<FormId>{sample::ROCK}));
}

TEST_F(HostQueries, BodyPartNamesPreferTheEditedName) {
  HostRun run(game);
  EXPECT_EQ(run.host.body_part_name(sample::ROCK, 0), std::nullopt);  // no body part record
  game.field_edits.values[{sample::ROCK, "BPTD#0/BPTN"}] = script::ScriptValue::str("Head");
  EXPECT_EQ(run.host.body_part_name(sample::ROCK, 0), "Head");
  EXPECT_EQ(run.host.body_part_name(sample::ROCK, 1), std::nullopt);
}

// A clone of body-part data names its parts as its source does, and an
// edit of the clone's part name is the clone's own.
TEST(HostQueriesOfBodyParts, AClonesPartsAreNamedAsItsSources) {
  constexpr FormId BODY = 0x7C21;
  snap::GameData data = testing::host_game_data();
  data.record_types.insert_or_assign(BODY, esm::make_signature("BPTD"));
  std::vector<testing::StoredRecord> records = testing::sample_records(1);
  records.push_back(testing::StoredRecord{BODY, esm::RecordHeader{esm::make_signature("BPTD"), 0, 0, BODY, 0, 15, 0}, {}, 0,
                                          std::vector<std::pair<std::string, std::string>>{
                                              {"BPTN", R"("Torso")"}, {"BPND", R"({"part_type":0})"},
                                              {"BPTN", R"("Head")"}, {"BPND", R"({"part_type":1})"},
                                              {"NAM1", R"("head.nif")"}}});
  const auto cooked =
      testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data, records);
  Game game = cooked->new_game();
  HostRun run(game);
  const script::CommandResult made =
      run.host.call_command("tempcloneform", script::CallReceiver{}, {script::ScriptValue::ref(BODY)});
  const auto* clone = std::get_if<script::ScriptValue>(&made.v);
  ASSERT_TRUE(clone != nullptr && clone->as_ref() != nullptr && clone->as_ref()->id != 0);
  const FormId id = clone->as_ref()->id;
  EXPECT_EQ(run.host.body_part_name(BODY, 1), "Head");
  EXPECT_EQ(run.host.body_part_name(id, 1), "Head");
  EXPECT_EQ(run.host.body_part_name(id, 2), std::nullopt);
  game.field_edits.values[{id, "BPTD#1/BPTN"}] = script::ScriptValue::str("Skull");
  EXPECT_EQ(run.host.body_part_name(id, 1), "Skull");
  EXPECT_EQ(run.host.body_part_name(BODY, 1), "Head");
  // The clone's other part texts read and write as its source's do.
  const auto model = [&](FormId form) {
    const script::CommandResult r = run.host.call_command("getbodypartreplacementmodel", script::CallReceiver{},
                                                          {script::ScriptValue::ref(form), script::ScriptValue::num(1)});
    const auto* v = std::get_if<script::ScriptValue>(&r.v);
    return v != nullptr && v->as_str() != nullptr ? v->as_str()->text : std::string("?");
  };
  EXPECT_EQ(model(id), "head.nif");
  (void)run.host.call_command("setbodypartreplacementmodel", script::CallReceiver{},
                              {script::ScriptValue::ref(id), script::ScriptValue::num(1), script::ScriptValue::str("skull.nif")});
  EXPECT_EQ(model(id), "skull.nif");
  EXPECT_EQ(model(BODY), "head.nif");
}

constexpr FormId NAMED_AMMO = 0x7C20;

std::unique_ptr<testing::CookedGame> ammo_cooked_game() {
  snap::GameData data = testing::sample_game_data();
  testing::add_function_table(data);
  data.record_types.insert_or_assign(NAMED_AMMO, esm::make_signature("AMMO"));
  std::vector<testing::StoredRecord> records = testing::sample_records(1);
  records.push_back(testing::StoredRecord{NAMED_AMMO, esm::RecordHeader{esm::make_signature("AMMO"), 0, 0, NAMED_AMMO, 0, 15, 0},
                                          {}, 0,
                                          std::vector<std::pair<std::string, std::string>>{
                                              {"FULL", R"("Ten mm")"}, {"ONAM", R"("10mm")"}}});
  return testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data, records);
}

// A printed "%c" of an ammunition names it as the game has it now: what
// SetAmmoName gave it before what its record holds.
TEST(HostQueriesOfAmmo, PrintedAmmoNamesAreTheEditedOnes) {
  const std::unique_ptr<testing::CookedGame> cooked = ammo_cooked_game();
  Game game = cooked->new_game();
  snap::CompiledScript unit = testing::host_unit();
  unit.header.refs = {script::RefSlot::Form{NAMED_AMMO}};
  HostRun run(game, unit);
  const auto printed = [&](double index, std::uint16_t slot = 1) {
    game.console_output.clear();
    const auto ran = run.eval(testing::x::call("PrintC", {testing::x::str("%c"), testing::x::ref(slot), testing::x::num(index)}));
    EXPECT_TRUE(ran) << ran.error().display();
    return game.console_output.empty() ? std::string("?") : game.console_output.back();
  };
  EXPECT_EQ(printed(0), "Ten mm");
  EXPECT_EQ(printed(1), "10mm");
  EXPECT_EQ(printed(2), "");  // no QNAM
  // A clone of the ammunition has its source's texts.
  const script::CommandResult made =
      run.host.call_command("tempcloneform", script::CallReceiver{}, {script::ScriptValue::ref(NAMED_AMMO)});
  const auto* clone = std::get_if<script::ScriptValue>(&made.v);
  ASSERT_TRUE(clone != nullptr && clone->as_ref() != nullptr && clone->as_ref()->id != 0);
  run.unit.header.refs.push_back(script::RefSlot::Form{clone->as_ref()->id});
  EXPECT_EQ(printed(1, 2), "10mm");
  const auto set_name = [&](const char* name, double which) {
    return run.host.call_command("setammoname",
                                 script::CallReceiver{script::CallReceiver::None{}},
                                 {script::ScriptValue::str(name), script::ScriptValue::num(which),
                                  script::ScriptValue::ref(NAMED_AMMO)});
  };
  set_name("Big Bullets", 1);
  set_name("BB", 2);
  EXPECT_EQ(printed(0), "Ten mm");
  EXPECT_EQ(printed(1), "Big Bullets");
  EXPECT_EQ(printed(2), "BB");
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// A clone TempCloneForm made, and a clone of that clone, are forms of their
// source's record type: GetType and IsFormValid name them as they name the
// weapon they copy.
TEST_F(HostQueries, ClonesHaveTheirSourcesType) {
  const FormId clone = temp_clone_form(game, sample::PISTOL, false).value();
  const FormId clone_of_clone = temp_clone_form(game, clone, false).value();
  HostRun run(game);
  struct Case {
    const char* function;
    FormId form;
    double answer;
  };
  const Case cases[] = {
      {"GetType", sample::PISTOL, 40}, {"GetType", clone, 40},         {"GetType", clone_of_clone, 40},
      {"IsFormValid", clone, 1},       {"IsFormValid", clone_of_clone, 1}, {"IsReference", clone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {:08X}", c.function, c.form));
    // The id as a reference value: a literal past 2147483647 would be capped.
    auto r = run.eval(testing::x::call(c.function, {script::XExpr::Num{static_cast<double>(c.form), "0.0"}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, script::ScriptValue::num(c.answer));
  }
}

}  // namespace
}  // namespace ziz::game
