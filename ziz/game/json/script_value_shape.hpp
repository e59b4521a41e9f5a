#pragma once
// Script values, array keys and extender arrays: each value a one-key object
// named after its variant, references and array ids as plain decimal
// numbers (not form-id texts).

#include "ziz/game/json/shape.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game::shape {

struct ScriptValueCodec {
  static void put(JsonOut& o, const script::ScriptValue& v) {
    switch (v.v.index()) {
      case 0:
        o.bytes("{\"Num\":");
        o.f64(std::get<0>(v.v).value);
        break;
      case 1:
        o.bytes("{\"Ref\":");
        o.u64(std::get<1>(v.v).id);
        break;
      case 2:
        o.bytes("{\"Str\":");
        o.text(std::get<2>(v.v).text);
        break;
      default:
        o.bytes("{\"Array\":");
        o.u64(std::get<3>(v.v).id);
        break;
    }
    o.byte('}');
  }
};

struct ArrayKeyCodec {
  static void put(JsonOut& o, const script::ArrayKey& k) {
    if (const double* x = k.as_num()) {
      o.bytes("{\"Num\":");
      o.f64(*x);
    } else {
      o.bytes("{\"Str\":");
      o.text(*k.as_str());
    }
    o.byte('}');
  }
};

inline constexpr std::array<std::string_view, 3> ARRAY_KIND_NAMES{"List", "Map", "StringMap"};

// The entries in the store's key order, each [key, value].
template <>
struct Shape<script::ArrayEntry>
    : Fields<Always<"kind", &script::ArrayEntry::kind, Name<ARRAY_KIND_NAMES>>,
             Always<"entries", &script::ArrayEntry::entries,
                    List<Tuple<ArrayKeyCodec, ScriptValueCodec>>>,
             Always<"refs", &script::ArrayEntry::refs, Num>> {};

}  // namespace ziz::game::shape
