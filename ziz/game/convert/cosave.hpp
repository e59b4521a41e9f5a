#pragma once
// The co-save import: the script extender's arrays and the JIP LN, ShowOff
// and JohnnyGuitar data of a ".nvse" co-save carried into the converted
// game, with form ids of the PC load order mapped into the port's.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "ziz/game/convert/report.hpp"

namespace ziz::save {
struct NvseCosave;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

void import_cosave(Game& game, const save::NvseCosave& cosave, std::span<const std::string> fos_plugins,
                   std::span<const std::string> load_order, const std::map<FormId, FormId>& created_ref_ids,
                   ReportCounts& converted, ReportCounts& left_out);

// No plugin (mod index 0xFF), the owning plugin's load-order name in ASCII
// lower case, or the reason it has none.
struct NoPlugin {
  friend bool operator==(const NoPlugin&, const NoPlugin&) = default;
};
struct OwnerError {
  std::string_view reason;
  friend bool operator==(const OwnerError&, const OwnerError&) = default;
};
using OwningPlugin = std::variant<NoPlugin, std::string, OwnerError>;

OwningPlugin owning_plugin_name(std::span<const std::string> save_plugins, std::span<const std::string> load_order,
                                std::uint8_t mod_index);

// The key an extender variable is stored under: the name lower-cased and
// cut to 79 characters, shared ("_...") or followed by the character of
// code 1 and the owning plugin's name; or the reason it is not kept.
std::variant<std::string, OwnerError> extender_variable_key(std::span<const std::string> save_plugins,
                                                            std::span<const std::string> load_order,
                                                            std::string_view name, std::uint8_t mod_index);

}  // namespace ziz::game
