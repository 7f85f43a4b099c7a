// partage.hpp: the split node of the search (partage.cpp,
// doc/recherche-parallele.md): a node whose later moves are handed to the
// workers, with the same result, counts, thinking lines and tie-break draws
// as one thread gives; and what it takes from recherche.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "noeud.hpp"
#include "orvanelle.hpp"
#include "releve.hpp"

namespace recherche {

// One node of the search (recherche.cpp): its line written into sortie,
// somme p's material.
void chercherNoeud(position p, int somme, int profondeur, int niveau, std::int16_t alpha, std::int16_t beta,
                   ligneRecherche& sortie);

// The count of the next control after noeuds, given the node limit (0: none).
std::uint64_t controleSuivant(std::uint64_t noeuds, std::uint64_t limiteNoeuds);

// The node limit in force (0: none).
std::uint64_t limiteDeNoeuds();

// The workers waiting for work.
extern std::atomic<int> ouvriersInactifs;

// True when a node splits: with workers, at the root from depth 3 and below
// it where four plies or more remain; a worker's node only while another
// worker waits for work, and never under a node limit.
inline bool partager(int profondeur, int niveau, int nb)
{
    return ceFil.partage && nb > 1 && profondeur - niveau >= (niveau == 0 ? 3 : 4) &&
           (!ceFil.tache || ouvriersInactifs.load(std::memory_order_relaxed) > 0);
}

// A node with its moves coups (more than one) searched on the workers, its
// first move on the calling thread: as chercherNoeud's loop over them; with
// enfants, each move recorded as searched.
void chercherNoeudPartage(position& p, int somme, int profondeur, int niveau, std::int16_t alpha,
                          std::int16_t beta, const listeCoups& coups, ligneRecherche& sortie,
                          std::vector<enfantTache>* enfants = nullptr);

// The control of a worker's task, every few thousand nodes: true when the
// task was withdrawn or has reached its node limit.
bool controleDeTache();

}  // namespace recherche
