/*
 * Builds the log line for an event handler from its serial, callable, receiver, argument count and
 * filter values.
 */
#include "ziz/game/runs/handler_description.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/state/handlers.hpp"

namespace ziz::game {

std::string handler_description(const JipHandler& handler, bool receiver_present, FormId receiver,
                                std::uint64_t argument_count) {
  constexpr std::size_t SHOWN = 4;
  const std::size_t n = handler.values.size();
  std::string filters;
  for (std::size_t i = 0; i < std::min(n, SHOWN); ++i) {
    if (i > 0) filters += ", ";
    filters += format_extender_value(handler.values[i]);
  }
  // The total still counts the hidden filters: with five, the list shows four and then ",
  // <truncated>", beside total=5.
  const std::string_view suffix = n > SHOWN ? ", <truncated>" : "";
  // The receiver's id is ignored unless it is marked present, so an id of 0 can still be shown.
  const std::string who = receiver_present ? fmt::format("0x{:08X}", receiver) : "none";
  return fmt::format("registration={} callable={} receiver={} args={} filters(total={})=[{}{}]", handler.serial,
                     format_extender_value(handler.callable), who, argument_count, n, filters, suffix);
}

}  // namespace ziz::game
