#pragma once
// Small operations on the game state that script functions and extender
// command modules share.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ziz::game {

struct Game;

// Counts a message shown; the first one counted sets the display deadline
// two seconds ahead. Answers the new count.
std::uint64_t count_shown_message(Game& game, std::string text, std::string icon, double seconds);

// A menu text whose characters fade in (and out again) one after another.
struct TextFade {
  std::string tile;                  // the tile path of the text
  std::vector<std::uint64_t> order;  // per character, its place in the reveal
  double start = 0;                  // seconds on the menu clock
  double duration = 0;               // over which the characters begin to fade
  double fade = 0;                   // that one character takes
  bool fade_out = false;             // reveal in the first half, hide in the second
  bool reverse = false;              // every alpha inverted
};

// Appends each character's alpha trait ("{tile}_TA{i}") at `now` and answers
// whether the fade still runs.
bool text_fade_step(double now, std::vector<std::pair<std::string, double>>& traits, const TextFade& fade);

}  // namespace ziz::game
