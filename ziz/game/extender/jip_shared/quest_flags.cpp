/*
 * Reads and sets quest flags by number, and answers questions about objective texts, poison,
 * detection of the player and the record type of live references. Running, completed and failed
 * live in the quest's progress, while the other flags come from a byte of bits, changed through an
 * override of the whole byte. Whether a quest is shown has an override of its own, looked up
 * before everything else.
 */
#include "ziz/game/extender/jip_shared/quest_flags.hpp"

#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/detection.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/gaps/form_tests.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr FormId PLAYER = 0x14;

// Null means the quest has no progress yet; unlike indexing the map, this lookup creates no entry.
const QuestProgress* quest_run(const Game& game, FormId quest) {
  auto it = game.quests.find(quest);
  return it == game.quests.end() ? nullptr : &it->second;
}

std::uint8_t bit_of(std::uint8_t flags, unsigned bit) { return static_cast<std::uint8_t>((flags >> bit) & 1); }

bool quest_shown(const Game& game, FormId quest) {
  if (auto it = game.quest_shown_overrides.find(quest); it != game.quest_shown_overrides.end()) return it->second;
  if (bit_of(quest_flags(game, quest), 5) != 0) return true;
  // The name comes from the source record of a clone, but the progress below is looked up under
  // the quest's own id.
  auto record = game.data.quests.find(clone_source(game, quest));
  if (record == game.data.quests.end() || !record->second.name || record->second.name->empty()) return false;
  const QuestProgress* run = quest_run(game, quest);
  return run != nullptr && quest_has_shown_objective(*run);
}

// Stores the whole current byte with one bit changed: clearing bit 2 of 5 stores 1, so the other
// bits carry over into the override.
void set_flags_bit(Game& game, FormId quest, unsigned bit, bool on) {
  const auto mask = static_cast<std::uint8_t>(1u << bit);
  const std::uint8_t flags = quest_flags(game, quest);
  game.quest_flag_overrides.insert_or_assign(quest, static_cast<std::uint8_t>(on ? flags | mask : flags & ~mask));
}

}  // namespace

bool quest_has_shown_objective(const QuestProgress& quest) {
  // A completed quest counts even when none of its objectives was displayed.
  if (quest.completed) return true;
  for (const auto& [index, objective] : quest.objectives)
    if (objective.displayed || objective.completed) return true;
  return false;
}

// Flag numbers are not always bit numbers: flag 4 reads bit 0, and flags 0, 1 and 6 read the
// progress instead. Unknown numbers answer 0.
std::uint8_t quest_flag(const Game& game, FormId quest, std::uint64_t flag) {
  const QuestProgress* run = quest_run(game, quest);
  switch (flag) {
    case 0: return run != nullptr && run->running ? 1 : 0;
    case 1: return run != nullptr && run->completed ? 1 : 0;
    case 2: return bit_of(quest_flags(game, quest), 2);
    case 3: return bit_of(quest_flags(game, quest), 3);
    case 4: return bit_of(quest_flags(game, quest), 0);
    case 5: return quest_shown(game, quest) ? 1 : 0;
    case 6: return run != nullptr && run->failed ? 1 : 0;
    case 7: return bit_of(quest_flags(game, quest), 7);
    default: return 0;
  }
}

void set_quest_flag(Game& game, FormId quest, std::uint64_t flag, bool on) {
  switch (flag) {
    // Indexing creates the progress entry when the quest has none, even when the flag is being
    // turned off.
    case 0: game.quests[quest].running = on; return;
    case 1: game.quests[quest].completed = on; return;
    case 6: game.quests[quest].failed = on; return;
    case 2: case 3: case 7: set_flags_bit(game, quest, static_cast<unsigned>(flag), on); return;
    case 4: set_flags_bit(game, quest, 0, on); return;
    case 5:
      // The bit alone could not hide a quest, since a named one with a displayed objective would
      // still count as shown. The override settles that, and the bit is kept in step with it.
      game.quest_shown_overrides.insert_or_assign(quest, on);
      set_flags_bit(game, quest, 5, on);
      return;
    default: return;
  }
}

std::optional<std::string> objective_display_text(const Game& game, FormId quest, std::int32_t objective) {
  // A text set during play wins, even an empty one, and needs no quest record behind it.
  if (auto it = game.objective_texts.find({quest, objective}); it != game.objective_texts.end()) return it->second;
  auto record = game.data.quests.find(quest);
  if (record == game.data.quests.end()) return std::nullopt;
  auto entry = record->second.objectives.find(objective);
  if (entry == record->second.objectives.end()) return std::nullopt;
  return entry->second.text;
}

bool has_poison_effect(const Game& game, FormId actor) {
  for (const ActiveEffect& e : game.effects) {
    if (e.target != actor || e.inactive) continue;
    if (ingestible_is_poison(game, e.source)) return true;
    // Past the poison ingestibles, only temporary effects of spells can count; a cloned spell is
    // judged by its source's type.
    if (e.permanent || record_type(game.data, clone_source(game, e.source)) != "SPEL") continue;
    const std::optional<snap::ItemData> d = item_data(game, e.effect);
    // All the bits of the mask must be set; having some of them is not enough.
    if (d && (d->value_a & POISON_EFFECT_FLAGS) == POISON_EFFECT_FLAGS) return true;
  }
  return false;
}

// Gives 0 when there is no detection entry or its level is 0, and 1 at level 1. Any other level
// gives 2, or 3 when the detecting actor has the player as its combat target.
double pc_detection_state(const Game& game) {
  const auto entry = detection_of_target(game.detections, PLAYER);
  if (!entry) return 0;
  if (entry->second.level == 0) return 0;
  if (entry->second.level == 1) return 1;
  return combat_target_of(game, entry->first) == PLAYER ? 3 : 2;
}

// An answer found earlier passes through unchanged, and a form without a live state gives none.
// Otherwise the base decides: a creature gives ACRE, an NPC gives ACHR, and any other base, even
// one without a known type, gives REFR.
std::optional<std::string> live_ref_record_type(std::optional<std::string> earlier, const Game& game, FormId form) {
  if (earlier) return earlier;
  const sim::RefState* live = game.sim.live_ref(form);
  if (live == nullptr) return std::nullopt;
  // An actor placed from a TempCloneForm of an NPC is an actor still.
  const std::optional<std::string> base = record_type(game.data, clone_source(game, live->base));
  if (base == "CREA") return "ACRE";
  if (base == "NPC_") return "ACHR";
  return "REFR";
}

}  // namespace ziz::game
