// Saved lambdas back under their handles. A handle calls its lambda as a
// form id calls a function, so a restored handle must lie in the lambda
// range and name nothing else.

#include <fmt/format.h>

#include "ziz/game/ir/value.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

const snap::CompiledScript* script_by_name(const snap::GameData& data, const std::string& name) {
  auto it = data.u64_by_text.find(name);
  if (it == data.u64_by_text.end() || it->second >= data.scripts.size()) return nullptr;
  return &data.scripts[it->second];
}

// The lambda at the saved lambda's index in its unit, read back from the
// unit's value tree; none when the unit does not give one.
std::optional<XExpr> lambda_in_unit(const snap::CompiledScript& script, std::uint32_t index) {
  auto tree = script_unit_to_value(script);
  if (!tree) return std::nullopt;
  const JsonValue* found = find_lambda_value(*tree, index);
  if (found == nullptr) return std::nullopt;
  // The tag must be given once, as one of the variant names.
  int tags = 0;
  for (const JsonMember& m : *found->get_if<JsonObject>()) {
    if (m.key != "x") continue;
    if (!m.value.is_string()) return std::nullopt;
    ++tags;
  }
  if (tags != 1) return std::nullopt;
  auto expr = xexpr_from_value(*found);
  if (!expr) return std::nullopt;
  return std::move(*expr);
}

}  // namespace

Result<std::uint32_t> saved_lambda_handle(const std::optional<std::uint32_t>& handle, std::uint64_t position) {
  if (handle) return *handle;
  if (position >= LAMBDA_AUTO_HANDLES) return fail("too many saved lambdas");
  return LAMBDA_HANDLE_FIRST + static_cast<std::uint32_t>(position);
}

Result<void> restore_lambdas(Game& game, std::span<const SavedLambda> saved) {
  for (std::size_t p = 0; p < saved.size(); ++p) {
    const SavedLambda& s = saved[p];
    const std::uint32_t handle = ZIZ_TRY(saved_lambda_handle(s.handle, p));
    if (!is_lambda_handle(handle) || game.lambda_handles.contains(handle) ||
        game.data.record_types.contains(handle) || game.data.plugin_records.records.contains(handle))
      return fail("saved lambda handle {:08X} is not an unambiguous runtime callable", handle);
    game.next_lambda_handle = std::max(game.next_lambda_handle, handle + 1);
    game.lambda_handles.emplace(handle, game.lambdas.size());

    const snap::CompiledScript* unit = script_by_name(game.data, s.unit);
    if (const auto* lambda = std::get_if<XExpr::Lambda>(&s.lambda.v); unit != nullptr && lambda != nullptr) {
      std::optional<XExpr> found = lambda_in_unit(*unit, lambda->index);
      if (found && *found == s.lambda)
        game.lambda_sites.try_emplace(LambdaSite{unit, static_cast<std::int32_t>(lambda->index), s.inst}, handle);
    }
    game.lambdas.push_back(
        LambdaEntry{std::nullopt, s.unit, std::make_shared<const XExpr>(s.lambda), unit, s.inst, handle});
  }
  return {};
}

}  // namespace ziz::game
