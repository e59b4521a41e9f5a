/*
 * Checks the game-state text in three ways: parsed back and compared with its snapshot, matched
 * against literal text, and streamed to a sink under several bounds. For the first, written()
 * makes and parses the text, faults() walks tree and snapshot together from shape::Rec, the codec
 * the writer also starts from, and keys_of() exposes key order. The literals matter because a
 * mistake in a shape shared by writer and checker could agree with itself. Snapshots are built
 * afresh in each test, so the tests can run in any order.
 */
#include "ziz/game/json/game_json.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "testing/game_fixture.hpp"
#include "testing/game_snapshot_fixtures.hpp"
#include "testing/json_read.hpp"
#include "testing/json_shape_check.hpp"
#include "testing/sim_state_text.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/base/json.hpp"
#include "ziz/game/session/save.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// The value must hold an object, since the pointer from get_if is dereferenced directly. The
// reference points into `v`, so the tree has to outlive it.
const JsonObject& object(const JsonValue& v) { return *v.get_if<JsonObject>(); }

// Keeps the keys in the order the parser stored them, so comparing the result with a list checks
// order and repeats as well as presence.
std::vector<std::string> keys_of(const JsonValue& v) {
  std::vector<std::string> keys;
  for (const JsonMember& m : object(v)) keys.push_back(m.key.str());
  return keys;
}

// Searches from the front and returns the first match by reference into the tree. Callers
// therefore keep the tree in a named local, and nested calls such as member(member(tree, "extra"),
// ...) stay valid as long as it lives.
const JsonValue& member(const JsonValue& v, std::string_view key) {
  for (const JsonMember& m : object(v))
    if (m.key == key) return m.value;
  // Throwing ends the running test with the key's name, and leaves no path that would need a value
  // to return for a missing member.
  throw std::runtime_error("no member " + std::string(key));
}

// For snapshots that can be written. The checks are EXPECT because the ASSERT macros return
// without a value and cannot stand in a function that returns one; tests of refused states call
// game_json_text themselves and look at its error.
JsonValue written(const GameSnapshot& s) {
  auto text = testing::game_json_text(s);
  EXPECT_TRUE(text) << text.error().message;
  auto tree = ziz::testing::parse_json(*text);
  EXPECT_TRUE(tree) << tree.error().message;
  return *tree;
}

// An empty list means tree and snapshot agree. Callers compare it with an empty vector instead of
// testing a flag, so that a failure prints the differences found.
std::vector<std::string> faults(const JsonValue& tree, const GameSnapshot& s) {
  shape::Checker k;
  shape::check<shape::Rec>(k, tree, s);
  return k.faults;
}

// The 69 keys of the root, in their order.
const std::vector<std::string> ROOT_KEYS = {
    "format", "ext", "lambdas", "nx", "sim", "retired_scene_bases", "clone_sequence_floor",
    "quests", "instances", "extra", "player", "form_lists", "loaded_cells", "moved", "menu",
    "loading", "message_box", "boxes", "queued", "speech", "planted", "said", "said_day",
    "said_day_days_clock", "dialogue", "frame", "time", "pending_onload", "restored_onload",
    "template_onloads_run", "rng_word_pos", "forms", "effects", "next_effect", "image_modifiers",
    "locks", "terminals", "terminal_locks", "terminal_retries", "pipboy_radio_on",
    "pipboy_station", "npc_radios", "weather_shown", "raining", "grudges", "forgiven",
    "nav_switches", "securitron_faces", "fade_moves", "fading_out", "coop", "due_children",
    "menu_under", "tutorial", "say_to_unsaid", "queued_ref_events", "door_open_seen",
    "awareness", "fighting", "forced_combat", "scripted_combat", "form_instances",
    "object_groups", "extra_misc_stats", "jip10", "script_worn", "coop_checked",
    "coop_presence", "coop_checkpoint_gear"};

// Every record family with every optional member present, read back with
// the shared reader and compared field by field.
TEST(GameJsonFile, FullStateReadsBackFieldByField) {
  const GameSnapshot s = testing::full_game_snapshot();
  const JsonValue tree = written(s);
  EXPECT_EQ(faults(tree, s), std::vector<std::string>{});
  // The literal list is independent of the shapes, so a key that is renamed, moved or dropped in a
  // shape fails here even where the field comparison follows the same shape.
  EXPECT_EQ(keys_of(tree), ROOT_KEYS);

  // The key lists of the two longest records, as their forms give them.
  EXPECT_EQ(keys_of(member(member(tree, "extra"), "0x00001001")),
            (std::vector<std::string>{
                "dead", "destroyed", "ghost", "ghost_off", "caught_pickpocket", "restrained",
                "woken_until", "unconscious", "marked_for_delete", "teammate", "vats_target",
                "combat_style", "alerted", "force_sneak", "factions", "actor_values",
                "av_permanent", "av_damage", "av_temporary", "script_package", "current_package",
                "package_goal_met", "package_relocated", "package_chosen_at", "package_due",
                "package_blocked", "package_ends", "package_ends_by_schedule", "ai_reset",
                "ai_off", "essential", "killer", "died_day", "death_cause", "furniture",
                "last_hit", "killing_hit", "limbs_gone", "last_target", "knocked_out",
                "concussed_until", "head_crippled", "weapon_out", "player_damage",
                "total_damage", "damage", "burning", "spells", "abilities_given",
                "ability_race", "dispelled", "worn_dispelled", "perks", "broadcast",
                "ignore_crime", "ignore_friendly_hits", "talking_actor", "talking_actor_set",
                "critical_stage", "ash_pile", "ash_pile_source", "scale", "level", "race",
                "female", "eaten", "minimal_use", "talked_to_pc", "pin_health", "dispositions",
                "merchant_container", "merchant_container_cleared", "waiting", "face_matches",
                "rolls", "npc_weapon_mods_rolled"}));
  // The full fixture sets the optional members too; in the empty-state test the same record
  // shrinks to "xp" and "controls_disabled".
  EXPECT_EQ(keys_of(member(tree, "player")),
            (std::vector<std::string>{
                "xp", "auto_objectives", "name", "perks", "perk_order", "teammate_perks", "notes",
                "notes_read", "reputation", "reputation_hidden", "female", "look", "tag_skills",
                "tag_slots", "skill_points", "achievements", "dead_count", "controls_disabled",
                "controls_disabled_by", "hardcore", "need_stages", "need_carry", "misc_stats",
                "show_quest_items", "map_markers", "travel_markers", "weapon_poisons",
                "found_markers", "all_markers", "challenges", "fast_travel", "enemy_of",
                "enemy_of_crimes", "enemy_of_script", "expelled_from", "in_chargen",
                "casino_levels", "casino_earnings", "roulette_help_shown", "blackjack_help_shown",
                "slots_help_shown", "caravan", "character_id", "claims", "quest_sync",
                "power_armor", "young", "toddler", "no_activation_sound",
                "location_load_screens_only", "topics", "level", "race", "hardcore_was_off",
                "murderer", "crime_counts", "crime_enemies", "crime_enemy_since"}));
}

// The state a new game saves, through the game's own save path.
TEST(GameJsonFile, SavedNewGameReadsBack) {
  auto cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  auto saved = save_game_taking_refs(g);
  ASSERT_TRUE(saved) << saved.error().message;
  const JsonValue tree = written(*saved);
  EXPECT_EQ(faults(tree, *saved), std::vector<std::string>{});
  const auto keys = keys_of(tree);
  // Stops the test before keys[0] is read, which would be out of range on an empty list.
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(keys[0], "format");
  // A default-made snapshot leaves this key out, as the next test shows, so finding it here means
  // that the save path itself set the member.
  EXPECT_NE(std::find(keys.begin(), keys.end(), "fighting"), keys.end());  // present when saved
}

// A state that holds nothing optional: every key that can be left out is.
TEST(GameJsonFile, EmptyStateWritesOnlyTheKeysAlwaysWritten) {
  GameSnapshot s;
  const JsonValue tree = written(s);
  EXPECT_EQ(faults(tree, s), std::vector<std::string>{});
  // These are 21 of the 69 root keys, still in root order. Being empty is not enough to be left
  // out: "quests" and "forms" stay as empty containers, and "menu" and "message_box" stay as null.
  // A new root key that is always written has to be added here as well as to ROOT_KEYS.
  EXPECT_EQ(keys_of(tree),
            (std::vector<std::string>{"format", "sim", "quests", "instances", "extra", "player",
                                      "form_lists", "loaded_cells", "moved", "menu", "loading",
                                      "message_box", "said_day_days_clock", "frame", "time",
                                      "template_onloads_run", "rng_word_pos", "forms",
                                      "next_effect", "pipboy_radio_on", "raining"}));
  auto text = *testing::game_json_text(s);
  // The world under "sim" carries a format tag of its own, separate from the one of the file
  // around it.
  EXPECT_TRUE(text.starts_with(R"({"format":"ziz.game.state/1","sim":{"format":"ziz.sim.state/1",)"));
  // The commas at both ends and the three keys in one needle also pin that they are direct
  // neighbours, with nothing written between them.
  EXPECT_NE(text.find(R"(,"menu":null,"loading":false,"message_box":null,)"), std::string::npos);
  EXPECT_NE(text.find(R"(,"player":{"xp":0.0,"controls_disabled":[false,false,false,false,false,false,false]},)"),
            std::string::npos);
  EXPECT_NE(text.find(R"(,"forms":{},)"), std::string::npos);
  // "raining" is the 44th root key, and the 25 after it are all left out here, so its value is
  // followed directly by the closing brace.
  EXPECT_TRUE(text.ends_with(R"(,"pipboy_radio_on":false,"raining":false})"));
}

// The world under "sim" is the world's own saved text, byte for byte.
TEST(GameJsonFile, WorldIsTheWorldsOwnSavedText) {
  const GameSnapshot s = testing::large_game_snapshot(300, 10);
  const std::string text = *testing::game_json_text(s);
  // The needle asks for "quests" right after the world. In the root order "retired_scene_bases"
  // and "clone_sequence_floor" stand between the two, so this holds only while the large fixture
  // leaves both unset; giving it either one would fail the search although the world's text is
  // unchanged.
  const std::string sim = ",\"sim\":" + testing::sim_state_text(s.sim) + ",\"quests\":";
  EXPECT_NE(text.find(sim), std::string::npos);
  // The substring search says nothing about the rest of the file, so the whole tree is compared
  // too.
  const JsonValue tree = written(s);
  EXPECT_EQ(faults(tree, s), std::vector<std::string>{});
}

// The checker sees a state that differs from the text in one deep member.
TEST(GameJsonFile, ComparisonNoticesADeepDifference) {
  GameSnapshot s = testing::full_game_snapshot();
  // The tree is taken before the snapshot is edited; written afterwards, it would carry the edits
  // and no difference would be left to find.
  const JsonValue tree = written(s);
  // Two separate members are changed, one inside a partner's claims and one inside an alarm's
  // cause. Using at() makes a missing fixture entry throw, where operator[] on a map would add one
  // and so cause a difference of its own.
  s.coop[0].character.claims.stages.at(0x6000)[1].line->second = false;
  s.awareness.at(0x1001).alarms[0].cause.event = AlarmEvent::Beam;
  const auto found = faults(tree, s);
  // Exactly two: fewer would mean that a change went unseen, more that one wrong member is
  // reported several times or spills onto its neighbours. The faults are joined into the message
  // for when the count is off.
  EXPECT_EQ(found.size(), 2u) << fmt::format("{}", fmt::join(found, "\n"));
}

// The exact text of small records: key orders, omissions, float forms,
// escapes and the variant forms.
TEST(GameJsonFile, SmallRecordsExactText) {
  const GameSnapshot full = testing::full_game_snapshot();
  // The codec argument is passed only for its type, which picks how the value is written: Rec{}
  // for a record with its own shape, or a spelled-out codec such as DecMap<F64>{} for a bare
  // member whose type alone does not say how its keys and elements look.
  auto text_of = [](const auto& value, auto codec) {
    // Made without a sink, the buffer keeps the whole text for view(). The text is copied into a
    // string before `o` goes out of scope.
    JsonOut o;
    shape::put<decltype(codec)>(o, value);
    return std::string(o.view());
  };
  using namespace shape;
  // Several cases pin number handling. Map keys run in numeric order, "-1", "2", "10", where a
  // text sort would put "10" before "2". The winnings of 9007199254740993 are 2^53 + 1, which a
  // double cannot hold, so a detour through one would give ...992. A damage of -0.0 is left out of
  // an actor entry, yet a quest's "since_menu_run" keeps its sign as -0.0.
  struct Case {
    std::string got;
    // Raw literals keep quotes and backslashes as the file has them, and adjacent pieces join into
    // one text. The player's name uses an ordinary literal because it needs \x escapes for its two
    // UTF-8 bytes, which the writer passes through unescaped.
    const char* want;
  } cases[] = {
      // Script values and arrays: references and ids as plain numbers.
      {text_of(full.ext.arrays.at(999), Rec{}),
       R"({"kind":"List","entries":[[{"Num":0.0},{"Num":1.0}],[{"Num":1.0},{"Ref":20}]],"refs":1})"},
      {text_of(full.ext.arrays.at(1000), Rec{}),
       R"({"kind":"StringMap","entries":[[{"Str":"key"},{"Str":"v"}],[{"Str":"k2"},{"Array":1000}]],"refs":2})"},
      {text_of(full.ext.jip, Rec{}),
       R"({"aux":{"20":{"*var":[{"Num":-0.0},{"Str":"x"}]}},)"
       R"("refmaps":{"map":[[20,{"Num":2.0}],[4278190081,{"Ref":7}]]},)"
       R"("strmaps":{"smap":{"lookup":["LookUp",{"Array":999}]}}})"},
      {text_of(ExtenderState{}, Rec{}), R"({"strings":{},"arrays":{},"next":0})"},
      // Lambdas and owners.
      {text_of(full.lambdas[1], Rec{}), R"({"unit":"other","lambda":{"x":"num","value":0.5,"text":"0.5"}})"},
      {text_of(full.instances[2], InstanceEntry{}),
       R"([{"kind":"item","holder":"0x00000014","item":"0x00000100"},{"script":null,"vars":{}}])"},
      {text_of(full.instances[0].second, Rec{}),
       R"({"script":"0x0000B100","vars":{"0":{"num":null},"9":{"ref":20},"10":{"num":1.5}},"run_last":1.0,"run_prev":0.5})"},
      {text_of(full.nx.at(0x14), Rec{}),
       R"({"fl":{"health":{"key":"Health","value":0.1}},"fo":{"target":{"key":"Target","value":"0x00000014"}},)"
       R"("st":{"name":{"key":"Name","value":"Doc\\"}}})"},
      {text_of(full.nx.at(0x15), Rec{}), "{}"},
      {text_of(full.retired_scene_bases.at(0xFF000100), Rec{}),
       R"({"original":"0x00006100","kind":[83,84,65,84],"model_override":null})"},
      {text_of(full.quests.at(0xB000), Rec{}),
       R"({"running":true,"completed":false,"failed":false,"stages_done":[-1,10,1000],)"
       R"("objectives":{"-2":{"displayed":false,"completed":false},"3":{"displayed":true,"completed":true},)"
       R"("10":{"displayed":true,"completed":false}},"since_run":0.1,"since_menu_run":-0.0,)"
       R"("delay":5.0,"stage_override":-1,"current_stage":0})"},
      // Actor records.
      {text_of(ActorEntry{}, Rec{}), "{}"},
      {text_of(ActorEntry{.dead = true}, Rec{}), R"({"dead":true})"},
      {text_of(ActorEntry{.player_damage = -0.0, .total_damage = 0.0}, Rec{}), "{}"},
      {text_of(full.extra.at(0x1001).limbs_gone, DecMap<Bool>{}), R"({"-1":true,"2":false,"10":true})"},
      {text_of(full.extra.at(0x1001).actor_values, DecMap<F64>{}), R"({"5":null,"16":100.0,"100":-3.25})"},
      {text_of(full.extra.at(0x1001).last_hit, Rec{}),
       R"({"attacker":null,"weapon":null,"location":-1,"critical":false})"},
      {text_of(KnockOut{.cause = KnockOutCause::Paralyzed, .at = 2}, Rec{}), R"({"cause":"paralyzed","at":2.0})"},
      {text_of(full.extra.at(0x1001).face_matches[1], Rec{}), R"({"source":"0x0000700F","percent":1.0})"},
      {text_of(AwarenessEntry{}, Rec{}),
       R"({"state":"Normal","since":0.0,"alarms":[],"targets":{},"next_idle_bark":null,"fighting":null,)"
       R"("fighting_since":0.0,"committed":false,"at":null,"shared":{},"combat_began":null,)"
       R"("prefer_player":false,"rolled_for":null})"},
      {text_of(full.awareness.at(0x1001).alarms[0], Rec{}),
       R"({"owner":"0x00001001","at":[1.0,null,3.0],"size":500.0,"cause":{"Event":"Explosion"},)"
       R"("raised":1.0,"refreshed":2.0,"expires":3.0})"},
      {text_of(full.awareness.at(0x1001).alarms[1].cause, AlarmCauseCodec{}), R"("Hurt")"},
      // Dialogue, speech, message boxes.
      {text_of(full.speech[1], Rec{}),
       R"({"speaker":"0x00001002","topic":"0x00000000","info":"0x00000000","remaining":0.0,"say_to":false,"look":"Nobody"})"},
      {text_of(full.speech[0], Rec{}),
       R"({"speaker":"0x00001001","target":"0x00000014","topic":"0x0000B400","info":"0x0000B401",)"
       R"("remaining":null,"say_to":false,"greeting":true,"farewell":true,"conversation":0,)"
       R"("earlier_topics":["0x0000B402"],"hello":true,"look":"Speaker","force_subtitles":true,"two_d":true,)"
       R"("end_ran":true,"leads_on":true,"through":"0x0000B403"})"},
      {text_of(DialogueState{.actor = 0x14, .lines = 1}, Rec{}), R"({"actor":"0x00000014","lines":1})"},
      {text_of(full.dialogue->then, Tuple<Form, Form>{}), R"(["0x0000B709",null])"},
      {text_of(full.dialogue->choices[1], Rec{}),
       R"({"topic":"0x0000B706","info":"0x0000B707","chars":0,"challenge":{"form":"0x0000B708"}})"},
      {text_of(full.message_box, Rec{}),
       R"({"message":"0x0000B300","buttons":3,"pressed":null,"owner":"owner","hidden":[1,18446744073709551615]})"},
      {text_of(full.queued[0], Rec{}), R"({"buttons":null,"serial":1})"},
      // Effects and combat.
      {text_of(full.effects[1].change, Rec{}), R"({"code":0,"kind":"Modifier","amount":0.0,"applied":0.0})"},
      {text_of(full.planted[1].blast, Rec{}), R"({"damage":0.0,"resist":null,"enchantment":null})"},
      {text_of(full.grudges, List<GrudgeEntry>{}),
       R"([[["0x00001001","0x00000014"],{"why":"Assault","since":1.0}],)"
       R"([["0x00001001","0x00001002"],{"why":{"Assist":{"victim":"0x00000014"}},"since":2.0}],)"
       R"([["0x00001002","0x00000014"],{"why":"Aggro","since":3.0}]])"},
      {text_of(full.queued_ref_events, List<QueuedRefEventRow>{}),
       R"([["0x00001001",3,"0x00000014"],["0x00001002",65535,null]])"},
      // Co-op.
      {text_of(full.coop[1], Rec{}),
       R"({"slot":3,"actor":{"base":"0x00000000","cell":null,"pos":[0.0,0.0,0.0],"rot":[0.0,0.0,0.0],)"
       R"("enabled":true,"deleted":false,"count":1,"open":false},"heading_deg":0.0,"pitch_deg":0.0,)"
       R"("character":{"xp":0.0}})"},
      {text_of(full.coop_checked, FormMap<List<CoopCheckedRow>>{}),
       R"({"0x0000E000":[["0x00000100",-2,{}],["0x00000101",1,{"condition":0.5,"mods":2}]]})"},
      // Player records.
      {text_of(PlayerState{}.fast_travel, Rec{}), R"({"travel_disabled":false,"wait_disabled":false,"keep":false})"},
      {text_of(full.player.tag_slots, DecMap<Num>{}), R"({"3":41,"10":36})"},
      {text_of(full.player.challenges, FormMap<Rec>{}),
       R"({"0x0000800F":{"unlocked":true},"0x00008010":{"unlocked":true,"completed":true,"not_recurring":true,)"
       R"("progress":5,"carry":0.25,"times":2}})"},
      {text_of(full.player.caravan, Rec{}),
       R"({"cards":["0x00005000","0x00005000","0x00005001"],"deck":["0x00005002"],"help":3,)"
       R"("records":{"0x00005100":{"won":1,"lost":2,"winnings":9007199254740993,"losses":0,"biggest_pot":4000000000}}})"},
      {text_of(full.player.claims, Rec{}),
       R"({"stages":{"0x00006000":[{"stage":10},{"stage":-5,"line":["0x00006001",true]}]},)"
       R"("done":{"0x00006000":[-1,0,1000]},"reputation":{"0x00006002":[1.5,-0.0]},"markers":["0x00006003"]})"},
      {text_of(full.player.quest_sync, Rec{}), R"({"on":false,"sat_out":["Arcade","Boone"]})"},
      {text_of(CharacterLook{}, Rec{}),
       R"({"race":"0x00000000","female":false,"head_parts":[],"fggs":[],"fgga":[],"fgts":[]})"},
      {text_of(full.player.name, Text{}), "\"Courier \\\"Six\\\"\\t\xc3\xa9\""},
      {text_of(full.player.character_id, Num{}), "18446744073709551615"},
      // Base forms, locks, terminals, moves, navigation.
      {text_of(FormChanges{.lod_apocalypse = true}, Rec{}), R"({"lod_apocalypse":true})"},
      {text_of(full.forms.actor_list_additions, FormMap<List<Tuple<Num, Form>>>{}),
       R"({"0x0000C000":[[5,"0x0000C001"],[1,"0x0000C002"]],"0x0000C003":[]})"},
      {text_of(full.forms.saved_names, FormMap<Text>{}), R"({"0x0000C00C":"Name\u0001"})"},
      {text_of(LockState{.help_shown = true}, Rec{}), R"({"help_shown":true})"},
      {text_of(full.terminal_locks, FormMap<Rec>{}), R"({"0x0000D003":{"locked":false,"level":-5}})"},
      {text_of(NavSwitches{.all_reachable = true}, Rec{}), R"({"all_reachable":true})"},
      {text_of(full.fade_moves, FormMap<Rec>{}),
       R"({"0x00001001":{"marker":"0x0000D009","offset":[1.0,0.0,-2.5],"at":4.0}})"},
      {text_of(full.object_groups, FormMap<Tuple<Num, Text>>{}),
       R"({"0x00001001":[0,""],"0x00001002":[65535,"group \"one\""]})"},
      // Extender variables and co-op presence.
      {text_of(full.jip10, Rec{}),
       R"({"added_vars":{"0x0000B100":["fNew","iOther"],"0x0000B101":[]},)"
       R"("extra":{"0x00000014":{"1":{"2":{"Ref":20},"10":{"Str":"t"}},"3":{}}}})"},
      {text_of(full.coop_presence, Rec{}),
       R"({"stages":{"0x0000B000":{"-1":[18446744073709551615],"0":[1,3]}}})"},
      {text_of(full.extra_misc_stats, TextMap<F64>{}), R"({"B":2.0,"Caps Found":1e-7,"b":1.0})"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run shows every record whose text has
  // changed.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // A usage of -0.0 compares equal to zero and is left out; NaN is written.
  EXPECT_EQ(text_of(full.effects[1], Rec{}).find("usage"), std::string::npos);
  ActiveEffect nan_usage;
  // NaN is unequal to every number, zero included, so it does not pass for the default and the key
  // stays. JSON has no NaN, which is why the value then reads null.
  nan_usage.usage = std::numeric_limits<double>::quiet_NaN();
  EXPECT_NE(text_of(nan_usage, Rec{}).find(R"("usage":null)"), std::string::npos);
}

TEST(GameJsonFile, PartnerEntryLeftOutOnlyWhileAsFirstMade) {
  GameSnapshot s;
  // The entry is value-made, so its `extra` equals a fresh ActorEntry; "character" following
  // straight after "pitch_deg" shows the key is missing.
  s.coop.resize(1);
  EXPECT_NE(testing::game_json_text(s)->find(R"("heading_deg":0.0,"pitch_deg":0.0,"character":)"),
            std::string::npos);
  // The record in memory now differs from a fresh one, so "extra" appears, but as an empty object
  // because none of its written members is set. Whether the key is left out thus depends on the
  // whole record, not on whether its text would be empty.
  s.coop[0].extra.drawn_weapon = 0x100;  // a member the file does not hold
  EXPECT_NE(testing::game_json_text(s)->find(R"("heading_deg":0.0,"pitch_deg":0.0,"extra":{},)"),
            std::string::npos);
  // Clears drawn_weapon again, so that `rolls` is the only difference in the next check.
  s.coop[0].extra = ActorEntry{};
  s.coop[0].extra.rolls = 1;
  EXPECT_NE(testing::game_json_text(s)->find(R"("extra":{"rolls":1},)"), std::string::npos);
}

TEST(GameJsonFile, ExtenderKeyLeftOutWhateverTheCounterHolds) {
  GameSnapshot s;
  // The counter is not part of the emptiness test, so a state with nothing but this 17 writes no
  // "ext", and the number does not reach the file.
  s.ext.next = 17;
  EXPECT_EQ(testing::game_json_text(s)->find("\"ext\""), std::string::npos);
  // One stored value makes the record count as filled, and then all of its fixed keys come back:
  // "strings" and "arrays" as empty objects and "next" with the 17 set above. Inside "jip",
  // "refmaps" is written although empty, while "strmaps" is left out.
  s.ext.jip.aux[1]["v"] = {script::ScriptValue::num(1)};
  EXPECT_NE(testing::game_json_text(s)->find(
                R"("ext":{"strings":{},"arrays":{},"next":17,"jip":{"aux":{"1":{"v":[{"Num":1.0}]}},"refmaps":{}}},)"),
            std::string::npos);
}

TEST(GameJsonFile, UnwritableCodeFailsTheFile) {
  GameSnapshot s;
  XExpr deep = testing::x::num(1);
  // Each pass wraps the tree in one more node. The 130 negations and the number make 131 levels,
  // and the root object, the "lambdas" array and the lambda's object add three, so the code would
  // reach level 134. The deepest chain that still fits here has 123 negations: 123 + 1 + 3 = 127.
  for (int i = 0; i < 130; ++i) deep = testing::x::un(script::XUnary::Neg, std::move(deep));
  s.lambdas.push_back(SavedLambda{0xFE800000, "u", std::move(deep), std::nullopt});
  auto r = testing::game_json_text(s);
  // The error may only be read from a failed result, so a success has to end the test here.
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "nesting deeper than 127 levels");
}


// The text streamed to a sink is the whole text, byte for byte, with the
// bound crossed at every room asked for, many times, once, or met exactly
// by the text's end; a refusal and a sink's failure end it with their own
// errors.
TEST(GameJsonFile, StreamedTextIsTheWholeText) {
  const GameSnapshot s = testing::large_game_snapshot(3000, 40);
  // The reference is made from the same snapshot through the helper that returns the text in one
  // string; its length then sets the bounds below.
  const std::string whole = *testing::game_json_text(s);
  const std::size_t n = whole.size();
  // With n + 1 the text never fills the bound, so whatever is still held at the end has to be
  // handed over by the finishing step for the comparison to pass.
  for (const std::size_t bound : {std::size_t{1}, n / 9, n / 2, n - 1, n, n + 1}) {
    std::string streamed;
    std::size_t pieces = 0;
    const auto total = stream_game_snapshot(
        s,
        [&](std::string_view piece) -> Result<void> {
          // Appending copies the piece, so the test does not rely on the view after the callback
          // returns.
          streamed += piece;
          ++pieces;
          return {};
        },
        bound);
    ASSERT_TRUE(total) << total.error().message;
    // The total has to cover all pieces, not just the last one. The bound is printed to tell which
    // round failed.
    EXPECT_EQ(*total, n) << bound;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, which are very long,
    // on a failure.
    EXPECT_TRUE(streamed == whole) << bound;
    // Covers the bounds up to n / 2. For n = 900 those are 1, 100 and 450, while 899, 900 and 901
    // are skipped. Two pieces or more show that the text really left in parts instead of being
    // held to the end.
    if (bound < n / 2 + 1) {
      EXPECT_GE(pieces, 2u) << bound;
    }
  }

  std::size_t calls = 0;
  const auto full_disk = stream_game_snapshot(
      s,
      [&](std::string_view) -> Result<void> {
        // The first two calls succeed, so the failure strikes in the middle of the text. A bound
        // of a ninth of the length leaves plenty of text for a third call to come.
        if (++calls == 3) return fail("No space left on device");
        return {};
      },
      n / 9);
  ASSERT_FALSE(full_disk);
  EXPECT_EQ(full_disk.error().message, "No space left on device");
  // Still three after the run: once the sink has failed it is not called again, not even to hand
  // over the rest at the end.
  EXPECT_EQ(calls, 3u);

  GameSnapshot deep_code;
  XExpr deep = testing::x::num(1);
  for (int i = 0; i < 130; ++i) deep = testing::x::un(script::XUnary::Neg, std::move(deep));
  deep_code.lambdas.push_back(SavedLambda{0xFE800000, "u", std::move(deep), std::nullopt});
  // This sink accepts everything, so the error can only come from the writer refusing the code. No
  // bound is given, which also runs the default one.
  const auto refused = stream_game_snapshot(deep_code, [](std::string_view) -> Result<void> { return {}; });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "nesting deeper than 127 levels");
}

}  // namespace
}  // namespace ziz::game
