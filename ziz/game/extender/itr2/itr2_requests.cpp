#include "ziz/game/extender/iteration/shared.hpp"
#include "ziz/game/extender/itr2/itr2_calls.hpp"

namespace ziz::game {

ScriptValue itr2_requests(Itr2Call& call) {
  const std::string_view n = call.name;
  if (n == "forcereload") return num(record_forced_reload(call.game, call.receiver) ? 1 : 0);
  if (n == "fakeimpact") return num(record_fake_impact(call.game, call.receiver, call.args) ? 1 : 0);
  // ragdoll, ragdolllimb
  return num(record_ragdoll_request(call.game, call.receiver, call.args) ? 1 : 0);
}

}  // namespace ziz::game
