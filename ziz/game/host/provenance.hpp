#pragma once
// Where a JIP LN event-handler or main-loop registration came from: the
// registering script as the game's handler list keeps it.

#include <cstdint>
#include <optional>
#include <string>

namespace ziz::game {

class GameHost;
using FormId = std::uint32_t;

struct HandlerProvenance {
  bool present = true;
  bool compiled = false;     // a script compiled at run time
  FormId compiled_id = 0;    // that script's id, when compiled
  std::optional<FormId> self_ref;
  std::optional<FormId> action_ref;
  std::optional<FormId> quest;
  std::string label;                   // at most 192 characters
  std::optional<std::string> mod_key;  // at most 192 characters
  std::optional<std::string> detail;   // a source file name or a script runner's unit name
  std::string source_label;            // "compiled_file", "record_unit", "console" ...
  std::string file_label;              // "file", "no_file", "unit_label" ...
  FormId owner = 0;                    // the form the unit belongs to
  friend bool operator==(const HandlerProvenance&, const HandlerProvenance&) = default;
};

// The provenance of the host's running unit.
HandlerProvenance handler_provenance(GameHost& host);

}  // namespace ziz::game
