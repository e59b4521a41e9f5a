#include "ziz/game/runs/package_procedures.hpp"

#include <array>
#include <string>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/idles.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// OnPackageStart, OnPackageDone and OnPackageChange.
constexpr std::array<std::uint16_t, 3> PACKAGE_BLOCKS{15, 16, 20};
constexpr std::array<std::uint8_t, 3> PACKAGE_IDLE_KINDS{IDLE_BY_PACKAGE_BEGIN, IDLE_BY_PACKAGE_END,
                                                         IDLE_BY_PACKAGE_CHANGE};

}  // namespace

bool run_package_procedure(Game& game, FormId actor, FormId package, PackageProcedure position) {
  const auto at = static_cast<std::size_t>(position);
  if (auto it = game.data.package_event_scripts.find(package); it != game.data.package_event_scripts.end())
    // An index past the script list names no script: nothing runs.
    if (const std::optional<std::uint32_t> script = it->second[at]; script && *script < game.data.scripts.size()) {
      const auto& compiled = game.data.scripts[*script];
      record_event(game, event::ResultScriptRun{compiled.display_name ? *compiled.display_name : std::string(), actor});
      script_index_entry(game, *script, ScriptRunContext{actor, std::nullopt});
    }
  // The topic comes first of the procedure's two forms, the idle second.
  // Both are read before the topic is said: its lines may edit packages.
  std::optional<FormId> topic;
  std::optional<FormId> idle;
  if (const snap::PackageData* record = package_record(game, package)) {
    topic = record->events[at].form_a;
    idle = record->events[at].form_b;
  }
  if (topic) {
    const ActorEntry* e = actor_entry(game, actor);
    if (e == nullptr || !e->dead) say_topic(game, actor, std::nullopt, *topic);
  }
  if (idle) request_idle(game, actor, *idle, PACKAGE_IDLE_KINDS[at], IDLE_MODE_DEFAULT);
  const std::uint16_t block = PACKAGE_BLOCKS[at];
  dispatch_block_event(game, block, actor, BlockArg::ref(package));
  return run_ref_block(game, actor, block, BlockArg::ref(package), false, 0);
}

}  // namespace ziz::game
