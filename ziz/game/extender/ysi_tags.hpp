#pragma once
// The ySI plugin's sorting tags and icons of inventory items: a tag rule of
// the "menus\ySI" configuration matches a form when every condition key of
// its object holds; the highest-priority match gives the form its tag, and
// the tag its icon. Scripts can override both for the rest of the game.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/base/hash.hpp"
#include "ziz/base/json.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/extender/ysi_config.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// What a rule says of one form. Undecided: some condition cannot be told
// for it, so the rule might match.
enum class RuleOutcome : std::uint8_t { Match, NoMatch, Undecided };

// Lower-case plugin file name -> load index.
using PluginPositions = HashMap<std::string, std::size_t>;

// The form-type code of a record signature; an armour addon counts as an
// armour (24). None for a signature the game does not number.
std::optional<std::uint16_t> form_type_code(const std::array<std::uint8_t, 4>& signature);

// A plugin's load index: through the map when given (the name lower-cased),
// else the first plugin of the load order equal to it ignoring case.
std::optional<std::size_t> ysi_plugin_index(const Game& game, std::string_view name, const PluginPositions* map);

// The item's repair list: the "REPL/" edit of the item, else of its clone
// source, else the record's list of the source.
std::optional<FormId> item_repair_list(const Game& game, FormId item);

// Whether the target, or its clone source, is in the list or in a list
// nested in it; at most 256 lists are opened. `walked`, when given, counts
// the members of the lists opened.
bool form_list_contains_nested(const Game& game, FormId list, FormId target, std::uint64_t* walked = nullptr);

// Whether the rule's conditions hold for the form. `walked`, when given,
// counts the members of the form lists and ammunition lists searched.
RuleOutcome ysi_rule_matches(const YsiRule& rule, const Game& game, FormId form, const PluginPositions* plugin_index,
                             std::uint64_t* walked = nullptr);

// The configuration of the game's "menus\ySI" folder: its plain files as
// the Data roots list them, then the host's names where the host's layer
// stands in for some roots; each file's bytes from the roots, else the
// host's read callback.
Result<YsiConfig> load_ysi_config();

// The configuration, loaded at the first call of a game and kept; the error
// is why it is unavailable.
const Result<YsiConfig>& ysi_config_of(Game& game);

// The form's sorting tag: a script's override, else the one tag that the
// best-priority matching rules agree on, when no undecided rule of at least
// that priority could change it. The running script pays for the list
// members the rules searched; a run that cannot pay gets no tag, and
// `unpaid`, when given, is set.
std::optional<std::string> ysi_item_tag(Game& game, FormId form, bool* unpaid = nullptr);

inline constexpr std::string_view YSI_FALLBACK_ICON = "interface\\icons\\Misc_Unknown.dds";

// The icon of a form without one of its own: the unknown-item icon while a
// configuration is loaded, else empty text.
std::string ysi_fallback_icon(Game& game);

// The icon path of the form: by its tag (script override, then the
// configuration), else the form's own override, else the fallback.
// A run that cannot pay for the tag's search gets empty text, and `unpaid`,
// when given, is set.
std::string ysi_item_icon(Game& game, FormId form, bool* unpaid = nullptr);

}  // namespace ziz::game
