// Steam's binary KeyValues schema, through to the achievement list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kzr/cooker/achievements.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)kzr::cooker::achievements::achievements_json(bytes);
  return 0;
}
