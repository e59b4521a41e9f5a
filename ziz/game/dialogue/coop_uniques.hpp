#pragma once
// The co-op uniques index of a load order: the quest rewards that only one
// quest hands out and nothing else gives, places, sells or lists, and the
// companion perks that the host keeps for its companions. It is read off
// the compiled scripts, never by running them: every call that gives,
// places, lists or takes an item, gives a perk or spell, or makes a
// teammate is judged by who owns its script.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/game/state/coop_rewards.hpp"

namespace ziz::script {
struct Call;
struct RefSlot;
struct Stmt;
}  // namespace ziz::script
namespace ziz::snap {
struct CompiledScript;
struct GameData;
struct SimData;
struct WorldData;
}  // namespace ziz::snap

namespace ziz::game {

using FormId = std::uint32_t;

// What a call does with the form it names.
enum class RewardCall : std::uint8_t {
  Give = 0,      // AddItem, AddItemHealthPercent
  Place = 1,     // PlaceAtMe, AddItemToLeveledList
  Perk = 2,      // AddPerk
  Spell = 3,     // AddSpell
  Remove = 4,    // RemoveItem
  Teammate = 5,  // SetPlayerTeammate
};

struct CollectedCall {
  RewardCall kind = RewardCall::Give;
  FormId form = 0;  // 0: a SetPlayerTeammate on the script's own reference
  friend bool operator==(const CollectedCall&, const CollectedCall&) = default;
};

inline constexpr FormId CAPS = 0x0F;

// The perks of the game's companions, by editor id.
inline constexpr std::array<std::string_view, 11> COMPANION_PERKS{
    "Spotting",        "BetterHealing",  "WhiskeyRose",   "StealthGirl",
    "ScribeAssistant", "RegularMaintenance", "FullMaintenance", "SearchAndMark",
    "EnhancedSensors", "NVDLC04EnhancedSensors", "NVDLC04EDENoMines"};

// Every call of a statement list: those of Call statements and the call
// tokens of Set expressions and If conditions, going into If arms and else
// lists and into While and ForEach bodies.
void for_each_script_call(std::span<const script::Stmt> statements,
                          const std::function<void(const script::Call&)>& visit);

// The collected call of one call, if it has one, appended to `out`.
void classify_reward_call(const snap::GameData& data, std::span<const script::RefSlot> refs, const script::Call& call,
                          std::vector<CollectedCall>& out);
// The collected calls of one statement list of `unit`, appended to `out`.
void collect_reward_calls(const snap::GameData& data, const snap::CompiledScript& unit,
                          std::span<const script::Stmt> statements, std::vector<CollectedCall>& out);

CoopUniques coop_uniques_index(const snap::GameData& data, const snap::SimData& sim, const snap::WorldData& world);

struct Game;
// The game's index, built from its snapshot parts the first time it is
// asked for (the build is timed and its number of rewards logged) and then
// kept.
const CoopUniques& coop_uniques_once(Game& game);

}  // namespace ziz::game
