/*
 * Checks how blocks are found, edited and placed in the world, on small trees built by hand. A
 * block list is flat, with each parent given as an index, so the expected values below are often
 * positions in the list a test wrote. Lookups, inserts and setters share one tree per test, and
 * later expectations count on what earlier calls left in its models, marks, logs and asked-for
 * sets; the order of the calls matters. The later part adds a game with one placed reference,
 * through which block transforms are carried into world space.
 */
#include "ziz/game/state/nif_tree.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "testing/data_fixture.hpp"
#include "ziz/game/actors/nif_edits.hpp"
#include "ziz/game/actors/nif_transforms.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// The game fixture below places only REF, so OTHER stands for a reference that can have a model in
// the tree but no position in the world.
constexpr std::uint32_t REF = 0x7700, OTHER = 0x7701;

// The parent is an index into the list the block will stand in; without one the block is a root.
NifBlock block(std::string name, std::optional<std::size_t> parent = std::nullopt) {
  NifBlock b;
  b.name = std::move(name);
  b.parent = parent;
  return b;
}

// The flag value is fixed, so two of these edits are equal when block and reference are.
NifEdit flags_edit(std::string block, std::uint32_t reference) { return NifEdit{NifFlags{std::move(block), reference, 1}}; }

TEST(NifTree, KeysNormaliseTheirViewAndLookupsAreRemembered) {
  NifBlockTree tree;
  tree.models[{REF, 0}] = {block("Root")};
  tree.models[{NIF_PLAYER, 0}] = {block("Player0")};
  tree.models[{NIF_PLAYER, 2}] = {block("Player1st")};
  // A reference other than the player has one model under view 0, so asking for view 2 is turned
  // into that key.
  EXPECT_EQ(nif_model(tree, REF, 2)->at(0).name, "Root");
  EXPECT_EQ(nif_model(tree, NIF_PLAYER, 0)->at(0).name, "Player0");
  EXPECT_EQ(nif_model(tree, NIF_PLAYER, 2)->at(0).name, "Player1st");
  // A player view without a model gives null and does not fall back to another view.
  EXPECT_EQ(nif_model(tree, NIF_PLAYER, 1), nullptr);
  EXPECT_EQ(nif_model(tree, OTHER, 0), nullptr);
  // Failed lookups count too: OTHER has no model, yet it is remembered.
  EXPECT_EQ(tree.asked_references, (std::set<std::uint32_t>{NIF_PLAYER, REF, OTHER}));
}

TEST(NifTree, NameSearchPrefersTheExactName) {
  const NifBlockList blocks{block("Root"), block("arm"), block("ARM"), block("Arm"), block("")};
  struct Case {
    std::string_view name;
    std::optional<std::size_t> found;
  };
  // "Arm" gives 3 although "arm" at 1 already matches with case folded, because an exact match
  // anywhere wins. "aRm" has no exact match and takes the first folded one, 1. A prefix such as
  // "Roo" matches nothing.
  for (const Case& c : {Case{"Arm", 3}, Case{"aRm", 1}, Case{"ARM", 2}, Case{"root", 0}, Case{"abc", std::nullopt},
                        Case{"Roo", std::nullopt}, Case{"", 4}})
    EXPECT_EQ(find_nif_block(blocks, c.name), c.found) << c.name;
}

TEST(NifTree, EditChecksFollowModelIdsTargetsAndMarkers) {
  NifBlockTree tree;
  EXPECT_EQ(check_nif_edit(tree, 0, flags_edit("Root", REF)).tag, NifEditCheck::NoModelId);
  // An entry that holds no id differs from having no entry: the first answers NotFound, the second
  // NoModelId.
  tree.model_ids[{REF, 0}] = std::nullopt;
  EXPECT_EQ(check_nif_edit(tree, 0, flags_edit("Root", REF)).tag, NifEditCheck::NotFound);  // no model

  NifBlockList blocks{block("Root"), block("Switch", 0), block("A", 1), block("B", 1), block("C", 1)};
  // Block 4 is "C", the third child of "Switch"; its marker is what the checks below should report
  // in place of the model id.
  blocks[4].extra.emplace().marker = std::array<std::uint64_t, 2>{7, 8};
  tree.models[{REF, 0}] = blocks;
  EXPECT_EQ(check_nif_edit(tree, 0, flags_edit("Root", REF)).tag, NifEditCheck::NotFound);  // model id absent
  tree.model_ids[{REF, 0}] = 42;
  EXPECT_EQ(check_nif_edit(tree, 0, flags_edit("Root", REF)), (NifEditCheck{NifEditCheck::ModelId, 42}));
  // A block name that is not in the model still gets the model id, so this answer does not prove
  // that the block exists.
  EXPECT_EQ(check_nif_edit(tree, 0, flags_edit("Missing", REF)), (NifEditCheck{NifEditCheck::ModelId, 42}));
  EXPECT_EQ(check_nif_edit(tree, 0, flags_edit("c", REF)), (NifEditCheck{NifEditCheck::Marker, 0, {7, 8}}));

  // The ordinal counts the children of "Switch" from 0: 1 is "B", without a marker, 2 is "C", with
  // one, and 3 is past the last child.
  const auto child = [&](std::uint64_t ordinal) {
    return check_nif_edit(tree, 0, NifEdit{NifSwitchChild{"Switch", ordinal, REF, 0}});
  };
  EXPECT_EQ(child(1), (NifEditCheck{NifEditCheck::ModelId, 42}));
  EXPECT_EQ(child(2), (NifEditCheck{NifEditCheck::Marker, 0, {7, 8}}));
  EXPECT_EQ(child(3).tag, NifEditCheck::NotFound);
  // The same edit that passes bare is NotFound once wrapped for view 1, as this reference has a
  // model under view 0 only.
  EXPECT_EQ(check_nif_edit(tree, 0, NifEdit{NifForView(flags_edit("Root", REF), 1)}).tag, NifEditCheck::NotFound);
}

TEST(NifTree, RecordedEditsOfThePlayerCarryTheirView) {
  NifBlockTree tree;
  log_nif_edit(tree, 1, flags_edit("Head", NIF_PLAYER));
  log_nif_edit(tree, 0, flags_edit("Head", NIF_PLAYER));
  log_nif_edit(tree, 2, flags_edit("Head", REF));
  ASSERT_EQ(tree.edit_log.size(), 3u);
  // The wrapper is what tells the player's views apart in the log. View 0 adds none, and neither
  // does any view given for another reference, as the next two entries show.
  EXPECT_EQ(tree.edit_log[0].edit, (NifEdit{NifForView(flags_edit("Head", NIF_PLAYER), 1)}));
  EXPECT_EQ(tree.edit_log[1].edit, flags_edit("Head", NIF_PLAYER));
  EXPECT_EQ(tree.edit_log[2].edit, flags_edit("Head", REF));
  EXPECT_EQ(tree.edit_log[0].check.tag, NifEditCheck::NoModelId);

  // The log keeps the newest edits.
  for (std::size_t i = 0; i < NIF_EDIT_LOG_LIMIT; ++i) log_nif_edit(tree, 0, flags_edit(std::to_string(i), REF));
  ASSERT_EQ(tree.edit_log.size(), NIF_EDIT_LOG_LIMIT);
  EXPECT_EQ(tree.edit_log.front().edit, flags_edit("0", REF));  // the three first edits went
  EXPECT_EQ(tree.edit_log.back().edit, flags_edit(std::to_string(NIF_EDIT_LOG_LIMIT - 1), REF));
}

TEST(NifTree, NameMarksAndForgottenModels) {
  NifBlockTree tree;
  tree.models[{NIF_PLAYER, 1}] = {block("Root")};
  tree.models[{NIF_PLAYER, 2}] = {block("Root")};
  tree.models[{REF, 0}] = {block("Root")};
  tree.model_ids[{REF, 0}] = 5;
  const std::vector<std::string> names{"Old", "GONE"};
  retire_block_names(tree, REF, 2, names);
  // View 2 becomes 0 and the name is stored in lower case. The mark holds the model id at that
  // time, 5, and then 2 for a retired name; an inserted name gets 0 there.
  EXPECT_EQ(tree.name_marks.at({REF, 0, "gone"}), (NameMark{5, 2}));
  ASSERT_TRUE(insert_nif_node(tree, REF, "Root", "Fresh", false));
  EXPECT_EQ(tree.name_marks.at({REF, 0, "fresh"}), (NameMark{5, 0}));

  unretire_block_name(tree, REF, "old");
  EXPECT_FALSE(tree.name_marks.contains({REF, 0, "old"}));
  EXPECT_TRUE(tree.name_marks.contains({REF, 0, "gone"}));

  // Forgetting takes every view of the one reference and leaves the models of others alone.
  forget_reference_models(tree, NIF_PLAYER);
  EXPECT_TRUE(tree.models.contains({REF, 0}));
  EXPECT_FALSE(tree.models.contains({NIF_PLAYER, 1}));
  EXPECT_FALSE(tree.models.contains({NIF_PLAYER, 2}));
  forget_reference_models(tree, REF);
  EXPECT_TRUE(tree.models.empty());
  EXPECT_TRUE(tree.name_marks.contains({REF, 0, "fresh"}));  // inserted marks stay
  EXPECT_FALSE(tree.name_marks.contains({REF, 0, "gone"}));
  // The model id has to outlive the model: the kept "fresh" mark is compared with it when a model
  // comes back.
  EXPECT_TRUE(tree.model_ids.contains({REF, 0}));

  // The same model instance back: the inserted name is not inserted again;
  // another instance takes it.
  tree.models[{REF, 0}] = {block("Root")};
  // True here means that the name is accounted for, not that a node was added; the list still has
  // one block.
  EXPECT_TRUE(insert_nif_node(tree, REF, "Root", "Fresh", false));
  EXPECT_EQ(tree.models.at({REF, 0}).size(), 1u);
  tree.model_ids[{REF, 0}] = 6;
  EXPECT_TRUE(insert_nif_node(tree, REF, "Root", "Fresh", false));
  EXPECT_EQ(tree.models.at({REF, 0}).size(), 2u);
}

TEST(NifTree, DescendantsWalkDepthFirstInListOrder) {
  const NifBlockList blocks{block("A"), block("B", 0), block("C", 0), block("D", 1), block("E")};
  // "D" at 3 lies below "B" at 1, so it comes before "C" at 2. The second root, 4, follows once
  // everything below the first is done.
  EXPECT_EQ(nif_descendants(blocks, std::nullopt), (std::vector<std::size_t>{0, 1, 3, 2, 4}));
  // The start block itself is not part of the answer.
  EXPECT_EQ(nif_descendants(blocks, 0), (std::vector<std::size_t>{1, 3, 2}));
  EXPECT_EQ(nif_descendants(blocks, 3), (std::vector<std::size_t>{}));
  // A chain as deep as the list walks without recursion.
  NifBlockList chain{block("0")};
  // Each block hangs below the one before it, so a recursive walk would nest 200,000 calls, and
  // scanning the whole list for each block's children would take some 40 billion steps.
  for (std::size_t i = 1; i < 200'000; ++i) chain.push_back(block("n", i - 1));
  EXPECT_EQ(nif_descendants(chain, std::nullopt).size(), 200'000u);
}

TEST(NifTree, VertexListsAreAskedForByLowerCaseName) {
  NifBlockTree tree;
  tree.vertex_lists[{REF, "body"}] = {{1, 2, 3}};
  EXPECT_EQ(nif_vertex_list(tree, REF, "BODY"), (std::vector<std::array<float, 3>>{{1, 2, 3}}));
  EXPECT_EQ(nif_vertex_list(tree, REF, "body"), (std::vector<std::array<float, 3>>{{1, 2, 3}}));
  EXPECT_FALSE(nif_vertex_list(tree, REF, "Head"));
  // Three lookups leave two entries, since "BODY" and "body" share a key; the failed lookup of
  // "Head" is the other.
  EXPECT_EQ(tree.asked_vertex_lists.size(), 2u);
  // Names asked for past the bound are not remembered: the set stays within it.
  for (std::size_t i = 0; i < 2 * NIF_EDIT_LOG_LIMIT; ++i) nif_vertex_list(tree, REF, std::to_string(i));
  EXPECT_EQ(tree.asked_vertex_lists.size(), NIF_EDIT_LOG_LIMIT);
  // Unlike the edit log, which drops its oldest entries, this set keeps the first names and turns
  // later ones away.
  EXPECT_TRUE(tree.asked_vertex_lists.contains({REF, "head"}));
}

// ---------------------------------------------------------------------------
// Edits

TEST(NifEdits, InsertionPlacesTheNodeBesideTheAnchor) {
  NifBlockTree tree;
  tree.models[{NIF_PLAYER, 1}] = {block("Root"), block("Arm", 0)};
  tree.models[{NIF_PLAYER, 2}] = {block("Root"), block("Arm", 0), block("Hand", 1)};
  EXPECT_TRUE(insert_nif_node(tree, NIF_PLAYER, "root", "Pivot", true));
  for (ModelView view : {1, 2}) {
    const NifBlockList& blocks = tree.models.at({NIF_PLAYER, view});
    EXPECT_EQ(blocks.back().name, "Pivot");
    EXPECT_FALSE(blocks.back().parent);  // above a root: a root itself
    // The new node goes to the end of the list, so the indices other blocks hold as parents stay
    // valid. In view 1 it is block 2 and in view 2 block 3, and the old root now points at it.
    EXPECT_EQ(blocks[0].parent, blocks.size() - 1);
    EXPECT_EQ(blocks.back().scale, 1.0f);
  }
  ASSERT_EQ(tree.edit_log.size(), 2u);
  // One call logs an edit for each view it changed, with the anchor spelled as the caller gave it,
  // "root" and not "Root".
  EXPECT_EQ(tree.edit_log[0].edit, (NifEdit{NifForView(NifEdit{NifInsertion{"root", "Pivot", NIF_PLAYER, true}}, 1)}));

  EXPECT_TRUE(insert_nif_node(tree, NIF_PLAYER, "Hand", "Finger", false));  // only the second view has it
  EXPECT_EQ(tree.models.at({NIF_PLAYER, 1}).size(), 3u);
  EXPECT_EQ(tree.models.at({NIF_PLAYER, 2}).back().parent, 2u);
  EXPECT_TRUE(insert_nif_node(tree, NIF_PLAYER, "Arm", "PIVOT", false));  // the name is there already
  EXPECT_EQ(tree.models.at({NIF_PLAYER, 1}).size(), 3u);
  // With the anchor in neither view the insert fails, whereas finding it in one was enough for
  // "Finger".
  EXPECT_FALSE(insert_nif_node(tree, NIF_PLAYER, "Leg", "Knee", false));
  EXPECT_FALSE(insert_nif_node(tree, REF, "Root", "Knee", false));
}

// "Hat" and "HAT" differ only in case, to tell exact block search from folded override names.
// "Plain" has extra data but no property, and only "Smoke" has particle data.
NifBlockTree property_tree() {
  NifBlockTree tree;
  NifBlockList blocks{block("Hat"), block("HAT"), block("Smoke"), block("Plain")};
  for (int i = 0; i < 3; ++i) {
    NifBlockExtra& x = blocks[i].extra.emplace();
    x.alpha_present = x.stencil_present = true;
    x.particle_present = i == 2;
  }
  blocks[3].extra.emplace();
  tree.models[{REF, 0}] = blocks;
  return tree;
}

TEST(NifEdits, PropertySettersStoreTheirBitsAndKeepOneOverride) {
  struct Case {
    bool alpha;
    std::uint64_t field;
    float start, value, want;
  };
  const float nan = std::nanf("");
  // Whole-number fields wrap: 300 - 256 is 44, and -5 becomes 4294967291, whose nearest float is
  // 4294967296. Packed fields replace only their own bits and cut off the rest: 31 in a four-bit
  // field at bit 1 gives 15 << 1, which with the start value 1 makes 31, and writing 0 to bits 5
  // to 8 of 0xFFFF leaves 0xFE1F.
  for (const Case& c : {Case{true, 5, 0, 300.0f, 44.0f}, Case{true, 5, 0, nan, 0.0f},
                        Case{false, 2, 0, -5.0f, 4294967296.0f}, Case{false, 3, 0, 1e30f, 4294967296.0f},
                        Case{true, 0, 6, 1, 7}, Case{true, 1, 1, 31, 31}, Case{true, 2, 0xFFFF, 0, 0xFE1F},
                        Case{true, 4, 0, 7, 7 << 10}, Case{false, 1, 0, 3, 3 << 10}, Case{false, 7, 1, 0xFF, 0xF001}}) {
    // Each case needs a fresh tree, or bits from the case before would show up in the flags.
    NifBlockTree tree = property_tree();
    NifBlockExtra& x = *tree.models.at({REF, 0})[0].extra;
    (c.alpha ? x.alpha_flags : x.stencil_flags) = c.start;
    ASSERT_TRUE(set_nif_property(tree, REF, "Hat", c.alpha, c.field, c.value));
    const float got = c.alpha ? (c.field == 5 ? x.alpha_threshold : x.alpha_flags)
                              : (c.field == 2 ? x.stencil_ref : c.field == 3 ? x.stencil_mask : x.stencil_flags);
    EXPECT_EQ(got, c.want) << c.alpha << " " << c.field;
    // The override keeps the bits of the value as given, 300.0f and not the stored 44. Comparing
    // bits also lets the NaN case pass, as NaN never equals itself.
    EXPECT_EQ(tree.property_overrides.back().value, std::bit_cast<std::uint32_t>(c.value));
  }

  NifBlockTree tree = property_tree();
  // Alpha fields end at 5 and stencil fields at 7, so these are the first numbers refused.
  EXPECT_FALSE(set_nif_property(tree, REF, "Hat", true, 6, 1));
  EXPECT_FALSE(set_nif_property(tree, REF, "Hat", false, 8, 1));
  EXPECT_FALSE(set_nif_property(tree, REF, "Plain", true, 0, 1));  // no alpha property
  EXPECT_FALSE(set_nif_property(tree, OTHER, "Hat", true, 0, 1));
  EXPECT_TRUE(tree.edit_log.empty());
  EXPECT_TRUE(set_nif_property(tree, REF, "Hat", true, 5, 1));
  EXPECT_TRUE(set_nif_property(tree, REF, "Hat", false, 5, 2));
  EXPECT_TRUE(set_nif_property(tree, REF, "HAT", true, 5, 3));
  // Setting "HAT" removed the alpha override of "Hat", because overrides match names with case
  // folded, and went to the end. The stencil override has the same field number but another
  // property, so it stays and moves up to 0.
  ASSERT_EQ(tree.property_overrides.size(), 2u);
  EXPECT_EQ(tree.property_overrides[0].property, 0);
  EXPECT_EQ(tree.property_overrides[1], (PropertyOverride{"HAT", 5, REF, 1, 0, std::bit_cast<std::uint32_t>(3.0f)}));
  EXPECT_EQ(tree.edit_log.back().edit,
            (NifEdit{NifAlphaProperty{"HAT", 5, REF, std::bit_cast<std::uint32_t>(3.0f)}}));

  EXPECT_TRUE(set_particle_value(tree, REF, "smoke", 20, std::bit_cast<std::uint32_t>(2.5f)));
  EXPECT_EQ(tree.models.at({REF, 0})[2].extra->particle_values[20], 2.5f);
  // The log takes the block's own spelling, "Smoke", where the caller wrote "smoke". Index 20 is
  // the last that is accepted.
  EXPECT_EQ(tree.edit_log.back().edit, (NifEdit{NifParticleValue{"Smoke", 20, REF, std::bit_cast<std::uint32_t>(2.5f)}}));
  const std::size_t logged = tree.edit_log.size();
  EXPECT_FALSE(set_particle_value(tree, REF, "Smoke", 21, 0));
  EXPECT_FALSE(set_particle_value(tree, REF, "Hat", 0, 0));  // no particle data
  EXPECT_EQ(tree.edit_log.size(), logged);
}

TEST(NifEdits, ModelAttachmentsAreRecordedWithoutAModel) {
  NifBlockTree tree;
  attach_nif_model(tree, NIF_PLAYER, 0, "Head", "hats\\cap.nif", 3);
  attach_nif_model(tree, REF, 2, "Head", "x.nif", 1);
  ASSERT_EQ(tree.attachment_log.size(), 2u);
  EXPECT_EQ(tree.attachment_log[0],
            (AttachmentRecord{{NifEditCheck::NoModelId}, "Head", "hats\\cap.nif", NIF_PLAYER, 0, 3}));
  EXPECT_EQ(tree.attachment_log[1].view, 0);
  EXPECT_EQ(tree.asked_references, (std::set<std::uint32_t>{NIF_PLAYER, REF}));
  EXPECT_TRUE(tree.edit_log.empty());
  // The log keeps the newest attachments, within twice the edit log's bound.
  const std::size_t calls = 5 * NIF_EDIT_LOG_LIMIT;
  for (std::size_t i = 0; i < calls; ++i) {
    attach_nif_model(tree, REF, 0, std::to_string(i), "m.nif", 0);
    ASSERT_LT(tree.attachment_log.size(), 2 * NIF_EDIT_LOG_LIMIT);
  }
  ASSERT_GE(tree.attachment_log.size(), NIF_EDIT_LOG_LIMIT);
  // The kept records must be the last calls in order without gaps: with n records left, record i
  // comes from call 5 * limit - n + i.
  for (std::size_t i = 0; i < tree.attachment_log.size(); ++i)
    EXPECT_EQ(tree.attachment_log[i].target, std::to_string(calls - tree.attachment_log.size() + i));
}

// ---------------------------------------------------------------------------
// Transforms and the game-level lookups

struct NifGame : ::testing::Test {
  // Static because the initialiser of g calls it while the fixture is still being built.
  static testing::DataParts parts() {
    testing::DataParts p;
    auto& placed = p.place(REF, testing::sample::ROCK, "REFR", testing::sample::CELL);
    placed.pos = {100, 200, 300};
    placed.rot = {0, 0, std::numbers::pi_v<float> / 2};
    return p;
  }
  testing::DataGame g{parts()};
  NifBlockTree tree;
  // Must stay below g, which it refers into; members are built in the order they are declared.
  sim::World& world = g.game.sim;
};

// Coordinates near 300 have float steps of about 3e-5, so the 1e-6 used for matrices would demand
// exact equality here.
void expect_near(const std::array<float, 3>& got, const std::array<float, 3>& want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << i;
}

void expect_near(const Mat3& got, const Mat3& want) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
}

TEST_F(NifGame, TheEmptyTreeGivesNullAnswers) {
  EXPECT_FALSE(nif_block_ref(tree, world, REF, "ProjectileNode", true, 0));
  EXPECT_FALSE(nif_root_name(tree, REF));
  EXPECT_FALSE(nif_block_with_children(tree, REF, "Root"));
  EXPECT_FALSE(attach_nif_light(tree, REF, "Root", 0x1234, "Light", {1, 2, 3}));
  attach_form_model(tree, REF, std::nullopt, "a.nif");
  attach_form_model(tree, OTHER, "Root", "a.nif");
  // Without a model these calls leave no edit behind, yet both references are still remembered as
  // asked for.
  EXPECT_TRUE(tree.edit_log.empty());
  EXPECT_EQ(tree.asked_references, (std::set<std::uint32_t>{REF, OTHER}));
}

TEST_F(NifGame, BlockTransformsComposeThroughParentsAndThePlacement) {
  NifBlockList blocks{block("Root"), block("Child", 0), block("Turned", 0)};
  blocks[0].translation = {1, 0, 0};
  blocks[0].scale = 2;
  blocks[1].translation = {0, 1, 0};
  blocks[1].scale = 5;  // a block's own scale plays no part
  blocks[2].rotation = {0, 0, 90};
  tree.models[{REF, 0}] = blocks;

  const auto local = nif_block_ref(tree, world, REF, "Turned", false, 0);
  ASSERT_TRUE(local);
  // Block rotations are in degrees, while the placement's are in radians.
  expect_near(local->rotation, {0, 1, 0, -1, 0, 0, 0, 0, 1});

  // Parent: (1, 0, 0) + 2 · (0, 1, 0); then the placement turns it a
  // quarter about z and moves it to (100, 200, 300).
  const auto child = nif_block_ref(tree, world, REF, "Child", true, 0);
  ASSERT_TRUE(child);
  expect_near(child->translation, {100 - 2, 200 + 1, 300});
  expect_near(child->rotation, euler_matrix(0, 0, std::numbers::pi_v<float> / 2));
  const auto root = nif_block_ref(tree, world, REF, "Root", true, 0);
  ASSERT_TRUE(root);
  // The root's offset (1, 0, 0) turns into (0, 1, 0) before the placement is added. Its scale of 2
  // stretches what hangs below it, not its own offset.
  expect_near(root->translation, {100, 201, 300});
    EXPECT_FALSE(nif_block_ref(tree, world, REF, "Nothing", true, 0));

  // Without a live reference there is no world transform.
  tree.models[{OTHER, 0}] = blocks;
  // The model alone is enough for a transform within the model; the flag that asks for world space
  // also needs the placed reference.
  EXPECT_TRUE(nif_block_ref(tree, world, OTHER, "Child", false, 0));
  EXPECT_FALSE(nif_block_ref(tree, world, OTHER, "Child", true, 0));

  EXPECT_EQ(nif_root_name(tree, REF), "Root");
  const auto with_children = nif_block_with_children(tree, REF, "root");
  ASSERT_TRUE(with_children);
  EXPECT_EQ(with_children->children, (std::vector<std::string>{"Child", "Turned"}));

  ASSERT_TRUE(attach_nif_light(tree, REF, "child", 0x1234, "Lamp", {1, 2, 3}));
  EXPECT_EQ(tree.models.at({REF, 0}).back().parent, 1u);
  EXPECT_EQ(tree.edit_log.back().edit,
            (NifEdit{NifLightAttachment{"Child", "Lamp", REF, 0x1234, {1, 2, 3}}}));
  // With no block named, the model goes to the root, and the log gives the root's name.
  attach_form_model(tree, REF, std::nullopt, "a.nif");
  EXPECT_EQ(tree.edit_log.back().edit, (NifEdit{NifModelAttachment{"Root", "a.nif", REF}}));
}

TEST(NifTransforms, MatricesAndAxisLetters) {
  expect_near(euler_matrix(0, 0, 0), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  const Mat3 a = euler_matrix(0.3f, -0.2f, 1.1f);
  // Fixes the order of the product: x is applied first, then y, then z, which only shows when all
  // three angles are non-zero.
  const Mat3 product = mat3_mul(euler_matrix(0, 0, 1.1f), mat3_mul(euler_matrix(0, -0.2f, 0), euler_matrix(0.3f, 0, 0)));
  expect_near(a, product);
  using script::ScriptValue;
  struct Case {
    std::optional<ScriptValue> value;
    bool valid;
    std::size_t axis;
  };
  // Letters match in either case. The axis is filled in for refused values too, 2 for "W" and 0
  // for a number or no value, so the flag has to be looked at first.
  for (const Case& c : {Case{ScriptValue::str("y"), true, 1}, Case{ScriptValue::str("X"), true, 0},
                        Case{ScriptValue::str("z"), true, 2}, Case{ScriptValue::str("W"), false, 2},
                        Case{ScriptValue::str("XY"), false, 2}, Case{ScriptValue::str(""), false, 0},
                        Case{ScriptValue::num(1), false, 0}, Case{std::nullopt, false, 0}})
    EXPECT_EQ(axis_letter(c.value), std::pair(c.valid, c.axis));
}

TEST_F(NifGame, NumberArraysHoldOneToFourNumbers) {
  const std::array<double, 3> rest{2, 3, 4};
  const auto value = number_array(g.game.arrays, 1, rest);
  const script::ArrayEntry* entry = script::array_get(g.game.arrays, std::get<script::ScriptValue::Array>(value.v).id);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->entries.size(), 4u);
  // Keys are numbers counted from 0, so the fourth value, 4, sits under key 3.
  EXPECT_EQ(entry->entries[3], (script::ArrayElement{3.0, script::ScriptValue::num(4)}));
  EXPECT_EQ(floats_to_values(std::array<float, 2>{0.5f, -1}),
            (std::vector<script::ScriptValue>{script::ScriptValue::num(0.5), script::ScriptValue::num(-1)}));
}

}  // namespace
}  // namespace ziz::game
