#pragma once
// The one line that names a failing extender event handler.

#include <cstdint>
#include <string>

namespace ziz::game {

struct JipHandler;
using FormId = std::uint32_t;

// "registration=… callable=… receiver=… args=… filters(total=…)=[…]", with at
// most four filters shown.
std::string handler_description(const JipHandler& handler, bool receiver_present, FormId receiver,
                                std::uint64_t argument_count);

}  // namespace ziz::game
