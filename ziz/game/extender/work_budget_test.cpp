// A command a script calls, by name or by opcode, pays for the work that
// grows with its arguments: a loop around one call on a large argument ends
// within the run's step budget, however few statements it runs.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "testing/data_fixture.hpp"
#include "testing/host_fixture.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/game/runs/compile.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId BIG_LIST = 0x7701, RACE = 0x7702, VOICE = 0x7703, BIG_LEVELED = 0x7704, TOPIC = 0x7705, INFO = 0x7706,
                 MARKER = 0x7707, WEAPON_MOD = 0x7708, FACTION = 0x7709, TEXTURES = 0x770A;
// The first of 12,800 forms of the game data: 200 steps' worth of walking.
constexpr FormId MANY_FIRST = 0x00B00000;
constexpr std::uint64_t LIMIT = 2000;

// An entry of the game's function table whose parameters are a form, then
// `numbers` numbers (or, with `list_last`, the numbers, then the form).
void add_game_function(snap::GameData& data, const char* name, std::size_t numbers, bool list_last = false) {
  const std::uint16_t opcode = static_cast<std::uint16_t>(*opcode_by_name(name));
  script::FunctionEntry e;
  e.opcode = opcode;
  e.name = name;
  for (std::size_t i = 0; i <= numbers; ++i) {
    const bool form = list_last ? i == numbers : i == 0;
    e.params.push_back(
        script::ParamSpec{form ? "Form" : "Number", std::string("optional"), form ? "ObjectID" : "Integer", false});
    e.param_encodings.push_back(script::ParamEnc::Operand{});
  }
  data.script_library.functions.insert_or_assign(opcode, std::move(e));
  data.script_library.opcodes_by_name.insert_or_assign(ascii_lowercase(name), opcode);
}

struct WorkBudget : ::testing::Test {
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({}, [](snap::GameData& data) {
    testing::add_jip_names(data, {"Matrix_Transpose", "InjectUIComponent", "GetListForms", "ReadArrayFromFile",
                                  "WriteArrayToFile", "ListAddForm", "ListGetFormIndex", "PickFromList",
                                  "NX_IsInList", "RemoveFormFromFormList", "IsEquippedAmmoInList", "GetAVName",
                                  "GetActorValueModifier", "GetThresholdedActorValue", "SetEmbeddedWeaponAV",
                                  "GetAVModAlt", "GetBaseActorValueAlt", "ModBaseActorValue", "ActorValueToString",
                                  "StringToActorValue", "SetScriptDisabled", "GenericGetForm", "AssignKeyword",
                                  "SetMessageDisabled", "GetHasContact", "MarkActivatorAshPile",
                                  "GetEquippedItemRefForItem", "RemoveAllItemsShowOff", "IsRaceInList",
                                  "SetTerminalUIModel", "AddRaceEye", "GetLoadedType", "EditorIDToFormID",
                                  "TopicSetPriority", "TopicSetFlags", "GetParentTopic", "DialogResponseAddRelatedTopic",
                                  "GetINIString", "SetINIString", "SetINIFloat", "RemoveINIKey", "RemoveINISection",
                                  "GetINISection", "SetINISection", "GetINISectionNames", "GetModINISetting",
                                  "SetModINISetting", "ReadINIStringFromFile", "ReadINISectionKeysFromFile",
                                  "HasINISettingC", "ReloadINICache", "ClearFileCacheShowOff", "SaveCachedINI",
                                  "GetINIStringOrCreate_Cached", "SetINIValue_Cached", "SetINIInteger_Cached",
                                  "JSONCacheFile", "JSONCacheFileFromString", "JSONToString", "JSONGetValueType",
                                  "JSONSetValueFloat", "JSONEraseKey", "JSONAppendValueString",
                                  "GetNumLevItems", "GetLevItemIndexByForm", "LeveledListHasFormDeep",
                                  "SetChanceNone", "GetLevCreatureRefs", "GetChanceNoneGlobal",
                                  "SetIdleMarkerAnimations", "GetIdleMarkerAnimations", "GetWeaponsForMod",
                                  "GetFormRecipesAlt", "GetFactionMembers", "GetAllItemRefs", "SortFormsByType",
                                  "GetTextureSetFlag"});
    for (const char* name : {"RemoveItem", "GetEquipped", "IsCurrentFurnitureObj", "GetIsVoiceType"})
      add_game_function(data, name, name == std::string_view("RemoveItem") ? 1 : 0);
    add_game_function(data, "RemoveAllTypedItems", 4, true);
    add_game_function(data, "GetVATSValue", 1, true);
    // The raider has a race and a voice for the searches of the list.
    data.editor_ids.insert_or_assign(testing::sample::RAIDER_REF, "RaiderRef");
    data.forms_by_editor_id.insert_or_assign("raiderref", testing::sample::RAIDER_REF);
    data.record_types.insert_or_assign(testing::sample::RAIDER_REF, testing::sig("ACHR"));
    data.record_types.insert_or_assign(RACE, testing::sig("RACE"));
    data.editor_ids.insert_or_assign(RACE, "BigRace");
    data.forms_by_editor_id.insert_or_assign("bigrace", RACE);
    data.record_types.insert_or_assign(VOICE, testing::sig("VTYP"));
    snap::ActorBaseData& raider = data.actor_bases[testing::sample::RAIDER];
    raider.race = RACE;
    raider.voice_type = VOICE;
    // A form list of 12,800 members: 200 steps' worth of walking.
    data.record_types.insert_or_assign(BIG_LIST, testing::sig("FLST"));
    data.editor_ids.insert_or_assign(BIG_LIST, "BigList");
    data.forms_by_editor_id.insert_or_assign("biglist", BIG_LIST);
    data.form_lists.insert_or_assign(BIG_LIST, snap::IdList(12800, testing::sample::PISTOL));
    // A leveled list of as many entries, the last one a nested list.
    snap::LeveledListData& big = data.leveled_lists[BIG_LEVELED];
    big.entries.assign(12799, snap::LeveledEntry{1, testing::sample::PISTOL});
    big.entries.push_back(snap::LeveledEntry{1, testing::sample::LOOT_LIST});
    data.record_types.insert_or_assign(BIG_LEVELED, testing::sig("LVLC"));
    data.editor_ids.insert_or_assign(BIG_LEVELED, "BigLeveled");
    data.forms_by_editor_id.insert_or_assign("bigleveled", BIG_LEVELED);
    // As many topics: a change of one topic's priority or flags orders them all.
    for (FormId i = 0; i < 12800; ++i) data.dialogue_records[0x00780000 + i] = snap::TopicData{};
    data.dialogue_records[TOPIC] = snap::TopicData{};
    data.record_types.insert_or_assign(TOPIC, testing::sig("DIAL"));
    data.editor_ids.insert_or_assign(TOPIC, "BigTopic");
    data.forms_by_editor_id.insert_or_assign("bigtopic", TOPIC);
    // The topic holds as many infos, the last one named: its parent topic is
    // found among them all.
    snap::IdList& infos = data.topic_infos[TOPIC];
    for (FormId i = 0; i < 12800; ++i) {
      data.dialogue_entries[0x00790000 + i] = snap::DialogueInfo{};
      infos.push_back(0x00790000 + i);
    }
    data.dialogue_entries[INFO] = snap::DialogueInfo{};
    infos.push_back(INFO);
    data.record_types.insert_or_assign(INFO, testing::sig("INFO"));
    data.editor_ids.insert_or_assign(INFO, "BigInfo");
    data.forms_by_editor_id.insert_or_assign("biginfo", INFO);
    // An idle marker whose animations a script sets from an array.
    data.idle_markers.insert_or_assign(MARKER, snap::IdleSet{});
    data.record_types.insert_or_assign(MARKER, testing::sig("IDLM"));
    data.editor_ids.insert_or_assign(MARKER, "BigMarker");
    data.forms_by_editor_id.insert_or_assign("bigmarker", MARKER);
    // Statics, recipes and actor bases by the thousand, and the forms a
    // script asks about them.
    for (FormId id = MANY_FIRST; id < MANY_FIRST + 12800; ++id) {
      data.record_types.insert_or_assign(id, testing::sig("STAT"));
      data.recipes.insert_or_assign(id, snap::RecipeData{});
      data.actor_bases.insert_or_assign(id + 12800, snap::ActorBaseData{});
    }
    for (const auto& [id, name, type] : {std::tuple{WEAPON_MOD, "BigMod", "IMOD"}, {FACTION, "BigFaction", "FACT"},
                                           {TEXTURES, "BigTextures", "TXST"}}) {
      data.record_types.insert_or_assign(id, testing::sig(type));
      data.editor_ids.insert_or_assign(id, name);
      data.forms_by_editor_id.insert_or_assign(ascii_lowercase(name), id);
    }
  });
  Game game = [this] {
    Game g = cooked->new_game();
    g.config.step_limit = LIMIT;
    return g;
  }();

  // Runs a function of this body; the run's error, or "" when it ended.
  std::string run(const std::string& body) {
    const std::string source =
        "scn WorkBudgetFn\narray_var a\narray_var t\nstring_var s\nint i\nint n\nref r\nBegin Function {}\n" + body +
        "End\n";
    const std::optional<std::uint32_t> id = compile_script_text(game, "WorkBudget", source);
    if (!id) return "no compile";
    const UdfResult r = call_function_nested(game, ScriptValue::ref(*id), {}, {}, std::nullopt, {});
    return r ? std::string() : r.error();
  }
};

// A text of 16,384 characters: 14 doublings.
constexpr const char* LONG_TEXT = "  let s := \"x\"\n  while i < 14\n    let s := s + s\n    let i += 1\n  loop\n  let i := 0\n";

TEST_F(WorkBudget, ALoopOfCallsOnALargeArgumentEndsWithinTheBudget) {
  // Each body spends a few hundred steps on its statements; the calls in
  // its loop walk 12,800 to 32,000 elements, characters, members or bytes
  // each, which the budget now counts.
  struct Case {
    const char* kind;
    std::string body;
  };
  const std::string loop = "  while i < 100\n    let i += 1\n";
  const Case cases[] = {
      {"array", "  let a := Ar_Range 1, 6400\n" + loop + "    let t := Matrix_Transpose a\n  loop\n"},
      {"array (a number key)",
       "  let a := Ar_Range 1, 12800\n" + loop + "    let n := GetArrayValue a, 12800\n  loop\n"},
      {"text", LONG_TEXT + loop + "    let n := InjectUIComponent \"HUDMainMenu\", s\n  loop\n"},
      {"text (an actor value's name)", LONG_TEXT + loop + "    let n := Sv_Length (GetAVName s)\n  loop\n"},
      {"text (an actor value's modifier)", LONG_TEXT + loop + "    let n := GetActorValueModifier s\n  loop\n"},
      {"text (a thresholded actor value)", LONG_TEXT + loop + "    let n := GetThresholdedActorValue s\n  loop\n"},
      {"text (an embedded weapon's actor value)", LONG_TEXT + loop + "    SetEmbeddedWeaponAV BigList s\n  loop\n"},
      {"text (an actor value's modifier, by kind)", LONG_TEXT + loop + "    let n := GetAVModAlt s\n  loop\n"},
      {"text (a base actor value)", LONG_TEXT + loop + "    let n := GetBaseActorValueAlt s\n  loop\n"},
      {"text (a base actor value's change)", LONG_TEXT + loop + "    ModBaseActorValue s 1\n  loop\n"},
      {"text (an actor value's display name)",
       LONG_TEXT + loop + "    let n := Sv_Length (ActorValueToString s)\n  loop\n"},
      {"text (an actor value's code)", LONG_TEXT + loop + "    let n := StringToActorValue s\n  loop\n"},
      {"text (the interpreter's own)", LONG_TEXT + loop + "    let s := Sv_ToUpper s\n  loop\n"},
      {"form list", loop + "    let a := GetListForms BigList\n  loop\n"},
      {"form list (an edit)", loop + "    let n := ListAddForm BigList, BigList\n  loop\n"},
      {"form list (a search)", loop + "    let n := ListGetFormIndex BigList, BigList\n  loop\n"},
      {"form list (an item held)", loop + "    let n := PickFromList BigList\n  loop\n"},
      {"form list (a member or its base)", loop + "    let n := NX_IsInList BigList, BigList\n  loop\n"},
      {"form list (a removal)", loop + "    let n := RemoveFormFromFormList BigList, BigList\n  loop\n"},
      {"form list (the equipped ammunition)", loop + "    let n := IsEquippedAmmoInList BigList\n  loop\n"},
      {"form list (items removed)", loop + "    player.RemoveItem BigList 1\n  loop\n"},
      {"form list (items worn)", loop + "    let n := player.GetEquipped BigList\n  loop\n"},
      {"form list (the furniture used)", loop + "    let n := player.IsCurrentFurnitureObj BigList\n  loop\n"},
      {"form list (items kept back)", loop + "    player.RemoveAllTypedItems 0 0 0 1000 BigList\n  loop\n"},
      {"form list (items kept back, by flags)", loop + "    player.RemoveAllItemsShowOff 0 0 0 BigList\n  loop\n"},
      {"form list (scripts disabled)", loop + "    SetScriptDisabled BigList 1\n  loop\n"},
      {"form list (a generic list)", loop + "    let r := GenericGetForm 13 BigList 0\n  loop\n"},
      {"form list (keywords)", loop + "    AssignKeyword BigList \"kw\"\n  loop\n"},
      {"form list (messages disabled)", loop + "    SetMessageDisabled BigList 1\n  loop\n"},
      {"form list (contacts)", loop + "    let n := player.GetHasContact BigList\n  loop\n"},
      {"form list (ash piles)", loop + "    MarkActivatorAshPile BigList\n  loop\n"},
      {"form list (an item's reference)", loop + "    let r := player.GetEquippedItemRefForItem BigList\n  loop\n"},
      {"form list (a race)", loop + "    let n := RaiderRef.IsRaceInList BigList\n  loop\n"},
      {"form list (a voice)", loop + "    let n := RaiderRef.GetIsVoiceType BigList\n  loop\n"},
      {"form list (a VATS target)", loop + "    let n := GetVATSValue 1 BigList\n  loop\n"},
      {"form list (terminal models)", loop + "    SetTerminalUIModel BigList \"m.nif\"\n  loop\n"},
      {"form list (the forms of a type added)", loop + "    GetLoadedType BigList 40 -1 1\n  loop\n"},
      {"editor ids (a search by name)", loop + "    let r := EditorIDToFormID \"NoSuchName\"\n  loop\n"},
      {"record list (a race's eyes)", loop + "    let n := AddRaceEye BigRace 0\n  loop\n"},
      {"topics (their order, by priority)", loop + "    let n := TopicSetPriority BigTopic i\n  loop\n"},
      {"topics (their order, by flags)", loop + "    let n := TopicSetFlags BigTopic 2\n  loop\n"},
      {"topics (an info's parent)", loop + "    let r := GetParentTopic BigInfo\n  loop\n"},
      {"topics (a link to an info's parent)",
       loop + "    DialogResponseAddRelatedTopic BigInfo BigTopic 0\n  loop\n"},
      {"form list (a walk that ends at once)", loop + "    foreach r <- BigList\n      break\n    loop\n  loop\n"},
      {"file", "  let a := Ar_Range 1, 6400\n  WriteArrayToFile \"work_budget.txt\", 0, a\n" + loop +
                   "    let t := ReadArrayFromFile \"work_budget.txt\"\n  loop\n"},
  };
  game.vats.emplace();  // GetVATSValue reads its list only in VATS
  module_state(game).record_list_edits[{1, RACE}] = std::vector<FormId>(12800, testing::sample::PISTOL);
  for (FormId i = 0; i < 12800; ++i) game.runtime_editor_ids.insert_or_assign(0x01000000 + i, fmt::format("Named{}", i));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(run(c.body), "step budget of 2000 statements exceeded");
    EXPECT_EQ(game.nest_depth, 0u);
  }
  // The same loops on small arguments end well within it.
  EXPECT_EQ(run("  let a := Ar_Range 1, 10\n" + loop + "    let t := Matrix_Transpose a\n  loop\n"), "");
  EXPECT_EQ(run(loop + "    let s := Sv_ToUpper \"abc\"\n  loop\n"), "");
}

// Every leveled-list command reads the list as the game sees it now, and a
// deep search reads the nested lists too: a loop of calls on a list of
// 12,800 entries ends within the budget, a read as much as an edit.
TEST_F(WorkBudget, ALoopOfLeveledListCallsEndsWithinTheBudget) {
  const std::string loop = "  while i < 100\n    let i += 1\n";
  const char* const calls[] = {
      "let n := GetNumLevItems BigLeveled",
      "let n := GetLevItemIndexByForm BigLeveled BigList",
      "let n := LeveledListHasFormDeep BigLeveled BigList",
      "SetChanceNone BigLeveled 10",
      "let a := GetLevCreatureRefs BigLeveled",
      "let r := GetChanceNoneGlobal BigLeveled",
  };
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    EXPECT_EQ(run(loop + "    " + call + "\n  loop\n"), "step budget of 2000 statements exceeded");
  }
  // One call of each is paid for.
  for (const char* call : calls) EXPECT_EQ(run(std::string("  ") + call + "\n"), "") << call;
}

// Where one handler stands among the others of its event is found by
// ordering them all: a loop of such questions over 12,800 handlers ends
// within the budget.
TEST_F(WorkBudget, ALoopOfHandlerOrderQuestionsEndsWithinTheBudget) {
  for (std::uint64_t i = 0; i < 12800; ++i) {
    EventHandler h;
    h.key = "myevent";
    h.name = "MyEvent";
    h.callable = ScriptValue::ref(testing::sample::PISTOL);
    h.serial = i;
    h.priority = static_cast<std::int32_t>(i % 100);
    game.event_handlers.push_back(std::move(h));
  }
  const std::string loop = "  while i < 100\n    let i += 1\n";
  for (const char* call : {"let n := IsEventHandlerFirst \"MyEvent\", r, 0",
                           "let n := IsEventHandlerLast \"MyEvent\", r, 0",
                           "let a := GetHigherPriorityEventHandlers \"MyEvent\", r, 99",
                           "let a := GetLowerPriorityEventHandlers \"MyEvent\", r, 0"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(run(loop + "    " + call + "\n  loop\n"), "step budget of 2000 statements exceeded");
  }
}

// An INI file of [Main] with Key=1, then filler sections up to `bytes`.
std::string big_ini(std::size_t bytes) {
  std::string text = "[Main]\r\nKey=1\r\n";
  for (std::size_t i = 0; text.size() < bytes; ++i) text += "[Filler" + std::to_string(i) + "]\r\nk=v\r\n";
  return text;
}

constexpr const char* BUDGET_ENDED = "step budget of 2000 statements exceeded";
// A call past the budget ends the run at its next step.
constexpr const char* NEXT_STEP = "  let i := 1\n";

// An INI file is read and parsed whole, and an edit writes it whole: a loop
// of calls on a file of 32,000 bytes (500 steps' worth each) ends within
// the budget, the file cached or not.
TEST_F(WorkBudget, ALoopOfIniCallsEndsWithinTheBudget) {
  const std::string text = big_ini(32'000);
  ASSERT_TRUE(write_data_text(game.mod_files, "Config\\Big.ini", text));
  ASSERT_TRUE(write_game_root_text(game.mod_files, "big.ini", text));
  const char* const calls[] = {
      "GetINIString \"Main:Key\", \"Big\"",
      "GetINISection \"Main\", \"Big\"",
      "GetINISectionNames \"Big\"",
      "GetModINISetting \"Big/Main/Key\"",
      "ReadINIStringFromFile \"big.ini\", \"Main\", \"Key\"",
      "ReadINISectionKeysFromFile \"big.ini\", \"Main\"",
      "ReloadINICache \"Big\"",
      "ClearFileCacheShowOff \"Big.ini\"\n    HasINISettingC \"Main:Key\", \"Big\"",
      "ClearFileCacheShowOff \"Big.ini\"\n    GetINIStringOrCreate_Cached \"Main:Key\", \"Big\"",
      "SetINIString \"Main:Key\", \"1\", \"Big\"",
  };
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    EXPECT_EQ(run(std::string("  while i < 100\n    let i += 1\n    ") + call + "\n  loop\n"), BUDGET_ENDED);
  }
}

// SaveCachedINI writes the cached settings back in order: sorting a cache
// of many settings is work the run pays for even when the file it writes
// is small enough to pay for.
TEST_F(WorkBudget, SavingACachedIniPaysForSortingItsSettings) {
  std::string text = "[S]\r\n";
  for (int i = 0; i < 10'000; ++i) text += fmt::format("k{}=v\r\n", i);
  ASSERT_TRUE(write_data_text(game.mod_files, "Config\\Sorted.ini", text));
  EXPECT_EQ(run("  HasINISettingC \"S:k1\", \"Sorted\"\n"), "");
  ASSERT_TRUE(game.mod_files.ini_values.contains("config\\sorted.ini"));
  ASSERT_TRUE(write_data_text(game.mod_files, "Config\\Sorted.ini", "[S]\r\n"));
  EXPECT_EQ(run(std::string("  SaveCachedINI \"Sorted\"\n") + NEXT_STEP), BUDGET_ENDED);
  EXPECT_EQ(read_data_text(game.mod_files, "Config\\Sorted.ini"), "[S]\r\n");
}

// A writer the run cannot pay for writes nothing: not on a file past the
// whole budget, whose text it must not take for a missing file's, nor on
// one whose reading it can pay for but not the writing of the edit. A
// cached setter changes neither the cache nor the file, and a load the run
// cannot pay for leaves no entry that would answer for the file from then on.
TEST_F(WorkBudget, AnIniWriterPastTheBudgetLeavesTheFileAsItWas) {
  const char* const writers[] = {
      "SetINIString \"Main:New\", \"v\", \"Big\"",
      "SetINIFloat \"Main:New\", 5, \"Big\"",
      "RemoveINIKey \"Main:Key\", \"Big\"",
      "RemoveINISection \"Main\", \"Big\"",
      "let a := Ar_Range 1, 3\n  SetINISection \"Main\", a, \"Big\"",
      "SetModINISetting \"Big/Main/New\", 2",
      "SetINIValue_Cached \"Main:New\", \"v\", \"Big\"",
      "SetINIInteger_Cached \"Main:New\", 3, \"Big\"",
      "GetINIStringOrCreate_Cached \"Main:Made\", \"Big\", \"v\"\n  SaveCachedINI \"Big\"",
  };
  // 2,500 steps to read; 1,500 to read and as many to write.
  for (const std::size_t bytes : {160'000u, 96'000u}) {
    const std::string text = big_ini(bytes);
    for (const char* writer : writers) {
      SCOPED_TRACE(fmt::format("{} bytes: {}", bytes, writer));
      game.mod_files.ini_values.clear();
      ASSERT_TRUE(write_data_text(game.mod_files, "Config\\Big.ini", text));
      EXPECT_EQ(run(std::string("  ") + writer + "\n" + NEXT_STEP), BUDGET_ENDED);
      EXPECT_EQ(read_data_text(game.mod_files, "Config\\Big.ini"), text);
      const auto cached = game.mod_files.ini_values.find("config\\big.ini");
      if (bytes > 2000 * 64) {
        EXPECT_TRUE(cached == game.mod_files.ini_values.end());
      } else if (cached != game.mod_files.ini_values.end()) {
        EXPECT_EQ(cached->second.find("main", "new"), nullptr);
      }
    }
  }
  game.mod_files.ini_values.clear();
  ASSERT_TRUE(write_data_text(game.mod_files, "Config\\Big.ini", big_ini(160'000)));
  EXPECT_EQ(run(std::string("  HasINISettingC \"Main:Key\", \"Big\"\n") + NEXT_STEP), BUDGET_ENDED);
  EXPECT_FALSE(game.mod_files.ini_values.contains("config\\big.ini"));
  // Within the budget the same edit is made.
  ASSERT_TRUE(write_data_text(game.mod_files, "Config\\Big.ini", "[Main]\r\nKey=1\r\n"));
  EXPECT_EQ(run("  SetINIString \"Main:New\", \"v\", \"Big\"\n"), "");
  EXPECT_EQ(read_data_text(game.mod_files, "Config\\Big.ini"), "[Main]\r\nKey=1\r\nNew=v\r\n");
}

// A JSON object holding one array of 0s, `bytes` long as compact text: a
// value every two bytes.
std::string big_json(std::size_t bytes) {
  std::string text = "{\"a\":[0";
  while (text.size() + 4 <= bytes) text += ",0";
  return text + "]}";
}

// A JSON array of 8,192 zeros, 16,385 characters: 13 doublings.
constexpr const char* JSON_TEXT = "  let s := \"0\"\n  while i < 13\n    let s := s + \",\" + s\n    let i += 1\n  loop\n"
                                  "  let i := 0\n  let s := \"[\" + s + \"]\"\n";

// The extender's JSON documents are parsed, copied out of the cache and
// turned into text whole: a loop of calls on a document of 32,000 bytes
// (16,000 values, 250 steps' worth a copy) ends within the budget.
TEST_F(WorkBudget, ALoopOfJsonDocumentCallsEndsWithinTheBudget) {
  ASSERT_TRUE(write_game_root_text(game.mod_files, "big.json", big_json(32'000), FileEncoding::utf8));
  ASSERT_TRUE(write_game_root_text(game.mod_files, "small.json", big_json(10), FileEncoding::utf8));
  const std::string loop = "  while i < 100\n    let i += 1\n";
  const auto cached_loop = [&](const char* file, const std::string& call) {
    return fmt::format("  JSONCacheFile \"{}\"\n{}    {}\n  loop\n", file, loop, fmt::format(fmt::runtime(call), file));
  };
  struct Case {
    const char* what;
    std::string body;
  };
  const Case cases[] = {
      {"a cached copy read", cached_loop("big.json", "let n := JSONGetValueType \"{}\", \"a\", 1")},
      {"a cached copy edited", cached_loop("big.json", "let n := JSONSetValueFloat \"{}\", \"b\", 1, 1")},
      {"the cached document's text", cached_loop("big.json", "let s := JSONToString \"{}\"")},
      {"a text parsed", JSON_TEXT + loop + "    let n := JSONCacheFileFromString s, \"other.json\"\n  loop\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.body), BUDGET_ENDED);
  }
  // The same loops on a small document end well within it.
  EXPECT_EQ(run(cached_loop("small.json", "let s := JSONToString \"{}\"")), "");
  EXPECT_EQ(run(cached_loop("small.json", "let n := JSONSetValueFloat \"{}\", \"b\", 1, 1")), "");
}

// An edit the run cannot pay for stores nothing: not into a file whose
// reading it can pay for but not the writing (four spaces and a line a
// value), nor into a cached document it cannot copy.
TEST_F(WorkBudget, AJsonDocumentEditPastTheBudgetLeavesItAsItWas) {
  const auto console = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(game, CommandContext{}, name, false, 0, args);
  };
  // 1,500 steps to read.
  const std::string text = big_json(96'000);
  for (const char* edit : {"JSONSetValueFloat \"big.json\", \"b\", 1", "JSONEraseKey \"big.json\", \"b\"",
                           "JSONAppendValueString \"big.json\", \"a\", \"x\""}) {
    SCOPED_TRACE(edit);
    ASSERT_TRUE(write_game_root_text(game.mod_files, "big.json", text, FileEncoding::utf8));
    EXPECT_EQ(run(std::string("  let n := ") + edit + "\n" + NEXT_STEP), BUDGET_ENDED);
    EXPECT_EQ(read_game_root_text(game.mod_files, "big.json"), text);
  }
  // 150,000 values: 2,343 steps to copy, cached from the console, where no budget runs.
  ASSERT_TRUE(write_game_root_text(game.mod_files, "big.json", big_json(300'000), FileEncoding::utf8));
  ASSERT_EQ(console("jsoncachefile", {ScriptValue::str("big.json")}), script::CommandResult{ScriptValue::num(0)});
  EXPECT_EQ(run(std::string("  let n := JSONSetValueFloat \"big.json\", \"b\", 1, 1\n") + NEXT_STEP), BUDGET_ENDED);
  EXPECT_EQ(console("jsongetvaluetype", {ScriptValue::str("big.json"), ScriptValue::str("b"), ScriptValue::num(1)}),
            script::CommandResult{ScriptValue::num(-2)});
  // Within the budget the same edit is made.
  ASSERT_TRUE(write_game_root_text(game.mod_files, "big.json", big_json(10), FileEncoding::utf8));
  EXPECT_EQ(run("  let n := JSONSetValueFloat \"big.json\", \"b\", 1\n"), "");
  EXPECT_EQ(read_game_root_text(game.mod_files, "big.json"), "{\n    \"a\": [\n        0\n    ],\n    \"b\": 1.0\n}");
}

// An idle marker's animations are set from a script's array and read back
// as a new one: a loop of either call on 6,400 animations ends within the
// budget.
TEST_F(WorkBudget, ALoopOfIdleMarkerAnimationCallsEndsWithinTheBudget) {
  const std::string loop = "  while i < 100\n    let i += 1\n";
  const std::string set = "  let a := Ar_Range 1, 6400\n  SetIdleMarkerAnimations BigMarker, a\n";
  EXPECT_EQ(run(set + loop + "    SetIdleMarkerAnimations BigMarker, a\n  loop\n"), BUDGET_ENDED);
  EXPECT_EQ(run(set + loop + "    let t := GetIdleMarkerAnimations BigMarker\n  loop\n"), BUDGET_ENDED);
  // One call of each is paid for.
  EXPECT_EQ(run(set + "  let t := GetIdleMarkerAnimations BigMarker\n"), "");
}

// A search of the game data's forms, recipes or actor bases walks all of
// them (a texture set's land flag, whether a land texture names it): a loop
// of calls ends within the budget.
TEST_F(WorkBudget, ALoopOfSearchesOfTheGameDataEndsWithinTheBudget) {
  const std::string loop = "  while i < 100\n    let i += 1\n";
  for (const char* call : {"let t := GetWeaponsForMod BigMod", "let t := GetFormRecipesAlt BigMod",
                           "let t := GetFactionMembers BigFaction", "let n := GetTextureSetFlag BigTextures 0"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(run(loop + "    " + call + "\n  loop\n"), BUDGET_ENDED);
    EXPECT_EQ(run(std::string("  ") + call + "\n"), "");
  }
}

// A container holding 12,800 kinds of items: GetAllItemRefs walks them all
// and answers as many references, a loop of calls within the budget.
TEST_F(WorkBudget, ALoopOfAContainersItemReferencesEndsWithinTheBudget) {
  const sim::SimResult<sim::Inventory*> inventory = sim::inventory_mut(game.sim, PLAYER_REF);
  ASSERT_TRUE(inventory);
  for (FormId id = MANY_FIRST; id < MANY_FIRST + 12800; ++id) sim::insert_items(**inventory, id, 1, {});
  EXPECT_EQ(run("  while i < 100\n    let i += 1\n    let a := player.GetAllItemRefs\n  loop\n"), BUDGET_ENDED);
  EXPECT_EQ(run("  let a := player.GetAllItemRefs\n"), "");
}

// SortFormsByType matches every form against every type it is given: one
// call on 12,800 forms and 500 types is past the budget, on two types not.
TEST_F(WorkBudget, SortingFormsByTypePaysForEachFormAndType) {
  const std::string forms = "  let a := GetListForms BigList\n";
  EXPECT_EQ(run(forms + "  let t := Ar_Range 1, 500\n  let t := SortFormsByType a, t\n" + NEXT_STEP), BUDGET_ENDED);
  EXPECT_EQ(run(forms + "  let t := Ar_Range 1, 2\n  let t := SortFormsByType a, t\n"), "");
}

// One member is read where it stands, the list not copied: the members
// scripts added come first, then the game data's.
TEST_F(WorkBudget, ListGetNthFormReadsOneMember) {
  namespace sample = testing::sample;
  const auto nth = [&](double i) {
    const std::vector<ScriptValue> args{ScriptValue::ref(BIG_LIST), ScriptValue::num(i)};
    return call_function_by_name(game, CommandContext{}, "listgetnthform", false, 0, args);
  };
  const auto ref = [](FormId id) { return script::CommandResult{ScriptValue::ref(id)}; };
  EXPECT_EQ(nth(0), ref(sample::PISTOL));
  EXPECT_EQ(nth(12799), ref(sample::PISTOL));
  EXPECT_EQ(nth(12800), ref(0));
  EXPECT_EQ(nth(-1), ref(0));
  game.form_lists[BIG_LIST] = {sample::HAT};
  EXPECT_EQ(nth(0), ref(sample::HAT));
  EXPECT_EQ(nth(1), ref(sample::PISTOL));
  EXPECT_EQ(nth(12800), ref(sample::PISTOL));
  EXPECT_EQ(nth(12801), ref(0));
}

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz::game
