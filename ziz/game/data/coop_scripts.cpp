/*
 * Finds by static reading which scripts belong to healers, then uses that in co-op. Calls are
 * counted per opcode over a script's whole statement tree. Quests are judged by the opcodes their
 * stage results call, and scripts by calling SetStage and naming such a quest. The resulting set
 * is kept in the game after the first request. A guest's spoken line consults it to give the
 * speaker a timed entry in `coop_doctor_runs`.
 */
#include "ziz/game/data/coop_scripts.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/data/blocks.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using Counts = std::map<std::uint16_t, std::uint32_t>;

void count_tokens(const std::vector<script::Token>& tokens, Counts& counts) {
  for (const script::Token& t : tokens)
    if (const auto* call = std::get_if<script::Token::Call>(&t.v)) ++counts[call->call.opcode];
}

// Recurses through nested bodies and adds to the one map, so a call deep inside an If within a
// loop weighs the same as one at the top. Statements of a kind not listed here, such as Return,
// add nothing.
void count_statements(const std::vector<script::Stmt>& stmts, Counts& counts) {
  for (const script::Stmt& s : stmts) {
    if (const auto* set = std::get_if<script::Stmt::Set>(&s.v)) {
      count_tokens(set->expr, counts);
    } else if (const auto* branch = std::get_if<script::Stmt::If>(&s.v)) {
      for (const script::Arm& arm : branch->arms) {
        count_tokens(arm.cond, counts);
        count_statements(arm.body, counts);
      }
      if (branch->otherwise) count_statements(*branch->otherwise, counts);
    } else if (const auto* call = std::get_if<script::Stmt::Call>(&s.v)) {
      ++counts[call->call.opcode];
    } else if (const auto* stray = std::get_if<script::Stmt::Unmatched>(&s.v)) {
      if (stray->cond) count_tokens(*stray->cond, counts);
    } else if (const auto* loop = std::get_if<script::Stmt::While>(&s.v)) {
      count_statements(loop->body, counts);
    } else if (const auto* each = std::get_if<script::Stmt::ForEach>(&s.v)) {
      count_statements(each->body, counts);
    }
  }
}

constexpr std::array<std::uint16_t, 3> HEALING{OP_RESET_HEALTH, OP_RESTORE_ACTOR_VALUE, OP_REMOVE_SPELL};

// One opcode outside healing and ShowMessage rejects the quest at once, whichever stage holds it.
// At least one healing call must also turn up: a quest that only shows messages is no doctor
// quest.
bool is_doctor_quest(const snap::GameData& data, const snap::QuestData& quest) {
  // Quests with an objective are ruled out before their scripts are read.
  if (!quest.objectives.empty()) return false;
  bool any_result = false, heals = false;
  for (const auto& [stage, entries] : quest.stages)
    for (const snap::QuestStageEntry& entry : entries) {
      if (!entry.script) continue;
      any_result = true;
      // A position past the script list names no script: it calls nothing.
      if (*entry.script >= data.scripts.size()) continue;
      // Only which opcodes occur matters here, not how often. RestoreActorValue beside an opcode
      // such as 0x1002 is rejected, while ResetHealth beside ShowMessage sets `heals`.
      for (const auto& [opcode, n] : script_opcode_counts(data.scripts[*entry.script])) {
        const bool healing = std::ranges::find(HEALING, opcode) != HEALING.end();
        if (!healing && opcode != OP_SHOW_MESSAGE) return false;
        heals = heals || healing;
      }
    }
  return any_result && heals;
}

}  // namespace

Counts script_opcode_counts(const snap::CompiledScript& script) {
  Counts counts;
  count_statements(script.body.top, counts);
  // Blocks and top statements share one map: an opcode called once in each counts 2.
  for (const script::ScriptBlock& block : script.body.blocks) count_statements(block.body, counts);
  return counts;
}

std::vector<FormId> quests_of_script(const snap::GameData& data, std::uint64_t position) {
  std::vector<FormId> quests;
  if (position >= data.scripts.size()) return quests;
  for (const script::RefSlot& slot : data.scripts[position].header.refs)
    if (const auto* form = std::get_if<script::RefSlot::Form>(&slot.v); form != nullptr && data.quests.contains(form->form_id))
      quests.push_back(form->form_id);
  return quests;
}

std::set<FormId> build_coop_doctor_scripts(const snap::GameData& data) {
  std::set<FormId> doctor_quests;
  for (const auto& [id, quest] : data.quests)
    if (is_doctor_quest(data, quest)) doctor_quests.insert(id);
  std::set<FormId> scripts;
  // With no doctor quest no script can qualify, so the walk over all scripts is skipped.
  if (doctor_quests.empty()) return scripts;
  for (const auto& [id, position] : data.script_index) {
    // The range check must come first, as it guards the indexing after it. Which quest SetStage is
    // called on isn't looked at; naming a doctor quest in the references is enough.
    if (position >= data.scripts.size() || !script_opcode_counts(data.scripts[position]).contains(OP_SET_STAGE))
      continue;
    const std::vector<FormId> named = quests_of_script(data, position);
    if (std::ranges::any_of(named, [&](FormId q) { return doctor_quests.contains(q); })) scripts.insert(id);
  }
  return scripts;
}

const std::set<FormId>& coop_doctor_scripts(Game& game) {
  // Built once and then reused, so later changes to the game data don't alter the set. The
  // reference returned points into the game itself.
  if (!game.coop_doctor_scripts) game.coop_doctor_scripts = build_coop_doctor_scripts(game.data);
  return *game.coop_doctor_scripts;
}

void coop_doctor_line_set(Game& game, FormId speaker, std::size_t script_index, FormId /*topic*/,
                          FormId /*info*/) {
  // A result script's run knows its speaker; it has no place for the topic
  // and info said.
  const RunContext context{speaker, std::nullopt, std::nullopt};
  if (!game.coop_guest) {
    run_script_top(game, script_index, context);
    return;
  }
  // A depth rather than a flag, so that a guest run started inside another leaves the outer one
  // still counted when it ends.
  game.coop_guest_run_depth += 1;
  run_script_top(game, script_index, context);
  game.coop_guest_run_depth -= 1;
  // The script looked up is the speaker's own, not the result script that just ran.
  const std::optional<FormId> script = reference_script(game, speaker);
  if (!script) return;
  // A speaker already in the map is left alone, so further lines don't extend its time: with 12
  // seconds left it stays at 12.
  if (!coop_doctor_scripts(game).contains(*script) || game.coop_doctor_runs.contains(speaker)) return;
  game.coop_doctor_runs.emplace(speaker, COOP_DOCTOR_SECONDS);
  log::debug("ziz_game::coop",
             fmt::format("co-op: this guest's line set {}'s doctor script going: it runs here for {} s",
                         form_label(game.data, speaker), COOP_DOCTOR_SECONDS));
}

}  // namespace ziz::game
