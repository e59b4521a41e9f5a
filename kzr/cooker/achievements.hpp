#pragma once
// The achievement list: Steam's cached stats schema of the game (binary
// KeyValues) turned into "achievements.json".

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kzr/cooker/text.hpp"

namespace kzr::cooker::achievements {

struct KvValue;
using Section = std::map<std::string, KvValue>;

struct KvValue {
  std::variant<Section, std::string, int32_t> value;
};

// Sections nest at most this deep; a deeper schema is damaged.
inline constexpr int MAX_DEPTH = 64;

Result<std::string> read_cstring(std::string_view bytes, size_t& pos);
Result<Section> read_key_values(std::string_view bytes, size_t& pos, bool top);

std::string json_quote(std::string_view text);

std::optional<std::filesystem::path> schema_file(const std::vector<std::filesystem::path>& steam_dirs);

// The text of "achievements.json" made from the schema's bytes.
Result<std::string> achievements_json(std::string_view schema);

// The result line, or the error text of the step.
Result<std::string> write(const std::filesystem::path& schema, const std::filesystem::path& out);

}  // namespace kzr::cooker::achievements
