#pragma once
// The co-op questlines: which of the game's questlines each quest of the
// load order belongs to. A fixed table names the questlines by their seed
// quests or by the add-on plugin that defines them; a quest that a member
// starts from its scripts joins the member's questlines.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace ziz::script {
struct Stmt;
}
namespace ziz::snap {
struct CompiledScript;
struct GameData;
}  // namespace ziz::snap

namespace ziz::game {

using FormId = std::uint32_t;
struct Game;

enum class QuestlineKind : std::uint8_t { MainStory = 0, AddOn = 1, Faction = 2, Companion = 3 };

// One questline; its row in `QUESTLINES` is its bit in the masks.
struct Questline {
  std::string_view key;
  std::string_view title;
  QuestlineKind kind = QuestlineKind::MainStory;
  std::span<const std::string_view> seeds;  // quest editor ids
  std::string_view plugin;                  // the add-on that defines the questline, or empty
};

extern const std::array<Questline, 24> QUESTLINES;

// Quest id -> the bits of the questlines it belongs to; quests of no
// questline are absent.
using QuestlineTable = std::map<FormId, std::uint64_t>;

struct QuestDescriptor {
  std::string editor_id;  // empty when the quest has none
  std::string plugin;     // the plugin that defines it, empty when the load order has none at its index
  FormId form = 0;
  bool start_game_enabled = false;
};

// Quest -> the quests its own scripts start; quests that start none are absent.
using QuestStartGraph = std::map<FormId, std::set<FormId>>;

// Whether the seed editor id names the quest by prefix: ASCII case ignored,
// not splitting a UTF-8 character, and a seed that ends in a digit not
// matching an id that goes on with another digit ("VMS53" takes "VMS53a",
// not "VMS531").
bool questline_id_matches(std::string_view seed, std::string_view editor_id);

// Adds to `started` the quests that the StartQuest calls, and the SetStage
// calls of a quest's lowest stage given as a literal, of the statements start.
void collect_started_quests(const snap::GameData& data, const snap::CompiledScript& unit,
                            std::span<const script::Stmt> statements, std::set<FormId>& started);

QuestlineTable assign_questlines(std::span<const QuestDescriptor> quests, const QuestStartGraph& starts);

// The descriptors of the game data's quests and the quests their scripts
// start (the quest's script, its stages' result scripts, the result
// scripts of its infos), assigned.
QuestlineTable coop_questlines(const snap::GameData& data);
// The game's table, built the first time it is asked for and then kept.
const QuestlineTable& coop_questlines(Game& game);

// A quest stage just set, as a co-op game records it: the active co-op
// players that follow none of the quest's questlines join the stage's
// record. Nothing while the session's moves are replayed, and nothing
// while no player is active unless the game keeps recording.
void record_coop_stage(Game& game, FormId quest, std::int32_t stage);

}  // namespace ziz::game
