/*
 * Copies the header of a save already read into a summary with its own strings and plugin list,
 * keeping the play time as text and as parsed seconds, but only the screenshot's byte count.
 */
#include "ziz/game/extender/fos_header.hpp"

#include "ziz/save/fos/mod_index.hpp"
#include "ziz/save/fos/save.hpp"

namespace ziz::game {

FosHeaderSummary summarize_fos_header(const save::FosSave& save) {
  FosHeaderSummary s;
  s.player_name = save.player_name;
  s.header_text = save.header_text;
  s.location = save.location;
  s.play_time = save.play_time;
  s.header_number = save.header_number;
  s.level = save.level;
  s.play_seconds = save::parse_play_time(save);
  s.screenshot_width = save.screenshot_width;
  s.screenshot_bytes = save.screenshot.size();
  s.plugins = save.plugins;
  return s;
}

}  // namespace ziz::game
