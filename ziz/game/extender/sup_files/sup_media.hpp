#pragma once
// The SUP JSON readers, the QR-code image writer and the screenshot
// requests.

#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/base/json.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/script/vm/host.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

// The error codes of a JSON file that could not be had.
inline constexpr int SUP_JSON_NOT_JSON_NAME = -6;
inline constexpr int SUP_JSON_REFUSED = -5;
inline constexpr int SUP_JSON_UNREADABLE = -4;
inline constexpr int SUP_JSON_INVALID = -3;

// The running script pays for the file's bytes: SUP_JSON_UNREADABLE when
// it cannot.
[[nodiscard]] std::expected<JsonValue, int> read_json_file(Game& game, std::string_view path);

script::CommandResult json_is_file_valid(Game& game, const DispatchCall& call);
script::CommandResult json_get_value_command(Game& game, const DispatchCall& call);
script::CommandResult text_to_qr_code_command(Game& game, const DispatchCall& call);
script::CommandResult capture_screenshot(Game& game, const DispatchCall& call);
script::CommandResult capture_screenshot_alt(Game& game, const DispatchCall& call);
script::CommandResult delete_screenshot_command(Game& game, const DispatchCall& call);

}  // namespace ziz::game
