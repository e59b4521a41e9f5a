#pragma once
// Small operations the generator shares with the decoder's
// side of the script library.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ziz/script/ir/types.hpp"

namespace ziz::script {

// A name the extended-syntax generator has resolved to something it reads.
struct ResolvedOperand {
  struct NumberText { std::string text; friend bool operator==(const NumberText&, const NumberText&) = default; };
  struct LocalVar {
    std::uint16_t index;
    VarLetter letter = VarLetter::Short;
    friend bool operator==(const LocalVar&, const LocalVar&) = default;
  };
  struct GlobalVar { std::uint16_t number = 0; friend bool operator==(const GlobalVar&, const GlobalVar&) = default; };
  // A variable of the script of reference-list entry `ref`.
  struct RemoteVar {
    std::uint16_t ref = 0;
    std::uint16_t index = 0;
    VarLetter letter = VarLetter::Short;
    friend bool operator==(const RemoteVar&, const RemoteVar&) = default;
  };
  struct FormRef { std::uint16_t number = 0; friend bool operator==(const FormRef&, const FormRef&) = default; };
  using V = std::variant<NumberText, LocalVar, GlobalVar, RemoteVar, FormRef>;
  V v;

  ResolvedOperand() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  ResolvedOperand(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  friend bool operator==(const ResolvedOperand&, const ResolvedOperand&) = default;
};

// The N of a "(up to N)" note that ends a parameter description.
std::optional<std::uint64_t> up_to_count(std::string_view text);

XExpr operand_to_xexpr(ResolvedOperand operand);

}  // namespace ziz::script
