// The HUD main menu built from menu XML, with pending inputs applied to it.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "testing/data_fixture.hpp"
#include "testing/menu_host.hpp"
#include "ziz/game/menus/hud.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using ui::TileId;
// Fed to the meters as a value that is no number; they are expected to come out as empty as at
// zero.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Every laid-out and switched element, and the parts the value copies fill.
// A ":N" part counts from the last child of the name: ":1" is the first of two.
constexpr const char* HUD_XML = R"(
<rect name="HitPoints"><rect name="meter"><_TMRHudTemplate>1</_TMRHudTemplate></rect>
  <rect name="compass_window">
    <rect name="compass_icon_group"><_TMRHudTemplate>1</_TMRHudTemplate>
      <template name="template_compass_icon_marker"><image name="x"><visible>1</visible></image></template>
      <image name="compass_icon"><_TMRHudTemplate>template_compass_icon_marker</_TMRHudTemplate></image>
    </rect>
    <rect name="compass_icon_group"><_TMRHudTemplate>1</_TMRHudTemplate></rect>
  </rect>
</rect>
<rect name="ActionPoints"><rect name="meter"><_TMRHudTemplate>1</_TMRHudTemplate></rect>
  <rect name="meter"><_TMRHudTemplate>1</_TMRHudTemplate></rect></rect>
<rect name="HardcoreMode"><text name="Dehydration"/><text name="Hunger"/><text name="Sleep"/><text name="Rads"/>
  <text name="LMBs"/></rect>
<rect name="SneakMeter"><nif name="sneak_nif"><string>old</string></nif></rect>
<rect name="ReticleCenter"/><rect name="EnemyHealth"><image name="meter"><_TMRHudTemplate>1</_TMRHudTemplate></image>
  <text name="justify_center_text"><_TMRHudTemplate>1</_TMRHudTemplate></text>
  <text name="text"><_TMRHudTemplate>1</_TMRHudTemplate><string>Enemy</string><font>3</font></text></rect>
<rect name="QuestReminder"/><rect name="Messages"/>
<rect name="Info"><text name="text"><string>plain</string></text><text name="Text"><_TMRHudTemplate>1</_TMRHudTemplate></text></rect>
<rect name="Hokeys"/><rect name="Region_Location"/>
<rect name="XPMeter"><text name="XPPointer"/><text name="XPAmount"/><text name="XPLevelUp"/><text name="text"><string>xp</string></text></rect>
<rect name="RadiationMeter"><image name="radiation_pointer"/></rect><rect name="BreathMeter"/>
<rect name="Explosive_positioning_rect"/><rect name="crippled_limb_indicator"/><rect name="DDTIcon"/>
<rect name="DDTIconEnemy"/><rect name="DDTIconEnemyAP"/><text name="AmmoTypeLabel"/><rect name="CNDArrows"/>
<text name="Subtitles"/>
)";

// Each test gets its own game and a fresh HUD. The reference ui points into g, so g has to stay
// declared before it. No screen size is set here, so a test that checks the layout must call
// screen() first.
struct Hud : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  ui::Ui& ui = *g.game.ui;
  TileId hud;

  // The menu tile is pushed onto the roots so that paths beginning with "HUDMainMenu" can be
  // resolved. An unexpected message while the XML is injected is reported here, in every test,
  // instead of surfacing later as a missing tile.
  Hud() {
    hud = ui::add_tile(ui, "menu", "HUDMainMenu", std::nullopt);
    ui.roots.push_back(hud);
    testing::MenuHost host;
    EXPECT_TRUE(ui::inject_text(ui, host, "HUDMainMenu", HUD_XML));
    EXPECT_EQ(ui.messages, std::vector<std::string>{});
  }
  // Sets both sizes, because the layout is skipped when either is missing or zero.
  void screen(double w, double h) {
    ui::set_trait(ui, *ui.screen_tile, "width", w);
    ui::set_trait(ui, *ui.screen_tile, "height", h);
  }
  // Replaces the pending input and applies it at once, as a UI command would. The measuring
  // function is null, so a test that needs text widths has to build its own PendingHud.
  void apply(HudFlags flags, HudInput input = {}) {
    menu_ui(g.game).pending_hud = PendingHud{std::move(input), nullptr, flags};
    apply_pending_hud(g.game);
  }
  // A missing trait reads as -12345, which no case expects, so it can't pass for a real 0.
  double at(std::string_view path) {
    return ui::trait_number_at_path(ui, std::string("HUDMainMenu/").append(path)).value_or(-12345);
  }
  std::string text(std::string_view path) {
    const ui::Trait* t = ui::trait_at_path(ui, std::string("HUDMainMenu/").append(path));
    return t ? ui::value_to_text(t->value) : "<none>";
  }
};

// Indexes must lie in 0..17: they go into the array unchecked.
HudFlags flags_on(std::initializer_list<int> on) {
  HudFlags f{};
  for (int i : on) f[static_cast<std::size_t>(i)] = true;
  return f;
}

// A screen size is set so that the layout could run; the missing x shows that it didn't.
TEST_F(Hud, NoPendingInputChangesNothing) {
  screen(1280, 720);
  const std::uint64_t tick = ui.tick;
  apply_pending_hud(g.game);
  EXPECT_EQ(ui.tick, tick);
  EXPECT_EQ(text("HitPoints/x"), "<none>");
}

// The virtual screen is 960 high divided by the scale, and its width follows the screen shape: 960
// * 1280 / 720 = 1706.67. HitPoints keeps 157 from the bottom at all three scales (960 - 157 =
// 803, 480 - 157 = 323, 9600 - 157 = 9443), and ActionPoints keeps 386 from the right edge (1706 -
// 386 = 1320, 853 - 386 = 467).
TEST_F(Hud, LayoutFollowsTheScreenShapeAndScale) {
  struct Case {
    double scale;
    const char* path;
    double want;
  };
  // 1280 x 720: the virtual width 1706.67 puts the right edge at 1706 and the centre at 853.
  const Case cases[] = {
      {1, "ActionPoints/x", 1320}, {1, "Subtitles/x", 453},      {1, "HitPoints/x", 40},
      {1, "HitPoints/y", 803},     {1, "ReticleCenter/x", 818.5}, {1, "ReticleCenter/y", 439.5},
      {1, "SneakMeter/x", 853},    {1, "CNDArrows/x", 1453},      {1, "CNDArrows/height", 20},
      {1, "Hokeys/y", 483},        {1, "Subtitles/y", 660},
      // Scale 2: a 480-high screen lifts bottom rows by 480, centred ones by 240.
      {2, "HitPoints/y", 323},     {2, "Info/y", 580},            {2, "SneakMeter/y", 30},
      {2, "ActionPoints/x", 467},  {2, "Subtitles/y", 420},
      // Scale 0 counts as 0.1: the screen is 9600 high.
      {0, "HitPoints/y", 9443},    {0, "QuestReminder/y", 200},
  };
  // The cases share one HUD, so each pass also shows that a new scale overwrites the positions
  // left by the one before.
  for (const Case& c : cases) {
    screen(1280, 720);
    HudInput in;
    in.ui_scale = c.scale;
    apply(flags_on({0}), in);
    EXPECT_EQ(at(c.path), c.want) << c.path << " at scale " << c.scale;
  }
}

// Positions depend on both screen sizes, while visibility, alpha and the fixed CNDArrows height do
// not and must still be written.
TEST_F(Hud, WithoutAScreenSizeNothingMovesButTheRestIsWritten) {
  ui::set_trait(ui, *ui.screen_tile, "height", 720.0);  // no width
  HudInput in;
  in.radiation_text = "RADS";
  in.sneak_text = std::nullopt;
  apply(flags_on({0, 2, 3}), in);
  EXPECT_EQ(text("HitPoints/x"), "<none>");
  EXPECT_EQ(at("HitPoints/visible"), 2);
  EXPECT_EQ(at("SneakMeter/sneak_nif/alpha"), 255);
  EXPECT_EQ(text("SneakMeter/sneak_nif/string"), "old");  // absent text keeps the old one
  EXPECT_EQ(at("CNDArrows/height"), 20);
  // A zero height has to be treated like a missing one, since the virtual width comes from
  // dividing by it.
  screen(1280, 0);
  apply(flags_on({0}));
  EXPECT_EQ(text("HitPoints/x"), "<none>");
}

// The visible trait carries a different number for different elements, not just 0 or 1, so the
// cases compare exact values.
TEST_F(Hud, VisibilityBitsByFlags) {
  struct Case {
    HudFlags flags;
    const char* element;
    double want;
  };
  // Flag 0 switches the whole HUD and flag 2 gates some elements, such as the meters, but not
  // Messages. The set named hidden turns on 1, 2 and 4 without 0, to show that none of them
  // overrides a missing flag 0.
  const HudFlags all = flags_on({0, 2}), ungated = flags_on({0}), hidden = flags_on({2, 1, 4});
  const Case cases[] = {
      {all, "ActionPoints", 1},        {all, "HitPoints", 2},          {all, "RadiationMeter", 4},
      {all, "QuestReminder", 16},      {all, "Region_Location", 32},   {all, "ReticleCenter", 0},
      {all, "SneakMeter", 128},        {all, "Messages", 256},         {all, "Info", 512},
      {all, "Subtitles", 1024},        {all, "XPMeter", 4096},         {all, "BreathMeter", 8192},
      {all, "crippled_limb_indicator", 32768}, {all, "HardcoreMode", 65536}, {all, "EnemyHealth", 1},
      {all, "AmmoTypeLabel", 1},       {all, "CNDArrows", 1},
      {ungated, "ActionPoints", 0},    {ungated, "HitPoints", 0},      {ungated, "RadiationMeter", 0},
      {ungated, "AmmoTypeLabel", 0},   {ungated, "CNDArrows", 0},      {ungated, "Messages", 256},
      {flags_on({0, 4}), "ReticleCenter", 64}, {flags_on({0, 1, 4}), "ReticleCenter", 0},
      {flags_on({0, 1}), "EnemyHealth", 8},
      {hidden, "HardcoreMode", 0},     {hidden, "HitPoints", 0},       {hidden, "EnemyHealth", 0},
  };
  // Nothing is reset between cases, so an element shown by an earlier one must be written back to
  // 0, not merely left alone.
  for (const Case& c : cases) {
    apply(c.flags);
    EXPECT_EQ(at(std::string(c.element) + "/visible"), c.want) << c.element;
  }
  // The menu tile's own trait is read directly, because at() only builds paths below it.
  apply(flags_on({2}));
  EXPECT_EQ(ui::trait_number(ui, hud, "visible"), 0);
}

// A full health or action point meter is 296 wide, and 1.7 is held to that. Half health gives 144,
// not the exact half of 148. The action point meter keeps its right edge at 326 (326 - 296 = 30),
// and the enemy meter stays centred on 171 (171 - 112 / 2 = 115).
TEST_F(Hud, MetersPromptAndEnemyValues) {
  struct Case {
    double health, ap, enemy, rads;
    double hp_width, ap_width, ap_x, enemy_width, enemy_x, pointer_x;
  };
  const Case cases[] = {
      {0.5, 1, 0.5, 2000, 144, 296, 30, 112, 115, 315},
      {1.7, 0, 0, -5, 296, 0, 326, 0, 171, 15},
      {NaN, NaN, NaN, NaN, 0, 0, 326, 0, 171, 15},
  };
  for (const Case& c : cases) {
    HudInput in;
    in.health = c.health;
    in.action_points = c.ap;
    in.enemy_health = c.enemy;
    in.enemy_name = "Raider";
    in.rads = c.rads;
    apply(flags_on({0, 5, 12}), in);
    EXPECT_EQ(at("HitPoints/meter/width"), c.hp_width) << c.health;
    EXPECT_EQ(at("HitPoints/meter/x"), 20);
    // The action points fill the first of the two meters. The second takes ap_meter_0, which is
    // absent in this loop and so leaves it at width 0.
    EXPECT_EQ(ui::trait_number(ui, *ui::find_tile_from(ui, hud, "ActionPoints/meter:1"), "width"), c.ap_width);
    EXPECT_EQ(ui::trait_number(ui, *ui::find_tile_from(ui, hud, "ActionPoints/meter:1"), "x"), c.ap_x);
    EXPECT_EQ(ui::trait_number(ui, *ui::find_tile_from(ui, hud, "ActionPoints/meter:0"), "width"), 0);
    EXPECT_EQ(at("EnemyHealth/meter/width"), c.enemy_width);
    EXPECT_EQ(at("EnemyHealth/meter/x"), c.enemy_x);
    EXPECT_EQ(at("EnemyHealth/meter/visible"), 1);
    EXPECT_EQ(text("EnemyHealth/justify_center_text/string"), "Raider");
    EXPECT_EQ(at("RadiationMeter/radiation_pointer/x"), c.pointer_x);
  }
  // This input names no enemy and flag 12 is off, so the enemy meter shown by the loop must be
  // hidden again.
  HudInput none;
  none.ap_meter_0 = 0.51;
  apply(flags_on({0, 5}), none);
  EXPECT_EQ(at("EnemyHealth/meter/visible"), 0);
  EXPECT_EQ(ui::trait_number(ui, *ui::find_tile_from(ui, hud, "ActionPoints/meter:0"), "width"), 30);
}

// With no screen size the layout leaves positions alone, so y shows the prompt's effect first and
// then the stored base. The base is changed to 600 by hand so that the result can't be left over
// from the first apply.
TEST_F(Hud, SubtitlesFollowThePromptOrTheirLastBase) {
  HudInput in;
  in.info_prompt = InfoPrompt{};
  in.info_height = 40;
  apply(flags_on({0, 9}), in);
  EXPECT_EQ(at("Subtitles/y"), 612);
  ui::set_trait(ui, *ui::find_tile_from(ui, hud, "Subtitles"), "_TMRSubtitleY", 600.0);
  apply(flags_on({0}));
  EXPECT_EQ(at("Subtitles/y"), 600);
}

// The stages cover none (0), a low one (2) and two high ones (5 and 7). At the pulse's top the
// visible needs all have alpha 255, so the colour is what tells the stages apart: 1 for stage 2, 2
// for stages 5 and 7.
TEST_F(Hud, HardcoreNeedsByStage) {
  HudInput in;
  in.need_stage = {0, 2, 5, 7};
  in.clock = 0;  // the pulse is at its top, 255
  in.hardcore = true;
  in.limb_crippled = {true, true, false, false, false, false};
  in.hunger_text = "H";
  apply(flags_on({0}), in);
  EXPECT_EQ(at("HardcoreMode/Dehydration/alpha"), 0);
  EXPECT_EQ(at("HardcoreMode/Hunger/alpha"), 255);
  EXPECT_EQ(at("HardcoreMode/Hunger/systemcolor"), 1);
  EXPECT_EQ(at("HardcoreMode/Sleep/alpha"), 255);
  EXPECT_EQ(at("HardcoreMode/Sleep/systemcolor"), 2);
  EXPECT_EQ(at("HardcoreMode/Rads/systemcolor"), 2);
  EXPECT_EQ(at("HardcoreMode/LMBs/alpha"), 255);
  EXPECT_EQ(at("HardcoreMode/LMBs/systemcolor"), 1);
  EXPECT_EQ(at("HardcoreMode/Sleep/x"), 109);
  EXPECT_EQ(text("HardcoreMode/Hunger/string"), "H");
  // The stages stay as they were. Outside hardcore mode stage 2 hunger disappears and stage 5
  // sleep drops to colour 1, while rads still show and follow the pulse.
  in.hardcore = false;
  in.clock = 0.3;  // the pulse at its bottom, 128
  apply(flags_on({0}), in);
  EXPECT_EQ(at("HardcoreMode/Hunger/alpha"), 0);
  EXPECT_EQ(at("HardcoreMode/Sleep/systemcolor"), 1);
  EXPECT_NEAR(at("HardcoreMode/Rads/alpha"), 128, 1e-9);
}

// The pointer runs from 55 to 55 + 215 = 270 as the fill goes from 0 to 1, so halfway at time 3 it
// stands at 162.5. By 6.5 it has arrived and is hidden, and the level-up text's alpha is fading,
// at about 201.7. At 8 that text is visible, but only with flag 2 on.
TEST_F(Hud, ExperienceMeterOverTime) {
  struct Case {
    HudFlags flags;
    double t;
    std::uint8_t state;
    double pointer_x, pointer_visible, level_up_visible, level_up_alpha;
  };
  const Case cases[] = {
      {flags_on({0, 2}), 3, 0, 55 + 215 * 0.5, 1, 0, 255},
      {flags_on({0, 2}), 6.5, 1, 270, 0, 0, 255 * (7.03 - 6.5) / 0.67},
      {flags_on({0, 2}), 8, 1, 270, 0, 1, 255},
      {flags_on({0}), 8, 1, 270, 0, 0, 255},
  };
  for (const Case& c : cases) {
    HudInput in;
    in.xp_time = c.t;
    in.xp_state = c.state;
    in.xp_fill_from = 0;
    in.xp_fill_to = 1;
    in.xp_gained = 25;
    apply(c.flags, in);
    EXPECT_NEAR(at("XPMeter/XPPointer/x"), c.pointer_x, 1e-9) << c.t;
    EXPECT_EQ(at("XPMeter/XPPointer/visible"), c.pointer_visible) << c.t;
    EXPECT_EQ(at("XPMeter/XPLevelUp/visible"), c.level_up_visible) << c.t;
    EXPECT_NEAR(at("XPMeter/XPLevelUp/alpha"), c.level_up_alpha, 1e-9) << c.t;
    EXPECT_EQ(text("XPMeter/XPAmount/string"), "+25");
  }
}

// Four markers make three icons: the one of kind 7 gets none. The marker at 300 still takes an
// icon, which is hidden because the strip ends at 278.
TEST_F(Hud, CompassIconsAreAddedFromTheTemplateAndHiddenOffTheStrip) {
  HudInput in;
  in.compass_markers = {{10, 500, 2}, {300, 20, 3}, {50, 7, 2}, {1, 1, 7}};
  apply(flags_on({0}), in);
  const auto group = ui::find_tile_from(ui, hud, "HitPoints/compass_window/compass_icon_group:1");
  ASSERT_TRUE(group);
  const auto& kids = ui::tile_or_empty(ui, *group).children;
  // This has to stop the test on failure, since kids[2] would otherwise read past the end.
  ASSERT_EQ(kids.size(), 3u);  // the one icon and two made from the template
  // Icons are walked from the last child: the newest takes the first marker.
  EXPECT_EQ(ui::trait_number(ui, kids[2], "x"), 10);
  EXPECT_EQ(ui::trait_number(ui, kids[2], "_Distance"), 500);
  EXPECT_EQ(ui::trait_number(ui, kids[1], "visible"), 0);  // offset 300
  EXPECT_EQ(ui::trait_number(ui, kids[0], "x"), 50);
  EXPECT_EQ(ui::trait_text(ui, kids[2], "_TMRHudTemplate"), "template_compass_icon_marker");
  EXPECT_EQ(ui::tile_or_empty(ui, kids[2]).name, "compass_icon");
  // The one marker left goes to the last icon again, so the first icon, shown at 50 until now,
  // must be hidden.
  in.compass_markers.resize(1);
  apply(flags_on({0}), in);
  EXPECT_EQ(ui::tile_or_empty(ui, *group).children.size(), 3u);  // surplus icons are hidden, not removed
  EXPECT_EQ(ui::trait_number(ui, kids[0], "visible"), 0);
}

// The pending input is built by hand because apply() passes no measuring function. The stub
// returns font * 100 plus the text length, so a width tells which font and text were passed.
TEST_F(Hud, MeasuredTextsAreTheHudsTextTiles) {
  std::vector<std::string> asked;
  PendingHud pending;
  pending.flags = flags_on({0});
  pending.measure_text = std::make_shared<const MeasureText>([&](double font, const std::string& t) {
    asked.push_back(t);
    return font * 100 + static_cast<double>(t.size());
  });
  menu_ui(g.game).pending_hud = std::move(pending);
  apply_pending_hud(g.game);
  EXPECT_FALSE(menu_ui(g.game).pending_hud);
  // Info's unmarked "text" and its marked "Text" are left out; XPMeter's needs no mark.
  EXPECT_EQ(asked, (std::vector<std::string>{"old", "Enemy", "xp"}));
  // "Enemy" has font 3 and five letters: 3 * 100 + 5 = 305. "old" sits on a tile without a font,
  // which counts as 0, leaving 3.
  EXPECT_EQ(at("EnemyHealth/text/width"), 305);
  EXPECT_EQ(at("SneakMeter/sneak_nif/width"), 3);
}

// Both slashes separate parts, empty parts are skipped, and spaces and letter case are ignored.
// The first part left must match as a whole, so a longer name or a later match doesn't count.
TEST(HudPath, FirstPartDecides) {
  struct Case {
    const char* path;
    bool want;
  };
  for (const Case& c : std::initializer_list<Case>{{"HUDMainMenu/x", true},
                                                    {" \\ hudmainmenu \\ a", true},
                                                    {"//HUDMAINMENU", true},
                                                    {"HUDMainMenuX/a", false},
                                                    {"Other/HUDMainMenu", false},
                                                    {"", false},
                                                    {"/ /", false}})
    EXPECT_EQ(path_starts_at_hud(c.path), c.want) << c.path;
}

}  // namespace
}  // namespace ziz::game
