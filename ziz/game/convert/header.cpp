/*
 * Fills the header of the converted save from three sources: the finished snapshot, the
 * conversion's working state and the save that was read. It starts from a new header and
 * overwrites only what it has a usable value for, so the conversion stages that set the place,
 * weather and game clock must have run before it.
 */
#include "ziz/game/convert/header.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/convert/context.hpp"
#include "ziz/game/convert/thumbnail.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/save.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {

std::uint32_t clock_whole(float value) {
  // Negatives and NaN give 0, and so does +inf; a finite value saturates.
  return finite_cast_or<std::uint32_t>(value, 0);
}

void make_save_header(Conversion& c, const GameSnapshot& snapshot, save::SaveHeader& header,
                      std::vector<std::uint8_t>& thumbnail) {
  // Replaces the whole header, so this must stay ahead of the other assignments.
  header = save::new_save_header(c.options.slot);
  header.plugins = c.options.load_order;
  header.play_time = std::isfinite(snapshot.time) ? snapshot.time : 0.0;

  if (auto clock = sim::clock_globals(c.game.sim)) {
    header.year = clock_whole(clock->year);
    header.month = clock_whole(clock->month);
    header.day = clock_whole(clock->day);
    // A non-finite hour or day count leaves the new header's own value, where the whole-number
    // fields above become 0.
    if (std::isfinite(clock->hour)) header.hour = clock->hour;
    if (std::isfinite(clock->days_passed)) header.days_passed = clock->days_passed;
  }

  // Only a missing name falls back; an empty one that is present would be kept.
  header.player_name = snapshot.player.name.value_or("Courier");
  const double level = c.game.player.level ? static_cast<double>(*c.game.player.level)
                                           : static_cast<double>(c.game.sim.player_level());
  // A level of 0 or below is written as 1.
  header.level = saturate_cast<std::uint32_t>(std::max(level, 1.0));

  if (!c.save.location.empty()) {
    header.location = c.save.location;
  } else if (const auto player = snapshot.sim.refs.find(PLAYER_REF);
             player != snapshot.sim.refs.end() && player->second.cell) {
    // From the saved form: the conversion's world gave its states to it.
    header.location = form_label(c.data, *player->second.cell);
  }
  header.place = c.place;
  header.weather = c.weather_editor_id;

  thumbnail.clear();
  // No request or no screenshot is passed over silently; only pixels the encoder refuses are
  // reported.
  if (c.options.make_thumbnail && !c.save.screenshot.empty()) {
    if (auto png = encode_png_rgb(c.save.screenshot, c.save.screenshot_width, c.save.screenshot_height)) {
      thumbnail = std::move(*png);
      c.count("thumbnail_encoded");
    } else {
      c.leave_out("thumbnail", "screenshot dimensions/bytes invalid for PNG encoding");
    }
  }
}

}  // namespace ziz::game
