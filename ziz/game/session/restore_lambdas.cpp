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

// The position of the script of that name among the game data's scripts.
std::optional<std::uint64_t> script_position(const snap::GameData& data, const std::string& name) {
  auto it = data.script_index_by_name.find(name);
  if (it == data.script_index_by_name.end() || it->second >= data.scripts.size()) return std::nullopt;
  return it->second;
}

// A lambda object of a unit's value tree read back; none when it does not
// read as one expression.
std::optional<XExpr> lambda_from_value(const JsonValue& found) {
  // The tag must be given once, as one of the variant names.
  int tags = 0;
  for (const JsonMember& m : *found.get_if<JsonObject>()) {
    if (m.key != "x") continue;
    if (!m.value.is_string()) return std::nullopt;
    ++tags;
  }
  if (tags != 1) return std::nullopt;
  auto expr = xexpr_from_value(found);
  if (!expr) return std::nullopt;
  return std::move(*expr);
}

// The lambda of each unit at each index the saved list names, read back
// from the unit's value tree; none where the unit does not give one. Each
// unit is written and walked once however many saved lambdas name it, so
// that a long list over a large unit stays linear.
using UnitLambdas = HashMap<std::uint32_t, std::optional<XExpr>>;
HashMap<std::uint64_t, UnitLambdas> lambdas_in_units(const snap::GameData& data, std::span<const SavedLambda> saved) {
  HashMap<std::uint64_t, UnitLambdas> units;
  for (const SavedLambda& s : saved) {
    const std::optional<std::uint64_t> unit = script_position(data, s.unit);
    if (const auto* lambda = std::get_if<XExpr::Lambda>(&s.lambda.v); unit && lambda != nullptr)
      units[*unit].try_emplace(lambda->index);
  }
  for (auto& [unit, lambdas] : units) {
    auto tree = script_unit_to_value(data.scripts[unit]);
    if (!tree) continue;
    const HashMap<std::uint64_t, const JsonValue*> found = first_lambda_values(*tree);
    for (auto& [index, expr] : lambdas)
      if (auto it = found.find(index); it != found.end()) expr = lambda_from_value(*it->second);
  }
  return units;
}

}  // namespace

Result<std::uint32_t> saved_lambda_handle(const std::optional<std::uint32_t>& handle, std::uint64_t position) {
  if (handle) return *handle;
  if (position >= LAMBDA_AUTO_HANDLES) return fail("too many saved lambdas");
  return LAMBDA_HANDLE_FIRST + static_cast<std::uint32_t>(position);
}

Result<void> restore_lambdas(Game& game, std::span<const SavedLambda> saved) {
  const HashMap<std::uint64_t, UnitLambdas> in_units = lambdas_in_units(game.data, saved);
  for (std::size_t p = 0; p < saved.size(); ++p) {
    const SavedLambda& s = saved[p];
    const std::uint32_t handle = ZIZ_TRY(saved_lambda_handle(s.handle, p));
    if (!is_lambda_handle(handle) || game.lambda_handles.contains(handle) ||
        game.data.record_types.contains(handle) || game.data.plugin_records.records.contains(handle))
      return fail("saved lambda handle {:08X} is not an unambiguous runtime callable", handle);
    game.next_lambda_handle = std::max(game.next_lambda_handle, handle + 1);
    game.lambda_handles.emplace(handle, game.lambdas.size());

    const std::optional<std::uint64_t> position = script_position(game.data, s.unit);
    const snap::CompiledScript* unit = position ? &game.data.scripts[*position] : nullptr;
    if (const auto* lambda = std::get_if<XExpr::Lambda>(&s.lambda.v); unit != nullptr && lambda != nullptr) {
      const std::optional<XExpr>& found = in_units.at(*position).at(lambda->index);
      if (found && *found == s.lambda)
        game.lambda_sites.try_emplace(LambdaSite{unit, static_cast<std::int32_t>(lambda->index), s.inst}, handle);
    }
    game.lambdas.push_back(
        LambdaEntry{std::nullopt, s.unit, std::make_shared<const XExpr>(s.lambda), unit, s.inst, handle});
  }
  return {};
}

}  // namespace ziz::game
