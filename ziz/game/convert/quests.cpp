// Quest change forms (QUST): script variables, flags, delay, stages and
// objectives of the game's quest records; then the active quest of the
// player-location global data.

#include <algorithm>
#include <cmath>

#include "ziz/game/convert/context.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/quest_ops.hpp"
#include "ziz/game/runs/script_variables.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/global_data.hpp"
#include "ziz/save/fos/world_records.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

namespace key {
constexpr std::string_view QUEST = "quest";
constexpr std::string_view QUESTS = "quests";
constexpr std::string_view VARIABLE = "quest_variable";
constexpr std::string_view REF_VARIABLE = "quest_ref_variable";
constexpr std::string_view VARS = "quest_vars";
constexpr std::string_view CREATED_VARS = "created_ref_script_vars";
constexpr std::string_view DELAY = "quest_delay";
constexpr std::string_view ACTIVE = "active_quest";
}  // namespace key

namespace reason {
constexpr std::string_view NO_QUEST = "no QUST record";
constexpr std::string_view NO_SCRIPT = "quest has no script";
constexpr std::string_view NOT_DECLARED = "not declared in script";
}  // namespace reason

constexpr std::string_view LABEL = "fos_convert";

bool declares(const snap::CompiledScript* script, std::uint32_t index) {
  return script != nullptr && var_declaration(*script, index) != nullptr;
}

// Stores one saved variable in the quest's script instance. A refused value is reported and leaves
// what the game already had.
void convert_quest_var(Conversion& c, FormId quest, const std::optional<FormId>& script, const save::ScriptVar& var) {
  if (!script) {
    c.leave_out(key::VARIABLE, reason::NO_SCRIPT);
    return;
  }
  // The range has to be tested before the index is cut to 16 bits: 0x10001 would become 1 and
  // reach another variable.
  if (var.index >= 0x10000 || !declares(script_by_id(c.data, *script), var.index)) {
    c.leave_out(key::VARIABLE, reason::NOT_DECLARED);
    return;
  }
  const InstanceOwner owner = InstanceOwner::quest(quest);
  const auto index = static_cast<std::uint16_t>(var.index);
  auto store = [&](ScriptVarValue v) { set_script_var(c.game, owner, *script, index, v, LABEL, false); };
  switch (var.value.kind) {
    case save::ScriptVarValue::Kind::number:
      if (!std::isfinite(var.value.number)) {
        c.leave_out(key::VARIABLE, REASON_NON_FINITE);
        return;
      }
      store(ScriptVarValue::num(var.value.number));
      c.count(key::VARS);
      return;
    case save::ScriptVarValue::Kind::ref: {
      // An empty reference is a valid value, stored as 0 and counted.
      if (!var.value.ref) {
        store(ScriptVarValue::ref(0));
        c.count(key::VARS);
        return;
      }
      const std::uint32_t id = *var.value.ref;
      auto mapped = c.resolve_following(key::REF_VARIABLE, id);
      if (!mapped) return;
      store(ScriptVarValue::ref(*mapped));
      c.count(key::VARS);
      // Judged by the id in the save, not the one it was mapped to.
      if (id >= save::CREATED_FORM_BASE) c.count(key::CREATED_VARS);
      return;
    }
    case save::ScriptVarValue::Kind::unresolved:
      c.leave_out(key::REF_VARIABLE, REASON_NOT_IN_ARRAY);
      return;
  }
}

// Lays the record over the quest's progress: fields, stages and objectives the record lacks keep
// what the game has.
void apply_quest_record(Conversion& c, FormId quest, const save::QuestChange& q) {
  QuestProgress& p = c.game.quests[quest];
  if (q.quest_flags) {
    p.running = (*q.quest_flags & 0x01) != 0;
    p.completed = (*q.quest_flags & 0x02) != 0;
    // Flags 0x3 keep an earlier failed mark; flags 0x0 or 0x1 clear it.
    if (!p.completed) p.failed = false;
  }
  if (q.delay) {
    const float d = *q.delay;
    // NaN and infinity are reported, a negative delay is ignored without a report, and zero is
    // stored.
    if (!std::isfinite(d)) c.leave_out(key::DELAY, REASON_NON_FINITE);
    else if (!(d < 0.0f)) p.delay = static_cast<double>(d);
  }
  // A stage saved as not done is removed, so the save overrides a stage the game had already
  // marked.
  for (const save::QuestStage& s : q.stages) {
    if (s.done) p.stages_done.insert(s.stage);
    else p.stages_done.erase(s.stage);
  }
  for (const auto& [index, flags] : q.word_pairs) {
    // Bit 0 is displayed and bit 1 completed, so flags of 2 give an objective that is completed
    // but not displayed.
    ObjectiveState& o = p.objectives[static_cast<std::int32_t>(index)];
    o.displayed = (flags & 0x01) != 0;
    o.completed = (flags & 0x02) != 0;
  }
}

void convert_active_quest(Conversion& c) {
  auto location = save::read_global_type_1(c.save);
  // Missing location data or no active quest is nothing to report.
  if (!location || !location->active_quest) return;
  auto quest = c.resolve(key::ACTIVE, location->active_quest);
  if (!quest) return;
  if (!c.data.quests.contains(*quest)) {
    c.leave_out(key::ACTIVE, reason::NO_QUEST);
    return;
  }
  set_active_quest(c.game, *quest);
  c.engine.active_quest = *quest;
  c.count(key::ACTIVE);
}

}  // namespace

// Each record is handled by itself: one that can't be read, resolved or matched to a quest in the
// game data is skipped, and the rest go on.
void convert_quests(Conversion& c) {
  for (const auto& entry : save::read_quests(c.save)) {
    if (!entry) {
      c.leave_out(key::QUEST, REASON_LAYOUT_NOT_UNDERSTOOD);
      continue;
    }
    const save::QuestChange& q = *entry;
    auto quest = c.resolve(key::QUEST, q.form_id);
    if (!quest) continue;
    auto record = c.data.quests.find(*quest);
    // Checked before anything is applied, since apply_quest_record creates progress for an id that
    // has none yet.
    if (record == c.data.quests.end()) {
      c.leave_out(key::QUEST, reason::NO_QUEST);
      continue;
    }
    for (const save::ScriptVar& v : q.variables) convert_quest_var(c, *quest, record->second.script, v);
    apply_quest_record(c, *quest, q);
    c.count(key::QUESTS);
  }
  // Has to follow the loop: the quest's objectives must be converted by the time it is made
  // active, as the current objective depends on them.
  convert_active_quest(c);
}

}  // namespace ziz::game
