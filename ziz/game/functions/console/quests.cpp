// Console commands that show quests, their stages, script variables and
// objective targets, move the player to a target, and push every quest on.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/number_text.hpp"
#include "ziz/game/runs/quests.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/console/handlers.hpp"
#include "ziz/game/functions/console/support.hpp"
#include "ziz/game/functions/console/words.hpp"
#include "ziz/game/rules/quest_ops.hpp"
#include "ziz/game/state/door_targets.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/sim/world/state.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game::console {

namespace {

// Taking the game as const means a lookup cannot add an entry, as game.quests[id] would. Callers
// test the result for null before they read it.
const QuestProgress* quest_state(const Game& game, FormId quest) { return progress_of(game, quest); }

// Fails when no word was given, when the word names no form, or when the form is not a quest. An
// id it returns is therefore a key of game.data.quests, which show_quest_stages relies on when it
// calls at().
Result<FormId> console_quest_argument(const Game& game, ConsoleWords words) {
  if (words.empty()) return fail("a quest's Editor ID or FormID");
  const FormId id = ZIZ_TRY(form_from_text(game, words[0]));
  if (!game.data.quests.contains(id)) return fail("{} is not a quest", form_label(game.data, id));
  return id;
}

// The lines come in by value with the caller's heading already in them, and the variables are
// added below it. A script that is not compiled or declares no variables yields an explaining
// line, not an error.
ConsoleLines script_var_lines(const Game& game, const InstanceOwner& owner, FormId script, ConsoleLines lines) {
  const snap::CompiledScript* compiled = script_by_id(game.data, script);
  if (compiled == nullptr) {
    lines.push_back(fmt::format("script {} is not compiled", form_label(game.data, script)));
    return lines;
  }
  // Sorting pointers leaves the shared compiled script in its own order and copies no
  // declarations.
  std::vector<const script::VarDecl*> vars;
  for (const script::VarDecl& v : compiled->header.vars) vars.push_back(&v);
  if (vars.empty()) {
    lines.push_back(fmt::format("script {} declares no variables", form_label(game.data, script)));
    return lines;
  }
  std::stable_sort(vars.begin(), vars.end(), [](const auto* a, const auto* b) { return a->index < b->index; });
  for (const script::VarDecl* v : vars) {
    // Values are looked up by the variable's index, not its name. A reference is then shown as a
    // form and anything else as a number.
    const ScriptVarValue value = find_script_var(game, owner, static_cast<std::uint16_t>(v->index));
    const CallValue shown = value.is_ref() ? CallValue::ref(value.form_id) : CallValue::num(value.number);
    lines.push_back(fmt::format("  {} = {}", v->name, value_text(game, shown)));
  }
  return lines;
}

}  // namespace

// Lists running quests only. A stopped quest counts as finished if it was completed or failed; one
// that is stopped and neither of these appears in no total.
Result<ConsoleLines> show_quests(Game& game, const ConsoleCall&, ConsoleWords) {
  ConsoleLines lines;
  std::size_t running = 0, finished = 0;
  for (const auto& [id, q] : game.quests) {
    if (!q.running) {
      if (q.completed || q.failed) ++finished;
      continue;
    }
    ++running;
    std::string name;
    if (auto rec = game.data.quests.find(id); rec != game.data.quests.end() && rec->second.name)
      name = fmt::format(" \"{}\"", *rec->second.name);
    lines.push_back(fmt::format("0x{:08X} {}{}: stage {}{}", id, form_label(game.data, id), name, quest_stage(game, id),
                                q.completed ? ", completed" : ""));
  }
  // Must come before the totals line is added, because after that the list is never empty.
  if (lines.empty()) lines.push_back("No quest is running");
  lines.push_back(fmt::format("{} running, {} finished and stopped", running, finished));
  return lines;
}

Result<ConsoleLines> show_quest_stages(Game& game, const ConsoleCall&, ConsoleWords words) {
  const FormId quest = ZIZ_TRY(console_quest_argument(game, words));
  // Null when the quest has no progress yet. The heading then says "not running" and every stage
  // shows "-".
  const QuestProgress* q = quest_state(game, quest);
  ConsoleLines lines{fmt::format("{}: {}{}stage {}", form_label(game.data, quest),
                                 q != nullptr && q->running ? "running, " : "not running, ",
                                 q != nullptr && q->completed ? "completed, " : "", quest_stage(game, quest))};
  for (const auto& [stage, entries] : game.data.quests.at(quest).stages)
    lines.push_back(fmt::format("  stage {}: {}", stage, q != nullptr && q->stages_done.contains(stage) ? "done" : "-"));
  return lines;
}

Result<ConsoleLines> show_quest_vars(Game& game, const ConsoleCall&, ConsoleWords words) {
  const FormId quest = ZIZ_TRY(console_quest_argument(game, words));
  // The key gives both the script and, through script_owner_instance, the owner whose variable
  // values are read.
  const std::optional<ScriptOwner> key = quest_script(game, quest);
  if (!key) return fail("{} runs no script", form_label(game.data, quest));
  return script_var_lines(game, script_owner_instance(*key), key->script,
                          {fmt::format("{} (script {}):", form_label(game.data, quest), form_label(game.data, key->script))});
}

// A typed form wins over the selected reference. With neither, the command fails and does not fall
// back to the player.
Result<ConsoleLines> show_vars(Game& game, const ConsoleCall& call, ConsoleWords words) {
  FormId target = 0;
  if (!words.empty()) target = ZIZ_TRY(form_from_text(game, words[0]));
  else if (call.selected) target = *call.selected;
  else return fail("select a reference first (click it, or prid)");
  const std::optional<ScriptOwner> key = quest_script(game, target);
  if (!key) return fail("{} runs no script", ref_label(game, target));
  return script_var_lines(game, script_owner_instance(*key), key->script,
                          {fmt::format("{} (script {}):", ref_label(game, target), form_label(game.data, key->script))});
}

// Only the done marks change: running and completed flags stay as they were. A stage counts when
// its mark is new, so a quest with stages 10, 20 and 30 of which 10 is done adds 2, and a second
// run adds 0.
Result<ConsoleLines> complete_all_quest_stages(Game& game, const ConsoleCall&, ConsoleWords) {
  std::size_t marked = 0;
  for (const auto& [id, record] : game.data.quests) {
    // Indexing creates a progress entry for a quest that had none, so there is somewhere to keep
    // its marks.
    QuestProgress& q = game.quests[id];
    for (const auto& [stage, entries] : record.stages) marked += q.stages_done.insert(stage).second ? 1 : 0;
  }
  return ConsoleLines{fmt::format("{} stage(s) of {} quests marked done (stage scripts not run)", marked,
                                  game.data.quests.size())};
}

Result<ConsoleLines> start_all_quests(Game& game, const ConsoleCall&, ConsoleWords) {
  std::size_t started = 0;
  // Walks the quest records, not game.quests, so quests without a progress entry are started too.
  // Those already running are skipped: with 10 quests and 3 running, the result reads "7 quests
  // started (10 in all)".
  for (const auto& [id, record] : game.data.quests) {
    const QuestProgress* q = quest_state(game, id);
    if (q != nullptr && q->running) continue;
    quest_started(game, id);
    ++started;
  }
  return ConsoleLines{fmt::format("{} quests started ({} in all)", started, game.data.quests.size())};
}

namespace {

// One objective's target with the place where it stands now. An empty cell means the target is in
// no cell, and move_to_quest_target refuses it.
struct QuestTarget {
  std::optional<FormId> cell;
  FormId quest = 0;
  std::int32_t objective = 0;
  FormId target = 0;
  std::array<float, 3> pos{};
  float heading = 0;  // radians
  // Taken from the target's conditions. Hidden targets are listed last and cannot be moved to.
  bool visible = false;
  bool ignores_locks = false;  // the target entry's flag: a locked load door still leads there
};

bool has_open_objective(const QuestProgress& q) {
  return std::ranges::any_of(q.objectives, [](const auto& o) { return o.second.displayed && !o.second.completed; });
}

// The active quest alone while it runs, else every running quest with an
// objective shown and not done; targets the world does not know are left out.
std::vector<QuestTarget> quest_targets(Game& game, std::optional<FormId> active) {
  std::vector<FormId> quests;
  // An active quest that is not running, or has no progress, falls through to the search over all
  // quests. One that is running is taken even if it has no open objective.
  if (const QuestProgress* q = active ? quest_state(game, *active) : nullptr; q != nullptr && q->running) {
    quests.push_back(*active);
  } else {
    for (const auto& [id, state] : game.quests)
      if (state.running && has_open_objective(state)) quests.push_back(id);
  }
  std::vector<QuestTarget> out;
  for (FormId quest : quests)
    for (const ObjectiveTarget& t : quest_objective_text(game, quest)) {
      // The values are positional and must follow the member order of QuestTarget. The cell,
      // position and heading are placeholders until one of the branches below fills them in.
      QuestTarget q{std::nullopt, quest, t.objective, t.target, {}, 0, t.conditions_met, t.ignores_locks != 0};
      // The live state is asked first, so a target that has moved is shown where it is now and not
      // where the world data placed it.
      if (const sim::RefState* live = game.sim.live_ref(t.target)) {
        q.cell = live->cell;
        q.pos = live->pos;
        q.heading = live->rot[2];
      } else if (const snap::PlacedRef* placed =
                     game.sim.world_data != nullptr ? game.sim.world_data->placed_ref(t.target) : nullptr) {
        q.cell = placed->cell();
        q.pos = placed->pos;
        q.heading = placed->rot[2];
      } else {
        continue;
      }
      out.push_back(q);
    }
  return out;
}

// A cell counts as exterior when it belongs to a worldspace. Without world data, every cell is
// taken as interior.
bool is_exterior(const Game& game, FormId cell) {
  return game.sim.world_data != nullptr && game.sim.world_data->cell_worldspaces.contains(cell);
}

// Digits only, an optional "+" first, within 64 bits.
std::optional<std::uint64_t> index_word(std::string_view word) { return parse_unsigned<std::uint64_t>(word); }

constexpr double DEGREES_PER_RADIAN = 57.29578;

}  // namespace

// Visible targets are printed first with their positions, then the hidden ones in a second pass,
// so a list with only hidden targets still prints something.
Result<ConsoleLines> show_quest_targets(Game& game, const ConsoleCall& call, ConsoleWords) {
  const std::vector<QuestTarget> targets = quest_targets(game, call.active_quest);
  if (targets.empty()) return ConsoleLines{"No quest targets (no objective shown and not done)"};
  // Stands in when no world data is loaded, so the lookups below need no null test. It must live
  // as long as the reference to it.
  const snap::WorldData empty_world;
  const snap::WorldData& world = game.sim.world_data != nullptr ? *game.sim.world_data : empty_world;
  ConsoleLines lines;
  for (const QuestTarget& t : targets) {
    if (!t.visible) continue;
    lines.push_back(fmt::format("{} objective {}: target {} in {} at {:.0f} {:.0f} {:.0f}", form_label(game.data, t.quest),
                                t.objective, ref_label(game, t.target), cell_label(game.data, world, t.cell), t.pos[0],
                                t.pos[1], t.pos[2]));
    // A target outdoors, or in no cell, needs no load door leading to it.
    if (!t.cell || is_exterior(game, *t.cell)) continue;
    // The doors straight into the cell from the open world first; the
    // routes of door links only when none of them is there.
    const std::vector<FormId> candidates = doors_into_cell(game, *t.cell);
    const std::optional<FormId> door =
        choose_target_ref(game.sim, door_links_of(game), candidates, *t.cell, t.ignores_locks);
    const snap::PlacedRef* placed = door ? world.placed_ref(*door) : nullptr;
    // Without a known door in a known cell, only the door line is left out; the target's own line
    // stays.
    if (placed == nullptr || !placed->cell()) continue;
    lines.push_back(fmt::format("  load door outdoors in {} at {:.0f} {:.0f} {:.0f}",
                                cell_label(game.data, world, placed->cell()), placed->pos[0], placed->pos[1],
                                placed->pos[2]));
  }
  for (const QuestTarget& t : targets)
    if (!t.visible)
      lines.push_back(fmt::format("{} objective {}: target {} hidden (its conditions fail)", form_label(game.data, t.quest),
                                  t.objective, ref_label(game, t.target)));
  return lines;
}

// The index starts at 0 and counts visible targets only, in the order show_quest_targets prints
// them. With three targets of which the second is hidden, 0 is the first, 1 is the third, and 2
// fails with "Only 2 quest target(s)".
Result<ConsoleLines> move_to_quest_target(Game& game, const ConsoleCall& call, ConsoleWords words) {
  std::vector<QuestTarget> targets = quest_targets(game, call.active_quest);
  std::erase_if(targets, [](const QuestTarget& t) { return !t.visible; });
  std::uint64_t index = 0;
  if (!words.empty()) {
    const std::optional<std::uint64_t> parsed = index_word(words[0]);
    if (!parsed) return fail("{} is not an index", words[0]);
    index = *parsed;
  }
  // Guards the indexing below, also for the default index 0 when the list is empty.
  if (index >= targets.size()) {
    if (targets.empty()) return fail("No quest target to move to");
    return fail("Only {} quest target(s)", targets.size());
  }
  const QuestTarget& t = targets[index];
  if (!t.cell) return fail("the target is in no cell");
  const std::string label =
      fmt::format("{} objective {} ({})", form_label(game.data, t.quest), t.objective, ref_label(game, t.target));
  // The player is not moved here: the request is queued in host_requests for the host to carry
  // out.
  HostRequest r;
  r.kind = HostRequest::Kind::MoveTo;
  r.name = label;
  r.pos = t.pos;
  // The worldspace is set only for an exterior cell; for an interior one it keeps its default.
  if (game.sim.world_data != nullptr)
    if (auto it = game.sim.world_data->cell_worldspaces.find(*t.cell); it != game.sim.world_data->cell_worldspaces.end())
      r.worldspace = it->second;
  r.cell = *t.cell;
  // The request takes degrees while the target holds radians: 1.5708 becomes about 90.
  r.heading = sim::narrow_to_f32(t.heading * DEGREES_PER_RADIAN);
  // The request's name is a copy of the label, so the label can still be used after the move.
  game.host_requests.push_back(std::move(r));
  return ConsoleLines{fmt::format("Moving to {}", label)};
}

}  // namespace ziz::game::console
