#pragma once
// The topic entries and entry transparencies scripts gave the dialogue menu
// of the conversation under way; they end with it. Not saved.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ziz::game {

struct DialogueMenuEntries {
  std::vector<std::pair<std::string, std::uint32_t>> extra_topic_entries;  // (text, entry id)
  std::map<std::int64_t, std::int64_t> entry_alphas;  // displayed-entry index -> alpha
  friend bool operator==(const DialogueMenuEntries&, const DialogueMenuEntries&) = default;
};

struct Game;
// The entries in a game, made on first use.
DialogueMenuEntries& dialogue_menu_entries(Game& game);

}  // namespace ziz::game
