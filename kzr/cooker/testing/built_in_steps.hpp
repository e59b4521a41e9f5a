/*
 * Gives the exact lines that the built-in step list must print, made from a table of name, tool
 * and argument text. The lines are put together here with their own padding and optional mark,
 * without calling the parser or formatter under test, so a mistake there is not copied into the
 * expected result. The step list test compares the whole vector, so order, count and spacing all
 * matter.
 */
#pragma once
// The built-in step list as `--list` must print it.

#include <algorithm>
#include <string>
#include <vector>

namespace kzr::cooker::testing {

// The built-in list, step by step.
struct BuiltIn {
  // Bare name without the "?" mark, which is added when the line is built.
  const char* name;
  const char* tool;
  // All arguments as one text, with single spaces between them and the placeholders unfilled,
  // since it goes into the line as it stands.
  const char* args;
};
// Rows follow the order of the built-in step text: a step added, moved or renamed there needs the
// same change at the same place here, or the comparison fails.
inline constexpr BuiltIn BUILT_IN[] = {
    {"logic", "@logic", "{data} {logic} {plugins}"},
    {"gamesnap", "kzr-gamesnap", "{logic} {esm} {out}/game.snap {plugins}"},
    {"world", "kzr-cook", "{data} {nif} {out} --all --lod --sky --water --places --ui --map --sounds {plugins}"},
    {"worlds", "kzr-cook", "{data} {nif} {out} --radius -1 --worlds --dlc {plugins}"},
    {"places", "kzr-cook", "{data} {nif} {out} --radius -1 --places --worlds-meta --dlc {plugins}"},
    {"interiors", "kzr-cook", "{data} {nif} {out} --radius -1 --interiors 5000 {plugins}"},
    {"collision", "kzr-cook", "{data} {nif} {out} --all --only-collision {plugins}"},
    {"lamps", "kzr-cook", "{data} {nif} {out} --radius -1 --lights {plugins}"},
    {"actors", "kzr-actors", "{data} {esm} {nif} {out} {plugins}"},
    {"hostility", "kzr-hostility", "{logic} {esm} {out} {plugins}"},
    {"weapons", "kzr-actors", "{data} {esm} {nif} {out} --weapons {plugins}"},
    {"scopes", "kzr-actors", "{data} {esm} {nif} {out} --scopes {plugins}"},
    {"blastfx", "kzr-actors", "{data} {esm} {nif} {out} --explosion-fx {plugins}"},
    {"firstperson", "kzr-actors", "{data} {esm} {nif} {out} --firstperson WeapNV9mmPistol {plugins}"},
    {"arms", "kzr-actors", "{data} {esm} {nif} {out} --arms {plugins}"},
    {"pipboy", "kzr-actors", "{data} {esm} {nif} {out} --pipboy {plugins}"},
    {"footsteps", "kzr-actors", "{data} {esm} {nif} {out} --footsteps {plugins}"},
    {"loot", "kzr-actors", "{data} {esm} {nif} {out} --loot {plugins}"},
    {"furniture", "kzr-actors", "{data} {esm} {nif} {out} --furniture {plugins}"},
    {"loose", "kzr-actors", "{data} {esm} {nif} {out} --loose {plugins}"},
    {"opening", "kzr-actors", "{data} {esm} {nif} {out} --opening {plugins}"},
    {"objects", "kzr-actors", "{data} {esm} {nif} {out} --objects {plugins}"},
    {"lockpick", "kzr-actors", "{data} {esm} {nif} {out} --lockpick {plugins}"},
    {"spawns", "kzr-actors", "{data} {esm} {nif} {out} --spawns {plugins}"},
    {"gore", "kzr-actors", "{data} {esm} {nif} {out} --gore {plugins}"},
    {"destruct", "kzr-actors", "{data} {esm} {nif} {out} --destruct {plugins}"},
    {"idles", "kzr-actors", "{data} {esm} {nif} {out} --idles {plugins}"},
    {"creatureattacks", "kzr-actors", "{data} {esm} {nif} {out} --creature-attacks {plugins}"},
    {"soun", "kzr-actors", "{data} {esm} {nif} {out} --soun {plugins}"},
    {"imads", "kzr-actors", "{data} {esm} {nif} {out} --imads {plugins}"},
    {"weatherfx", "kzr-actors", "{data} {esm} {nif} {out} --weatherfx {plugins}"},
    {"creator", "kzr-actors", "{data} {esm} {nif} {out} --creator {plugins}"},
    {"toggled", "kzr-cook", "{data} {nif} {out} --radius -1 --toggled {plugins}"},
    {"animated", "kzr-cook", "{data} {nif} {out} --radius -1 --animated {plugins}"},
    {"navcook", "kzr-navcook", "{data} {esm} {out} {plugins}"},
    {"navpieces", "kzr-navpieces", "{data} {esm} {out} {plugins}"},
    {"dialogue", "kzr-dialogue", "{data} {esm} {out} {plugins}"},
    {"music", "kzr-music", "{data} {esm} {out} {plugins}"},
    {"radio", "kzr-radio", "{data} {esm} {out} {plugins}"},
    {"loading", "kzr-loading", "{data} {out} --menu {esm} {plugins}"},
    {"lockmat", "kzr-actors", "--lockpick-material {data} {out}"},
    {"achievements", "@achievements", "{out}"},
    {"voices", "kzr-voices", "{data} {out} {plugins}"},
    {"lips", "kzr-lips", "{data} {out} {plugins}"},
    {"voicepak", "kzr-voicepak", "{out}"},
    {"texpak", "kzr-texpak", "{out}"},
};

inline std::vector<std::string> built_in_list() {
  std::vector<std::string> lines;
  for (const auto& b : BUILT_IN) {
    std::string name = b.name;
    // The table has no field for this; the mark hangs on this one name, so another optional step
    // needs its own condition here.
    bool optional = name == "achievements";
    // The maximum keeps a longer name from being cut: a plain 12 would turn "creatureattacks" into
    // "creatureatta". The resize counts bytes, which equal characters here because the names in
    // the table are ASCII.
    name.resize(std::max<size_t>(name.size(), 12), ' ');
    // For "radio" this gives a space, the name with 7 spaces of padding, one separating space,
    // then "kzr-radio {data} {esm} {out} {plugins}".
    lines.push_back(std::string(optional ? "?" : " ") + name + " " + b.tool + " " + b.args);
  }
  return lines;
}

}  // namespace kzr::cooker::testing
