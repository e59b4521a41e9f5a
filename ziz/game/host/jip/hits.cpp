// The GetHit functions: a field of the last hit an actor took, through the
// host's last-hit record.

#include "ziz/game/host/jip/families.hpp"
#include "ziz/script/vm/eval.hpp"

namespace ziz::game::jip {

namespace {

// Ties a function's lower-case name to the key of the host's hit record, with the answer given
// when the host has nothing. The fallback has the type scripts expect of that field.
struct HitField {
  std::string_view name;
  std::string_view key;
  ScriptValue fallback;
};

const HitField HIT_FIELDS[] = {
    {"gethitattacker", "attacker", ScriptValue::ref(0)},
    {"gethitweapon", "weapon", ScriptValue::ref(0)},
    {"gethitprojectile", "projectile", ScriptValue::ref(0)},
    {"gethithealthdamage", "health", ScriptValue::num(0)},
    {"gethitfatiguedamage", "fatigue", ScriptValue::num(0)},
    {"gethitlimbdamage", "limb", ScriptValue::num(0)},
    {"gethitbaseweapondamage", "base_weapon", ScriptValue::num(0)},
    {"gethitextendedflag", "flag", ScriptValue::num(0)},
    {"gethit3ddata", "3d", ScriptValue::array(0)},
};

}  // namespace

VmResult<ScriptValue> hit_function(VmContext& ctx, std::string_view name, const XCall& call) {
  const HitField* field = nullptr;
  // The name must be in the table, because the entry found is dereferenced below. A new function
  // of this family needs its row there.
  for (const HitField& f : HIT_FIELDS) {
    if (f.name == name) field = &f;
  }
  FormId subject = 0;
  if (call.on) {
    const ScriptValue on = ZIZ_TRY(script::eval_expr(ctx, **call.on));
    subject = ZIZ_TRY(expect_form_or_number(on)).form_id();
  } else {
    // The own reference stands in only when no receiver is written; a receiver that evaluates to 0
    // stays 0.
    subject = ctx.host.self_ref().value_or(0);
  }
  std::uint64_t index = 0;
  if (!call.args.empty()) {
    const ScriptValue v = ZIZ_TRY(script::eval_expr(ctx, call.args[0]));
    const std::int64_t whole = whole_i64(ZIZ_TRY(expect_number(v)));
    // The fraction is dropped first, so 3.7 asks for 3. A negative index wraps to a very large
    // one: -1 becomes the highest 64-bit value.
    index = static_cast<std::uint64_t>(whole);
  }
  if (auto answer = ctx.host.last_hit(subject, field->key, index)) return std::move(*answer);
  return field->fallback;
}

}  // namespace ziz::game::jip
