// The numbers that the page's engine (page_engine.cpp) answers with and the
// page's script reads: the generator writes them into the page, so that the
// script has them from here and from nowhere else.
#pragma once

#include "engine/text_seed.h"

namespace textdice::web {

// What textdice_click reports, as bits.
inline constexpr int OutputChanged = 1;
inline constexpr int EndsProgram = 2;

// What textdice_seed answers for a text too short to roll: outside every seed.
inline constexpr int NoSeed = 1000;
static_assert(NoSeed < MinTextSeed || NoSeed > MaxTextSeed);

} // namespace textdice::web
