#pragma once
// Entry 68 of the module table: the extender's special-animation list of a
// form ("KFFZ") and its generic list commands, which read and edit by a
// list type the id lists that records carry (a race's hairs and eyes, an
// actor base's packages and spells, an NPC's head parts, form lists).
// Edits go into tables of the game; the readers consult them first.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/hash.hpp"
#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_lists_command_list();
extern const CommandNames NVSE_LISTS_NAMES;

// A name of an animation list in lower case, with its hash taken once: a
// list holds up to 64 MiB of names, and growing the index does not read
// them again.
struct LowerCaseName {
  std::string text;
  std::size_t hash = 0;
  friend bool operator==(const LowerCaseName& a, const LowerCaseName& b) { return a.text == b.text; }
};
struct LowerCaseNameHash {
  std::size_t operator()(const LowerCaseName& n) const noexcept { return n.hash; }
};

// A form's animation list once a script edited it: the file names in order
// and each name in lower case beside them, so that AddAnimation finds a name
// it holds with one look-up. It holds at most what one array may hold.
struct AnimationListEdit {
  std::vector<std::string> files;
  std::unordered_set<LowerCaseName, LowerCaseNameHash> lower_case;
  KeyedTextHash hasher;  // names come from scripts: hashed under the process key
  std::size_t text_bytes = 0;
  LowerCaseName lower_case_name(std::string_view file) const {
    std::string text = ascii_lowercase(file);
    const std::size_t hash = hasher(text);
    return {std::move(text), hash};
  }
  friend bool operator==(const AnimationListEdit& a, const AnimationListEdit& b) { return a.files == b.files; }
};

struct NvseListsState {
  std::map<FormId, AnimationListEdit> animation_list_edits;  // form -> its animation file names
  friend bool operator==(const NvseListsState&, const NvseListsState&) = default;
};

// The module's state in a game, made on first use.
NvseListsState& nvse_lists_state(Game& game);

script::CommandResult nvse_lists_commands(Game& game, const DispatchCall& call);

// The current list of a list type (0 hairs, 1 eyes, 5 AI packages, 6
// spells, 7 leveled spells, 10 head parts, 13 form-list members) of a
// form; none for another type or a form of the wrong record type.
std::optional<std::vector<FormId>> generic_list_entries(const Game& game, std::int64_t type, FormId form);

// A form's special animations: the edit when one is stored, else the
// record's "KFFZ" names.
std::vector<std::string> animation_list(const Game& game, FormId form);

}  // namespace ziz::game
