#include "ziz/script/ir/types.hpp"

#include <fmt/format.h>

namespace ziz::script {

// The tree nodes' copies, moves, destructors and comparisons visit variants
// that hold the whole tree; compiled here once instead of in every file that
// keeps a node.
#define ZIZ_IR_NODE_MEMBERS(T)                                       \
  T::T(const T&) = default;                                          \
  T::T(T&&) noexcept = default;                                      \
  T& T::operator=(const T&) = default;                               \
  T& T::operator=(T&&) noexcept = default;                           \
  T::~T() = default;                                                 \
  bool operator==(const T& a, const T& b) { return a.v == b.v; }
ZIZ_IR_NODE_MEMBERS(Arg)
ZIZ_IR_NODE_MEMBERS(XExpr)
ZIZ_IR_NODE_MEMBERS(Token)
ZIZ_IR_NODE_MEMBERS(Stmt)
#undef ZIZ_IR_NODE_MEMBERS

}  // namespace ziz::script
