/*
 * Fills in a default header's slot and creation time, testing the sign first because a negative
 * count would wrap when made unsigned.
 */
#include "ziz/save/port_header.hpp"

#include <chrono>

namespace ziz::save {

SaveHeader new_save_header(std::uint8_t slot) {
  SaveHeader h;
  h.slot = slot;
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  h.created = seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
  return h;
}

}  // namespace ziz::save
