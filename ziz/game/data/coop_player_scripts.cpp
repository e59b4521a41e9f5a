/*
 * Derives the set of scripts from compiled statements in stages. Each owned script is first boiled
 * down to a summary: its statement lists are walked into facts, which are matched against the
 * player patterns and merged. The summaries then yield seeds, and seeds whose quests are named by
 * other quests' scripts or by dialogue are dropped. Last, scripts tied to an accepted seed by its
 * owners or targets join it. The result is stored in the game on first request, so later requests
 * reuse it even if the data has changed since.
 */
#include "ziz/game/data/coop_player_scripts.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// One call to any of these opcodes bars the whole script, both as a seed and as a follower of one.
constexpr std::array<std::uint16_t, 8> QUEST_PROGRESS{0x1038, 0x1039, 0x103A, 0x103B, 0x1071, 0x11A2, 0x11A3, 0x1222};
// A call to one of these makes its receiver a target, and a script running on a target may follow
// a seed.
constexpr std::array<std::uint16_t, 4> ACTOR_TARGETING{OP_ENABLE, OP_ADD_SCRIPT_PACKAGE, OP_START_COMBAT, OP_GET_DEAD};
constexpr std::uint16_t BLOCK_GAME_MODE = 0;

// Only a variable without an owner, in a global slot, can match. The early return matters:
// ref_list_form gives no value for an index naming no form, and two empty optionals compare equal,
// so a missing global would otherwise match such a slot.
bool reads_global(std::span<const script::RefSlot> refs, const script::Token& t, std::optional<FormId> global) {
  if (!global) return false;
  const auto* var = std::get_if<script::Token::Var>(&t.v);
  if (var == nullptr || var->var.on) return false;
  const auto* slot = std::get_if<script::VarSlot::Global>(&var->var.var.v);
  return slot != nullptr && ref_list_form(refs, slot->index) == global;
}

// A receiver or argument slot that names no form leaves its flag false, so the call is still
// recorded by its opcode. Only the first argument is looked at.
CallFact call_fact(std::span<const script::RefSlot> refs, const script::Call& call) {
  CallFact fact;
  fact.opcode = call.opcode;
  if (call.on)
    if (const std::optional<FormId> f = ref_list_form(refs, *call.on)) {
      fact.has_receiver = true;
      fact.receiver = *f;
    }
  if (!call.args.empty())
    if (const auto* r = std::get_if<script::Arg::Ref>(&call.args.front().v))
      if (const std::optional<FormId> f = ref_list_form(refs, r->value)) {
        fact.has_ref_arg = true;
        fact.ref_arg = *f;
      }
  return fact;
}

// Records the call tokens; true when a token reads the global.
bool scan_tokens(std::span<const script::RefSlot> refs, std::span<const script::Token> tokens,
                 std::optional<FormId> global, BlockFacts& facts) {
  bool reads = false;
  // The loop runs to the end even after the global is found, because later tokens may still hold
  // calls to record.
  for (const script::Token& t : tokens) {
    if (const auto* call = std::get_if<script::Token::Call>(&t.v)) facts.calls.push_back(call_fact(refs, call->call));
    reads = reads || reads_global(refs, t, global);
  }
  return reads;
}

bool has_op(std::span<const script::Token> tokens, script::Op op) {
  return std::ranges::any_of(tokens, [&](const script::Token& t) {
    const auto* o = std::get_if<script::Token::Op>(&t.v);
    return o != nullptr && o->op == op;
  });
}

bool contains(std::span<const std::uint16_t> codes, std::uint16_t opcode) {
  return std::ranges::find(codes, opcode) != codes.end();
}

bool is_placed_actor(const snap::PlacedRef* placed) {
  return placed != nullptr && (placed->signature == snap::Signature{'A', 'C', 'H', 'R'} ||
                               placed->signature == snap::Signature{'A', 'C', 'R', 'E'});
}

// An empty part is a subset of anything, so a script that names no quest passes the quest checks.
template <class A, class B>
bool is_subset(const A& part, const B& whole) {
  return std::ranges::all_of(part, [&](FormId f) { return whole.contains(f); });
}

template <class A, class B>
bool intersects(const A& a, const B& b) {
  return std::ranges::any_of(a, [&](FormId f) { return b.contains(f); });
}

// Takes a position in the script table, not a form id; one past the end adds nothing.
void add_form_entries(const snap::GameData& data, std::uint64_t position, std::set<FormId>& out) {
  if (position >= data.scripts.size()) return;
  for (const script::RefSlot& slot : data.scripts[position].header.refs)
    if (const auto* f = std::get_if<script::RefSlot::Form>(&slot.v)) out.insert(f->form_id);
}

// Whether one statement list of a script, after its walk, matches a pattern
// by which the player sets the script off.
bool player_trigger(const Game& game, const snap::CompiledScript& unit, const script::ScriptBlock* block,
                    const BlockFacts& facts) {
  // Top-level statements come without a block and so can never be a trigger.
  if (block == nullptr) return false;
  const auto* world = game.sim.world_data;
  // Sets count distinct actors: checking the same one twice for death leaves watched at size 1,
  // short of the two the timer pattern needs.
  std::set<FormId> enabled, watched;
  for (const CallFact& c : facts.calls) {
    if (!c.has_receiver || !is_placed_actor(world->placed_ref(c.receiver))) continue;
    if (c.opcode == OP_ENABLE) enabled.insert(c.receiver);
    if (c.opcode == OP_GET_DEAD) watched.insert(c.receiver);
  }
  if (block->event == BLOCK_GAME_MODE && facts.timer_test && facts.timer_store &&
      (!enabled.empty() || watched.size() >= 2))
    return true;

  auto distance = std::ranges::find_if(facts.calls, [](const CallFact& c) {
    return c.opcode == OP_GET_DISTANCE &&
           ((c.has_receiver && c.receiver == PLAYER_REF) || (c.has_ref_arg && c.ref_arg == PLAYER_REF));
  });
  // Combat counts with any named receiver here, whereas an enabled reference must be a placed
  // actor.
  if (distance != facts.calls.end() && block->event == BLOCK_GAME_MODE &&
      (!enabled.empty() || std::ranges::any_of(facts.calls, [](const CallFact& c) {
        return c.opcode == OP_START_COMBAT && c.has_receiver;
      })))
    return true;

  if (block->event != BLOCK_ON_TRIGGER_ENTER || !block->params || block->params->empty()) return false;
  const auto* who = std::get_if<script::Arg::Ref>(&block->params->front().v);
  if (who == nullptr || ref_list_form(unit.header.refs, who->value) != PLAYER_REF || enabled.size() < 2) return false;
  // Every enabled actor has to be placed disabled: two sleepers match, but two sleepers and one
  // already awake do not.
  return std::ranges::all_of(enabled, [&](FormId r) {
    const snap::PlacedRef* placed = world->placed_ref(r);
    return placed != nullptr && !placed->initially_enabled();
  });
}

}  // namespace

void collect_block_facts(std::span<const script::Stmt> statements, const snap::CompiledScript& script,
                         std::optional<FormId> game_days_passed, BlockFacts& facts) {
  const std::span<const script::RefSlot> refs = script.header.refs;
  for (const script::Stmt& stmt : statements) {
    if (const auto* set = std::get_if<script::Stmt::Set>(&stmt.v)) {
      const bool reads = scan_tokens(refs, set->expr, game_days_passed, facts);
      // A write to another form's variable is never a timer store, even when its value reads the
      // global.
      if (set->target.on) {
        if (const std::optional<FormId> owner = ref_list_form(refs, *set->target.on))
          facts.written_owners.push_back(*owner);
      } else if (reads && std::holds_alternative<script::VarSlot::Local>(set->target.var.v)) {
        facts.timer_store = true;
      }
    } else if (const auto* branch = std::get_if<script::Stmt::If>(&stmt.v)) {
      for (const script::Arm& arm : branch->arms) {
        const bool reads = scan_tokens(refs, arm.cond, game_days_passed, facts);
        // All three must sit in one condition, as in days 1 + local >=; a read in one arm and a
        // comparison in another do not add up.
        if (reads && has_op(arm.cond, script::Op::Add) && has_op(arm.cond, script::Op::Ge)) facts.timer_test = true;
        collect_block_facts(arm.body, script, game_days_passed, facts);
      }
      if (branch->otherwise) collect_block_facts(*branch->otherwise, script, game_days_passed, facts);
    } else if (const auto* call = std::get_if<script::Stmt::Call>(&stmt.v)) {
      facts.calls.push_back(call_fact(refs, call->call));
    } else if (const auto* stray = std::get_if<script::Stmt::Unmatched>(&stmt.v)) {
      if (stray->cond) (void)scan_tokens(refs, *stray->cond, game_days_passed, facts);
    } else if (const auto* loop = std::get_if<script::Stmt::While>(&stmt.v)) {
      collect_block_facts(loop->body, script, game_days_passed, facts);
    } else if (const auto* each = std::get_if<script::Stmt::ForEach>(&stmt.v)) {
      collect_block_facts(each->body, script, game_days_passed, facts);
    }
  }
}

std::optional<std::pair<FormId, ScriptCoopSummary>> summarize_script(const Game& game,
                                                                    std::optional<FormId> game_days_passed,
                                                                    FormId script) {
  const snap::CompiledScript* unit = script_by_id(game.data, script);
  if (unit == nullptr) return std::nullopt;
  ScriptCoopSummary summary;
  // Taken from the reference list, so a quest counts even if no statement uses it.
  for (const script::RefSlot& slot : unit->header.refs)
    if (const auto* f = std::get_if<script::RefSlot::Form>(&slot.v); f != nullptr && game.data.quests.contains(f->form_id))
      summary.referenced_quests.insert(f->form_id);

  auto take = [&](std::span<const script::Stmt> statements, const script::ScriptBlock* block) {
    // Fresh facts for each list keep the patterns within one block: a timer stored in one block
    // and tested in another is no trigger. The summary gathers the rest across lists.
    BlockFacts facts;
    collect_block_facts(statements, *unit, game_days_passed, facts);
    for (const CallFact& c : facts.calls) {
      if (contains(QUEST_PROGRESS, c.opcode)) summary.uses_quest_progress = true;
      if (c.opcode == OP_START_QUEST && c.has_ref_arg) summary.started_quests.insert(c.ref_arg);
      if (c.has_receiver && contains(ACTOR_TARGETING, c.opcode)) summary.actor_targets.insert(c.receiver);
    }
    summary.written_owners.insert(facts.written_owners.begin(), facts.written_owners.end());
    if (player_trigger(game, *unit, block, facts)) summary.player_trigger = true;
  };
  take(unit->body.top, nullptr);
  for (const script::ScriptBlock& block : unit->body.blocks) take(block.body, &block);
  return std::pair{script, std::move(summary)};
}

std::set<FormId> build_coop_player_scripts(const Game& game) {
  const snap::GameData& data = game.data;
  const std::optional<FormId> game_days_passed = form_by_editor_id(data, "GameDaysPassed");

  // Maps a script to the references and quests that run it. A reference found in both lists is
  // entered twice, which changes nothing because owners are only tested for membership.
  std::map<FormId, std::vector<FormId>> owners;
  std::set<FormId> object_scripts;
  for (const auto* lists : {&data.cell_placed_refs, &data.cell_listed_refs})
    for (const auto& [cell, refs] : *lists)
      for (FormId ref : refs)
        if (const std::optional<FormId> s = reference_script(game, ref)) {
          owners[*s].push_back(ref);
          object_scripts.insert(*s);
        }
  for (const auto& [id, quest] : data.quests)
    if (quest.script) owners[*quest.script].push_back(id);

  auto quests_of = [&](FormId s) {
    std::set<FormId> quests;
    if (auto it = owners.find(s); it != owners.end())
      for (FormId o : it->second)
        if (data.quests.contains(o)) quests.insert(o);
    return quests;
  };

  // A script that is owned but absent from the table gets no summary and drops out here. Keys of
  // summaries are thus also keys of owners, which the owners.at calls below rely on.
  std::map<FormId, ScriptCoopSummary> summaries;
  for (const auto& [s, list] : owners)
    if (auto summary = summarize_script(game, game_days_passed, s)) summaries.insert(std::move(*summary));

  std::set<FormId> seeds, seed_quests;
  for (const auto& [s, summary] : summaries) {
    if (!summary.player_trigger || summary.uses_quest_progress) continue;
    const std::set<FormId> own = quests_of(s);
    if (!is_subset(summary.referenced_quests, own)) continue;
    seeds.insert(s);
    seed_quests.insert(own.begin(), own.end());
  }

  // Gathers forms named by scripts outside the seed quests. Those quests are skipped, or a quest
  // script that names its own quest would reject itself; dialogue is read for every entry,
  // whichever quest it serves.
  std::set<FormId> foreign;
  for (const auto& [id, quest] : data.quests) {
    if (seed_quests.contains(id)) continue;
    if (quest.script)
      if (auto it = data.script_index.find(*quest.script); it != data.script_index.end())
        add_form_entries(data, it->second, foreign);
    for (const auto& [stage, entries] : quest.stages)
      for (const snap::QuestStageEntry& entry : entries)
        if (entry.script) add_form_entries(data, *entry.script, foreign);
  }
  for (const auto& [id, info] : data.dialogue_entries) {
    if (info.value_a) add_form_entries(data, *info.value_a, foreign);
    if (info.value_b) add_form_entries(data, *info.value_b, foreign);
  }

  std::set<FormId> accepted, accepted_quests, accepted_owners, targets;
  for (FormId s : seeds) {
    const ScriptCoopSummary& summary = summaries.at(s);
    if (intersects(summary.referenced_quests, foreign)) continue;
    accepted.insert(s);
    const std::set<FormId> own = quests_of(s);
    accepted_quests.insert(own.begin(), own.end());
    const std::vector<FormId>& o = owners.at(s);
    accepted_owners.insert(o.begin(), o.end());
    targets.insert(summary.actor_targets.begin(), summary.actor_targets.end());
  }

  // A script run only by a quest can be accepted and draw followers, but is not itself returned.
  std::set<FormId> result;
  for (FormId s : accepted)
    if (object_scripts.contains(s)) result.insert(s);
  // Followers are compared with the accepted seeds and not with the growing result, so a follower
  // never brings in another.
  for (const auto& [s, summary] : summaries) {
    if (accepted.contains(s) || !object_scripts.contains(s) || summary.uses_quest_progress ||
        !is_subset(summary.referenced_quests, accepted_quests))
      continue;
    const std::vector<FormId>& own_owners = owners.at(s);
    // Any one link is enough: writing a variable of a seed's owner, starting a quest that owns a
    // seed, or running on something a seed targets.
    if (intersects(summary.written_owners, accepted_owners) || intersects(summary.started_quests, accepted_owners) ||
        std::ranges::any_of(own_owners, [&](FormId o) { return targets.contains(o); }))
      result.insert(s);
  }
  return result;
}

std::vector<FormId> data_access_table_builder(const Game& game) {
  const std::set<FormId> scripts = build_coop_player_scripts(game);
  return {scripts.begin(), scripts.end()};
}

const std::set<FormId>& coop_player_scripts(Game& game) {
  if (!game.coop_player_scripts) {
    const std::vector<FormId> table = data_access_table_builder(game);
    game.coop_player_scripts = FormSet(table.begin(), table.end());
  }
  return *game.coop_player_scripts;
}

}  // namespace ziz::game
