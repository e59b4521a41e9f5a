#pragma once
// The script extender's data: script values and array keys, each a one-key
// object named after its variant with references and array ids as plain
// decimal numbers (not form-id texts); the arrays and string variables with
// the JIP LN and ShowOff stores under "ext"; the JIP LN variables under
// "jip10"; and the co-op presence record.

#include "ziz/game/json/shape.hpp"
#include "ziz/game/state/saved_records.hpp"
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

// The saved stores, without their cursors. "strmaps" is the ShowOff
// plugin's and is left out when empty.
template <>
struct Shape<script::JipStore>
    : Fields<Always<"aux", &script::JipStore::aux, DecMap<TextMap<List<ScriptValueCodec>>>>,
             Always<"refmaps", &script::JipStore::refmaps,
                    TextMap<List<Tuple<Num, ScriptValueCodec>>>>,
             WhenSet<"strmaps", &script::JipStore::strmaps,
                     TextMap<TextMap<Tuple<Text, ScriptValueCodec>>>>> {
  static bool nothing(const script::JipStore& j) {
    return j.aux.empty() && j.refmaps.empty() && j.strmaps.empty();
  }
};

// Left out of the file when it holds no texts, arrays or stores, whatever
// its id counter says.
template <>
struct Shape<ExtenderState>
    : Fields<Always<"strings", &ExtenderState::strings, DecMap<Text>>,
             Always<"arrays", &ExtenderState::arrays, DecMap<Rec>>,
             Always<"next", &ExtenderState::next, Num>,
             WhenSet<"jip", &ExtenderState::jip, Rec>> {
  static bool nothing(const ExtenderState& e) {
    return e.strings.empty() && e.arrays.empty() && Shape<script::JipStore>::nothing(e.jip);
  }
};

template <>
struct Shape<Jip10State>
    : Fields<WhenSet<"added_vars", &Jip10State::added_vars, FormMap<List<Text>>>,
             WhenSet<"extra", &Jip10State::extra, FormMap<DecMap<DecMap<ScriptValueCodec>>>>> {};

template <>
struct Shape<CoopPresence>
    : Fields<WhenSet<"stages", &CoopPresence::stages, FormMap<DecMap<List<Num>>>>> {};

}  // namespace ziz::game::shape
