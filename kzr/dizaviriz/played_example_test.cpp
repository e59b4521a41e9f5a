// The played example imported as a player imports it, here and under Wine:
// every part of the game-state file that a conversion can fill is written
// by the import itself, each part left empty is named with why, and the
// slot loads back into a game that saves the same text.

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "kzr/dizaviriz/run.hpp"
#include "kzr/dizaviriz/testing/console.hpp"
#include "kzr/dizaviriz/testing/played_example.hpp"
#include "testing/copying_save.hpp"
#include "testing/cpu_time.hpp"
#include "testing/game_snapshot_fixtures.hpp"
#include "testing/json_read.hpp"
#include "testing/json_shape_check.hpp"
#include "testing/temp_dir.hpp"
#include "ziz/base/json.hpp"
#include "ziz/game/session/validate.hpp"
#include "ziz/game/state/game.hpp"

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using ziz::JsonArray;
using ziz::JsonObject;
using ziz::JsonValue;
using ziz::testing::read_bytes;

using testing::CapturingConsole;

// The import of the played example, once for every test of the file.
struct Imported {
  // Kept with the results because `slot` lies under it, and tests still read files from there
  // after the import.
  ziz::testing::TempDir dir;
  CapturingConsole console;
  // Starts at a value other than 0, so a run that never set it is not taken for a success.
  int code = -1;
  // Processor time of the `run` call alone; writing the example beforehand and parsing the text
  // afterwards are not in it.
  std::chrono::nanoseconds cpu{};
  // The state the slot's text was written from, and the text of the game
  // the importer loads that state into, saved again.
  std::optional<ziz::game::GameSnapshot> written;
  // Starts as an error, so if the importer never gets a game loaded, the test that needs this text
  // fails with "not loaded" and does not compare an empty string.
  ziz::Result<std::string> saved_again = ziz::fail_text("not loaded");
  fs::path slot;
  std::string json;
  ziz::Result<JsonValue> tree = ziz::fail_text("not read");
};

// The first test to call this pays for the import; the static keeps the result for the others. It
// is handed out const, as the tests share it and may run alone or in any order.
const Imported& imported() {
  static const std::unique_ptr<Imported> once = [] {
    // On the heap, because the lambdas below keep a reference to the object: handing the pointer
    // out of this function leaves the object where it is.
    auto i = std::make_unique<Imported>();
    const fs::path save = testing::write_played_example(i->dir.path());
    // Stands in for `import_save` and passes on to it, with two of the request's calls wrapped so
    // that they record what goes through them. The import itself still runs through the real
    // calls.
    const ImportFn import = [&i = *i](const ImportRequest& request) {
      // The request comes in const, so the calls are replaced in a copy.
      ImportRequest r = request;
      // The capture takes the original call before the assignment replaces it. Reaching for
      // `r.calls.to_json` inside the lambda instead would make it call itself.
      r.calls.to_json = [&i, to_json = r.calls.to_json](const ziz::game::GameSnapshot& s,
                                                        const ziz::game::JsonSink& sink) {
        // Copied before the text is made, so the state is on record even if the writing fails, and
        // it outlives the importer's own snapshot.
        i.written = s;
        return to_json(s, sink);
      };
      r.calls.load_game = [&i, load_game = r.calls.load_game](
                              const ziz::snap::GameData& data, ziz::sim::World world,
                              const ziz::game::GameConfig& config, const ziz::game::GameSnapshot& snapshot,
                              const ziz::sim::PlacedActors* placed) {
        // `world` came in by value and is not used again here, so it is moved on to the real call.
        auto game = load_game(data, std::move(world), config, snapshot, placed);
        // A failed load is left for the importer to report; `saved_again` then keeps its "not
        // loaded".
        if (game) {
          auto again = ziz::testing::save_game(*game);
          // A failed save passes its own error on, so that the test can print the message.
          i.saved_again = again ? ziz::testing::game_json_text(*again) : std::unexpected(again.error());
        }
        // The importer gets the same game it would have had without the wrapper; saving it again
        // above is extra work that counts towards `cpu`.
        return game;
      };
      return import_save(r);
    };
    // The arguments as a player would type them: the save, the folder `cooked`, and after `--out`
    // the folder that receives the slot.
    const std::vector<std::string> args{path_text(save), path_text(i->dir / "cooked"), "--out",
                                        path_text(i->dir / "saves")};
    const ziz::save::FixedKnownFolders known{std::nullopt, std::nullopt};
    // Processor time and not the clock on the wall, so that waiting for other programs on a busy
    // machine does not count against the limit the first test sets.
    const auto started = ziz::testing::process_cpu_time();
    i->code = run(args, RunContext{i->console, known, import});
    i->cpu = ziz::testing::process_cpu_time() - started;
    // The saves folder is new, so the import is expected to take the first slot; the report test
    // looks for "Save 1" and the same folder name.
    i->slot = i->dir / "saves" / "save0001";
    // Read without a look at `code`, so the text may be of no use after a failed import. Each test
    // asserts `code` or `tree` before it relies on it.
    i->json = read_bytes(i->slot / "tmr.json");
    i->tree = ziz::testing::parse_json(i->json);
    return i;
  }();
  return *once;
}

// The values at a path of keys, "*" standing for every member of an object
// or element of an array.
void values_at(const JsonValue& v, std::string_view path, std::vector<const JsonValue*>& out) {
  // Each level of the recursion uses up one key, so an empty path means that this value is the one
  // asked for. The pointers handed out point into the tree, which must outlive them.
  if (path.empty()) {
    out.push_back(&v);
    return;
  }
  const std::size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  // A number, text or null with keys still to go matches neither branch and adds nothing, the same
  // as a key that is not there.
  if (const auto* o = v.get_if<JsonObject>()) {
    for (const auto& m : *o)
      if (head == "*" || m.key.view() == head) values_at(m.value, rest, out);
  } else if (const auto* a = v.get_if<JsonArray>()) {
    for (std::size_t n = 0; n < a->size(); ++n)
      if (head == "*" || head == std::to_string(n)) values_at(a->begin()[n], rest, out);
  }
}

// A value that holds something: not null, false, zero, empty, or the
// decimal text of zero that a random generator's untouched position is.
bool holds_something(const JsonValue& v) {
  // The visitor is built once for each kind of value, and `if constexpr` keeps only the branch
  // that compiles for that kind: `size()` would not compile for a number, nor `!= 0` for an
  // object.
  return v.visit([](const auto& x) {
    using T = std::decay_t<decltype(x)>;
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
      return false;
    } else if constexpr (std::is_same_v<T, bool>) {
      return x;
    } else if constexpr (std::is_arithmetic_v<T>) {
      return x != 0;
    } else if constexpr (std::is_same_v<T, ziz::JsonString>) {
      // Only the exact text "0" counts as zero; "0.0" or a single space would count as something.
      return x.size() != 0 && x.view() != "0";
    } else {
      // Arrays and objects are judged by their count alone: [0] holds something although its one
      // element does not. To test what is inside, a path has to go on to the members.
      return x.size() != 0;
    }
  });
}

bool filled(const JsonValue& root, std::string_view path) {
  std::vector<const JsonValue*> found;
  values_at(root, path, found);
  for (const JsonValue* v : found)
    if (holds_something(*v)) return true;
  return false;
}

// A part of the file and, when no conversion fills it, why.
struct Part {
  // Keys with slashes between them, in the form `values_at` takes apart.
  const char* path;
  // Null means that the part must be filled. A text turns the check round: the part must be empty,
  // and the text is printed if it is not. When a conversion starts to fill a part, its reason has
  // to be taken out here.
  const char* empty_because = nullptr;
};

// Asserts each part filled, or empty when it says why.
void expect_parts(const JsonValue& root, std::span<const Part> parts) {
  // The checks are EXPECT and not ASSERT, so one run names all the parts that are wrong and does
  // not stop at the first.
  for (const Part& p : parts) {
    if (p.empty_because == nullptr)
      EXPECT_TRUE(filled(root, p.path)) << p.path << " holds nothing";
    else
      EXPECT_FALSE(filled(root, p.path)) << p.path << " is filled; it was empty because " << p.empty_because;
  }
}

// The argument serves only for its type, from which the compiler deduces the list of fields.
template <class... Fs>
std::vector<std::string> key_names(const ziz::game::shape::Fields<Fs...>&) {
  // The pack expands in the order in which the fields are declared, so the result can be compared
  // with ROOT entry by entry.
  return {std::string(Fs::KEY.name())...};
}

// Shared by the entries of both tables for state that arises only in play.
constexpr const char* RUN_TIME = "only the running game fills it; no change form or co-save chunk holds it";

// The 69 keys of the root in their order.
constexpr Part ROOT[] = {
    {"format"},
    {"ext"},
    {"lambdas", "the co-save import takes arrays and plugin data; no chunk it reads holds a lambda"},
    {"nx", "no chunk the co-save import reads holds a form's NX variables"},
    {"sim"},
    {"retired_scene_bases", RUN_TIME},
    {"clone_sequence_floor", RUN_TIME},
    {"quests"},
    {"instances"},
    {"extra"},
    {"player"},
    {"form_lists"},
    {"loaded_cells"},
    {"moved", "the references a save moved get their places in their states under sim/refs"},
    {"menu", "no menu is open in a converted game (null)"},
    {"loading", "a converted game is not loading (false)"},
    {"message_box", "no message box is shown in a converted game (null)"},
    {"boxes", RUN_TIME},
    {"queued", RUN_TIME},
    {"speech", RUN_TIME},
    {"planted", RUN_TIME},
    {"said"},
    {"said_day", "the said infos go into the said record alone"},
    {"said_day_days_clock"},
    {"dialogue", "no conversation is open in a converted game"},
    {"frame", "no frame has run in a converted game (0)"},
    {"time"},
    {"pending_onload", RUN_TIME},
    {"restored_onload", RUN_TIME},
    {"template_onloads_run"},
    {"rng_word_pos", "the conversion draws nothing from the game's generator (\"0\")"},
    {"forms"},
    {"effects"},
    {"next_effect"},
    {"image_modifiers", RUN_TIME},
    {"locks", "the broken and retried locks of lockpicking are in no change form"},
    {"terminals"},
    {"terminal_locks"},
    {"terminal_retries", RUN_TIME},
    {"pipboy_radio_on"},
    {"pipboy_station"},
    {"npc_radios", RUN_TIME},
    {"weather_shown"},
    {"raining", "the weather carried over is shown dry (false)"},
    {"grudges", RUN_TIME},
    {"forgiven", RUN_TIME},
    {"nav_switches", RUN_TIME},
    {"securitron_faces", RUN_TIME},
    {"fade_moves", RUN_TIME},
    {"fading_out", RUN_TIME},
    {"coop", "co-op play is the port's; a PC save has none"},
    {"due_children", RUN_TIME},
    {"menu_under", "no menu is open in a converted game"},
    {"tutorial", RUN_TIME},
    {"say_to_unsaid", RUN_TIME},
    {"queued_ref_events", RUN_TIME},
    {"door_open_seen", "the doors' open states go into their states under sim/refs"},
    {"awareness", RUN_TIME},
    {"fighting", "nobody fights in a converted game (written as an empty set)"},
    {"forced_combat", RUN_TIME},
    {"scripted_combat", RUN_TIME},
    {"form_instances", RUN_TIME},
    {"object_groups"},
    {"extra_misc_stats"},
    {"jip10"},
    {"script_worn", RUN_TIME},
    {"coop_checked", "co-op play is the port's; a PC save has none"},
    {"coop_presence", "co-op play is the port's; a PC save has none"},
    {"coop_checkpoint_gear", "co-op play is the port's; a PC save has none"},
};

// The records nested in the root, each where one stands, and the members
// that the conversion writes of the records it writes member by member.
constexpr Part RECORDS[] = {
    // The extender's data.
    {"ext/arrays/*/entries/*"},
    {"ext/strings", "the co-save's string variables are not imported"},
    {"ext/jip/aux/*/*"},
    {"ext/jip/refmaps/*/*"},
    {"ext/jip/strmaps/*/*"},
    {"jip10/added_vars/*"},
    {"jip10/extra", RUN_TIME},
    // The world.
    {"sim/config"},
    {"sim/refs/*"},
    {"sim/globals"},
    {"sim/clock_hour", "the precise clock is kept once the game advances time; the save sets its globals"},
    {"sim/clock_days_passed", "the precise clock is kept once the game advances time; the save sets its globals"},
    {"sim/detached_cells"},
    {"sim/quest_objects", RUN_TIME},
    {"sim/leveled_added/*/*/condition"},
    {"sim/zone_levels"},
    {"sim/zone_respawns/*"},
    {"sim/ref_levels/*/level"},
    {"sim/death_items", RUN_TIME},
    {"sim/deleted_created"},
    {"sim/created_inventory_sources", RUN_TIME},
    {"sim/power_armor_training"},
    {"sim/carry_bonus", RUN_TIME},
    {"sim/weight_rules", RUN_TIME},
    {"sim/default_open", RUN_TIME},
    // A reference's state.
    {"sim/refs/*/enabled"},
    {"sim/refs/*/deleted"},
    {"sim/refs/*/inventory/*/groups/*/condition"},
    {"sim/refs/*/inventory/*/groups/*/owner"},
    {"sim/refs/*/inventory/*/groups/*/equipped"},
    {"sim/refs/*/inventory/*/groups/*/mods"},
    {"sim/refs/*/inventory/*/groups/*/magazine"},
    {"sim/refs/*/inventory/*/groups/*/live", RUN_TIME},
    {"sim/refs/*/lock/key"},
    {"sim/refs/*/open"},
    {"sim/refs/*/extra/owner"},
    {"sim/refs/*/actor_values"},
    {"sim/refs/*/last_restock", RUN_TIME},
    {"sim/refs/*/outfitted"},
    {"sim/refs/*/scale"},
    {"sim/refs/*/equip_locks", RUN_TIME},
    {"sim/refs/*/dropped_by", RUN_TIME},
    {"sim/refs/*/made_at"},
    {"sim/refs/*/made_rot"},
    {"sim/refs/*/shot", RUN_TIME},
    // Quests and scripts.
    {"quests/*/running"},
    {"quests/*/completed"},
    {"quests/*/failed", "the save's quest flags clear it, never set it"},
    {"quests/*/stages_done"},
    {"quests/*/objectives/*/displayed"},
    {"quests/*/objectives/*/completed"},
    {"quests/*/delay"},
    {"quests/*/stage_override", RUN_TIME},
    {"quests/*/current_stage", RUN_TIME},
    {"instances/*/0/reference"},
    {"instances/*/0/quest"},
    {"instances/*/1/vars/*/num"},
    {"instances/*/1/vars/*/ref"},
    // The actors' entries.
    {"extra/*/dead"},
    {"extra/*/destroyed"},
    {"extra/*/teammate"},
    {"extra/*/factions"},
    {"extra/*/actor_values"},
    {"extra/*/av_permanent"},
    {"extra/*/av_damage"},
    {"extra/*/av_temporary"},
    {"extra/*/current_package"},
    {"extra/*/damage"},
    {"extra/*/limbs_gone"},
    {"extra/*/spells"},
    {"extra/*/talking_actor"},
    {"extra/*/talking_actor_set"},
    {"extra/*/ash_pile"},
    {"extra/*/ash_pile_source"},
    {"extra/*/female"},
    {"extra/*/talked_to_pc"},
    {"extra/*/furniture", RUN_TIME},
    {"extra/*/last_hit", RUN_TIME},
    {"extra/*/killing_hit", RUN_TIME},
    {"extra/*/knocked_out", RUN_TIME},
    {"extra/*/face_matches", RUN_TIME},
    {"extra/*/perks", "the perks a save holds are the player's, under player/perks"},
    // The player.
    {"player/name"},
    {"player/perks"},
    {"player/teammate_perks"},
    {"player/notes"},
    {"player/reputation"},
    {"player/female"},
    {"player/look/hair"},
    {"player/look/hair_color"},
    {"player/look/eyes"},
    {"player/look/head_parts"},
    {"player/look/fggs"},
    {"player/tag_skills"},
    {"player/tag_slots"},
    {"player/skill_points"},
    {"player/dead_count"},
    {"player/misc_stats"},
    {"player/map_markers"},
    {"player/travel_markers"},
    {"player/found_markers"},
    {"player/challenges/*/progress"},
    {"player/power_armor"},
    {"player/level"},
    {"player/weapon_poisons", RUN_TIME},
    {"player/fast_travel", RUN_TIME},
    {"player/caravan", "the port's caravan play; the PC's is in no change form the conversion reads"},
    {"player/claims", "co-op play is the port's; a PC save has none"},
    {"player/quest_sync", "co-op play is the port's; a PC save has none"},
    {"player/controls_disabled_by", RUN_TIME},
    {"player/all_markers", RUN_TIME},
    // The base forms' changes.
    {"forms/faction_reactions"},
    {"forms/faction_modifiers"},
    {"forms/faction_flags"},
    {"forms/essential"},
    {"forms/saved_names"},
    {"forms/quest_items"},
    {"forms/item_values"},
    {"forms/cell_owners"},
    {"forms/public_cells"},
    {"forms/visited_cells"},
    {"forms/actor_list_additions", "the conversion grows leveled item lists only, under sim/leveled_added"},
    {"forms/names", "a name the save gives replaces the plugin's under saved_names"},
    {"forms/classes", RUN_TIME},
    {"forms/cell_image_spaces", RUN_TIME},
    {"forms/expired_cells", RUN_TIME},
    {"forms/expired_cells_full", RUN_TIME},
    {"forms/water_remaps", RUN_TIME},
    {"forms/lod_apocalypse", RUN_TIME},
    // Effects, terminals, object groups.
    {"effects/*/caster"},
    {"effects/*/change/amount"},
    {"effects/*/change/applied"},
    {"effects/*/inactive", "no effect of the example is under conditions that fail"},
    {"terminals/*"},
    {"terminal_locks/*/level"},
    {"object_groups/*/1"},
};

TEST(PlayedExample, ImportsIntoASlotWithItsReport) {
  const Imported& i = imported();
  ASSERT_EQ(i.code, 0) << i.console.err_text;
  // Must be empty even though the import has a warning: that one is part of the report in
  // `out_text`, as the seventh line below shows.
  EXPECT_EQ(i.console.err_text, "");
  std::vector<std::string> lines;
  // Splits the output at its line breaks. A break at the very end adds no empty line: "a\nb\n"
  // gives two lines, and so does "a\nb".
  for (std::string_view rest = i.console.out_text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));
    // Without a further break all that is left is removed. Adding 1 to npos would wrap to 0,
    // remove nothing and keep the loop going forever.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  // Asserted, because the checks below index up to 9 and would read past the end of a shorter
  // list.
  ASSERT_EQ(lines.size(), 10u) << i.console.out_text;
  // Only the start is compared; the rest of the line is left open.
  EXPECT_TRUE(lines[0].starts_with("game data read in ")) << lines[0];
  EXPECT_EQ(lines[1], "save: Ada Reyes (level 9, Dry Wells, played 14.12.40)");
  // What a PC save keeps that the port's game has no room for, and nothing
  // else: every other change form and chunk of the example is carried over.
  EXPECT_TRUE(lines[2].starts_with("converted: ") && lines[2].ends_with(" parts, 3 left out, 1 warnings")) << lines[2];
  // These three lines of 1 each make up the "3 left out" of the line before, and the single
  // warning after them its "1 warnings". A change to what is left out has to be made in both
  // places.
  EXPECT_EQ(lines[3], "  left out: 1 cosave_jip_linked_ref: GameSnapshot does not persist linked references");
  EXPECT_EQ(lines[4], "  left out: 1 cosave_showoff_aux_timer: GameSnapshot does not persist aux timers");
  EXPECT_EQ(lines[5], "  left out: 1 player_av_modifier: active-effect modifier (re-applied by worn gear)");
  EXPECT_TRUE(lines[6].starts_with("  warning: wrote 5 [hypothesis] .fos field")) << lines[6];
  // The same figures are in save.txt as "gun 12 30" and in its weapons line, where one weapon has
  // 12 and the other 0. If the example changes, both tests change.
  EXPECT_EQ(lines[7], "ammunition: 1 of 2 weapons loaded; in hand 12 in the magazine, 30 more");
  // The folder and the size are taken from this run, as the temporary folder has no fixed path.
  // The size is that of the text read back, in units of 1024 bytes and without decimals.
  EXPECT_EQ(lines[8], fmt::format("written: {} (Save 1), worldspace 000DA726 at (1500, 1800, 40), 20:15, level 9, "
                                  "80 health, 515 caps, 4 Stimpaks, 2 weapons, 2 places found, {:.0f} KiB of "
                                  "Telmoor's game",
                                  path_text(i.slot), i.json.size() / 1024.0f));
  EXPECT_EQ(lines[9], "copy that folder to the Vita as ux0:data/quendar/saves/save0001");
  // Small enough to import in well under a second, also without optimizing.
  EXPECT_LT(std::chrono::duration<double>(i.cpu).count(), 1.0);
}

// The text read back holds the state it was written from, key for key and
// value for value; that state is whole, and the game the importer loads it
// into saves it again as the same text.
TEST(PlayedExample, TheSlotLoadsBackAndSavesTheSameText) {
  const Imported& i = imported();
  ASSERT_EQ(i.code, 0) << i.console.err_text;
  // Set only if the import got as far as writing the text; asserted before the state is
  // dereferenced below.
  ASSERT_TRUE(i.written);
  ASSERT_TRUE(i.tree) << i.tree.error().message;
  ziz::game::shape::Checker k;
  // Compares the parsed tree with the recorded state and gathers the differences in `k.faults`.
  ziz::game::shape::check<ziz::game::shape::Rec>(k, *i.tree, *i.written);
  // Compared with an empty list and not tested with `empty()`, so that a failure prints the faults
  // themselves.
  EXPECT_EQ(k.faults, std::vector<std::string>{});
  EXPECT_TRUE(ziz::game::validate_snapshot(*i.written));
  ASSERT_TRUE(i.saved_again) << i.saved_again.error().message;
  // Compared byte for byte with the file. This takes another way than the check above, through a
  // loaded game, so it also catches a value that is written correctly but lost or changed by
  // loading.
  EXPECT_EQ(*i.saved_again, i.json);
}

TEST(PlayedExample, EveryRootKeyTheConversionCanFillHoldsSomething) {
  const Imported& i = imported();
  ASSERT_TRUE(i.tree) << i.tree.error().message;
  // ROOT has to name the snapshot's keys completely and in order. A key added to the snapshot
  // fails here until it has an entry, and with it a decision whether the conversion fills it or
  // why not.
  std::vector<std::string> listed;
  for (const Part& p : ROOT) listed.emplace_back(p.path);
  EXPECT_EQ(listed, key_names(ziz::game::shape::Shape<ziz::game::GameSnapshot>{}));
  // Runs even if the lists differ, so that parts wrongly empty or filled are reported in the same
  // run.
  expect_parts(*i.tree, ROOT);
}

TEST(PlayedExample, EveryNestedRecordTheConversionCanFillHoldsSomething) {
  const Imported& i = imported();
  ASSERT_TRUE(i.tree) << i.tree.error().message;
  // Unlike for the root, no list of keys is compared first: a new nested member is tested only
  // once it has an entry in RECORDS.
  expect_parts(*i.tree, RECORDS);
}

// The slot's two texts: where the player stands in the town, how she is
// and what she carries. The importer writes no radio, active quest,
// hotkeys, ammunition, taken or actor lines.
TEST(PlayedExample, TheSlotTextsSayWhereThePlayerStandsAndWhatSheCarries) {
  const Imported& i = imported();
  ASSERT_EQ(i.code, 0) << i.console.err_text;
  // The whole text is compared, so an added or missing line fails too. The values agree with the
  // report: hour 20.250 is 20:15, as 15 / 60 = 0.25, "items 4 515" are the 4 Stimpaks and 515
  // caps, and the two pairs after "found" are the 2 places found.
  EXPECT_EQ(read_bytes(i.slot / "save.txt"),
            "quendar save 1\n"
            "place W000DA726\n"
            "pos 1500.0 1800.0 40.0\n"
            "look 0.8208 0.0000\n"
            "outside 1500.0 1800.0 40.0\n"
            "hour 20.250\n"
            "health 80.0\n"
            "gun 12 30\n"
            "kills 0\n"
            "found 1024,2049 4801,-701\n"
            "items 4 515\n"
            "xp 1430 9\n"
            "pins 7\n"
            "skills 0 12 18 18 97 18 16 82 16 16 20 12 20 20\n"
            "weapons 00200001 00200001:12 00200002:0\n");
  // Compared only up to "written ", after which the text is left open. The 14.2 played fits the
  // 14.12.40 of the report: 12 minutes and 40 seconds are 760 / 3600 = 0.21 hours.
  const std::string info = read_bytes(i.slot / "info.txt");
  EXPECT_TRUE(info.starts_with("kind manual 1\nname Ada Reyes\nlevel 9\nplace Dry Wells\nhour 20.250\n"
                               "played 14.2\nwritten "))
      << info;
}

}  // namespace
}  // namespace kzr::dizaviriz
