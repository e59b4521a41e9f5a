#pragma once
// Script code and script instances: the saved lambdas with their code, the
// owner a script instance or lambda belongs to, the instances with their
// variables, and the instanced forms.

#include "ziz/game/json/code.hpp"
#include "ziz/game/json/shape.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::game::shape {

// Internally tagged by "kind", then the owner's own keys.
struct OwnerCodec {
  static void put(JsonOut& o, const InstanceOwner& w) {
    switch (w.kind) {
      case OwnerKind::Ref:
        o.bytes(R"({"kind":"ref","reference":)");
        o.form(w.id);
        break;
      case OwnerKind::Challenge:
        o.bytes(R"({"kind":"challenge","challenge":)");
        o.form(w.id);
        break;
      case OwnerKind::Item:
        o.bytes(R"({"kind":"item","holder":)");
        o.form(w.id);
        o.bytes(R"(,"item":)");
        o.form(w.item);
        break;
      case OwnerKind::Effect:
        o.bytes(R"({"kind":"effect","id":)");
        o.u64(w.id);
        break;
      case OwnerKind::Quest:
        o.bytes(R"({"kind":"quest","quest":)");
        o.form(w.id);
        break;
    }
    o.byte('}');
  }
};

// {"num": float} or {"ref": the id as a plain number}.
struct ScriptVarCodec {
  static void put(JsonOut& o, const ScriptVarValue& v) {
    if (v.is_ref()) {
      o.bytes(R"({"ref":)");
      o.u64(v.form_id);
    } else {
      o.bytes(R"({"num":)");
      o.f64(v.number);
    }
    o.byte('}');
  }
};

struct LambdaCode {
  static void put(JsonOut& o, const XExpr& e) {
    if (auto r = put_code(o, e, LAMBDA_CODE_DEPTH); !r) o.refuse(std::move(r.error()));
  }
};

template <>
struct Shape<SavedLambda> : Fields<WhenSet<"handle", &SavedLambda::handle, Num>,
                                   Always<"unit", &SavedLambda::unit, Text>,
                                   Always<"lambda", &SavedLambda::lambda, LambdaCode>,
                                   WhenSet<"inst", &SavedLambda::inst, OwnerCodec>> {};

template <>
struct Shape<ScriptInstance>
    : Fields<Always<"script", &ScriptInstance::script, Form>,
             Always<"vars", &ScriptInstance::vars, DecMap<ScriptVarCodec>>,
             WhenSet<"run_last", &ScriptInstance::run_last, F64>,
             WhenSet<"run_prev", &ScriptInstance::run_prev, F64>> {};

// An element of "instances": [owner, instance].
using InstanceEntry = Tuple<OwnerCodec, Rec>;

template <>
struct Shape<FormInstance> : Fields<Always<"parent", &FormInstance::parent, Form>,
                                    Always<"key", &FormInstance::key, Text>,
                                    Always<"edid", &FormInstance::edid, Text>> {};

}  // namespace ziz::game::shape
