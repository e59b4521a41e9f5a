/*
 * Fills one FosWriter with small bodies laid out by hand or by the fos_ helpers: the plugin and
 * form-id lists, then both global tables, then the change forms in the order they will be written.
 * No file bytes are made here; the caller gets the writer, may still add to it, and runs build or
 * read_back. Each change form pairs a type and flags with a body laid out for them, so change them
 * together.
 */
#include "testing/fos_fixtures.hpp"

#include "ziz/save/fos.hpp"

namespace ziz::testing {

FosWriter whole_save() {
  FosWriter w;
  w.plugins = {"FalloutNV.esm", "HonestHearts.esm"};
  w.form_ids = {0x01000ABC};
  // Entries count from 1, so this stands for 0x01000ABC, which is too large for the 22 bits (at
  // most 0x3FFFFF) of a direct form reference.
  const FosRef plugin_form = FosRef::index(1);
  const std::array<float, 6> pos = {10, 20, 30, 0, 0, 1};

  w.global(0, FosBody().u32s(1).u32s(42).take());
  w.global(1, FosBody().u32s(0).refs(FosRef::null()).u32s(0).u32s(0).refs(FosRef::form(0xDA7A)).f32(1).f32(2).f32(3).sep()
                  .ref(FosRef::form(0x9E57)).take());
  w.global(2, FosBody().vsvals(1).refs(plugin_form).u16s(2).take());
  // global() appends to globals_1 only, so the second table is assigned directly.
  w.globals_2 = {{3, FosBody().vsvals(1).refs(FosRef::form(0x6B)).f32s(0.5f).take()},
                 {8, FosBody().refs(FosRef::form(0x3E)).refs(FosRef::null()).take()},
                 {10, FosBody().fill(4).sep().u8s(1).string("").vsvals(1).refs(FosRef::form(0x5EA)).u8s(0).u8s(0).u8s(0).u8s(0).take()}};

  w.change_form(0, 0x100, 0x10 | 0x40,
                FosBody().f32s(2.0f).extra_list({extra_entry(0x21, FosBody().refs(plugin_form))}).take());
  // The change flags and the block get the same 0x02, because the flags decide which parts
  // fos_move_block writes. Here that is 28 bytes: a 3-byte reference, six floats and a separator.
  w.change_form(0, 0x101, 0x02, fos_move_block(0x02, FosRef::form(0xCE11), pos).take());
  w.change_form(0, 0x102, 0x80000000, FosBody().extra_list({extra_entry(0x2C, FosBody().u8s(3))}).take());
  w.change_form(0, 0x103, 0x20, fos_inventory({{plugin_form, 5, {}}}).take());
  w.change_form(0, FosRef::created(1), 0,
                FosBody().ref(FosRef::form(0xCE11)).f32(1).f32(2).f32(3).f32(0).f32(0).f32(0).u8(0)
                    .refs(FosRef::form(0xBA5E)).take());
  w.change_form(4, 0x104, 0x01, FosBody().u8s(0).u32s(42).take());
  w.change_form(7, 0x105, 0x2, FosBody().u8s(1).take());
  w.change_form(8, 0x106, 0x80000000, {});
  w.change_form(9, 0x107, 0x2, FosBody().u8s(5).take());
  w.change_form(13, 0x108, 0x4, FosBody().string("Eyebot").take());
  w.change_form(22, 0x109, 0x2, FosBody().u32s(30).take());
  w.change_form(31, 0x10A, 0x80000000, {});
  w.change_form(32, 0x10B, 0x2, FosBody().u8s(1).take());
  w.change_form(34, 0x10C, 0x2, FosBody().u32s(7).take());
  w.change_form(37, 0x10D, 0x80000000, FosBody().u32s(1).refs(plugin_form).take());
  w.change_form(40, 0x10E, 0x80000000, FosBody().vsvals(0).take());
  w.change_form(43, 0x10F, 0x2, FosBody().f32s(1).f32s(2).take());
  w.change_form(50, 0x110, 0x2, FosBody().u32s(3).u32s(0).take());

  // Actors: a placed one, one created in the save, a changed base, and the player.
  w.change_form(1, 0x111, 0x10 | 0x800,
                FosBody().u8s(0).f32s(0.5f).extra_list({extra_entry(0x89, FosBody().refs(plugin_form))}).take());
  // Value 2 keeps this reference distinct from the created one above, which has value 1.
  w.change_form(2, FosRef::created(2), 0,
                fos_created_actor_header(FosRef::form(0xBA5F), pos, 0, FosRef::form(0xCE11)).u8s(4).take());
  w.change_form(11, 0x112, 0x20, FosBody().string("Vulpes").take());
  w.change_form(10, 0x7, 0x1000000, FosBody().u8s(1).take());
  w.change_form(33, 0x57E6A, 0x2, FosBody().u32s(40).u32s(41).u32s(42).u32s(0xFFFFFFFF).take());
  // Fields not set here keep their defaults, so the override, note, effect and teammate perk lists
  // are each written with a count of zero.
  FosPlayerTail tail;
  tail.magazine = 30;
  tail.perks = {{plugin_form, 1}};
  tail.power_armor_flag = 1;
  w.change_form(1, save::PLAYER_REF, 0x20,
                FosBody()
                    .body(fos_player_place(FosRef::form(0xCE11), pos))
                    .body(fos_actor_values({{16, 10}}))
                    .u8s(0)
                    .extra_list({})
                    .body(fos_inventory({{plugin_form, 1, {}}}))
                    .body(fos_player_tail(tail))
                    .take());

  return w;
}

}  // namespace ziz::testing
