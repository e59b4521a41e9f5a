#include "ziz/game/convert/context.hpp"

#include <algorithm>

#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

std::string_view save_form_reason(SaveFormError error) {
  switch (error) {
    case SaveFormError::NotInArray: return REASON_NOT_IN_ARRAY;
    case SaveFormError::Zero: return REASON_ZERO;
    case SaveFormError::Created: return REASON_CREATED;
    case SaveFormError::PluginNotLoaded: return REASON_NOT_LOADED;
  }
  return REASON_NOT_LOADED;
}

std::expected<FormId, SaveFormError> resolve_save_form(const save::ModIndexMap& mods,
                                                       std::optional<std::uint32_t> id) {
  if (!id) return std::unexpected(SaveFormError::NotInArray);
  if (*id == 0) return std::unexpected(SaveFormError::Zero);
  if (*id >= save::CREATED_FORM_BASE) return std::unexpected(SaveFormError::Created);
  if (const std::optional<std::uint32_t> mapped = save::remap_form_id(mods, *id)) return *mapped;
  return std::unexpected(SaveFormError::PluginNotLoaded);
}

std::optional<FormId> find_place_cell(const snap::WorldData& world, FormId id, float x, float y) {
  if (auto cell = sim::exterior_cell_in_worldspace(world, id, x, y)) return cell;
  if (world.cell_refs.contains(id)) return id;
  if (sim::cell_worldspace(world, id)) return id;
  return std::nullopt;
}

std::optional<FormId> Conversion::resolve(std::string_view category, std::optional<std::uint32_t> id) {
  auto r = resolve_save_form(mods, id);
  if (!r) {
    leave_out(category, save_form_reason(r.error()));
    return std::nullopt;
  }
  return *r;
}

std::optional<FormId> Conversion::resolve_following(std::string_view category, std::optional<std::uint32_t> id) {
  if (id && *id >= save::CREATED_FORM_BASE) {
    if (auto it = created_ref_ids.find(*id); it != created_ref_ids.end()) return it->second;
    leave_out(category, REASON_CREATED);
    return std::nullopt;
  }
  return resolve(category, id);
}

std::optional<esm::Signature> Conversion::signature(FormId id) const {
  auto it = data.record_types.find(id);
  if (it == data.record_types.end()) return std::nullopt;
  return it->second;
}

bool Conversion::is_record(FormId id, std::string_view four) const {
  auto s = signature(id);
  return s && *s == esm::make_signature(four);
}

const snap::PlacedRef* Conversion::placed_ref(FormId id) {
  const auto& refs = world.refs;
  const std::size_t n = refs.size();
  if (n == 0) return nullptr;
  const auto key_at = [&](std::size_t i) { return refs.begin()[static_cast<std::ptrdiff_t>(i)].first; };
  // Gallops from the last position to a range [lo, hi) that holds the
  // first entry not below `id`, then halves that range alone.
  std::size_t near = std::min(placed_near, n - 1);
  std::size_t lo = 0, hi = n;
  if (key_at(near) < id) {
    std::size_t step = 1;
    lo = near + 1;
    while (lo + step <= n - 1 && key_at(lo + step - 1) < id) {
      lo += step;
      step *= 2;
    }
    hi = std::min(lo + step, n);
  } else {
    std::size_t step = 1;
    hi = near + 1;
    while (hi > step && !(key_at(hi - step - 1) < id)) {
      hi -= step;
      step *= 2;
    }
    lo = hi > step ? hi - step : 0;
  }
  const auto first = refs.begin() + static_cast<std::ptrdiff_t>(lo);
  const auto found = std::partition_point(first, refs.begin() + static_cast<std::ptrdiff_t>(hi),
                                          [id](const auto& e) { return e.first < id; });
  if (found == refs.end() || found->first != id) return nullptr;
  placed_near = static_cast<std::size_t>(found - refs.begin());
  return &found->second;
}

}  // namespace ziz::game
