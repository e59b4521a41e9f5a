#pragma once
// A script unit's description: what the script host knows of one compiled
// script besides its program (a `ScriptBody`).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ziz/script/ir/types.hpp"

namespace ziz::script {

// The unit's kind: three plain kinds and one that carries a number. The host
// keeps them as the compiler wrote them.
struct ScriptKind {
  struct Kind0 { friend bool operator==(const Kind0&, const Kind0&) = default; };
  struct Kind1 { friend bool operator==(const Kind1&, const Kind1&) = default; };
  struct Kind2 { friend bool operator==(const Kind2&, const Kind2&) = default; };
  struct Kind3 {
    std::uint16_t value = 0;
    friend bool operator==(const Kind3&, const Kind3&) = default;
  };
  using V = std::variant<Kind0, Kind1, Kind2, Kind3>;
  V v;

  ScriptKind() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  ScriptKind(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  friend bool operator==(const ScriptKind&, const ScriptKind&) = default;
};

struct UnitHeader {
  std::string unit_name;
  UnitOwner owner;
  ScriptKind kind;
  std::array<std::uint32_t, 4> numbers{};  // kept as compiled
  std::vector<VarDecl> vars;
  std::vector<RefSlot> refs;  // slot 1 is the first entry
  bool flag = false;
  Bytes compiled;  // the SCDA bytecode
  std::optional<std::string> source;
  friend bool operator==(const UnitHeader&, const UnitHeader&) = default;
};

}  // namespace ziz::script
