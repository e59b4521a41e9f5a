#include "ziz/game/convert/context.hpp"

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

}  // namespace ziz::game
