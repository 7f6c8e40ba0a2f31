// Up to eight curve oscillators rendered side by side, whoever owns them:
// the members of one stack, or one member of each of eight voices. Nothing
// has to agree between them: each keeps its own glide counter and length,
// segment count, phase and increment, so any eight running oscillators make
// a group. Every lane plays exactly what Oscillator::render plays on its own,
// sample for sample and bit for bit.
// Audio thread only; allocation free.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "brontalune/engine/osc.h"

namespace brontalune_engine::osc {

inline constexpr std::size_t kGroupLanes = 8;
// The longest render in one call (a control period).
inline constexpr std::size_t kMaxRun = 64;

struct Group {
  // Lane k plays *oscillators[k] at increments[k] into rows[k].
  std::array<Oscillator*, kGroupLanes> oscillators{};
  std::array<std::uint32_t, kGroupLanes> increments{};
  std::array<float*, kGroupLanes> rows{};
  std::size_t size = 0;

  bool full() const { return size == kGroupLanes; }
  void add(Oscillator& oscillator, std::uint32_t increment, float* row) {
    oscillators[size] = &oscillator;
    increments[size] = increment;
    rows[size] = row;
    ++size;
  }
};

// Renders n samples (at most kMaxRun) of every lane: rows[k][i] = 0 + sample
// i of lane k. The one place that chooses a form: the vector form where it
// is compiled in, the processor has it and it is switched on, for two lanes
// or more whose boundary crossings are sparse; lane by lane otherwise (one
// lane alone, or lanes crossing so often that the scalar chain of crossings
// runs faster).
void render(const Group& group, std::size_t n);

// The two forms, for tests and benchmarks. render_vector returns false,
// rendering nothing, where the vector form is compiled out or the processor
// lacks it.
void render_lanes(const Group& group, std::size_t n);
bool render_vector(const Group& group, std::size_t n);

}  // namespace brontalune_engine::osc
