// partage.hpp: the split node of the search (partage.cpp,
// doc/recherche-parallele.md): a node whose later moves are handed to the
// workers, with the same result, counts, thinking lines and tie-break draws
// as one thread gives; and what it takes from recherche.cpp.
#pragma once

#include <cstdint>

#include "noeud.hpp"
#include "orvanelle.hpp"

namespace recherche {

// One node of the search (recherche.cpp): its line written into sortie,
// somme p's material.
void chercherNoeud(position p, int somme, int profondeur, int niveau, std::int16_t alpha, std::int16_t beta,
                   ligneRecherche& sortie);

// The count of the next control after noeuds, given the node limit (0: none).
std::uint64_t controleSuivant(std::uint64_t noeuds, std::uint64_t limiteNoeuds);

// The node limit in force (0: none).
std::uint64_t limiteDeNoeuds();

// True when a node splits: on the search's own thread with workers, at the
// root from depth 3 and below it where four plies or more remain. The
// workers' nodes never split, and the search's own thread searches only
// first moves while a split runs, so one split runs at a time and the nodes
// that split lie on the leftmost path of the tree.
inline bool partager(int profondeur, int niveau, int nb)
{
    return ceFil.partage && nb > 1 && profondeur - niveau >= (niveau == 0 ? 3 : 4);
}

// A node with its moves coups (more than one) searched on the workers, its
// first move on the calling thread: as chercherNoeud's loop over them.
void chercherNoeudPartage(position& p, int somme, int profondeur, int niveau, std::int16_t alpha,
                          std::int16_t beta, const listeCoups& coups, ligneRecherche& sortie);

// The control of a worker's task, every few thousand nodes: true when the
// task was withdrawn or has reached its node limit.
bool controleDeTache();

}  // namespace recherche
