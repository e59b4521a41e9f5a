/*
 * Sorts quests into co-op questlines and uses the result to record the players that a newly set
 * stage does not concern. Script calls from the game data become a graph of which quest starts
 * which; seed ids and plugin names give the first members their bits, and the graph then carries
 * those bits onward. The resulting table is kept on the Game from its first request, so later
 * changes to the data do not reach it. Recording a stage compares the quest's mask in that table
 * with the questline bits each player holds.
 */
#include "ziz/game/dialogue/coop_questlines.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>
#include <variant>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/orders.hpp"
#include "ziz/game/dialogue/coop_uniques.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using Seeds = std::string_view;

// The endings of the main story are shared by its four roads.
constexpr std::array<Seeds, 4> MAIN{"VCG02", "VCG03", "VMQ01", "VMQTops"};
// An id repeated in several lists gives its quest one bit per list. VMQ06 stands in this list and
// the next three, rows 1 to 4, so its mask is 0x1E.
constexpr std::array<Seeds, 9> HOUSE{"VMQHouse",     "vfreeformlucky38",    "VHDHouseBattle",
                                     "vHDBattleController", "VMQ06",        "VMQEndStates",
                                     "VLegateShowdown", "VEnding",          "VEndingBinks"};
constexpr std::array<Seeds, 11> NCR{"VMQ03a",          "VMQ05",        "VMQNCRFail",  "VHDKimballSpeech",
                                    "VHDAssassinationDialog", "vHDBattleController", "VMQ06", "VMQEndStates",
                                    "VLegateShowdown", "VEnding",      "VEndingBinks"};
constexpr std::array<Seeds, 11> LEGION{"VMQ02",           "VMQ03b",       "VMS35",       "VMQCaesarFail",
                                       "VHDLegionBattle", "vHDBattleController", "VMQ06", "VMQEndStates",
                                       "VLegateShowdown", "VEnding",      "VEndingBinks"};
constexpr std::array<Seeds, 12> YES_MAN{"VMQYesMan01",      "VMQYesMan02",         "VMQYesMan03",
                                        "VMQYesManFailsafe", "VMQYesManSupport",    "VHDIndependentBattle",
                                        "vHDBattleController", "VMQ06",             "VMQEndStates",
                                        "VLegateShowdown",  "VEnding",             "VEndingBinks"};
constexpr std::array<Seeds, 1> BOS{"VMS55"};
constexpr std::array<Seeds, 5> BOOMERS{"VMS23", "VMS15", "VNellisJack", "VNellisInfestation", "NellisSunshineBoogie"};
constexpr std::array<Seeds, 2> KHANS{"VMS45", "VMS46"};
constexpr std::array<Seeds, 2> KINGS{"VMS19", "VMS29"};
constexpr std::array<Seeds, 1> OMERTAS{"VMS21"};
constexpr std::array<Seeds, 1> WHITE_GLOVE{"VMS18"};
constexpr std::array<Seeds, 1> POWDER_GANGERS{"VMS02"};
constexpr std::array<Seeds, 1> GOODSPRINGS{"VMS16"};
constexpr std::array<Seeds, 1> BOONE{"VMS53"};
// VMS29a also begins with the Kings' seed VMS29. The exact-seed rule in assign_questlines keeps it
// with this row, while an unlisted VMS29b still goes to the Kings.
constexpr std::array<Seeds, 2> CASS{"VCassCompanion", "VMS29a"};
constexpr std::array<Seeds, 1> ARCADE{"VMS54"};
constexpr std::array<Seeds, 1> VERONICA{"VMS49"};
constexpr std::array<Seeds, 1> REX{"VMS24"};
constexpr std::array<Seeds, 1> EDE{"vDialogueEDE"};

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The literal stage number of a SetStage argument; none for a variable or
// anything else that is not written as a number.
std::optional<std::int32_t> literal_number(const script::Arg& arg) {
  // Each numeric form of the argument is tried in turn, and whatever matches none of them falls
  // through to no value.
  if (const auto* i = std::get_if<script::Arg::Int>(&arg.v)) return i->value;
  if (const auto* i = std::get_if<script::Arg::Int32>(&arg.v)) return i->value;
  // The fraction is dropped, so 5.75 gives 5, and a value outside the range stops at its limit, so
  // -1e12 gives the lowest int32. A plain cast would be undefined for such a value.
  if (const auto* f = std::get_if<script::Arg::Float>(&arg.v)) return saturate_cast<std::int32_t>(f->value);
  return std::nullopt;
}

// Covers both places a unit keeps statements, its top level and its blocks. An index past the
// script list adds nothing, so callers can pass stored indices unchecked.
void add_unit_starts(const snap::GameData& data, std::uint64_t index, std::set<FormId>& started) {
  if (index >= data.scripts.size()) return;
  const snap::CompiledScript& unit = data.scripts[index];
  collect_started_quests(data, unit, unit.body.top, started);
  for (const script::ScriptBlock& block : unit.body.blocks) collect_started_quests(data, unit, block.body, started);
}

}  // namespace

// Row order is part of the data: the bits in player masks and in the table are row indices, so
// moving or inserting a row changes what existing masks mean. Masks have 64 bits, which bounds the
// number of rows. The add-on rows have no seeds and gain members by plugin name, the others by
// seed. The seed spans view the arrays above, which live as long as the program.
const std::array<Questline, 24> QUESTLINES{{
    {"main", "Main story: to Benny and the Platinum Chip", QuestlineKind::MainStory, MAIN, {}},
    {"house", "Mr. House", QuestlineKind::MainStory, HOUSE, {}},
    {"ncr", "NCR", QuestlineKind::MainStory, NCR, {}},
    {"legion", "Caesar's Legion", QuestlineKind::MainStory, LEGION, {}},
    {"yes-man", "Yes Man (independent)", QuestlineKind::MainStory, YES_MAN, {}},
    {"dead-money", "Dead Money", QuestlineKind::AddOn, {}, "DeadMoney.esm"},
    {"honest-hearts", "Honest Hearts", QuestlineKind::AddOn, {}, "HonestHearts.esm"},
    {"old-world-blues", "Old World Blues", QuestlineKind::AddOn, {}, "OldWorldBlues.esm"},
    {"lonesome-road", "Lonesome Road", QuestlineKind::AddOn, {}, "LonesomeRoad.esm"},
    {"gun-runners-arsenal", "Gun Runners' Arsenal", QuestlineKind::AddOn, {}, "GunRunnersArsenal.esm"},
    {"bos", "Brotherhood of Steel", QuestlineKind::Faction, BOS, {}},
    {"boomers", "Boomers", QuestlineKind::Faction, BOOMERS, {}},
    {"khans", "Great Khans", QuestlineKind::Faction, KHANS, {}},
    {"kings", "The Kings", QuestlineKind::Faction, KINGS, {}},
    {"omertas", "Omertas", QuestlineKind::Faction, OMERTAS, {}},
    {"white-glove", "White Glove Society", QuestlineKind::Faction, WHITE_GLOVE, {}},
    {"powder-gangers", "Powder Gangers", QuestlineKind::Faction, POWDER_GANGERS, {}},
    {"goodsprings", "Goodsprings", QuestlineKind::Faction, GOODSPRINGS, {}},
    {"boone", "Boone", QuestlineKind::Companion, BOONE, {}},
    {"cass", "Cass", QuestlineKind::Companion, CASS, {}},
    {"arcade", "Arcade Gannon", QuestlineKind::Companion, ARCADE, {}},
    {"veronica", "Veronica", QuestlineKind::Companion, VERONICA, {}},
    {"rex", "Rex", QuestlineKind::Companion, REX, {}},
    {"ede", "ED-E", QuestlineKind::Companion, EDE, {}},
}};

bool questline_id_matches(std::string_view seed, std::string_view editor_id) {
  // Rejecting shorter ids first makes the reads at seed.size() below valid once equal lengths are
  // ruled out.
  if (editor_id.size() < seed.size()) return false;
  // A byte of the form 10xxxxxx continues a UTF-8 character, so a seed ending just before it would
  // cut that character in two. After VMS53 the byte 0x80 is refused, while 0xC3, which begins a
  // character, passes.
  if (editor_id.size() > seed.size() && (static_cast<unsigned char>(editor_id[seed.size()]) & 0xC0) == 0x80)
    return false;
  if (!istarts_with(editor_id, seed)) return false;
  if (editor_id.size() == seed.size()) return true;
  // The empty test comes first because back() on an empty view is undefined. VMS53 refuses VMS531,
  // as 3 and 1 are both digits, but VMQ takes VMQ01, as Q is not.
  return seed.empty() || !(ascii_digit(seed.back()) && ascii_digit(editor_id[seed.size()]));
}

// Walks the calls and keeps those whose first argument resolves to a quest. The statements must
// come from the given unit, since their references are positions in its list. The set is only
// added to, so one set can gather the starts of many scripts.
void collect_started_quests(const snap::GameData& data, const snap::CompiledScript& unit,
                            std::span<const script::Stmt> statements, std::set<FormId>& started) {
  const std::span<const script::RefSlot> refs = unit.header.refs;
  for_each_script_call(statements, [&](const script::Call& call) {
    const script::FunctionEntry* entry = data.script_library.function(call.opcode);
    // Unknown opcodes and calls without arguments are passed over, which also makes front() below
    // valid.
    if (entry == nullptr || call.args.empty()) return;
    const bool start_quest = iequals(entry->name, "StartQuest");
    if (!start_quest && !iequals(entry->name, "SetStage")) return;
    const auto* ref = std::get_if<script::Arg::Ref>(&call.args.front().v);
    if (ref == nullptr) return;
    const std::optional<FormId> target = ref_list_form(refs, ref->value);
    if (!target) return;
    // A reference can name a form of another kind, such as an item, so it counts only when the
    // quest map knows it.
    auto quest = data.quests.find(*target);
    if (quest == data.quests.end()) return;
    if (!start_quest) {
      // Setting the first stage starts a quest; a later one moves it on.
      if (quest->second.stages.empty() || call.args.size() < 2) return;
      const std::optional<std::int32_t> stage = literal_number(call.args[1]);
      // An empty optional differs from every number, so a stage given by a variable is dropped
      // here too. With stages 10 and 20, setting 10 counts as a start and setting 20 does not.
      if (stage != quest->second.stages.begin()->first) return;
    }
    started.insert(*target);
  });
}

// Works in two phases: direct membership by seed or plugin, then spreading along the start graph.
// The second phase needs the first complete, because direct members are shielded from inherited
// bits.
QuestlineTable assign_questlines(std::span<const QuestDescriptor> quests, const QuestStartGraph& starts) {
  QuestlineTable table;
  auto seed_of_row = [](const Questline& row, std::string_view id) {
    return std::ranges::any_of(row.seeds, [&](std::string_view s) { return iequals(s, id); });
  };
  for (std::size_t i = 0; i < QUESTLINES.size(); ++i) {
    const Questline& row = QUESTLINES[i];
    for (const QuestDescriptor& q : quests) {
      // An exact seed match is tested before any prefix match, so an id listed in several rows
      // joins all of them.
      bool member = seed_of_row(row, q.editor_id);
      if (!member) {
        // An id that is another row's seed belongs to that row alone.
        bool others = false;
        for (std::size_t j = 0; j < QUESTLINES.size() && !others; ++j)
          others = j != i && seed_of_row(QUESTLINES[j], q.editor_id);
        member = !others && std::ranges::any_of(row.seeds, [&](std::string_view s) {
          return questline_id_matches(s, q.editor_id);
        });
      }
      // The plugin test stands apart from the seeds and can add a second bit: a VMS53 defined by
      // DeadMoney.esm gets rows 5 and 18.
      if (!row.plugin.empty() && iequals(row.plugin, q.plugin)) member = true;
      // Indexing creates the entry, so it happens for members alone and other quests stay absent.
      // The one is widened to 64 bits before the shift so that high rows keep their bit.
      if (member) table[q.form] |= std::uint64_t{1} << i;
    }
  }

  // Taken before spreading starts, so it holds the direct members, including those that joined by
  // plugin. Their masks stay as they are now, even when a quest of another questline starts them.
  std::set<FormId> seeds;
  for (const auto& [quest, mask] : table) seeds.insert(quest);
  // Quests enabled at game start inherit nothing from a quest that starts them, though they can
  // still hold bits through their own seed or plugin.
  std::set<FormId> start_game;
  for (const QuestDescriptor& q : quests)
    if (q.start_game_enabled) start_game.insert(q.form);

  // Masks only grow, so passing them on until nothing changes ends where
  // whole passes over the table would; a quest is looked at again only when
  // its mask grew, at most once per questline bit, so a long chain of quests
  // starting each other costs time in proportion to its length.
  std::vector<FormId> grown;
  // The direct members are the starting points. A quest outside the table passes nothing on unless
  // it first gains bits itself.
  for (const auto& [quest, mask] : table) grown.push_back(quest);
  while (!grown.empty()) {
    const FormId quest = grown.back();
    grown.pop_back();
    auto edges = starts.find(quest);
    if (edges == starts.end()) continue;
    // Reads the mask as it stands now, not as it was when queued, so a quest queued twice does no
    // harm. Everything queued already has an entry, so at() finds it.
    const std::uint64_t mask = table.at(quest);
    for (FormId started : edges->second) {
      if (seeds.contains(started) || start_game.contains(started) || started == quest) continue;
      auto [entry, created] = table.try_emplace(started, 0);
      const std::uint64_t before = entry->second;
      // A quest started from rows 10 and 14 ends with both bits, 0x4400, and is queued again after
      // the second arrives so that its own targets receive it.
      entry->second |= mask;
      if (created || entry->second != before) grown.push_back(started);
    }
  }
  return table;
}

// Turns the game data into plain descriptors and a start graph, which lets assign_questlines work
// without scripts or dialogue.
QuestlineTable coop_questlines(const snap::GameData& data) {
  std::vector<QuestDescriptor> quests;
  QuestStartGraph starts;
  // The result scripts of each quest's infos, begin before end.
  std::map<FormId, std::vector<std::uint64_t>> info_results;
  // Results are grouped by quest in one pass, so the loop below need not search all dialogue for
  // each quest. Infos linked to no quest are left out.
  for (const auto& [info_id, info] : data.dialogue_entries) {
    if (!info.link_a) continue;
    for (const std::optional<std::uint64_t>& result : {info.value_a, info.value_b})
      if (result) info_results[*info.link_a].push_back(*result);
  }
  for (const auto& [id, quest] : data.quests) {
    QuestDescriptor d;
    d.editor_id = quest.editor_id.value_or("");
    // The top byte of a form id is its plugin's place in the load order: 0x05001234 belongs to
    // plugin 5. An index past the list leaves the name empty, which matches no add-on row.
    const std::size_t plugin = id >> 24;
    if (plugin < data.plugin_names.size()) d.plugin = data.plugin_names[plugin];
    d.form = id;
    d.start_game_enabled = (quest.flags & 1) != 0;
    quests.push_back(std::move(d));

    std::set<FormId> started;
    // The quest holds its script's id, which has to be looked up; stage entries and infos hold
    // script indices directly.
    if (quest.script)
      if (auto unit = data.script_index.find(*quest.script); unit != data.script_index.end())
        add_unit_starts(data, unit->second, started);
    for (const auto& [stage, entries] : quest.stages)
      for (const snap::QuestStageEntry& entry : entries)
        if (entry.script) add_unit_starts(data, *entry.script, started);
    if (auto results = info_results.find(id); results != info_results.end())
      for (std::uint64_t result : results->second) add_unit_starts(data, result, started);
    if (!started.empty()) starts.emplace(id, std::move(started));
  }
  return assign_questlines(quests, starts);
}

// The reference points into the game's own optional, so it holds only while that value stays in
// place.
const QuestlineTable& coop_questlines(Game& game) {
  if (!game.coop_questlines) game.coop_questlines = coop_questlines(game.data);
  return *game.coop_questlines;
}

// The early returns come before the table is touched, so a replay or a session with nothing to
// record does not pay for building it.
void record_coop_stage(Game& game, FormId quest, std::int32_t stage) {
  if (game.coop_replay) return;
  const auto& players = game.coop_session_players;
  const bool any_active = std::ranges::any_of(players, [](const auto& p) { return p.second.active; });
  if (!game.coop_stage_recording && !any_active) return;
  // This one quest is left out of the records. The comparison is case-sensitive, unlike seed
  // matching, and a quest without an editor id does not match.
  if (auto q = game.data.quests.find(quest);
      q != game.data.quests.end() && q->second.editor_id == std::optional<std::string>("NVDLC03GenericPerkQUEST"))
    return;
  // The table is built only when some player follows a questline at all.
  std::uint64_t mask = 0;
  if (std::ranges::any_of(players, [](const auto& p) { return p.second.active && p.second.questlines != 0; })) {
    const QuestlineTable& table = coop_questlines(game);
    if (auto it = table.find(quest); it != table.end()) mask = it->second;
  }
  // With a mask of zero the test passes for everyone, so a quest of no questline records each
  // active player with a nonzero id. For a Goodsprings quest, mask 0x20000, a player holding that
  // bit is skipped. No empty record appears when nobody qualifies, and setting the stage again
  // adds no duplicates.
  for (const auto& [slot, player] : players)
    if (player.active && player.id != 0 && (player.questlines & mask) == 0)
      game.coop_stage_records[quest][stage].insert(player.id);
}

}  // namespace ziz::game
