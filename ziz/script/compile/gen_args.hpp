#pragma once
// Space-separated arguments of an extender-syntax call, read by the command's
// signature and parameter descriptions.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/gen_expr.hpp"
#include "ziz/script/compile/signatures.hpp"
#include "ziz/script/library.hpp"

namespace ziz::script {

std::optional<std::vector<XExpr>> gen_call_args(GenContext& context, TokenCursor& cursor, const CommandSig& sig);

// One argument in the given shape.
std::optional<XExpr> gen_shaped_arg(GenContext& context, TokenCursor& cursor, const ParamEnc& shape,
                                    std::uint8_t min_bp);

struct SurplusTrial {
  bool all_parsed = false;
  std::size_t count = 0;
};
// Parses what follows a full argument list and puts the context back; the
// cursor keeps its new position.
SurplusTrial count_surplus_args(GenContext& context, TokenCursor& cursor);

}  // namespace ziz::script
