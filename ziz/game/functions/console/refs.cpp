// Console commands that show one global, inventory or actor value, select a
// reference by id, and forget said dialogue lines and terminal states.

#include <fmt/format.h>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/console/handlers.hpp"
#include "ziz/game/functions/console/words.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/script_variables.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game::console {

namespace {

// The selected reference, or the player when nothing is selected.
FormId target_of(const ConsoleCall& call) { return call.selected.value_or(PLAYER_REF); }

// The name the running game gives an item: a script's rename first, and a
// clone's from the form it was cloned from.
std::optional<std::string> item_name(const Game& game, FormId item) {
  // A name found for the item itself ends the search. Otherwise the base record of the clone's
  // source is tried, and with no record there the item has no name.
  if (std::optional<std::string> name = form_full_name(game, item)) return name;
  const auto& bases = game.sim.sim->bases;
  auto base = bases.find(clone_source(game, item));
  return base != bases.end() ? base->second.name : std::nullopt;
}

}  // namespace

Result<ConsoleLines> show_global(Game& game, const ConsoleCall&, ConsoleWords words) {
  if (words.empty()) return fail("Show <global>");
  const std::string_view name = strip_quotes(words[0]);
  const std::optional<FormId> id = sim::global_by_name(*game.sim.sim, name);
  // The name must resolve to a form and that form must hold a global value; failing either gives
  // the same message.
  if (!id || !game.sim.sim->global_values.contains(*id)) return fail("No global {}", name);
  auto value = sim::global_value(game.sim, *id);
  if (!value) return world_error(value.error());
  return ConsoleLines{fmt::format("{} = {}", name, value_text(game, CallValue::num(*value)))};
}

// Only checks that the word resolves to a form. The selection itself is left to the queued host
// request, so success prints no lines.
Result<ConsoleLines> pick_ref_by_id(Game& game, const ConsoleCall&, ConsoleWords words) {
  if (words.empty()) return fail("prid <reference>");
  const FormId id = ZIZ_TRY(form_from_text(game, words[0]));
  game.host_requests.push_back(HostRequest{.kind = HostRequest::Kind::Pick, .ref = id});
  return ConsoleLines{};
}

Result<ConsoleLines> show_inventory(Game& game, const ConsoleCall& call, ConsoleWords) {
  const FormId target = target_of(call);
  const std::string label = ref_label(game, target);
  auto state = sim::ref_inventory(game.sim, target);
  if (!state) return fail("{}: {}", label, state.error().message());
  // A successful lookup is taken to carry an inventory, so the pointer is followed without another
  // test.
  const sim::Inventory& inv = *(*state)->inventory;
  // Counts stacks, not units: one item held as a stack of 5 and a stack of 1 gives 2.
  std::size_t stacks = 0;
  for (const auto& [item, list] : inv.items) stacks += list.size();
  ConsoleLines lines{fmt::format("{}: {} stack(s)", label, stacks)};
  for (const auto& [item, list] : inv.items) {
    std::string name;
    if (const std::optional<std::string> named = item_name(game, item)) name = fmt::format(" \"{}\"", *named);
    // Each stack gets its own line because being equipped and condition belong to the stack, not
    // to the item.
    for (const sim::ItemStack& s : list)
      lines.push_back(fmt::format("  {} x 0x{:08X} {}{}{}{}", s.count, item, form_label(game.data, item), name,
                                  s.extra.equipped ? " (equipped)" : "",
                                  s.extra.condition ? fmt::format(" condition {:.0f}", *s.extra.condition) : ""));
  }
  return lines;
}

// The current value comes from its own call and is not added up here from the three parts printed
// beside it. An unknown value name, or a target for which either lookup fails, ends the command
// with that error.
Result<ConsoleLines> get_actor_value_info(Game& game, const ConsoleCall& call, ConsoleWords words) {
  if (words.empty()) return fail("an actor value: GetAVInfo Strength");
  const FormId target = target_of(call);
  const std::uint16_t code = ZIZ_TRY(parse_actor_value(game, words[0]));
  const BaseParts parts = ZIZ_TRY(base_actor_value_opt(game, target, code));
  const double now = ZIZ_TRY(actor_value(game, target, code));
  std::string name = words[0];
  // The script library's name for the code replaces the typed word when there is one, so the
  // output does not depend on how the user spelled it.
  if (const auto label = game.data.script_library.script_var_name("actor_value", code)) name = std::string(*label);
  return ConsoleLines{fmt::format("{} ({}) on {}: now {:.2f} = base {:.2f} + modifier {:.2f} - damage {:.2f}", name,
                                  code, ref_label(game, target), now, parts.base, parts.permanent, parts.damage)};
}

Result<ConsoleLines> reset_dialogue_flags(Game& game, const ConsoleCall&, ConsoleWords) {
  // The counts are taken before the clearing, or the message would report 0. The daily figure sums
  // lines over speakers: two speakers with 2 and 3 lines give 5.
  const std::size_t once = game.said.size();
  std::size_t daily = 0;
  for (const auto& [speaker, lines] : game.said_day) daily += lines.size();
  game.said.clear();
  game.said_day.clear();
  game.said_counts.clear();  // keeps its buckets
  return ConsoleLines{fmt::format("Dialogue flags reset: {} lines said once, {} once a day", once, daily)};
}

Result<ConsoleLines> reset_all_terminals(Game& game, const ConsoleCall&, ConsoleWords) {
  // Read before the clear for the same reason. The retries are dropped along with the terminals
  // but are not part of the count.
  const std::size_t count = game.terminals.size();
  game.terminals.clear();
  game.terminal_retries.clear();
  return ConsoleLines{fmt::format("{} terminals reset", count)};
}

}  // namespace ziz::game::console
