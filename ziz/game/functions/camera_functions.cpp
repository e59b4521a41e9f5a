// The camera and HUD console functions. They only keep what the host is to
// apply; nothing in the game reads it back.

#include <algorithm>
#include <cmath>

#include "ziz/base/log.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::game {

namespace {

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

CallResult toggle_menus(Game& game, const ScriptCall&, CallArgs) {
  game.camera.hud_hidden = !game.camera.hud_hidden;
  log::info("ziz_game::functions::camera",
            fmt::format("ToggleMenus: the HUD is {}", game.camera.hud_hidden ? "hidden" : "shown"));
  return ZERO;
}

// A field of view from one argument: none for 0 or a missing argument; a
// negative v stands for -1/v; at most 160.
std::optional<float> fov_argument(CallArgs args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  double x = 0;
  const CallArg& a = args[i];
  if (const auto* n = std::get_if<CallArg::Number>(&a.v)) x = n->is_ref ? n->form_id : n->value;
  else if (const auto* c = std::get_if<CallArg::Code>(&a.v)) x = c->value;
  else if (const auto* k = std::get_if<CallArg::Int32>(&a.v)) x = k->value;
  else return std::nullopt;
  if (x == 0) return std::nullopt;
  if (x < 0) x = -1 / x;
  x = std::isnan(x) ? 160 : std::min(x, 160.0);
  return static_cast<float>(x);
}

CallResult set_camera_fov(Game& game, const ScriptCall&, CallArgs args) {
  game.camera.fov = {fov_argument(args, 0), fov_argument(args, 1)};
  game.camera.fov_requested = game.camera.fov;
  return ZERO;
}

CallResult toggle_fly_cam(Game& game, const ScriptCall&, CallArgs args) {
  game.camera.fly_camera_args.push_back(to_i32(arg_number_or(args, 0, 0)));
  game.camera.fly_camera = !game.camera.fly_camera;
  if (game.camera.fly_camera) {
    if (auto player = sim::ref_mut(game.sim, PLAYER_REF)) {
      const sim::RefState& p = **player;
      game.camera.fly_camera_pose = {p.pos[0], p.pos[1], p.pos[2] + 118, p.rot[0] * DEGREES_PER_RADIAN,
                                     p.rot[2] * DEGREES_PER_RADIAN};
    }
  }
  return ZERO;
}

CallResult set_ufo_cam_speed_mult(Game& game, const ScriptCall&, CallArgs args) {
  const double v = ZIZ_TRY(arg_number(args, 0));
  game.camera.ufo_speed_mult = sim::narrow_to_f32(v > 0 ? v : 0.0);  // past the float range: infinity
  return ZERO;
}

constexpr FunctionBinding CAMERA_FUNCTIONS[] = {
    {0xF054, toggle_menus},
    {0xF02B, set_camera_fov},
    {0xF04A, toggle_fly_cam},
    {0xF033, set_ufo_cam_speed_mult},
};

}  // namespace

FunctionFamily camera_functions() { return CAMERA_FUNCTIONS; }

}  // namespace ziz::game
