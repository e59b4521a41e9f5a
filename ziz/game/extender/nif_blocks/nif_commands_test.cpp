/*
 * Tests the NIF block and JohnnyGuitar commands on a game built from sample data, with hand-made
 * models put straight into game.nif_blocks.models. The fixture's nif and jg helpers call the two
 * modules directly, while tests that need other commands go through call_function_by_name. Calls
 * within a test share one game, so edits add up and the positions checked in edit_log depend on
 * the order of the calls before them.
 */
#include "ziz/game/extender/nif_blocks/nif_commands.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/nif_tree.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using script::CommandResult;
using script::ScriptValue;

constexpr FormId REF = sample::ROCK_REF;

ScriptValue str(const char* s) { return ScriptValue::str(s); }
ScriptValue num(double x) { return ScriptValue::num(x); }
CommandResult number(double x) { return CommandResult{num(x)}; }
// Null arrays are compared by this id rather than through elements, whose at() throws for an id
// that is not stored.
const CommandResult NULL_ARRAY{ScriptValue::array(0)};

// The parent is a position in the list the block will be placed in, so it depends on the order in
// which a test lists its blocks.
NifBlock block(std::string name, std::optional<std::size_t> parent = std::nullopt) {
  NifBlock b;
  b.name = std::move(name);
  b.parent = parent;
  return b;
}

class NifCommands : public ::testing::Test {
 protected:
  testing::DataGame g{testing::DataParts{}};
  // Refers into g, so it must be declared after it: members are initialised in declaration order.
  Game& game = g.game;

  // Passes the receiver as one written in the script, the kind these commands use. With nullopt
  // the call has none, and its form becomes 0.
  CommandResult nif(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> receiver = REF) {
    return nif_blocks_commands(game, DispatchCall{CommandContext{}, name, receiver.has_value(), receiver.value_or(0), receiver, args});
  }
  // Passes the receiver as the calling script's own reference, with nothing written before the
  // command, which exercises the fallback of these commands.
  CommandResult jg(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> receiver = REF) {
    return jg_nif_commands(game, DispatchCall{CommandContext{}, name, false, 0, receiver, args});
  }
  // The values of an array the command answered, as numbers or texts.
  std::vector<ScriptValue> elements(const CommandResult& r) {
    const auto* v = std::get_if<ScriptValue>(&r.v);
    // An answer that is not an array also gives an empty list, so an empty result alone does not
    // show that an array came back.
    if (v == nullptr || !v->is_array()) return {};
    std::vector<ScriptValue> out;
    for (const auto& [key, value] : game.arrays.arrays.at(v->as_array()->id).entries) out.push_back(value);
    return out;
  }
  std::vector<std::string> names(const CommandResult& r) {
    std::vector<std::string> out;
    // An element that is not text becomes "?", which makes a comparison with expected names fail
    // visibly.
    for (const ScriptValue& v : elements(r)) out.push_back(v.as_str() ? v.as_str()->text : "?");
    return out;
  }
};

// No model is ever loaded: every command answers for a missing one, and the
// three transform setters still log their edits.
TEST_F(NifCommands, AnswersOfTheEmptyTree) {
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<CommandResult> result;  // none: an array [0]
  };
  // Three kinds of answer for a missing block appear here: the null array, a real array holding
  // just 0 from the two "alt" getters, and the number 0. The setter rows stand in the order
  // translation, rotation, scale, which the log positions below rely on.
  const Case cases[] = {
      {"getnifblocktranslation", {str("Bip01"), str("z")}, NULL_ARRAY},
      {"getnifblocktranslation", {str("Bip01"), num(1)}, NULL_ARRAY},
      {"getnifblockrotation", {str("Bip01")}, NULL_ARRAY},
      {"getchildblocks", {}, NULL_ARRAY},
      {"getnifblockparentnodes", {str("Bip01")}, NULL_ARRAY},
      {"getnifblocktranslationalt", {str("Bip01")}, std::nullopt},
      {"getnifblockrotationalt", {str("Bip01"), num(3)}, std::nullopt},
      {"getnifblockscale", {str("Bip01")}, number(0)},
      {"getnifblockflag", {str("Bip01"), num(0)}, number(0)},
      {"getmaterialpropertyvalue", {str("Bip01"), num(0)}, number(0)},
      {"modelhasblock", {ScriptValue::ref(REF), str("Bip01")}, number(0)},
      {"setnifblockflag", {str("Bip01"), num(0), num(1)}, number(0)},
      {"setmaterialpropertyvalue", {str("Bip01"), num(0), num(1)}, number(0)},
      {"renamenifblock", {str("Bip01"), str("X")}, number(0)},
      {"removenifblock", {str("Bip01")}, number(0)},
      {"setnifblocktranslation", {str("Bip01"), num(1), num(2), num(3)}, number(0)},
      {"setnifblockrotation", {str("Bip01"), num(90)}, number(0)},
      {"setnifblockscale", {str("Bip01")}, number(0)},
  };
  for (const Case& c : cases) {
    const CommandResult r = nif(c.name, c.args);
    if (c.result) {
      EXPECT_EQ(r, *c.result) << c.name;
    } else {
      EXPECT_EQ(elements(r), std::vector<ScriptValue>{num(0)}) << c.name;
    }
  }
  ASSERT_EQ(game.nif_blocks.edit_log.size(), 3u);  // the three setters, nothing else
  EXPECT_EQ(game.nif_blocks.edit_log[0].edit, (NifEdit{NifTranslation{"Bip01", REF, 1, 2, 3}}));
  // The scale row passed no number, so the 1 in the log is the setter's default.
  EXPECT_EQ(game.nif_blocks.edit_log[2].edit, (NifEdit{NifScale{"Bip01", REF, 1}}));
  // Without a receiver the scale edit is made for reference 0.
  EXPECT_EQ(nif("setnifblockscale", {str("Bip01"), num(2)}, std::nullopt), number(0));
  EXPECT_EQ(game.nif_blocks.edit_log.back().edit, (NifEdit{NifScale{"Bip01", 0, 2}}));
  // Inserted nodes still fill the form's list.
  EXPECT_EQ(nif("insertnode", {ScriptValue::ref(0), num(1), str("Bip01|Extra")}), number(0));
  // The answer was 0 because no model has the target, yet the entry was kept. The null reference
  // in the first argument made the receiver the form.
  ASSERT_EQ(game.runtime_nodes.at(REF).size(), 1u);
  EXPECT_EQ(game.runtime_nodes.at(REF)[0].text, "Bip01|Extra");
  // Flags 2 has its lowest bit clear and so removes the entry. It was the last one, and the form's
  // whole list goes with it.
  EXPECT_EQ(nif("insertnode", {ScriptValue::ref(0), num(2), str("Bip01|Extra")}), number(0));
  EXPECT_FALSE(game.runtime_nodes.contains(REF));
  // Names are matched byte for byte.
  EXPECT_EQ(nif("GetNifBlockScale", {str("Bip01")}), CommandResult{CommandResult::NotMine{}});
}

TEST_F(NifCommands, EditsOfABuiltModel) {
  // Positions are Root 0, Arm 1, Hand 2, arm 3 and Leg 4, with Hand below Arm. "Arm" and "arm"
  // differ only in case, which lets the test tell exact matches from folded ones.
  NifBlockList model{block("Root"), block("Arm", 0), block("Hand", 1), block("arm", 0), block("Leg", 0)};
  model[1].flags = 1;
  model[1].translation = {1, 2, 3};
  // Without a material on the block the material setter would change and log nothing.
  model[1].material = std::array<float, 9>{};
  // The key is the reference and the view; 0 is the view used when the call names none and the
  // receiver is not a split player.
  game.nif_blocks.models[{REF, 0}] = model;

  EXPECT_EQ(nif("getnifblockflag", {str("Arm"), num(-3)}), number(1));  // bit 0
  EXPECT_EQ(nif("getnifblockflag", {str("Arm"), num(40)}), number(0));  // bit 31
  EXPECT_EQ(nif("setnifblockflag", {str("Arm")}), number(0));           // clears bit 0
  EXPECT_EQ(nif("getnifblockflag", {str("Arm"), num(0)}), number(0));
  EXPECT_EQ(nif("getnifblocktranslation", {str("Arm"), str("y")}), number(2));
  // The leading 1 says that the block was found; the translation follows it.
  EXPECT_EQ(elements(nif("getnifblocktranslationalt", {str("Arm")})),
            (std::vector<ScriptValue>{num(1), num(1), num(2), num(3)}));
  // 8 is the last of the nine material positions; 9, asked for below, is refused and answers 0.
  EXPECT_EQ(nif("setmaterialpropertyvalue", {str("Arm"), num(8), num(0.5)}), number(0));
  EXPECT_EQ(nif("getmaterialpropertyvalue", {str("Arm"), num(8)}), number(0.5));
  EXPECT_EQ(nif("getmaterialpropertyvalue", {str("Arm"), num(9)}), number(0));

  // Parents come nearest first.
  EXPECT_EQ(names(nif("getnifblockparentnodes", {str("Hand")})), (std::vector<std::string>{"Arm", "Root"}));
  // Hand is listed although it is a grandchild, and Root itself is left out.
  EXPECT_EQ(names(nif("getchildblocks", {str("Root")})), (std::vector<std::string>{"Arm", "Hand", "arm", "Leg"}));
  EXPECT_EQ(nif("modelhasblock", {ScriptValue::ref(REF), str("arm")}), number(1));
  EXPECT_EQ(nif("modelhasblock", {ScriptValue::ref(REF), str("ARM")}), number(0));  // no case folding here

  // Removing a block takes its subtree; the rest keep their order and parents.
  EXPECT_EQ(nif("removenifblock", {str("ARM")}), number(1));  // no exact name: the first folded match
  // An empty name lists the whole model. Hand went with Arm, the first of the two folded matches,
  // while "arm" stayed.
  EXPECT_EQ(names(nif("getchildblocks", {})), (std::vector<std::string>{"Root", "arm", "Leg"}));
  // Leg moved from position 4 to 2 when the list was shortened, and its parent link must still
  // lead to Root.
  EXPECT_EQ(names(nif("getnifblockparentnodes", {str("Leg")})), (std::vector<std::string>{"Root"}));
  EXPECT_EQ(nif("renamenifblock", {str("Leg"), str("Foot")}), number(1));
  EXPECT_EQ(nif("modelhasblock", {ScriptValue::ref(REF), str("Foot")}), number(1));
  EXPECT_EQ(nif("removenifblock", {str("Root")}), number(1));
  // The model is still loaded but has no blocks left, so the list is empty.
  EXPECT_EQ(names(nif("getchildblocks", {})), std::vector<std::string>{});

  // Each edit went to the log: flag, material, removal, rename, removal.
  ASSERT_EQ(game.nif_blocks.edit_log.size(), 5u);
  EXPECT_EQ(game.nif_blocks.edit_log[1].edit, (NifEdit{NifMaterialValue{"Arm", 8, REF, 0.5f}}));
  EXPECT_EQ(game.nif_blocks.edit_log[3].edit, (NifEdit{NifRename{"Leg", "Foot", REF}}));
}

TEST_F(NifCommands, JohnnyGuitarAnswers) {
  // The empty tree.
  EXPECT_EQ(elements(jg("getnibound", {})), std::vector<ScriptValue>{});
  // Without a receiver the answer is the null array itself.
  EXPECT_EQ(jg("getnibound", {}, std::nullopt), NULL_ARRAY);
  EXPECT_EQ(jg("get3ddistancetoninode", {str("A"), num(1)}), number(0));
  EXPECT_EQ(jg("getalphapropertyvalue", {str("A"), num(5)}), number(0));
  EXPECT_EQ(jg("setswitchnodeindex", {str("A"), num(1)}), number(0));
  // A switch command that finds no block leaves no log entry, in contrast to the transform setters
  // of the other module.
  EXPECT_TRUE(game.nif_blocks.edit_log.empty());
  EXPECT_EQ(jg("getsequenceanimgroup", {num(0)}, std::nullopt), number(-1));

  NifBlockList model{block("Root"), block("Switch", 0), block("A", 1), block("B", 1), block("C", 1)};
  model[0].extra.emplace().alpha_present = true;
  // 300 does not fit in eight bits: 300 - 256 = 44, the value the getter answers below.
  model[0].extra->alpha_threshold = 300;
  model[1].extra.emplace().particle_present = true;
  model[1].extra->particle_values[20] = 7;
  game.nif_blocks.models[{REF, 0}] = model;
  EXPECT_EQ(elements(jg("getnibound", {str("Nope")})), (std::vector<ScriptValue>{num(0), num(0), num(0), num(0)}));
  EXPECT_EQ(jg("getalphapropertyvalue", {str("Root"), num(5)}), number(44));  // the low eight bits
  // Position 20 holds 7, yet this command answers 0 for it; the value is reached through the spawn
  // rate command on the next line.
  EXPECT_EQ(jg("getnipsysmodifiervalue", {str("Switch"), num(20)}), number(0));
  EXPECT_EQ(jg("getparticleemitterspawnrate", {str("Switch")}), number(7));

  EXPECT_EQ(jg("setswitchnodeindex", {str("Switch"), num(1)}), number(0));
  const NifBlockList& now = game.nif_blocks.models.at({REF, 0});
  // Index 1 selects the second child, B. Bit 0 is set on A and C and stays clear on B.
  EXPECT_EQ(now[2].flags & 1, 1u);
  EXPECT_EQ(now[3].flags & 1, 0u);
  EXPECT_EQ(now[4].flags & 1, 1u);
  // One entry per child of the switch, so entry 1 belongs to B.
  ASSERT_EQ(game.nif_blocks.edit_log.size(), 3u);
  EXPECT_EQ(game.nif_blocks.edit_log[1].edit, (NifEdit{NifSwitchChild{"Switch", 1, REF, 0}}));

  // Refresh requests and the camera.
  // A refresh joins the appearance changes the race and face functions
  // append to, once per call.
  using Changes = std::vector<std::pair<FormId, std::uint8_t>>;
  EXPECT_EQ(jg("update3dalt", {num(16)}), number(1));
  EXPECT_EQ(game.appearance_changes, Changes{});
  EXPECT_EQ(jg("update3dalt", {num(1)}), number(1));
  EXPECT_EQ(jg("update3dalt", {num(3)}), number(1));
  // The call with 16 answered 1 but added nothing. The calls with 1 and 3 added one entry each,
  // although 3 has two bits set.
  EXPECT_EQ(game.appearance_changes, (Changes{{REF, 0}, {REF, 0}}));
  EXPECT_EQ(jg("update3dalt", {}), number(0));
  EXPECT_EQ(jg("updatescenegraph", {num(-1)}), number(0));
  // This call comes before render_camera is set, and its answer is all zeros.
  EXPECT_EQ(elements(jg("worldtoscreen", {num(0), num(100), num(0)})),
            (std::vector<ScriptValue>{num(0), num(0), num(0), num(0)}));
  game.render_camera = Camera{1, 2, 3, 0, 0, 0, 1, 1, 1};
  // With the argument 1 the answer is zeros even though a camera is set; without an argument it is
  // the camera's position.
  EXPECT_EQ(elements(jg("getcameratranslation", {num(1)})), (std::vector<ScriptValue>{num(0), num(0), num(0)}));
  EXPECT_EQ(elements(jg("getcameratranslation", {})), (std::vector<ScriptValue>{num(1), num(2), num(3)}));

  EXPECT_EQ(jg("setcamerarotate", {num(1), num(2), num(45), ScriptValue::ref(REF)}), number(0));
  // Axes count from 1 in the script, so axis 2 is rotate[1]. The reference given as the last
  // argument turned follow on.
  EXPECT_TRUE(game.camera_overrides.rotate[1] && game.camera_overrides.follow);
  EXPECT_EQ(jg("setcamerarotate", {num(1), num(4), num(45)}), number(0));  // axis 4: nothing
  EXPECT_FALSE(game.camera_overrides.rotate[2]);
  EXPECT_EQ(jg("setcamerarotate", {num(0), num(2)}), number(0));
  // A first argument of 0 switches the axis off again and clears follow with it.
  EXPECT_FALSE(game.camera_overrides.rotate[1] || game.camera_overrides.follow);
  // The trailing space makes this a different name; names are not trimmed before the match.
  EXPECT_EQ(jg("getnibound ", {}), CommandResult{CommandResult::NotMine{}});
}

// A point behind the camera: modes 0 and 1 pull it onto the screen's edge,
// every other mode, a negative one too, leaves it where it falls.
TEST_F(NifCommands, WorldToScreenModesOtherThanTheEdgeOnesLeaveThePoint) {
  const Camera camera{0, 0, 0, 0, 0, 0, 1, 1, 0};
  game.render_camera = camera;
  const std::array<float, 3> behind{30, -100, 10};
  struct Case {
    double mode;
    std::uint32_t edge;
  };
  // Pairs a script mode with the edge value world_to_screen should get: 0 and 1 pass through, the
  // rest become 2. The values of five billion lie outside 32 bits and must not turn into 0 or 1 on
  // conversion.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-1, 2}, {-5e9, 2}, {5e9, 2}};
  for (const Case& c : cases) {
    const ScreenPoint p = world_to_screen(camera, behind, c.edge);
    // The expected point comes from world_to_screen itself, so this checks how modes are mapped,
    // not the projection. The leading 0 belongs to a point behind the camera.
    EXPECT_EQ(elements(jg("worldtoscreen", {num(behind[0]), num(behind[1]), num(behind[2]), num(c.mode)})),
              (std::vector<ScriptValue>{num(0), num(p.sx), num(p.sy), num(p.depth)}))
        << "mode " << c.mode;
  }
  // The edge modes and the others do differ for this point.
  EXPECT_NE(world_to_screen(camera, behind, 0).sx, world_to_screen(camera, behind, 2).sx);
}

TEST_F(NifCommands, SequencesFollowTheAnimationOverrides) {
  // Keyed by reference and view, 1 being first person for the player. The paths mix slash styles
  // and letter case on purpose of the matching tested below.
  auto& files = game.anim_overrides.override_files;
  files[{REF, 0}] = {"Characters\\_Male\\Custom\\Reload.KF", "meshes/x/idle2.kf"};
  files[{0x14, 1}] = {"first.kf"};
  struct Case {
    const char* sequence;
    FormId receiver;
    bool first_person;
    double expected;
  };
  const Case cases[] = {
      {"reload", REF, false, 1},  // the file's name without folders and ".kf", without case
      {"IDLE2", REF, false, 1},
      {"characters\\_male\\custom\\reload.kf", REF, false, 1},  // the whole path
      {"custom", REF, false, 0},
      {"reload.kf", REF, false, 0},
      {"first", 0x14, true, 1},  // the player's current view only
      {"first", 0x14, false, 0},
  };
  for (const Case& c : cases) {
    // Set for each row, since the rows share one game and the player's view decides which list is
    // read.
    game.first_person = c.first_person;
    EXPECT_EQ(jg("isnisequenceactive", {str(c.sequence)}, c.receiver), number(c.expected)) << c.sequence;
  }
  // A weapon sequence of an actor without an action is told by its alert.
  EXPECT_EQ(jg("getsequenceanimgroup", {num(4)}), number(-1));
  // The same call answered -1 just before; the alert alone changes it to 24.
  actor_entry_mut(game, REF).alerted = true;
  EXPECT_EQ(jg("getsequenceanimgroup", {num(4)}), number(24));
}

// The animation state an actor plays decides its sequences: the weapon
// action's group (a reload takes the held or recorded weapon's reload
// animation) and the group the state names.
TEST(NifSequences, AnimGroupsFollowTheAnimationStateTheGameKeeps) {
  testing::DataParts parts;
  // "Jump" is a prefix of "JumpStart" with another number, so a match on the beginning of a name
  // would give 3 where 7 is wanted.
  parts.data.script_library.script_var_names["anim_group"] = {{0, "Idle"}, {3, "Jump"}, {7, "JumpStart"}};
  testing::DataGame g{parts};
  Game& game = g.game;
  const auto ask = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(game, CommandContext{}, name, true, REF, args);
  };
  // Replaces the whole animation state, so nothing of an earlier row's state remains.
  const auto plays = [&](std::optional<std::string> group, std::int8_t action) {
    AnimationState state;
    state.current = std::move(group);
    state.action = action;
    game.animation_states.insert_or_assign(REF, std::move(state));
  };
  // Gives the reload rows a held weapon whose reload animation can be read.
  actor_entry_mut(game, REF).drawn_weapon = sample::PISTOL;
  // Writes the weapon's field only when the row gives a value. A value once written stays for the
  // rows that follow, so their order matters.
  const auto reload = [&](std::optional<double> animation) {
    if (animation) (void)set_form_field(game.field_edits, sample::PISTOL, "DNAM/reload_animation", num(*animation));
  };
  struct Case {
    std::optional<std::string> group;
    std::int8_t action;
    std::optional<double> reload_animation;
    double type;
    double want;
  };
  // In the reload rows 5.7 loses its fraction and gives 200 + 5 = 205, while 23 and -1 both give
  // 200. Jump groups answer to type 1 and Idle to type 0; a group asked for under the other type
  // gives -1. With no group at all, type 0 still answers 0.
  const Case cases[] = {
      {std::nullopt, 0, std::nullopt, 4, 24},
      {std::nullopt, 1, std::nullopt, 4, 25},
      {std::nullopt, 8, std::nullopt, 4, 223},
      {std::nullopt, 10, 5.7, 4, 205},  // the recorded weapon's reload animation
      {std::nullopt, 10, 23, 4, 200},
      {std::nullopt, 10, -1, 4, 200},
      {std::nullopt, 9, std::nullopt, 4, -1},
      {std::nullopt, -1, std::nullopt, 4, -1},  // no action and no alert
      {"JumpStart", -1, std::nullopt, 1, 7},
      {"JumpStart", -1, std::nullopt, 0, -1},
      {"JUMP", -1, std::nullopt, 1, 3},
      {"Jump", -1, std::nullopt, 0, -1},
      {"idle", -1, std::nullopt, 0, 0},
      {"idle", -1, std::nullopt, 1, -1},
      {std::nullopt, -1, std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    plays(c.group, c.action);
    reload(c.reload_animation);
    EXPECT_EQ(ask("getsequenceanimgroup", {num(c.type)}), number(c.want))
        << c.group.value_or("-") << " " << int{c.action} << " " << c.type;
  }
  plays("JumpStart", -1);
  // The whole name must match, ignoring case: "jumpstart" is active while "Jump", only its
  // beginning, is not.
  EXPECT_EQ(ask("isnisequenceactive", {str("jumpstart")}), number(1));
  EXPECT_EQ(ask("isnisequenceactive", {str("Jump")}), number(0));
}

// Without a loaded model the block is looked for in the mesh file, which
// the host reads by its game path: a model path that a script set to climb
// out of "meshes\" is never handed to it.
TEST_F(NifCommands, MeshFilesOutsideTheGameFoldersAreNeverAskedFor) {
  std::vector<std::string> asked;
  FileSettings settings;
  // Notes each path the host is asked for and reports no file, so the commands take their branch
  // for an unreadable mesh.
  settings.read_hook = std::make_shared<const ReadHook>([&](std::string_view path) -> std::optional<FileBytes> {
    asked.emplace_back(path);
    return std::nullopt;
  });
  set_file_settings(std::move(settings));
  const auto call = [&](std::string_view name, std::initializer_list<ScriptValue> args, bool on_ref) {
    return call_function_by_name(game, CommandContext{}, name, on_ref, on_ref ? REF : 0, args);
  };
  // Two paths that climb with "..", one with a drive letter, and an ordinary one that shows the
  // hook is reached at all.
  for (const char* model : {"..\\..\\Fallout.ini", "a\\..\\..\\..\\x.nif", "C:\\x.nif", "Clutter\\Cup.nif"}) {
    SCOPED_TRACE(model);
    // Setting the path answers 1 for all four, so the refusal has to come when the file is to be
    // read.
    EXPECT_EQ(call("setmodelpath", {str(model), ScriptValue::ref(REF)}, false), number(1));
    EXPECT_EQ(call("modelhasblock", {ScriptValue::ref(REF), str("Bip01")}, false), number(0));
    EXPECT_EQ(call("getnifblocknumverticles", {str("Bip01")}, true), number(-1));
  }
  // The hook holds a reference to the local list asked, so it must be taken out before the test
  // ends.
  set_file_settings({});
  // The ordinary path appears twice because modelhasblock and getnifblocknumverticles each ask for
  // it; the other three paths never appear.
  EXPECT_EQ(asked, (std::vector<std::string>{"meshes\\Clutter\\Cup.nif", "meshes\\Clutter\\Cup.nif"}));
}

}  // namespace
}  // namespace ziz::game
