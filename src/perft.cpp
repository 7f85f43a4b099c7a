// perft.cpp: the count of the leaves below a position (perft), each ply's
// moves generated as the search generates them, the last ply only counted.
#include "perft.hpp"

#include "jouer.hpp"
#include "recherche.hpp"
#include "regles.hpp"

namespace {

// compterFeuilles on a position of its own, which the caller's entrerCoup
// builds in place and the generation fills.
std::uint64_t feuillesSous(position p, int profondeur)
{
    if (profondeur == 1) return static_cast<std::uint64_t>(compterCoups(&p));
    listeCoups coups;
    chercherCoups(&p, 0, coups);
    std::uint64_t total = 0;
    for (const coup c : coups) total += feuillesSous(entrerCoup(p, c), profondeur - 1);
    return total;
}

}  // namespace

std::uint64_t compterFeuilles(const position& p, int profondeur)
{
    if (profondeur <= 0) return 1;
    return feuillesSous(p, profondeur);
}

