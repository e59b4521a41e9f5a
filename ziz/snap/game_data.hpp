#pragma once
// The third part of "game.snap": the game logic's data, one record of 104 values read
// back to back in a fixed order with no tag, length or version.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ziz/script/library.hpp"
#include "ziz/snap/gamedata/actor_base.hpp"
#include "ziz/snap/gamedata/combat_style.hpp"
#include "ziz/snap/gamedata/items.hpp"
#include "ziz/snap/gamedata/leveled.hpp"
#include "ziz/snap/gamedata/messages.hpp"
#include "ziz/snap/gamedata/misc_records.hpp"
#include "ziz/snap/gamedata/packages.hpp"
#include "ziz/snap/gamedata/perks.hpp"
#include "ziz/snap/gamedata/plugin_records.hpp"
#include "ziz/snap/gamedata/quests.hpp"
#include "ziz/snap/gamedata/small_records.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/gamedata/tables_dialogue.hpp"
#include "ziz/snap/gamedata/tables_values.hpp"
#include "ziz/snap/reader.hpp"
#include "ziz/snap/script_ir.hpp"

namespace ziz::snap {

using OptionalTextPair = std::pair<std::optional<std::string>, std::optional<std::string>>;

// Fields in stream order, the number beside each its place in the stream.
// Each is named by what the game reads it for; a value that nothing in the
// game reads keeps a name made of its place and its shape.
struct GameData {
  // Compiled once, in game_data.cpp: a hundred hash tables of distinct types
  // would cost every file that moves or drops one.
  GameData();
  GameData(GameData&&) noexcept;
  GameData& operator=(GameData&&) noexcept;
  ~GameData();

  script::ScriptLibrary script_library;                              // 1
  CodeTable<std::vector<std::string>> condition_param_kinds;         // 2
  std::vector<std::string> plugin_names;                             // 3, in load order
  FormTable<std::vector<std::uint8_t>> plugin_overrides;             // 4, plugins that define or change a form, winner last
  std::vector<std::uint32_t> plugin_versions;                        // 5, a float's bits per plugin, as `plugin_names`
  std::vector<OptionalTextPair> plugin_header_texts;                 // 6, two header texts per plugin
  std::vector<CompiledScript> scripts;                               // 7
  TextTable<std::uint64_t> script_index_by_name;                     // 8, position in `scripts`, by name
  FormTable<std::uint64_t> script_index;                             // 9, position in `scripts`
  std::map<FormId, QuestData> quests;                                // 10
  FormTable<DialogueInfo> dialogue_entries;                          // 11
  FormTable<IdList> fallback_topic_infos;                            // 12, a topic's infos when `topic_infos` has none
  std::uint64_t u64_value_13 = 0;                                    // 13
  FormTable<IdList> topic_infos;                                     // 14, a topic's infos, consulted first
  FormTable<IdList> topic_links;                                     // 15, the topics a topic links to
  IdSet greeting_skip_ids;                                           // 16
  FormTable<TopicData> dialogue_records;                             // 17, the topics
  std::vector<std::uint32_t> u32_list_18;                            // 18
  std::optional<std::uint32_t> optional_u32_19;                      // 19
  std::optional<std::uint32_t> optional_u32_20;                      // 20
  std::optional<std::uint32_t> optional_u32_21;                      // 21
  FormTable<OptU32Triple> package_event_scripts;                     // 22, a package's begin, end, change scripts
  FormTable<std::uint64_t> u64_by_u32_23;                            // 23
  FormTable<PackageData> packages;                                   // 24
  FormTable<MessageData> messages;                                   // 25
  FormTable<TerminalData> terminals;                                 // 26
  FormTable<NoteData> notes;                                         // 27
  FormTable<IdList> form_lists;                                      // 28
  FormTable<std::uint32_t> repair_lists;                             // 29
  FormTable<std::string> texts_by_u32_30;                            // 30
  FormTable<ActorBaseData> actor_bases;                              // 31
  FormTable<CombatStyleData> combat_styles;                          // 32
  FormTable<LeveledListData> leveled_lists;                          // 33
  FormTable<std::uint32_t> base_scripts;                             // 34, a base form's script
  TextTable<FormId> forms_by_editor_id;                              // 35
  FormTable<std::string> editor_ids;                                 // 36
  FormTable<std::uint32_t> record_flags;                             // 37
  FormTable<ByteU32> form_sort_keys;                                 // 38
  FormTable<ByteU32> npc_sort_keys;                                  // 39
  FormTable<ShortSextet> object_bounds;                              // 40, minimum x, y, z, then maximum
  FormTable<std::string> display_names;                              // 41
  FormTable<Signature> record_types;                                 // 42
  I32KeyedLists sorted_list_cache;                                   // 43, form type to its sorted ids, filled on use
  PluginRecords plugin_records;                                      // 44
  std::vector<std::string> ini_texts;                                // 45, the whole text of each INI file
  std::map<FormId, IdList> cell_placed_refs;                         // 46, a cell's placed references
  std::map<FormId, IdList> cell_listed_refs;                         // 47, a cell's second reference list
  FormTable<float> reputation_max;                                   // 48, a reputation's maximum
  FormTable<std::string> map_marker_names;                           // 49, a map marker's name
  FormTable<std::uint32_t> scripted_challenges;                      // 50
  FormTable<std::uint32_t> u32_by_u32_51;                            // 51
  FormTable<ChallengeData> challenges;                               // 52
  FormTable<RegionData> regions;                                     // 53
  FormTable<ItemData> item_records;                                  // 54
  FormTable<std::vector<EffectItem>> effect_lists;                   // 55
  FormTable<IngestibleData> ingestibles;                             // 56
  FormTable<std::int64_t> equip_types;                               // 57
  FormTable<std::uint8_t> spell_flags;                               // 58
  FormTable<IdList> u32_lists_59;                                    // 59
  IdSet speaker_check_ids;                                           // 60
  FormTable<std::uint32_t> object_effects;                           // 61, a form's enchantment or effect item
  FormTable<std::uint32_t> u32_by_u32_62;                            // 62
  IdSet child_races;                                                 // 63
  FormTable<std::uint32_t> older_races;                              // 64
  FormTable<std::uint32_t> younger_races;                            // 65
  FormTable<std::vector<Relation>> faction_relations;                // 66, other faction and reaction
  FormTable<std::vector<Relation>> u32_i64_lists_67;                 // 67
  FormTable<std::uint16_t> faction_flags;                            // 68
  FormTable<std::uint32_t> faction_reputations;                      // 69, the reputation a faction stands for
  FormTable<FourFlagRecord> cell_ownership;                          // 70, a cell's owner and flags
  bool use_regions_by_cell = false;                                  // 71
  FormTable<IdList> regions_by_cell;                                 // 72
  FormTable<std::int32_t> ownership_values;                          // 73
  FormTable<DestructionData> destructibles;                          // 74
  FormTable<std::int64_t> weapon_skills;                             // 75
  FormTable<std::int64_t> weapon_anim_types;                         // 76
  FormTable<std::uint32_t> u32_by_u32_77;                            // 77
  FormTable<IdleSet> idle_markers;                                   // 78
  FormTable<IdleData> idles;                                         // 79
  OptFormTable<IdList> idles_by_parent;                              // 80
  FormTable<ImageSpaceEntry> image_space_modifiers;                  // 81
  FormTable<std::uint32_t> reference_flag_words;                     // 82
  FormTable<std::uint32_t> voice_types;                              // 83
  FormTable<PerkData> perks;                                         // 84
  IdSet effect_perks;                                                // 85
  FormTable<ActorValueTexts> actor_value_texts;                      // 86
  FormTable<RecipeData> recipes;                                     // 87
  FormTable<ConditionedList> records_88;                             // 88
  FormTable<CameraShot> shots;                                       // 89
  FormTable<NameFlag> recipe_categories;                             // 90
  FormTable<CasinoData> casinos;                                     // 91
  FormTable<CaravanCard> caravan_cards;                              // 92
  FormTable<CaravanDeck> caravan_decks;                              // 93
  CodeTable<std::vector<U32Triple>> need_stages;                     // 94
  FormTable<std::uint32_t> water_effects;                            // 95, the spell a water type applies
  FormTable<std::uint32_t> water_objects;                            // 96
  IdSet unanimated_activators;                                       // 97
  std::vector<std::optional<FormId>> default_objects;                // 98
  FormTable<double> dangerous_waters;                                // 99
  FormTable<std::vector<RefPoint>> ref_point_lists;                  // 100
  FormTable<std::uint32_t> u32_by_u32_101;                           // 101
  TextMapPair text_maps_102;                                         // 102
  TextMapPair text_maps_103;                                         // 103
  std::vector<TextListsRecord> records_104;                          // 104
};

// Reads the 104 values and stops on the byte after the last; the caller
// refuses what is left.
Result<GameData> read_snap_part3(SnapReader& r);

}  // namespace ziz::snap
