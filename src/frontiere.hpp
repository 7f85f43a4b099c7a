// frontiere.hpp: the frontier nodes of the search (frontiere.cpp), which
// a node two plies above the leaves calls for each of its moves.
#pragma once

#include <cstdint>

#include "noeud.hpp"
#include "orvanelle.hpp"

namespace recherche {

// A node whose children are leaves, at ply niveau, p's material somme: its
// line (one move) written into sortie, as a node of the search writes it.
// The fifty-move draw needs no move; mate and stalemate are known once the
// generator has handed none. p is read on its board, which the node leaves
// as it found it.
void chercherFrontiere(position& p, int somme, int niveau, std::int16_t alpha, std::int16_t beta,
                       ligneRecherche& sortie);

}  // namespace recherche
