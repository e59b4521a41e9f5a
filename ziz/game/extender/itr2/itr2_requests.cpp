/*
 * Passes forced reloads, fake impacts and ragdolls on to shared recording functions, answering 1
 * when the request is taken and 0 when it is refused.
 */
#include "ziz/game/extender/iteration/shared.hpp"
#include "ziz/game/extender/itr2/itr2_calls.hpp"

namespace ziz::game {

ScriptValue force_reload(Itr2Call& call) { return num(record_forced_reload(call.game, call.receiver) ? 1 : 0); }

ScriptValue fake_impact(Itr2Call& call) {
  return num(record_fake_impact(call.game, call.receiver, call.args) ? 1 : 0);
}

// Ragdoll and RagdollLimb.
ScriptValue ragdoll(Itr2Call& call) {
  return num(record_ragdoll_request(call.game, call.receiver, call.args) ? 1 : 0);
}

}  // namespace ziz::game
