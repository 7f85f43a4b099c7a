// perft.hpp: the count of the leaves a given number of plies below a
// position, by the engine's own move generation (perft), which checks the
// generators against known counts.
#pragma once

#include <cstdint>

#include "orvanelle.hpp"

// Returns the number of leaves profondeur plies below p (perft), the last
// ply counted without writing its moves (compterCoups); 1 at depth 0.
std::uint64_t compterFeuilles(const position& p, int profondeur);
