/*
 * Runs script commands by name against a small made-up game and checks both their answers and the
 * state they leave in Jg9State, Game and the terminal menu edits. parts() builds the records, and
 * the Jg9 fixture makes a game of them and points the file settings at a temporary Data folder
 * holding two sound files. Inside a test the steps build on one another: sounds, requests and
 * edits left by earlier calls are part of what later lines expect, so reordering calls changes
 * ids, counts and answers. Path normalization is a plain function and is tested without a game.
 */
#include "ziz/game/extender/nvse_jg9/nvse_jg9.hpp"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ziz/game/extender/nvse_small/nvse_small_commands.hpp"

#include "testing/command_calls.hpp"
#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/terminal_menus.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/nvse_jg9/jg_live_state.hpp"
#include "ziz/game/runs/physics_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
CommandResult num(double x) { return CommandResult{n(x)}; }
CommandResult ref(FormId id) { return CommandResult{r(id)}; }

constexpr FormId PLAYER = 0x14;
// Ids of the records that parts() adds. 0x49FF is not among them, and ItemEffectText uses it as an
// item without a record.
constexpr FormId SOUND = 0x4901, TERM = 0x4902, MARKER = 0x4903, RAISE = 0x4904, LOWER = 0x4905, MIXED = 0x4906,
                 DURING = 0x4907, SOUND_NOTE = 0x4908, SILENT_NOTE = 0x4909, TEXT_NOTE = 0x490A,
                 VOICE_NOTE = 0x490B, VOICE_TOPIC = 0x490C, VOICE_INFO = 0x490D, SPEAKER = 0x490E,
                 LASTING = 0x490F;

// The order of entries inside the lists below matters, because tests address effects and terminal
// items by index.
testing::DataParts parts() {
  testing::DataParts p;
  p.set_type(SOUND, "SOUN");
  // The first two notes have type 0, one with a sound and one without, and the third has type 1.
  // Of these three, SoundFormsAndHolotapes expects only the one with a sound to play.
  p.data.notes[SOUND_NOTE] = snap::NoteData{{}, 0, {}, {}, SOUND, std::nullopt, {}};
  p.data.notes[SILENT_NOTE] = snap::NoteData{{}, 0, {}, {}, std::nullopt, std::nullopt, {}};
  p.data.notes[TEXT_NOTE] = snap::NoteData{{}, 1, {}, {}, std::nullopt, std::nullopt, {}};
  // A voice note whose topic has only its first info list.
  p.data.notes[VOICE_NOTE] = snap::NoteData{{}, 3, {}, {}, SPEAKER, VOICE_TOPIC, {}};
  // The topic leads to one info and that info to an empty dialogue entry. This is enough for
  // playholotape to answer 1 for VOICE_NOTE.
  p.data.topic_infos[VOICE_TOPIC] = {VOICE_INFO};
  p.data.dialogue_entries[VOICE_INFO] = snap::DialogueInfo{};
  snap::TerminalData term;
  // Three authored items give the valid indices 0 to 2, so index 3 is the first one past the end.
  term.items.resize(3);
  p.data.terminals.insert_or_assign(TERM, term);
  p.set_type(TERM, "TERM");
  // Base effects: one that raises its value (Strength), one that lowers it.
  snap::ItemData raise;
  raise.short_a = 5;
  p.data.item_records.insert_or_assign(RAISE, raise);
  snap::ItemData lower;
  lower.value_a = 4;
  p.data.item_records.insert_or_assign(LOWER, lower);
  snap::EffectItem a, b, c, d;
  a.effect = RAISE;
  a.magnitude = 2;
  b.effect = LOWER;
  b.magnitude = 1;
  b.actor_value = 6;
  c.effect = RAISE;
  c.magnitude = 3;
  d.effect = RAISE;
  d.magnitude = 2;
  d.duration = 10;
  p.add_record(MIXED, "ALCH", {});
  // Effects a and c share the base effect RAISE, so their magnitudes 2 and 3 add up to "Strength
  // +5", while b stays apart as "Perc -1". The edit test removes index 1, which is b, and then
  // rewrites index 0, which is a.
  p.data.effect_lists.insert_or_assign(MIXED, std::vector{a, b, c});
  p.add_record(DURING, "ALCH", {});
  // Magnitude 2 over duration 10 is shown as the product, "Strength +20".
  p.data.effect_lists.insert_or_assign(DURING, std::vector{d});
  // Magnitude times duration beyond any 64-bit integer.
  snap::EffectItem lasting;
  lasting.effect = RAISE;
  lasting.magnitude = 4'000'000'000;
  lasting.duration = 4'000'000'000;
  p.add_record(LASTING, "ALCH", {});
  p.data.effect_lists.insert_or_assign(LASTING, std::vector{lasting});
  // The text expected for effect b, the one effect here that sets an actor value of its own.
  p.data.actor_value_texts.insert_or_assign(0x3E9, snap::ActorValueTexts{"Perc", "  ", "", std::nullopt});
  return p;
}

// Members are built in the order they are declared, and it matters: game refers into g, and st is
// fetched through game. Since st is a reference to the live state, a test sees what a command
// changed without fetching it again.
struct Jg9 : ::testing::Test {
  testing::DataGame g{parts()};
  Game& game = g.game;
  Jg9State& st = jg_live_state(game).jg9;
  // Built before SetUp runs, which needs the folder. GoogleTest makes a new fixture object for
  // each test, and the random suffix keeps runs side by side out of each other's folders. The
  // files hold four bytes only, since the tests look at which sounds start and not at what they
  // contain.
  fs::path top = [] {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / fmt::format("ziz_jg9_{:08x}", rd());
    fs::create_directories(p / "Data" / "sound" / "fx");
    std::ofstream(p / "Data" / "sound" / "fx" / "a.wav") << "RIFF";
    std::ofstream(p / "Data" / "sound" / "fx" / "b.wav") << "RIFF";
    return p;
  }();
  void SetUp() override {
    FileSettings settings;
    settings.roots = {top / "Data"};
    set_file_settings(std::move(settings));
  }
  // The file settings are set by a free function and do not end with the fixture, so they are put
  // back to their defaults before the folder they name is deleted. The error_code overload of
  // remove_all reports a failed deletion through ec instead of throwing out of the teardown.
  void TearDown() override {
    set_file_settings({});
    std::error_code ec;
    fs::remove_all(top, ec);
  }
  // Without a receiver the outcome depends on the command: jump and playsoundfade fall back to the
  // player, setvelex answers 0 and playsound3dfrompath starts nothing.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {},
                    std::optional<FormId> on = std::nullopt) {
    return testing::call_command(game, name, std::move(args), on);
  }
  std::optional<std::vector<ScriptValue>> values(const CommandResult& c) {
    return testing::answered_values(game, c);
  }
  // Sound ids in the order they were started. Stopping a sound sets its stop_mark and leaves the
  // entry in the list, so stopped sounds are still counted here.
  std::vector<FormId> started() const {
    std::vector<FormId> out;
    for (const SoundInstance& i : game.sound_instances) out.push_back(i.sound);
    return out;
  }
};

// Calls the module directly with no arguments and no receiver, so besides being known to the
// module, a listed name must also cope with an empty call. The last two lines go by name through
// the common lookup instead: no marker is current, hence the null reference, and the entry number
// is that of this module.
TEST_F(Jg9, NamesGoThroughTheDispatcher) {
  for (std::string_view name : NVSE_JG9_NAMES)
    EXPECT_FALSE(std::holds_alternative<CommandResult::NotMine>(
        nvse_jg9_commands(game, DispatchCall{{}, name, false, 0, std::nullopt, {}}).v))
        << name;
  EXPECT_EQ(run("amkgetcur"), ref(0));
  EXPECT_EQ(command_entry_of("amkgetcur"), 31);
}

// What the less obvious rows pin down: trimming takes the no-break space too; a part of three dots
// is an ordinary name, while ".." is refused also at the end; a doubled backslash inside the path
// is kept as given, but right after "data" it would leave a path that starts at the root; and
// "data" alone, with or without its separator, leaves nothing to name.
TEST(Jg9Paths, DataPathNormalization) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"Data/Sound/FX/a.wav", "sound\\fx\\a.wav"},
      {" \t DATA\\SOUND\\FX\\A.WAV\u00a0 ", "sound\\fx\\a.wav"},
      {"data\\a\\\\b.wav", "a\\\\b.wav"},
      {"data\\...\\a.wav", "...\\a.wav"},
      {"Sound\\fx\\a.wav", std::nullopt},
      {"data", std::nullopt},
      {"data\\", std::nullopt},
      {"data\\\\a.wav", std::nullopt},
      {"data\\c:a.wav", std::nullopt},
      {"data\\sound\\..\\a.wav", std::nullopt},
      {"data\\sound\\..", std::nullopt},
  };
  for (const auto& [given, want] : cases) EXPECT_EQ(normalize_data_path(given), want) << given;
}

// A path sound is identified by its path together with the kind of call, the path flag and, for 3D
// sounds, the emitter. Calls that agree in these share one id, and a new combination takes the
// next one.
TEST_F(Jg9, PathSoundsKeepOneIdPerIdentity) {
  game.tick = 10;
  EXPECT_EQ(run("playsoundfrompath", {s("Data/Sound/FX/a.wav"), n(2)}), num(1));
  EXPECT_EQ(run("playsoundfrompath", {s(" DATA\\sound\\fx\\A.wav ")}), num(1));  // the same sound
  EXPECT_EQ(run("playsoundfrompath", {s("data\\sound\\fx\\a.wav"), n(0), n(0), n(1), n(1)}), num(1));  // path flag
  EXPECT_EQ(run("playsoundfile", {s("data\\sound\\fx\\a.wav"), n(0), n(0), n(1)}), num(1));
  EXPECT_EQ(run("playsound3dfrompath", {s("data\\sound\\fx\\a.wav"), n(-1)}, RAIDER_REF), num(1));
  EXPECT_EQ(run("playsound3dfrompath", {s("data\\sound\\fx\\a.wav")}, ROCK_REF), num(1));
  EXPECT_EQ(run("playsound3dfrompath", {s("data\\sound\\fx\\a.wav")}, RAIDER_REF), num(1));
  // Not played: no file, a refused path, no text, no receiver.
  EXPECT_EQ(run("playsoundfrompath", {s("data\\sound\\fx\\missing.wav")}), num(1));
  EXPECT_EQ(run("playsoundfrompath", {s("sound\\fx\\a.wav")}), num(1));
  EXPECT_EQ(run("playsoundfrompath", {n(1)}), num(1));
  EXPECT_EQ(run("playsound3dfrompath", {s("data\\sound\\fx\\a.wav")}), num(1));

  const std::uint32_t A = 0xFFF00000;
  // Eleven calls answered 1, but only seven started a sound, so the answer does not tell whether
  // something plays. The two plain calls share A, the path flag gives A + 1, the file call A + 2,
  // the raider A + 3 and the rock A + 4; the last call is the raider's again and returns to A + 3.
  EXPECT_EQ(started(), (std::vector<FormId>{A, A, A + 1, A + 2, A + 3, A + 4, A + 3}));
  ASSERT_EQ(st.path_sounds.size(), 5u);
  EXPECT_EQ(st.path_sounds[1], (PathSound{"sound\\fx\\a.wav", false, 0, A + 1, true, false}));
  EXPECT_EQ(st.path_sounds[2], (PathSound{"sound\\fx\\a.wav", false, 0, A + 2, false, true}));
  EXPECT_EQ(st.path_sounds[4], (PathSound{"sound\\fx\\a.wav", true, ROCK_REF, A + 4, false, false}));
  EXPECT_EQ(st.path_sound_registrations.size(), 5u);
  EXPECT_EQ(st.path_sound_registrations[1], (PathSoundRegistration{"sound\\fx\\a.wav", A + 1, true}));
  // Only the first call gave a fade above zero. Fades of 0 and -1 and a missing fade add no
  // request.
  ASSERT_EQ(st.fade_in_requests.size(), 1u);
  EXPECT_EQ(st.fade_in_requests[0], (std::pair<std::uint32_t, float>{game.sound_instances[0].instance, 2.0f}));
  EXPECT_EQ(game.sound_instances[4].emitter, RAIDER_REF);
  EXPECT_TRUE(game.sound_instances[2].playing);

  // The stops: by path over every kind, then by source, then the file sounds.
  EXPECT_EQ(run("stopsound3dfrompath", {s("data\\sound\\fx\\a.wav"), n(1)}, ROCK_REF), num(0));
  // A fade-out names the sound id, here A + 4, whereas the fade-in above names the instance. The
  // stop is limited to the receiver: the rock's instance gets the current tick 10 as its mark, and
  // the raider's, with the same path, goes on.
  EXPECT_EQ(st.fade_out_requests, (std::vector<std::pair<std::uint32_t, float>>{{A + 4, 1.0f}}));
  EXPECT_EQ(game.sound_instances[5].stop_mark, 10u);
  EXPECT_FALSE(game.sound_instances[4].stop_mark);
  EXPECT_EQ(run("stopsoundfile"), num(1));
  EXPECT_EQ(game.sound_instances[3].stop_mark, 10u);
  st.fade_out_requests.clear();
  EXPECT_EQ(run("stopsoundfrompath", {s("Data/Sound/fx/a.wav"), n(1.5)}), num(0));
  // Seven instances are marked but only five fade-outs are queued, one for each table entry with
  // this path. Entries whose sounds were stopped before are included.
  EXPECT_EQ(st.fade_out_requests.size(), 5u);
  for (const SoundInstance& i : game.sound_instances) EXPECT_TRUE(i.stop_mark.has_value());
  const std::size_t stops = game.sound_stop_requests.size();
  // The file b.wav exists but was not played, so there is no entry to stop and no request is
  // added.
  run("stopsoundfrompath", {s("data\\sound\\fx\\b.wav"), n(1)});
  EXPECT_EQ(game.sound_stop_requests.size(), stops);

  // Replaying a known path reuses its id.
  run("playsoundfrompath", {s("data\\sound\\fx\\a.wav")});
  EXPECT_EQ(game.sound_instances.back().sound, A);
}

// Fills the table to its limit and then tries both sides of it: b.wav would need a new entry and
// does not start, while a.wav is found at index 7 and still plays under that entry's id.
TEST_F(Jg9, PathSoundTableIsBounded) {
  for (std::size_t i = 0; i < PATH_SOUNDS_MAX; ++i)
    st.path_sounds.push_back(PathSound{fmt::format("x{}", i), false, 0, PATH_SOUND_BASE + static_cast<std::uint32_t>(i)});
  st.path_sounds[7].path = "sound\\fx\\a.wav";
  run("playsoundfrompath", {s("data\\sound\\fx\\b.wav")});
  EXPECT_TRUE(game.sound_instances.empty());
  run("playsoundfrompath", {s("data\\sound\\fx\\a.wav")});
  EXPECT_EQ(started(), std::vector<FormId>{PATH_SOUND_BASE + 7});
}

TEST_F(Jg9, SoundFormsAndHolotapes) {
  game.tick = 5;
  EXPECT_EQ(run("playsoundfade", {r(SOUND), n(0.5)}, RAIDER_REF), num(1));
  EXPECT_EQ(run("playsoundfade", {r(ROCK)}), num(0));
  EXPECT_EQ(game.sound_instances.back().emitter, RAIDER_REF);
  EXPECT_EQ(st.fade_in_requests.size(), 1u);
  run("playsoundfade", {r(SOUND)});
  EXPECT_EQ(game.sound_instances.back().emitter, PLAYER);
  // Started during this tick: stopped, but it was not playing yet.
  EXPECT_EQ(run("stopsoundlooping", {r(SOUND)}), num(0));
  EXPECT_TRUE(game.sound_instances.back().stop_mark);
  // Starts a new instance, because the earlier one already carries a stop mark. Moving the tick
  // from 5 to 8 makes this one count as playing, so the same stop now answers 1.
  run("playsoundfade", {r(SOUND)});
  game.tick = 8;
  EXPECT_EQ(run("stopsoundlooping", {r(SOUND)}), num(1));
  EXPECT_EQ(run("stopsoundlooping", {s("x")}), num(0));

  game.sound_instances.clear();
  // Both calls queue a stop request, but the argument 0 leaves out the sound 0x7DFF5. That is why
  // two requests stand against one started sound.
  EXPECT_EQ(run("stopholotape"), num(1));
  EXPECT_EQ(run("stopholotape", {n(0)}), num(1));
  EXPECT_EQ(started(), std::vector<FormId>{0x7DFF5});
  EXPECT_EQ(st.holotape_requests, (std::vector<JgHolotapeRequest>{{1, 0}, {1, 0}}));

  // A note plays only when it has something to play; the start sound on request.
  game.sound_instances.clear();
  st.holotape_requests.clear();
  struct Case {
    std::vector<ScriptValue> args;
    double answer;
  };
  // Three of the seven calls are accepted, and each of them queues a request. Only the first of
  // these asks for the start sound; the silent note asks for it too, but is refused and starts
  // nothing.
  for (const Case& c : {Case{{r(SOUND_NOTE), n(1)}, 1}, Case{{r(SOUND_NOTE)}, 1}, Case{{r(SILENT_NOTE), n(1)}, 0},
                        Case{{r(TEXT_NOTE)}, 0}, Case{{r(SOUND)}, 0}, Case{{}, 0}, Case{{r(VOICE_NOTE)}, 1}})
    EXPECT_EQ(run("playholotape", c.args), num(c.answer));
  EXPECT_EQ(started(), std::vector<FormId>{0x7DFF4});
  EXPECT_EQ(st.holotape_requests,
            (std::vector<JgHolotapeRequest>{{0, SOUND_NOTE}, {0, SOUND_NOTE}, {0, VOICE_NOTE}}));
}

TEST_F(Jg9, AudioMarkers) {
  st.audio_marker_base[MARKER] = AudioMarkerProps{false, 0, {1, 2, 3}};
  EXPECT_EQ(run("amkgetctrl", {}, MARKER), ref(0));
  // Setting the controller that is already in place, here none, is not a change and leaves the
  // changed flag down. The next call passes the reference as a plain number, which is accepted as
  // well.
  EXPECT_EQ(run("audiomarkersetcontroller", {r(0)}, MARKER), num(0));
  EXPECT_FALSE(st.audio_markers_changed);
  EXPECT_EQ(run("amksetctrl", {n(RAIDER_REF)}, MARKER), num(0));
  EXPECT_EQ(run("audiomarkergetcontroller", {}, MARKER), ref(RAIDER_REF));
  EXPECT_TRUE(st.audio_markers_changed);
  EXPECT_EQ(run("amksetprop", {n(0), n(-5)}, MARKER), num(0));
  EXPECT_EQ(run("amksetprop", {n(2), n(-5)}, MARKER), num(0));
  EXPECT_EQ(run("amksetprop", {n(3), n(9)}, MARKER), num(0));
  // Expected after the three writes over the base values 1, 2, 3: index 0 does not go below zero,
  // so -5 reads back as 0; index 1 was not written and keeps 2; index 2 does take -5; index 3 does
  // not exist, so the write was dropped and the read gives 0. The base entry itself stays as it
  // was, since edits go to the overrides.
  const std::pair<double, double> props[] = {{0, 0}, {1, 2}, {2, -5}, {3, 0}, {0.5, 0}};
  for (const auto& [i, want] : props) EXPECT_EQ(run("amkgetprop", {n(i)}, MARKER), num(want)) << i;
  EXPECT_EQ(st.audio_marker_base[MARKER], (AudioMarkerProps{false, 0, {1, 2, 3}}));
  // A marker without properties.
  EXPECT_EQ(run("amksetctrl", {r(RAIDER_REF)}, ROCK_REF), num(0));
  EXPECT_EQ(run("amksetprop", {n(1), n(1)}, ROCK_REF), num(0));
  EXPECT_FALSE(st.audio_marker_overrides.contains(ROCK_REF));
  st.current_audio_marker = MARKER;
  EXPECT_EQ(run("audiomarkergetcurrent"), ref(MARKER));
}

TEST_F(Jg9, TerminalMenus) {
  using Slots = std::vector<TerminalMenuSlot>;
  const TerminalItemOverrides a{"a"}, b{"b"}, c{"c"};
  terminal_menu_edits(game).terminal_item_overrides = {{{TERM, 0}, a}, {{TERM, 1}, b}, {{TERM, 2}, c}, {{0x9999, 1}, b}};
  // Index 3 is just past the last item: nothing is removed and no refresh is asked for.
  EXPECT_EQ(run("removeterminalmenuitem", {r(TERM), n(3)}), num(0));
  EXPECT_FALSE(st.terminal_menu_refresh);
  EXPECT_EQ(run("removeterminalmenuitem", {r(TERM), n(1)}), num(1));
  EXPECT_EQ(terminal_menu_slots_of(game, TERM), (Slots{TerminalAuthored{0}, TerminalAuthored{2}}));
  // Overrides are keyed by the position of the slot, so removing slot 1 drops b and moves c from
  // position 2 to 1. The entry of the other terminal, though also at position 1, is not moved.
  EXPECT_EQ(terminal_menu_edits(game).terminal_item_overrides,
            (std::map<std::pair<FormId, std::uint64_t>, TerminalItemOverrides>{
                {{TERM, 0}, a}, {{TERM, 1}, c}, {{0x9999, 1}, b}}));
  EXPECT_TRUE(st.terminal_menu_refresh);
  // Cleared by hand to show that adding an item does not ask for a refresh, while a removal and
  // rtm do.
  st.terminal_menu_refresh = false;
  EXPECT_EQ(run("addterminalmenuitem", {r(TERM)}), num(1));
  EXPECT_EQ(terminal_menu_slots_of(game, TERM), (Slots{TerminalAuthored{0}, TerminalAuthored{2}, TerminalAdded{}}));
  EXPECT_FALSE(st.terminal_menu_refresh);
  EXPECT_EQ(run("addterminalmenuitem", {r(ROCK)}), num(0));
  EXPECT_EQ(run("removeterminalmenuitem", {r(ROCK), n(0)}), num(0));
  EXPECT_EQ(run("removeterminalmenuitem", {r(TERM), n(-1)}), num(0));
  EXPECT_EQ(run("rtm"), num(0));
  EXPECT_TRUE(st.terminal_menu_refresh);
}

// A script adding and removing thousands of items edits the one stored
// layout: the work grows with the number of items, not with its square.
TEST_F(Jg9, ManyTerminalItemsCostLinearWork) {
  constexpr int ITEMS = 20'000;
  const auto start = ziz::testing::process_cpu_time();
  for (int i = 0; i < ITEMS; ++i) ASSERT_EQ(run("addterminalmenuitem", {r(TERM)}), num(1));
  EXPECT_EQ(terminal_menu_slots_of(game, TERM).size(), 3u + ITEMS);
  // Counts down from the last slot, 20,002, to 2. These 20,001 removals take out the 20,000 added
  // items and the third authored one, leaving authored items 0 and 1. The limit is on processor
  // time, so waiting for other processes does not count against it.
  for (int i = ITEMS + 2; i >= 2; --i) ASSERT_EQ(run("removeterminalmenuitem", {r(TERM), n(i)}), num(1));
  EXPECT_LT(ziz::testing::process_cpu_time() - start, std::chrono::seconds(5));
  EXPECT_EQ(terminal_menu_slots_of(game, TERM), (std::vector<TerminalMenuSlot>{TerminalAuthored{0}, TerminalAuthored{1}}));
}

TEST_F(Jg9, MovementRequests) {
  // The first call has no receiver and is queued for the player. With 256 more calls the list
  // would reach 257, but it stops at 256 and the surplus call still answers 0.
  for (int i = 0; i < 257; ++i) EXPECT_EQ(run("jump", {}, i == 0 ? std::nullopt : std::optional(RAIDER_REF)), num(0));
  EXPECT_EQ(st.jump_requests.size(), 256u);
  EXPECT_EQ(st.jump_requests[0], PLAYER);

  // The text given for the second component reads as 0. The value 1e40 does not fit a float, so
  // that call queues nothing although it answers 1; without a receiver the answer is 0. One
  // request is left of three calls.
  EXPECT_EQ(run("setvelex", {n(1), s("x")}, RAIDER_REF), num(1));
  EXPECT_EQ(run("setvelex", {n(1e40)}, RAIDER_REF), num(1));
  EXPECT_EQ(run("setvelex", {n(1)}), num(0));
  EXPECT_EQ(st.velocity_requests, (std::vector<JgVelocityRequest>{{RAIDER_REF, 1, 0, 0}}));

  // The setting is kept in two places, the module state and the pad state, and both have to follow
  // a change. The value 2 counts as on, and 0.5 is refused with 0.
  EXPECT_EQ(run("setautomove", {n(2)}), num(1));
  EXPECT_TRUE(st.auto_move);
  EXPECT_EQ(jip_state(game).pad.input_auto_move, 1);
  EXPECT_EQ(run("setautomove", {n(0.5)}), num(0));
  EXPECT_EQ(run("setautomove", {n(0)}), num(1));
  EXPECT_FALSE(st.auto_move);
  EXPECT_EQ(jip_state(game).pad.input_auto_move, 0);

  EXPECT_EQ(run("setplayermovementflags", {n(-1)}), num(0));
  EXPECT_EQ(st.player_movement_flags, std::nullopt);
  // Only the low 32 bits count: 4294967296 + 5 is stored as 5. A negative value is refused instead
  // of wrapping.
  EXPECT_EQ(run("setplayermovementflags", {n(4294967296.0 + 5)}), num(1));
  EXPECT_EQ(st.player_movement_flags, 5u);
}

TEST_F(Jg9, ValuesThePresentingEngineKeeps) {
  game.sim.live_refs[PLAYER] = sim::RefState{.pos = {7, 14, 21}};
  EXPECT_EQ(values(run("getlinearvelocity")), (std::vector{n(0), n(0), n(0), n(0)}));
  // The first query for a reference records its position in the first three numbers and zeros in
  // the last three, so it reports no movement. The last three are the velocity, answered divided
  // by 7: 7, -14 and 3.5 become 1, -2 and 0.5.
  EXPECT_EQ(physics_state(game).ref_velocities.at(PLAYER), (std::array<float, 6>{7, 14, 21, 0, 0, 0}));
  physics_state(game).ref_velocities[RAIDER_REF] = {0, 0, 0, 7, -14, 3.5};
  EXPECT_EQ(values(run("getlinearvelocity", {}, RAIDER_REF)), (std::vector{n(0), n(1), n(-2), n(0.5)}));

  st.run_speeds[RAIDER_REF] = 150;
  st.calculated_spreads[PLAYER] = 0.25f;
  st.grenade_hold_time = 1.5f;
  EXPECT_EQ(run("getrunspeed", {}, RAIDER_REF), num(150));
  EXPECT_EQ(run("getrunspeed"), num(0));
  EXPECT_EQ(run("getcalculatedspread"), num(0.25));
  EXPECT_EQ(run("getgrenadeholdtime"), num(1.5));

  EXPECT_EQ(values(run("getcurrentskycolor", {n(2)})), std::vector{n(0)});
  st.sky_colors.emplace();
  (*st.sky_colors)[2] = {255, 51, 0};
  // A leading 1 for success, then the parts as fractions of 255, so 51 gives 0.2. Without stored
  // colours, or with an index that is fractional or out of range, the answer is a single 0.
  EXPECT_EQ(values(run("getcurrentskycolor", {n(2)})), (std::vector{n(1), n(1), n(0.2), n(0)}));
  for (double bad : {10.0, 2.5, -1.0}) EXPECT_EQ(values(run("getcurrentskycolor", {n(bad)})), std::vector{n(0)});

  // The argument picks one of two stored directions. The first is empty and answers -1, the second
  // answers 200.
  st.compass_hostile_direction = {std::nullopt, 200};
  EXPECT_EQ(run("getnearestcompasshostiledirection"), num(-1));
  EXPECT_EQ(run("getnearestcompasshostiledirection", {n(1)}), num(200));
}

TEST_F(Jg9, ItemEffectText) {
  EXPECT_EQ(run("getitemeffectstring", {r(MIXED)}), CommandResult{s("Strength +5, Perc -1")});
  EXPECT_EQ(run("getitemeffectstring", {r(DURING)}), CommandResult{s("Strength +20")});
  // The rounded total, past any 64-bit integer, not a capped one.
  EXPECT_EQ(run("getitemeffectstring", {r(LASTING)}), CommandResult{s("Strength +16000000000000000000")});
  EXPECT_EQ(run("getitemeffectstring", {r(0x49FF)}), CommandResult{s("")});
  EXPECT_EQ(run("getitemeffectstring", {r(PISTOL)}), CommandResult{s("")});  // armour only
  EXPECT_EQ(run("getitemeffectstring"), CommandResult{s("")});
}

// The text sums what drinking the item does now: an effect a script took
// off is left out and a magnitude a script set is the one summed.
TEST_F(Jg9, ItemEffectTextFollowsTheScriptsEdits) {
  ASSERT_EQ(run("removentheffect", {r(MIXED), n(1)}), num(2));
  EXPECT_EQ(run("getitemeffectstring", {r(MIXED)}), CommandResult{s("Strength +5")});
  // Raises the magnitude of effect a from 2 to 10; with the 3 of effect c the sum becomes 13.
  run("setntheffecttraitnumeric", {r(MIXED), n(0), n(0), n(10)});
  EXPECT_EQ(run("getitemeffectstring", {r(MIXED)}), CommandResult{s("Strength +13")});
}

// Compares against the other module's command instead of fixed angles, so the two must agree
// whatever the angles are. An argument of 0 or 1 picks the view; 7 or no argument follows
// first_person, giving view 0 when it is false and view 1 when it is true.
TEST_F(Jg9, CameraFieldOfViewComesFromTheCameraModule) {
  const auto camera = [&](double which) {
    const ScriptValue a[] = {n(which)};
    return nvse_small_commands(game,
                               DispatchCall{{}, "getcamerafov", false, 0, std::nullopt, std::span<const ScriptValue>(a)});
  };
  EXPECT_EQ(run("getplayercamfov", {n(0)}), camera(0));
  EXPECT_EQ(run("getplayercamfov", {n(1)}), camera(1));
  game.first_person = false;
  EXPECT_EQ(run("getplayercamfov", {n(7)}), camera(0));
  game.first_person = true;
  EXPECT_EQ(run("getplayercamfov"), camera(1));
}

}  // namespace
}  // namespace ziz::game
