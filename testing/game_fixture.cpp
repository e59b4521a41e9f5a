/*
 * Fills plain structures with a few quests, scripts, actors and a weather record, then passes them
 * through one write buffer and one reader to get a CookedGame. The sim and world parts extend the
 * shared sample data, and the ids in game_sample tie them to the game data: the placed reference
 * names a leveled list, whose entry names an actor base. Worlds and games are made from the
 * finished parts on request.
 */
#include "testing/game_fixture.hpp"

#include <cstdlib>

#include "testing/sim_world_fixtures.hpp"
#include "testing/snap_game_data_writer.hpp"
#include "testing/snap_world_writer.hpp"
#include "ziz/game/session/new_game.hpp"

namespace ziz::testing {

sim::World CookedGame::new_world() const { return sim::new_world(sim, world, sim::SimConfig{}); }

// The config reaches the game only; the world under it is a fresh one with the default SimConfig.
game::Game CookedGame::new_game(const game::GameConfig& config) const {
  return game::new_game(data, new_world(), config);
}

std::unique_ptr<CookedGame> written_cooked_game(const snap::SimData& sim, const snap::WorldData& world,
                                                const snap::GameData& data, const std::vector<StoredRecord>& store) {
  SnapWriter w;
  write_snap_part1(w, sim);
  write_snap_part2(w, world);
  write_snap_part3(w, data, store);
  snap::MemorySource src(w.data());
  snap::SnapReader r(src);
  auto out = std::make_unique<CookedGame>();
  auto a = snap::read_snap_part1(r);
  auto b = snap::read_snap_part2(r);
  auto c = snap::read_snap_part3(r);
  // One reader passes over the parts in the order they were written, so a part that reads too few
  // or too many bytes upsets the next one, and bytes left after the third also abort.
  if (!a || !b || !c || !r.expect_end()) std::abort();  // the writers mirror the readers
  out->sim = std::move(*a);
  out->world = std::move(*b);
  out->data = std::move(*c);
  return out;
}

namespace {

// The array of five is four letters and the closing zero, so a literal of another length does not
// compile.
snap::Signature sig4(const char (&s)[5]) {
  return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]), static_cast<std::uint8_t>(s[2]),
          static_cast<std::uint8_t>(s[3])};
}

snap::CompiledScript unit(std::string name, std::vector<script::ScriptBlock> blocks) {
  snap::CompiledScript s;
  // Copied here because the name is moved away two lines below.
  s.header.unit_name = name;
  s.body.blocks = std::move(blocks);
  s.display_name = std::make_shared<const std::string>(std::move(name));
  return s;
}

}  // namespace

script::XExpr sample_unit_lambda() {
  script::XExpr::Lambda l;
  l.value = script::Box<script::XExpr>(script::XExpr::Num{1.0, "1"});
  l.index = 3;
  return l;
}

snap::GameData sample_game_data() {
  using namespace game_sample;
  snap::GameData g;
  g.plugin_names = {"FalloutNV.esm"};

  // Index 2 stands in the second statement and index 3 in the first, so a lambda's index cannot be
  // taken from its place in the block.
  script::XExpr::Lambda other;
  other.index = 2;
  std::vector<script::Stmt> on_load{
      script::Stmt::Let{script::XExpr::Assign{script::XAssign::Set, script::XExpr::Var{{}, false},
                                              sample_unit_lambda()}},
      script::Stmt::Eval{script::XExpr(other)},
  };
  g.scripts.push_back(unit("LambdaUnit", {script::ScriptBlock{21, std::nullopt, std::move(on_load)}}));
  g.scripts.push_back(unit("RockScript", {script::ScriptBlock{21, std::nullopt, {}}}));
  // The numbers are positions in g.scripts and must follow the order of the two push_back calls
  // above.
  g.script_index_by_name = {{"LambdaUnit", 0}, {"RockScript", 1}};
  g.script_index = {{LAMBDA_SCRIPT, 0}, {ROCK_SCRIPT, 1}};

  snap::QuestData start;
  start.form_id = START_QUEST;
  start.editor_id = "StartQuest";
  start.flags = 0x01;
  start.stages = {{10, {snap::QuestStageEntry{}}}, {20, {snap::QuestStageEntry{0x01, {}, {}, {}, {}}}}};
  snap::QuestData side;
  side.form_id = SIDE_QUEST;
  side.stages = {{5, {snap::QuestStageEntry{}}}};
  g.quests = {{START_QUEST, start}, {SIDE_QUEST, side}};

  g.record_types = {{sample::ROCK, sig4("STAT")}, {sample::PISTOL, sig4("WEAP")}, {FACTION, sig4("FACT")},
                    {OTHER_FACTION, sig4("FACT")}, {START_QUEST, sig4("QUST")}};
  g.editor_ids = {{FACTION, "PowderGangers"}, {START_QUEST, "StartQuest"}};
  g.display_names = {{sample::PISTOL, "9mm Pistol"}};
  // This assignment replaces the whole name map, so a function table has to be added after this
  // function has returned.
  g.script_library.opcodes_by_name = {{"setpcenemyoffaction", ENEMY_OPCODE}};
  g.actor_bases = {{GUARD, snap::ActorBaseData{}}, {sample::RAIDER, snap::ActorBaseData{}}};
  snap::LeveledListData list;
  list.entries = {snap::LeveledEntry{1, GUARD}};
  g.leveled_lists = {{LEVELED_ACTOR, list}};
  return g;
}

std::vector<StoredRecord> sample_records(std::optional<std::int64_t> weather_flags) {
  std::vector<StoredRecord> out;
  if (weather_flags) {
    esm::RecordHeader h{esm::make_signature("WTHR"), 0, 0, game_sample::WEATHER, 0, 15, 0};
    // The field is JSON text: flags of 1 give {"flags":1}.
    out.push_back(StoredRecord{game_sample::WEATHER, h, {}, 0,
                               std::vector<std::pair<std::string, std::string>>{
                                   {"DATA", "{\"flags\":" + std::to_string(*weather_flags) + "}"}}});
  }
  return out;
}

snap::SimData sample_game_sim_data() {
  snap::SimData d = sample_sim_data();
  d.global_ids.emplace("ijipcccmodindex", game_sample::CCC_GLOBAL);
  d.form_types.emplace(game_sample::CCC_GLOBAL, sig4("GLOB"));
  d.global_values.emplace(game_sample::CCC_GLOBAL, 7.0f);
  return d;
}

snap::WorldData sample_game_world_data() {
  snap::WorldData d = sample_world_data();
  snap::PlacedRef p;
  p.signature = sig4("ACHR");
  p.base = game_sample::LEVELED_ACTOR;
  p.set_cell(sample::CELL);
  d.refs.emplace(game_sample::LEVELED_REF, p);
  // The reference is entered twice, under its own id and in its cell's list, and the cell named
  // here must be the one given to set_cell.
  d.cell_refs.append(sample::CELL, game_sample::LEVELED_REF);
  return d;
}

std::unique_ptr<CookedGame> sample_cooked_game(std::optional<std::int64_t> weather_flags) {
  return written_cooked_game(sample_game_sim_data(), sample_game_world_data(), sample_game_data(),
                             sample_records(weather_flags));
}

}  // namespace ziz::testing
