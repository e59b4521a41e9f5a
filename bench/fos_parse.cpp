// Parsing a synthetic 10 MB .fos save with tens of thousands of change
// forms, beside a plain read (copy and byte sum) of the same bytes. Each
// parse benchmark reports its time as a multiple of the plain read in the
// counter "x_plain_read" (the two timed in alternation).

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include <benchmark/benchmark.h>

#include "bench/interleaved.hpp"

#include "testing/fos_writer.hpp"
#include "ziz/save/fos.hpp"

namespace {

using namespace ziz::testing;

// Builds the save on the first call and hands out the same bytes afterwards, so building stays a
// one-off cost and every caller measures identical input. The contents come from counters alone,
// with no random source, so the change forms are the same on each run.
const Bytes& synthetic_save() {
  static const Bytes bytes = [] {
    FosWriter w;
    w.plugins = {"FalloutNV.esm", "DeadMoney.esm", "HonestHearts.esm"};
    for (std::uint32_t i = 0; i < 4000; ++i) w.form_ids.push_back(0x01000000 | i);
    const auto entry = [](std::uint8_t code, FosBody b) { return FosBody().extra(code).body(b); };
    std::uint32_t id = 0x1000;
    // Each turn adds three change forms, so the loop ends after 40,000 turns at exactly 120,000.
    // Every form takes its own id through id++, which keeps the ids distinct.
    while (w.change_forms.size() < 120000) {
      // Keeps the index within 1 to 4000, matching the 4,000 form ids pushed above. The first id,
      // 0x1000 = 4096, gives 1 + 96 = 97. The id moves on by 3 a turn, and 3 shares no factor with
      // 4000, so the references work through the whole table instead of hitting a few entries.
      const FosRef item = FosRef::index(1 + id % 4000);
      // A moved reference with an owner, a script and a small inventory.
      w.change_form(0, id++, 0x02 | 0x10 | 0x40 | 0x20,
                    FosBody()
                        .body(fos_move_block(0x02, FosRef::form(0xCE11), {1, 2, 3, 0, 0, 1}))
                        .f32s(1.0f)
                        .extra_list({entry(0x21, FosBody().refs(item)),
                                     entry(0x0D, fos_script_extra(FosRef::form(0x51), {{1, false, 2.0, {}}})),
                                     entry(0x2A, FosBody().u8s(1).u8s(0).refs(item).u32s(0).u32s(0))})
                        .body(fos_inventory({{item, 3, {{entry(0x25, FosBody().f32s(0.5f)), entry(0x16, {})}}},
                                             {item, 1, {{entry(0x21, FosBody().refs(item)), entry(0x24, FosBody().u16s(2))}}},
                                             {item, 2, {}},
                                             {item, 5, {{entry(0x6E, FosBody().refs(item).u32s(20))}}}}))
                        .take());
      w.change_form(0, id++, 0x20, fos_inventory({{item, 10, {}}, {item, 2, {{entry(0x21, FosBody().refs(item))}}}}).take());
      w.change_form(9, id++, 0x80000002,
                    FosBody().u8s(1).vsvals(2).u8s(10).u8s(1).vsvals(0).u8s(20).u8s(0).vsvals(0).take());
    }
    for (int i = 0; i < 200; ++i) w.global(3, FosBody().vsvals(1).refs(FosRef::form(0x6B)).f32s(0.5f).take());
    return w.build();
  }();
  return bytes;
}

// The copy must already be at least as long as the input, since memcpy does not grow it. The sum
// starts from a 64-bit zero because accumulate adds in the type of its initial value, and a
// byte-sized one would wrap.
std::uint64_t plain_read(const Bytes& in, Bytes& copy) {
  std::memcpy(copy.data(), in.data(), in.size());
  return std::accumulate(copy.begin(), copy.end(), std::uint64_t{0});
}

// Nanoseconds of the fastest of several plain reads.
double plain_read_ns() {
  // Measured once per process, on the first call. The copy is allocated before any clock starts,
  // so only the copying and summing count, and taking the minimum discards reads slowed by other
  // work on the machine.
  static const double ns = [] {
    const Bytes& in = synthetic_save();
    Bytes copy(in.size());
    double best = 1e300;
    for (int i = 0; i < 20; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(plain_read(in, copy));
      const auto t1 = std::chrono::steady_clock::now();
      best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    return best;
  }();
  return ns;
}

// "x_plain_read": the median over rounds that time `work` and a plain read
// in alternation; "x_fastest_plain_read": the mean time over the fastest of
// twenty plain reads taken beforehand, the stricter figure.
template <class Work>
void timed(benchmark::State& state, Work&& work) {
  const Bytes& in = synthetic_save();
  Bytes copy(in.size());
  double total = 0;
  ziz::bench::interleave(
      state, "plain_read",
      [&] {
        const auto t0 = std::chrono::steady_clock::now();
        work(in);
        // Kept beside the timing interleave does itself, because the stricter figure needs the
        // plain total of the work. Dividing it by the iteration count below relies on the work
        // running once per iteration.
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
      },
      [&] { benchmark::DoNotOptimize(plain_read(in, copy)); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
  // The first call to plain_read_ns runs its twenty reads here, after the rounds are over, so they
  // do not disturb them. A total of 600 ms over 10 iterations against a fastest read of 20 ms
  // gives 3.
  state.counters["x_fastest_plain_read"] = total / static_cast<double>(state.iterations()) / plain_read_ns();
}

void BM_PlainRead(benchmark::State& state) {
  const Bytes& in = synthetic_save();
  Bytes copy(in.size());
  for (auto _ : state) benchmark::DoNotOptimize(plain_read(in, copy));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
  state.counters["size_mb"] = static_cast<double>(in.size()) / 1e6;
}

void BM_ReadFos(benchmark::State& state) {
  timed(state, [](const Bytes& in) {
    auto save = ziz::save::read_fos_in_place(in);
    // A failed parse would return early and look fast, so it stops the program instead of yielding
    // a figure. The parsed save is local to this lambda, so destroying it is part of the measured
    // time.
    if (!save) std::abort();
    benchmark::DoNotOptimize(save->change_forms.size());
  });
}

// Parses the save afresh each time before reading the bodies, so the cost of the bodies is the
// difference from BM_ReadFos.
void BM_ReadFosAndBodies(benchmark::State& state) {
  timed(state, [](const Bytes& in) {
    auto save = ziz::save::read_fos_in_place(in);
    if (!save) std::abort();
    benchmark::DoNotOptimize(ziz::testing::ref_changes(*save).size());
    benchmark::DoNotOptimize(ziz::testing::ref_placements(*save).size());
    benchmark::DoNotOptimize(ziz::save::read_containers(*save).size());
    benchmark::DoNotOptimize(ziz::save::read_quests(*save).size());
    benchmark::DoNotOptimize(ziz::save::read_global_variables(*save)->size());
  });
}

// A player reference whose tail holds 200 KB of other blocks before the
// values the tail scanners look for, and 20000 placed actors.
const Bytes& player_save() {
  static const Bytes bytes = [] {
    FosWriter w;
    w.form_ids = {0x01000001};
    for (std::uint32_t id = 0x1000; id < 0x1000 + 20000; ++id)
      w.change_form(1, id, 0x02 | 0x10 | 0x800,
                    FosBody()
                        .body(fos_move_block(0x02, FosRef::form(0xCE11), {1, 2, 3, 0, 0, 1}))
                        .u8s(0)
                        .f32s(1.0f)
                        .extra_list({FosBody().extra(0x5E).body(fos_ranked_list({{FosRef::index(1), 1}}))})
                        .body(fos_actor_tail(FosRef::form(0x9A)))
                        .body(fos_package_state({0, true, 0, std::vector<FosAv>{{16, 5}}, std::vector<FosAv>{}}))
                        .take());
    FosPlayerTail tail;
    tail.magazine = 12;
    tail.perks = {{FosRef::index(1), 1}};
    tail.active_effects.assign(40, {FosRef::index(1), 1, 2, 3, 4, FosRef::null(), FosRef::null(), 46});
    tail.teammate_perks = {{FosRef::index(1), 1}};
    FosBody body = FosBody()
                       .body(fos_player_place(FosRef::form(0xCE11), {1, 2, 3, 0, 0, 1}))
                       .body(fos_actor_values({{16, 10}}))
                       .u8s(0)
                       .extra_list({})
                       .body(fos_inventory({{FosRef::index(1), 1, {}}}));
    // The tail is written whole and then cut at byte 286 to let the filler in. The offset follows
    // the layout fos_player_tail produces, so a change to the fields ahead of the cut has to move
    // both uses of 286 together.
    const FosBody scanned = fos_player_tail(tail);
    // Filler of separated words, after the magazine fields and before the rest.
    body.bytes(Bytes(scanned.data().begin(), scanned.data().begin() + 286));
    for (int i = 0; i < 40000; ++i) body.u32s(static_cast<std::uint32_t>(i));
    body.bytes(Bytes(scanned.data().begin() + 286, scanned.data().end()));
    // Id 0x14 lies below the actors' range, which starts at 0x1000, so the player's form clashes
    // with none of them.
    w.change_form(1, 0x14, 0x20, body.take());
    return w.build();
  }();
  return bytes;
}

// Times `work` on the parsed player save beside a plain read of its bytes.
template <class Work>
void timed_player(benchmark::State& state, Work&& work) {
  // Parsed once, outside the clock, so the figures cover only the reader under test. The plain
  // reads are timed here because plain_read_ns measures the other, differently sized save.
  const Bytes& in = player_save();
  const auto save = ziz::save::read_fos_in_place(in);
  if (!save) std::abort();
  Bytes copy(in.size());
  double plain = 1e300;
  for (int i = 0; i < 20; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(plain_read(in, copy));
    plain = std::min(plain, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
  }
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    work(*save);
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["x_plain_read"] = total / static_cast<double>(state.iterations()) / plain;
}

void BM_ActorChanges(benchmark::State& state) {
  timed_player(state, [](const ziz::save::FosSave& save) {
    // The save holds 20,001 forms of type 1, the actors and the player, so the expected count also
    // checks that the player's form is left out.
    if (ziz::save::read_actor_changes(save).size() != 20000) std::abort();
  });
}

void BM_PlayerRecord(benchmark::State& state) {
  timed_player(state, [](const ziz::save::FosSave& save) {
    auto player = ziz::save::read_player_record(save);
    // The expected counts are those player_save wrote after the filler: 40 active effects and one
    // perk. A scan that gave up within the filler would miss them and abort rather than pass as a
    // quick run.
    if (!player || player->active_effects.size() != 40 || player->perks.size() != 1) std::abort();
  });
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
// The two benchmarks built on timed use manual time. The others loop over the state themselves and
// never set an iteration time, so they stay on the library's own clock.
BENCHMARK(BM_ReadFos)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadFosAndBodies)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ActorChanges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerRecord)->Unit(benchmark::kMillisecond);

}  // namespace
