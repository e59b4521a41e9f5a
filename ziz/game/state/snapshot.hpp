/*
 * Gathers a whole game into one value that can be copied, compared and written out. The members
 * are public, so code that captures a game fills them one by one. Nothing here checks one field
 * against another: the match between the format tag and the sections it announces, and the order
 * of the vectors marked as sorted, rest with that code. Equality covers every field, so two states
 * are equal only when all of their parts are.
 */
#pragma once
// The saved game state: one plain record that rebuilds a game later, with
// nothing borrowed from the game data or the game. Its 69 fields are named
// after their keys and declared in the order in which the state's JSON file
// writes them, from `format` to `coop_checkpoint_gear`.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/game/state/saved_records.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::game {

// No lambdas and no retired scene bases, lambdas only, retired scene bases
// only, both.
inline constexpr std::string_view GAME_STATE_FORMAT = "ziz.game.state/1";
// One entry in `lambdas` and none in `retired_scene_bases` gives this tag; adding a retired base
// moves the state to GAME_STATE_FORMAT_RETIRED_LAMBDAS.
inline constexpr std::string_view GAME_STATE_FORMAT_LAMBDAS = "ziz.game.state/2-lambda-handles";
inline constexpr std::string_view GAME_STATE_FORMAT_RETIRED = "ziz.game.state/2-retired-scenes";
inline constexpr std::string_view GAME_STATE_FORMAT_RETIRED_LAMBDAS =
    "ziz.game.state/2-retired-scenes-lambda-handles";

// The numbers at the right are positions in the file's order, so a field put in the middle shifts
// each number after it. Designated initializers must follow the same order.
struct GameSnapshot {
  // Braces, because std::string takes a std::string_view only through an explicit constructor; `=
  // GAME_STATE_FORMAT` would not compile. The default does not follow the contents, so filling
  // `lambdas` or `retired_scene_bases` calls for setting the tag too.
  std::string format{GAME_STATE_FORMAT};                                  // 1
  ExtenderState ext;                                                      // 2
  std::vector<SavedLambda> lambdas;                                       // 3
  std::map<FormId, NxVars> nx;                                            // 4
  sim::SimState sim;                                                      // 5
  std::map<FormId, SceneDescriptor> retired_scene_bases;                  // 6
  std::optional<std::uint32_t> clone_sequence_floor;                      // 7
  std::map<FormId, QuestProgress> quests;                                 // 8
  // A vector neither sorts itself nor refuses a second entry for an owner, as a map would. Whoever
  // fills it keeps it ordered by owner, since equality compares position by position: the same two
  // instances swapped make an unequal state.
  std::vector<std::pair<InstanceOwner, ScriptInstance>> instances;        // 9, by owner
  std::map<FormId, ActorEntry> extra;                                     // 10
  PlayerState player;                                                     // 11
  std::map<FormId, FormList> form_lists;                                  // 12
  FormSet loaded_cells;                                                   // 13
  FormSet moved;                                                          // 14
  std::optional<std::uint16_t> menu;                                      // 15
  bool loading = false;                                                   // 16
  std::optional<MessageBoxState> message_box;                             // 17
  std::vector<std::uint32_t> boxes;                                       // 18
  std::vector<QueuedMessageBox> queued;                                   // 19
  std::vector<SpeechLine> speech;                                         // 20
  std::vector<PlantedItem> planted;                                       // 21
  FormPairSet said;                                                       // 22
  // Reading through operator[] adds an empty inner map for an unknown outer id, which is enough to
  // make two states unequal; look up with find.
  std::map<FormId, std::map<FormId, double>> said_day;                    // 23
  bool said_day_days_clock = false;                                       // 24
  std::optional<DialogueState> dialogue;                                  // 25
  std::uint64_t frame = 0;                                                // 26
  // Compared with ==, so a NaN here would make a snapshot unequal even to its own copy.
  double time = 0;                                                        // 27
  std::vector<std::uint32_t> pending_onload;                              // 28
  std::vector<std::uint32_t> restored_onload;                             // 29
  bool template_onloads_run = false;                                      // 30
  std::string rng_word_pos = "0";                                         // 31
  FormChanges forms;                                                      // 32
  std::vector<ActiveEffect> effects;                                      // 33
  std::uint32_t next_effect = 0;                                          // 34
  std::vector<ImageModifierEntry> image_modifiers;                        // 35
  LockState locks;                                                        // 36
  std::map<FormId, TerminalState> terminals;                              // 37
  std::map<FormId, TerminalLock> terminal_locks;                          // 38
  FormSet terminal_retries;                                               // 39
  bool pipboy_radio_on = false;                                           // 40
  std::optional<FormId> pipboy_station;                                   // 41
  std::map<FormId, FormId> npc_radios;                                    // 42
  std::optional<FormId> weather_shown;                                    // 43
  bool raining = false;                                                   // 44
  std::vector<std::pair<FormPair, Grudge>> grudges;                       // 45, by key
  std::map<FormId, double> forgiven;                                      // 46
  NavSwitches nav_switches;                                               // 47
  std::map<FormId, std::string> securitron_faces;                         // 48
  std::map<FormId, FadeMove> fade_moves;                                  // 49
  FormSet fading_out;                                                     // 50
  std::vector<CoopPartner> coop;                                          // 51
  std::vector<DueChild> due_children;                                     // 52
  std::optional<std::uint16_t> menu_under;                                // 53
  std::vector<std::uint32_t> tutorial;                                    // 54
  std::vector<FormPair> say_to_unsaid;                                    // 55
  std::vector<QueuedRefEvent> queued_ref_events;                          // 56
  // An id has three answers: no entry, false and true. operator[] would turn the first into the
  // second.
  std::map<FormId, bool> door_open_seen;                                  // 57
  std::map<FormId, AwarenessEntry> awareness;                             // 58
  // No set and an empty set are unequal states here and in `scripted_combat`, while
  // `forced_combat` between them has no absent form.
  std::optional<FormSet> fighting;                                        // 59
  FormPairSet forced_combat;                                              // 60
  std::optional<FormPairSet> scripted_combat;                             // 61
  std::vector<std::pair<FormId, FormInstance>> form_instances;            // 62, by id
  std::map<FormId, ObjectGroup> object_groups;                            // 63
  std::map<std::string, double> extra_misc_stats;                         // 64
  Jip10State jip10;                                                       // 65
  std::map<FormId, bool> script_worn;                                     // 66
  std::map<FormId, std::vector<CoopCheckedItem>> coop_checked;            // 67
  CoopPresence coop_presence;                                             // 68
  // The inner vectors keep their order and may name one form id more than once, so the same pairs
  // in another order are a different state.
  std::map<FormId, std::vector<std::pair<FormId, std::int32_t>>> coop_checkpoint_gear;  // 69

  // Being defaulted, it takes in a new field by itself, but that field's type needs an equality of
  // its own, or this operator is deleted.
  friend bool operator==(const GameSnapshot&, const GameSnapshot&) = default;
};

}  // namespace ziz::game
