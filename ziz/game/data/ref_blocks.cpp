#include "ziz/game/data/ref_blocks.hpp"

#include <algorithm>
#include <vector>

#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

void run_ref_block(Game& game, FormId reference, std::uint16_t block_type, std::optional<FormId> argument) {
  // The argument is also the block's action reference: the killer of an
  // OnDeath block, the attacker of an OnHit one; an OnHitWith block's
  // weapon is a base form, which causes nothing.
  if (!game.runs) {
    const bool acting = argument && block_type != BLOCK_ON_HIT_WITH;
    (void)run_ref_block(game, reference, block_type, argument ? BlockArg::ref(*argument) : BlockArg::none(), acting,
                        acting ? *argument : 0);
    return;
  }
  const std::optional<FormId> script = reference_script(game, reference);
  if (!script) return;
  const snap::CompiledScript* compiled = compiled_script(game, *script);
  if (compiled == nullptr ||
      std::ranges::none_of(compiled->body.blocks, [&](const auto& b) { return b.event == block_type; }))
    return;
  std::vector<ScriptValue> extra;
  if (argument) extra.push_back(ScriptValue::ref(*argument));
  const BlockOwner owner{BlockOwner::Kind::Reference, 0, reference, 0};
  if (!run_block_scripts(game, owner, *script, block_type, extra)) return;
  auto name = game.data.script_library.block_names.find(block_type);
  record_event(game, event::ScriptBlockRun{form_label(game.data, *script),
                                           name != game.data.script_library.block_names.end() ? name->second : "?",
                                           reference});
}

}  // namespace ziz::game
