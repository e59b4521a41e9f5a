// Seeds of the "game.snap" fuzz programs: the full part fixtures and every
// table the programs pick, written by the snapshot writers and read back
// whole by the readers. Each stream goes in twice: handed out at once, and in
// chunks of 1, 3 and 7 bytes from a source that does not tell what remains.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "testing/chunked_source.hpp"
#include "testing/fuzz_seeds.hpp"
#include "testing/random_unit.hpp"
#include "testing/script_fixture.hpp"
#include "testing/snap_game_data_fixtures.hpp"
#include "testing/snap_gamedata2_writer.hpp"
#include "testing/snap_gamedata_writer.hpp"
#include "testing/snap_script_writer.hpp"
#include "testing/snap_world_fixtures.hpp"
#include "testing/snap_world_writer.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/script_library.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace {

using namespace ziz;
using namespace ziz::snap;
using testing::Bytes;
using testing::FuzzSeeds;
using testing::SnapWriter;

using Check = std::function<bool(SnapReader&)>;

// Turns a reader into a check that drops the value read and keeps only whether there was one. The
// reader is captured by copy, so the check does not depend on the argument living on.
template <class F>
Check reads(F read) {
  return [read](SnapReader& r) { return read(r).has_value(); };
}

// `stream` as a seed of `stem`, after the selector byte `pick` (when the
// program takes one); `check` must read it to its end.
void add_stream(FuzzSeeds& s, const std::string& stem, const std::string& name, std::optional<std::uint8_t> pick,
                const Bytes& stream, const Check& check) {
  // The check runs on the bare stream, without the selector byte and source header that the seeds
  // get below.
  MemorySource src(stream);
  SnapReader r(src);
  // The order matters: the end is asked for only after `check` has succeeded, on the same reader.
  // A reader that succeeds but leaves bytes over fails here too, which shows a writer and reader
  // that disagree on the layout.
  s.expect(check(r) && r.expect_end().has_value(), stem, name, "does not read to its end");
  // The two seeds differ only in the header that tells the source how to hand out the bytes, and
  // in the suffix that keeps their names apart.
  const struct {
    const char* suffix;
    std::vector<std::uint8_t> header;
  } ways[] = {{"", testing::chunked_source_header({})},
              {"_chunked", testing::chunked_source_header({1, 3, 7}, false)}};
  for (const auto& way : ways) {
    std::string bytes;
    // The layout is selector, source header, stream. With `pick` 1 the seed starts with the byte
    // 0x01 and the header follows; without a pick the header comes first.
    if (pick) bytes += static_cast<char>(*pick);
    bytes.append(way.header.begin(), way.header.end());
    bytes.append(stream.begin(), stream.end());
    s.add(stem, name + way.suffix, bytes);
  }
}

// Gives `write` a fresh writer and returns what it wrote, so each stream starts empty and nothing
// carries over from one seed to the next.
template <class W>
Bytes written(W&& write) {
  SnapWriter w;
  write(w);
  return w.take();
}

// For tables keyed by form id; `value` writes what stands behind each key. Tables with other keys,
// such as 16-bit codes or optional ids, call `write_sorted` with a key writer of their own.
template <class Map, class FV>
Bytes form_table(const Map& m, FV&& value) {
  return written([&](SnapWriter& w) { testing::write_sorted_form_table(w, m, value); });
}

void parts(FuzzSeeds& s) {
  const SimData sim = testing::full_sim_data();
  const WorldData world = testing::full_world_data();
  // Part 2 follows part 1 with nothing between them, so a reader has to finish part 1 exactly to
  // find where part 2 starts.
  const Bytes both = written([&](SnapWriter& w) {
    testing::write_snap_part1(w, sim);
    testing::write_snap_part2(w, world);
  });
  const Bytes part2 = written([&](SnapWriter& w) { testing::write_snap_part2(w, world); });
  // `reads` takes a single reader, so this check is written out. The `&&` keeps part 2 from being
  // read when part 1 has failed and left the reader at an unknown place.
  add_stream(s, "parts12", "parts_1_and_2", 0, both,
             [](SnapReader& r) { return read_snap_part1(r) && read_snap_part2(r); });
  add_stream(s, "parts12", "part_2", 1, part2, reads(read_snap_part2));

  // The file program: the first byte picks the reader (low two bits) and
  // where the first block ends (the top five).
  const Bytes part3 = written([](SnapWriter& w) {
    testing::write_snap_part3(w, testing::full_game_data(), testing::full_record_store());
  });
  // 0 and 31 are the ends of what five bits hold. For 5 the first byte is 5 << 3 | 1 = 41 for part
  // 3 and 42 for parts 1 and 2; for 31 it is 249 and 250, which still fit one byte. No source
  // header follows, so these go in through `add` and not `add_stream`. The same part 1 and 2
  // stream is checked above, and part 3 from the same fixtures in `game_data`.
  for (std::uint8_t at : {0, 5, 31}) {
    const std::string n = std::to_string(at);
    s.add("file_source", "part_3_" + n, std::string(1, static_cast<char>(at << 3 | 1)) + std::string(part3.begin(), part3.end()));
    s.add("file_source", "parts_1_and_2_" + n, std::string(1, static_cast<char>(at << 3 | 2)) + std::string(both.begin(), both.end()));
  }
}

// A walk over every primitive: one op byte, then a value of its kind.
void primitives(FuzzSeeds& s) {
  // Each op byte must be followed by exactly the value its reader takes: one byte too many or too
  // few, and the next value's bytes would be taken for an op.
  SnapWriter w;
  // The integers sit at the edges of their types: the highest bit of 64 here, then the largest
  // 16-bit and 32-bit values, then the lowest signed 16-bit and 64-bit ones, with -1 for the
  // 32-bit kind.
  w.u8(0).varint(1ull << 63);
  w.u8(1).u16(65535);
  w.u8(2).u32(0xFFFFFFFF);
  w.u8(3).i16(-32768);
  w.u8(4).i32(-1);
  w.u8(5).i64(INT64_MIN);
  // The last letter takes two bytes in UTF-8, so this text has 4 characters but 5 bytes.
  w.u8(6).string("caf\xC3\xA9");
  w.u8(7).signature("NPC_");
  w.u8(8).f32(0.5f);
  w.u8(9).fixed64(0x0102030405060708);
  w.u8(10).present(true).string("opt");
  // The three numbers need 1, 9 and 17 bits, so they differ in size when the encoding depends on
  // the value.
  w.u8(11).count(3).u32(1).u32(300).u32(70000);
  // One name with a number, then one name with a list of two texts; each `count` says how many
  // entries follow it.
  w.u8(12).count(1).string("k").u64(7).count(1).string("l").count(2).string("a").string("b");
  w.u8(13).count(1).string("t").u32(9);
  // 5 comes twice with -5 between, so the input is neither in order nor free of repeats.
  w.u8(14).count(3).i32(5).i32(-5).i32(5);
  w.u8(15).present(true);
  // Fourteen bytes with the values 0 to 13 belong to op 15, after its flag; they are not further
  // op bytes.
  for (int i = 0; i < 14; ++i) w.u8(static_cast<std::uint8_t>(i));
  const Bytes walk = w.take();
  // The walk takes no selector byte, so the header comes first and op 0 right after it. The chunk
  // sizes are 1, 2 and 5, unlike those in `add_stream`.
  for (const auto& [name, header] : {std::pair{"walk", testing::chunked_source_header({})},
                                     std::pair{"walk_chunked", testing::chunked_source_header({1, 2, 5}, false)}}) {
    std::string bytes(header.begin(), header.end());
    bytes.append(walk.begin(), walk.end());
    s.add("primitives", name, bytes);
  }
  // The low two bits stay 0, which picks the walk's reader, and the rest carries the block end: 3
  // gives the byte 24, 17 gives 136 and 31 gives 248.
  for (std::uint8_t at : {0, 3, 17, 31})
    s.add("file_source", "walk_" + std::to_string(at),
          std::string(1, static_cast<char>(at << 3)) + std::string(walk.begin(), walk.end()));
}

// The selector says which of three readers gets the stream: 0 a whole unit, 1 a body alone, 2 a
// library. The writer and the check in each call have to be of that same kind.
void script_units(FuzzSeeds& s) {
  // Each unit goes in twice, whole and as its body alone, so the body's reader is also reached
  // without the fields around it.
  for (std::uint64_t seed : {1, 2, 3}) {
    const CompiledScript unit = testing::random_compiled_script(seed);
    add_stream(s, "script_ir", "unit_" + std::to_string(seed), 0,
               written([&](SnapWriter& w) { testing::write_compiled_script(w, unit); }), reads(read_compiled_script));
    add_stream(s, "script_ir", "body_" + std::to_string(seed), 1,
               written([&](SnapWriter& w) { testing::write_unit_body(w, unit.body); }), reads(read_unit_body));
  }
  // Tokens of every kind, as the expression of a top-level Set.
  testing::IrGen gen(9);
  script::ScriptBody tokens;
  // A reference into `tokens.top`, not a copy, so the tokens pushed below land in the body that
  // gets written. `std::get` would throw if the statement just added held another kind.
  auto& set = std::get<script::Stmt::Set>(tokens.top.emplace_back(script::Stmt::Set{}).v);
  for (int i = 0; i < 6; ++i) set.expr.push_back(gen.token());
  add_stream(s, "script_ir", "tokens", 1, written([&](SnapWriter& w) { testing::write_unit_body(w, tokens); }),
             reads(read_unit_body));
  add_stream(s, "script_ir", "library", 2,
             written([](SnapWriter& w) { testing::write_script_library(w, testing::script_fixture()); }),
             reads(read_script_library));
}

// Part 3 goes in whole first, then single tables of it under selectors of their own, so that a
// program can start inside a table without first getting through everything stored before it. A
// selector and the reader beside it have to stand for the same table.
void game_data(FuzzSeeds& s, const GameData& g) {
  // These tables are keyed by 16-bit codes and not form ids, so they cannot go through
  // `form_table`.
  const auto u16_key = [](SnapWriter& w, std::uint16_t k) { w.u16(k); };
  add_stream(s, "game_data", "part_3", 0, written([&](SnapWriter& w) {
               testing::write_snap_part3(w, g, testing::full_record_store());
             }),
             reads(read_snap_part3));
  // The 115 zeros must read as a part 3 to the exact end. A change to the part's layout that makes
  // its empty form longer or shorter has to change this number too, or the check fails.
  add_stream(s, "game_data", "empty_part_3", 0, Bytes(115, 0), reads(read_snap_part3));
  add_stream(s, "game_data", "dialogue_infos", 1, form_table(g.dialogue_entries, testing::write_dialogue_info),
             reads(read_dialogue_info_table));
  add_stream(s, "game_data", "topics", 2, form_table(g.dialogue_records, testing::write_topic_data),
             reads(read_topic_table));
  add_stream(s, "game_data", "camera_shots", 3, form_table(g.shots, testing::write_camera_shot),
             reads(read_camera_shot_table));
  add_stream(s, "game_data", "conditioned_lists", 4, form_table(g.records_88, testing::write_conditioned_list),
             reads(read_conditioned_list_table));
  // The key may be absent, and `opt_u32` writes that case as well, so entries without a parent
  // keep their place in the table.
  add_stream(s, "game_data", "idle_tree", 5, written([&](SnapWriter& w) {
               testing::write_sorted(
                   w, g.idles_by_parent, [](SnapWriter& ww, const std::optional<FormId>& k) { ww.opt_u32(k); },
                   testing::write_u32_list);
             }),
             reads(read_idle_tree));
  add_stream(s, "game_data", "relations", 6, form_table(g.faction_relations, testing::write_relation_list),
             reads(read_relation_table));
  add_stream(s, "game_data", "need_stages", 7,
             written([&](SnapWriter& w) { testing::write_sorted(w, g.need_stages, u16_key, testing::write_u32_triple_list); }),
             reads(read_code_triples_table));
  add_stream(s, "game_data", "condition_param_kinds", 8,
             written([&](SnapWriter& w) { testing::write_sorted(w, g.condition_param_kinds, u16_key, testing::write_string_vec); }),
             reads(read_code_texts_table));
  add_stream(s, "game_data", "ordered_lists", 9, form_table(g.cell_placed_refs, testing::write_u32_list),
             reads(read_ordered_id_list_table));
  add_stream(s, "game_data", "object_bounds", 10, form_table(g.object_bounds, testing::write_short_sextet),
             reads(read_short_sextet_table));
  add_stream(s, "game_data", "default_objects", 11,
             written([&](SnapWriter& w) { testing::write_optional_id_list(w, g.default_objects); }),
             reads(read_optional_id_list));
}

void records(FuzzSeeds& s, const GameData& g) {
  const char* stem = "gamedata_records";
  add_stream(s, stem, "plugin_records", 0, written([&](SnapWriter& w) {
               testing::write_plugin_records(w, g.plugin_records.schema, testing::full_record_store());
             }),
             reads(read_plugin_records));
  add_stream(s, stem, "schema", 1, written([&](SnapWriter& w) { testing::write_schema(w, g.plugin_records.schema); }),
             reads(read_schema));
  {
    // Selector 2 takes JSON text, which no snapshot writer makes, so the seed is put together by
    // hand in the order `add_stream` uses: selector, header, content. It is neither read back here
    // nor added in chunks.
    std::string json = "\x02";
    const auto header = testing::chunked_source_header({});
    json.append(header.begin(), header.end());
    json += R"({"name":"Caps","value":[1,-2,3.5e-3,true,null,{"EDID":"\u00e9"}]})";
    s.add(stem, "json_text", json);
  }
  add_stream(s, stem, "messages", 3, form_table(g.messages, testing::write_message), reads(read_message_map));
  add_stream(s, stem, "terminals", 4, form_table(g.terminals, testing::write_terminal), reads(read_terminal_map));
  add_stream(s, stem, "notes", 5, form_table(g.notes, testing::write_note), reads(read_note_map));
  add_stream(s, stem, "caravan_cards", 6, form_table(g.caravan_cards, testing::write_caravan_card),
             reads(read_caravan_card_map));
  add_stream(s, stem, "actor_value_texts", 7, form_table(g.actor_value_texts, testing::write_actor_value_info),
             reads(read_actor_value_text_map));
  add_stream(s, stem, "four_flag_records", 8, form_table(g.cell_ownership, testing::write_four_flag_record),
             reads(read_four_flag_record_map));
  // Whatever `copy_map()` returns lives until the whole write call is done, so entries that refer
  // into it stay valid while they are written.
  add_stream(s, stem, "i32_keyed_lists", 9, written([&](SnapWriter& w) {
               testing::write_i32_u32_list_map(w, testing::sorted_entries(g.sorted_list_cache.copy_map()));
             }),
             reads(read_i32_u32_list_map));
  add_stream(s, stem, "actor_bases", 10, form_table(g.actor_bases, testing::write_actor_base),
             reads(read_actor_base_map));
  add_stream(s, stem, "quests", 11,
             written([&](SnapWriter& w) { testing::write_quest_map(w, testing::sorted_entries(g.quests)); }),
             reads(read_quest_map));
  add_stream(s, stem, "leveled_lists", 12, form_table(g.leveled_lists, testing::write_leveled_list),
             reads(read_leveled_list_map));
  add_stream(s, stem, "casinos", 13, form_table(g.casinos, testing::write_casino), reads(read_casino_map));
  add_stream(s, stem, "text_lists", 14,
             written([&](SnapWriter& w) { testing::write_record_list_104(w, g.records_104); }),
             reads(read_record_list_104));
  // A struct with a plain number and an array of numbers puts types inside a type, so the reader
  // has to go down through struct, array and element.
  esm::Struct fields;
  fields.fields.push_back(esm::FieldDef{"count", esm::TypeDef(esm::Prim::U16), false});
  fields.fields.push_back(
      esm::FieldDef{"items", esm::TypeDef(esm::Array{esm::TypeDef(esm::Prim::U32), std::nullopt, esm::Prim::U8}), true});
  const esm::TypeDef type(std::move(fields));
  add_stream(s, stem, "typedef", 15, written([&](SnapWriter& w) { testing::write_typedef(w, type); }),
             reads(read_typedef));
}

void tables(FuzzSeeds& s, const GameData& g) {
  const char* stem = "gamedata";
  // Points into `g`, which outlives the call. The loop runs on after a match, so the last fitting
  // message wins, and only a message's first button is looked at. If none has conditions, the
  // pointer stays null and selector 0 gets no seed.
  const ConditionList* conditions = nullptr;
  for (const auto& [id, m] : g.messages)
    if (!m.button_conditions.empty() && !m.button_conditions.front().empty()) conditions = &m.button_conditions.front();
  if (conditions)
    add_stream(s, stem, "conditions", 0, written([&](SnapWriter& w) { testing::write_condition_list(w, *conditions); }),
               reads(read_condition_list));
  add_stream(s, stem, "packages", 1, form_table(g.packages, testing::write_package), reads(read_package_map));
  add_stream(s, stem, "idle_markers", 2, form_table(g.idle_markers, testing::write_idle_set),
             reads(read_idle_marker_map));
  add_stream(s, stem, "perks", 3, form_table(g.perks, testing::write_perk), reads(read_perk_map));
  add_stream(s, stem, "combat_styles", 4, form_table(g.combat_styles, testing::write_combat_style),
             reads(read_combat_style_map));
  add_stream(s, stem, "item_records", 5, form_table(g.item_records, testing::write_item_data),
             reads(read_item_record_map));
  add_stream(s, stem, "ingestibles", 6, form_table(g.ingestibles, testing::write_ingestible_data),
             reads(read_ingestible_map));
  add_stream(s, stem, "effect_lists", 7, form_table(g.effect_lists, testing::write_effect_list),
             reads(read_effect_list_map));
  add_stream(s, stem, "destructibles", 8, form_table(g.destructibles, testing::write_destruction_data),
             reads(read_destructible_map));
  add_stream(s, stem, "challenges", 9, form_table(g.challenges, testing::write_challenge), reads(read_challenge_map));
  add_stream(s, stem, "regions", 10, form_table(g.regions, testing::write_region), reads(read_region_map));
  add_stream(s, stem, "idles", 11, form_table(g.idles, testing::write_idle_data), reads(read_idle_map));
  add_stream(s, stem, "recipes", 12, form_table(g.recipes, testing::write_recipe), reads(read_recipe_map));
  add_stream(s, stem, "ref_points", 13, form_table(g.ref_point_lists, testing::write_ref_point_list),
             reads(read_ref_point_list_map));
  for (const auto& [id, q] : g.quests)
    for (const auto& [stage, entries] : q.stages)
      if (!entries.empty()) {
        // Writes a single entry with no table around it, as its reader expects. The test for empty
        // comes first because `front()` needs an entry to be there.
        add_stream(s, stem, "quest_stage_entry", 14,
                   written([&](SnapWriter& w) { testing::write_quest_stage_entry(w, entries.front()); }),
                   reads(read_quest_stage_entry));
        break;
      }
  const std::vector<ParamEnc> encodings{ParamEnc::Operand{}, ParamEnc::Enum{"actor_value"}, ParamEnc::Axis{},
                                        ParamEnc::String{}};
  // `read_list` needs the element's reader as a second argument, which `reads` does not pass on,
  // so the check is written out.
  add_stream(s, stem, "param_encodings", 15,
             written([&](SnapWriter& w) { w.list(encodings, testing::write_param_enc); }),
             [](SnapReader& r) { return read_list(r, read_param_enc).has_value(); });
}

}  // namespace

// `g` is built once and lent to the three functions that draw on it. `finish` comes after the last
// seed, and its result is the exit status.
int main(int argc, char** argv) {
  FuzzSeeds seeds(argc, argv);
  parts(seeds);
  primitives(seeds);
  script_units(seeds);
  const GameData g = testing::full_game_data();
  game_data(seeds, g);
  records(seeds, g);
  tables(seeds, g);
  return seeds.finish();
}
