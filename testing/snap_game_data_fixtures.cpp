/*
 * Fills a GameData value for round trips through the snapshot writer and reader. Many tables take
 * their key from the field's place in the part and a value derived from that key, so neighbouring
 * tables of one type cannot be swapped unnoticed. Other entries sit at the edges: largest and
 * smallest integers, empty lists, missing optionals and default-made records. The plugin record
 * store is built separately, because the writer takes it as an argument of its own.
 */
#include "testing/snap_game_data_fixtures.hpp"

#include <memory>

namespace ziz::testing {

namespace {

// Shared by the records that hold conditions. Its function number 72 is also the key given to
// condition_param_kinds below, so the parameter has a kind on record. The index picks the first
// alternative of ArgValue explicitly.
snap::Condition is_player() {
  snap::Condition c;
  c.function = 72;
  c.params = {snap::ArgValue(std::in_place_index<0>, snap::Value(std::uint32_t{0x14}))};
  c.operand = 1.0;
  return c;
}

}  // namespace

// Every field holds something, and fields of one type hold different
// things, so that a field read in another's place shows.
snap::GameData full_game_data() {
  using namespace snap;
  GameData g;
  g.script_library.block_names = {{0, "GameMode"}};
  g.condition_param_kinds = {{72, {"ObjectReference"}}};
  g.plugin_names = {"FalloutNV.esm", "DeadMoney.esm"};
  // The second plugin has an empty list, which must come back as a present key with no bytes and
  // not as a missing key.
  g.plugin_overrides = {{1, {0, 0xFF}}, {2, {}}};
  g.plugin_versions = {0x3F800000, 0xFFFFFFFF};
  // Each half of the pair is missing once, so a reader that swaps the halves or loses a presence
  // mark gives another result.
  g.plugin_header_texts = {{"a", std::nullopt}, {std::nullopt, "b"}};
  CompiledScript s;
  s.header.unit_name = "VMS01Script";
  s.header.vars = {script::VarDecl{1, "stage", script::VarType::Int{}}};
  s.number = 7;
  s.display_name = std::make_shared<const std::string>("VMS01");
  // The second script is left at its defaults, so a script with nothing filled in goes through the
  // format too.
  g.scripts = {s, CompiledScript{}};
  // The largest 64-bit value, not a usable position in scripts. Tests that look a script up need
  // script_index, whose 0 and 1 fit the two scripts above.
  g.script_index_by_name = {{"x", UINT64_MAX}};
  g.script_index = {{0x1000, 0}, {0x1001, 1}};
  QuestData q;
  q.form_id = 0x104C0C;
  q.editor_id = "VMS01";
  q.script = 0x1000;
  q.stages[10] = {QuestStageEntry{1, {is_player()}, "Done", 0, std::nullopt}};
  g.quests = {{0x104C0C, q}, {0x20, QuestData{}}};
  DialogueInfo info;
  info.speaker = 0x104C0D;
  info.responses = {DialogueResponse{1, 2, -3, std::nullopt, true, "Hi", "", std::nullopt, 5}};
  info.durations = {16};
  g.dialogue_entries = {{0x500, info}};
  g.fallback_topic_infos = {{12, {1200}}};
  // Only the top bit is set, so the value is lost if it is cut to 32 bits at some point.
  g.u64_value_13 = 1ull << 63;
  g.topic_infos = {{14, {1400, 1401}}};
  g.topic_links = {{15, {}}};
  g.greeting_skip_ids = {16, 160};
  TopicData topic;
  topic.first_ids = {0x500};
  topic.kind_byte = 2;
  g.dialogue_records = {{0x600, topic}};
  g.u32_list_18 = {18, 180};
  // The field numbered 20 between these two is not set here. The three are written one after
  // another, so a reader that is off by one puts 19 or the large value in the wrong field.
  g.optional_u32_19 = 19;
  g.optional_u32_21 = 0xFFFFFFFF;
  g.package_event_scripts = {{22, {std::nullopt, 1u, std::nullopt}}};
  // The usual pattern for a plain table: the key is the field's number and the value ten times
  // that, here 23 and 230. A new table should keep to numbers of its own.
  g.u64_by_u32_23 = {{23, 230}};
  PackageData pkg;
  pkg.flags = PACKAGE_CONTINUE_IF_PC_NEAR;
  pkg.conditions = {is_player()};
  g.packages = {{24, pkg}};
  MessageData msg;
  msg.buttons = {"OK"};
  msg.button_conditions = {{is_player()}};
  g.messages = {{25, msg}};
  TerminalData term;
  term.text_b = "Welcome";
  term.items = {TerminalMenuItem{"Log", "", 1, 2u, std::nullopt, {is_player()}, 3u}};
  g.terminals = {{26, term}};
  NoteData note;
  note.text_a = "Holotape";
  note.quests = {0x104C0C};
  g.notes = {{27, note}};
  g.form_lists = {{28, {1, 2, 3}}};
  g.repair_lists = {{29, 290}};
  g.texts_by_u32_30 = {{30, "thirty"}};
  ActorBaseData npc;
  npc.signature = NPC_SIGNATURE;
  npc.factions = {{0x1B2A4, 0xFF}};
  npc.karma = -50.5;
  g.actor_bases = {{31, npc}};
  CombatStyleData cs;
  cs.block_chance = 0.25f;
  cs.flag_h = true;
  g.combat_styles = {{32, cs}};
  LeveledListData lvl;
  lvl.entries = {{1, 0x33}, {5, 0x34}};
  lvl.counts = {2};
  g.leveled_lists = {{33, lvl}};
  g.base_scripts = {{34, 340}};
  // The lookup by name uses the lower-case key, while the table after it keeps the spelling
  // "VMS01" for the same form.
  g.forms_by_editor_id = {{"vms01", 0x104C0C}};
  g.editor_ids = {{0x104C0C, "VMS01"}};
  g.record_flags = {{37, 0x400}};
  g.form_sort_keys = {{38, {1, 380}}};
  g.npc_sort_keys = {{39, {2, 390}}};
  // Six different values, three of them negative, show both a changed order and a lost sign.
  g.object_bounds = {{40, {-1, -2, -3, 1, 2, 3}}};
  g.display_names = {{41, "Doc Mitchell"}};
  g.record_types = {{0x104C0C, esm::make_signature("QUST")}, {31, NPC_SIGNATURE}};
  // A negative key checks that keys stay signed; read as unsigned, -43 would become a very large
  // number. The other key holds an empty list.
  g.sorted_list_cache = I32KeyedLists(I32KeyedLists::Map{{-43, {430}}, {43, {}}});
  g.ini_texts = {"forty-five"};
  g.cell_placed_refs = {{46, {460}}};
  g.cell_listed_refs = {{47, {470}}, {4, {}}};
  g.reputation_max = {{48, 100.0f}};
  g.map_marker_names = {{49, "forty-nine"}};
  g.scripted_challenges = {{50, 500}};
  g.u32_by_u32_51 = {{51, 510}};
  ChallengeData ch;
  ch.name = "Ain't That a Kick";
  ch.kind = -1;
  g.challenges = {{52, ch}};
  RegionData region;
  region.world = 0xDA726;
  // A single area with three corners; the outer braces are the list of areas, the inner ones its
  // points.
  region.areas = {{{0, 0}, {10, 0}, {10, 10}}};
  g.regions = {{53, region}};
  ItemData item;
  item.kind = 1;
  item.short_b = 65535;
  g.item_records = {{54, item}};
  EffectItem effect;
  effect.effect = 0x55;
  effect.conditions = {is_player()};
  g.effect_lists = {{55, {effect, EffectItem{}}}};
  IngestibleData aid;
  aid.addiction_chance = 0.5f;
  g.ingestibles = {{56, aid}};
  g.equip_types = {{57, -57}};
  g.spell_flags = {{58, 0xFF}};
  g.u32_lists_59 = {{59, {590}}};
  g.speaker_check_ids = {60};
  g.object_effects = {{61, 610}};
  g.u32_by_u32_62 = {{62, 620}};
  g.child_races = {63};
  g.older_races = {{64, 640}};
  g.younger_races = {{65, 650}};
  g.faction_relations = {{66, {{660, -66}}}};
  // INT64_MIN has no positive counterpart, so a sign handled by negating would overflow on it.
  g.u32_i64_lists_67 = {{67, {{670, 67}, {671, INT64_MIN}}}};
  g.faction_flags = {{68, 2}};
  g.faction_reputations = {{69, 690}};
  FourFlagRecord ff;
  ff.number = 70;
  ff.signed_number = -70;
  ff.flag_c = true;
  g.cell_ownership = {{70, ff}};
  g.use_regions_by_cell = true;
  g.regions_by_cell = {{72, {53}}};
  g.ownership_values = {{73, -73}};
  DestructionData dd;
  dd.health = 100;
  dd.stages = {DestructionStage{50, 1, 2, 3, -4, 5u, std::nullopt, 6, "broken.nif"}};
  g.destructibles = {{74, dd}};
  g.weapon_skills = {{75, 38}};
  g.weapon_anim_types = {{76, 3}};
  g.u32_by_u32_77 = {{77, 770}};
  g.idle_markers = {{78, IdleSet{true, false, 1.5f, {0x780}}}};
  IdleData idle;
  idle.animation_file = "idle.kf";
  idle.conditions = ConditionList{is_player()};
  g.idles = {{79, idle}};
  // No parent and parent 0 are two different keys here and must not fall together when read.
  g.idles_by_parent = {{std::nullopt, {79}}, {0u, {}}};
  g.image_space_modifiers = {{81, {true, 0.75f}}};
  g.reference_flag_words = {{82, 0x40000000}};
  g.voice_types = {{83, 830}};
  PerkData perk;
  perk.name = "Toughness";
  perk.entries = {PerkEntry{0, 1, std::uint32_t{0x84}, 2}};
  g.perks = {{84, perk}};
  g.effect_perks = {84};
  g.actor_value_texts = {{86, ActorValueTexts{"Strength", "STR", "icon.dds", "desc"}}};
  RecipeData recipe;
  recipe.text_b = "Stimpak";
  recipe.pairs_a = {{0x15169, -1}};
  g.recipes = {{87, recipe}};
  g.records_88 = {{88, ConditionedList{1u, std::nullopt, 8, {880}, {is_player()}}}};
  CameraShot shot;
  shot.action = ShotAction::A2;
  // Only the number at index 5 is set, so a shift within the row moves 89 to another place.
  shot.numbers[5] = 89;
  g.shots = {{89, shot}};
  g.recipe_categories = {{90, {"Workbench", true}}};
  CasinoData casino;
  casino.casino_text = "The Tops";
  casino.reel_stops = {1, 2, 3, 4, 5, 6, 0xFFFFFFFF};
  g.casinos = {{91, casino}};
  g.caravan_cards = {{92, CaravanCard{"Ace", 3, Rank{0, 10}, std::nullopt, "x"}}};
  g.caravan_decks = {{93, CaravanDeck{"Starter", {92}}}};
  g.need_stages = {{54, {{0x940, 200, 0}}}};
  g.water_effects = {{95, 950}};
  g.water_objects = {{96, 960}};
  g.unanimated_activators = {97};
  g.default_objects = {std::nullopt, 98u};
  g.dangerous_waters = {{99, 9.5}};
  g.ref_point_lists = {{100, {RefPoint{0x1000, {1, 2, 3}, 4, 5}}}};
  g.u32_by_u32_101 = {{101, 1010}};
  // The two fields share a type, so one fills only its values and the next only its lists; a
  // mix-up of fields or halves leaves data where none belongs.
  g.text_maps_102.values = {{"a", 102}};
  g.text_maps_103.lists = {{"b", {"103"}}};
  g.records_104 = {TextListsRecord{"first", "second", std::nullopt, {"x"}, {}}};
  return g;
}

namespace {

esm::RecordHeader header(const char* sig, std::uint32_t form_id) {
  return esm::RecordHeader{esm::make_signature(sig), 0, 0, form_id, 0, 15, 0};
}

}  // namespace

// The two records complement each other: the first has raw bytes and no decoded fields, the second
// has fields and no bytes. The form id is given both as the key and in the header, and the two
// must match. The field text "Caps" includes its own quotation marks.
std::vector<StoredRecord> full_record_store() {
  return {
      {0x10, header("WEAP", 0x10), {1, 2, 3}, 0, std::nullopt},
      {0x11, header("MISC", 0x11), {}, 5, std::vector<std::pair<std::string, std::string>>{{"EDID", "\"Caps\""}}},
  };
}

}  // namespace ziz::testing
