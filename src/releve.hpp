// releve.hpp: the records of a split task's search (releve.cpp): the
// children of the task's node as the search met them, a few plies down,
// from which the second searches that settle the task's line and
// tie-break from its exact start are planned, and their lines merged.
#pragma once

#include <cstdint>
#include <vector>

#include "noeud.hpp"
#include "orvanelle.hpp"

namespace recherche {

// A child of a split task's node as its search met it: the window it was
// searched with, its score, and the nodes it counted and the draws it made,
// which do not depend on the generator's start; and, a few plies down, its
// own children recorded alike where its score is its parent's (only those
// can give the parent's line).
struct enfantTache {
    coup c{};
    int somme = 0;  // the material after c
    std::int16_t alpha = 0, beta = 0;
    std::int16_t score = 0;
    std::uint64_t noeuds = 0;
    std::uint32_t tirages = 0;
    std::vector<enfantTache> enfants;
};

// How many plies below a task's node its search records at most: the
// records, and so the memory, stay alike whatever the depth.
inline constexpr int PLIS_RETENUS = 3;

// The plies a node needs below it for its children to be recorded: four (a
// second search has three or more: fewer made more tasks than they saved);
// two at the least (a node recorded is neither a leaf nor a frontier
// node). The tests lower it to reach the records in small searches.
void reglerPlisSousRetenu(int plis);

// The records a task's search keeps at most, some 56 bytes each: their
// children are recorded while there is room (the children of a node are
// always recorded, whatever the room: a few dozen).
inline constexpr std::size_t PLACE_RELEVES = 1u << 17;

// A task's node, searched as chercherNoeud searches it (its node splits as
// chercherNoeud's would), each child recorded in enfants as the search
// meets it, and theirs where plies enough remain, down to plis plies, while
// place (the records still allowed) lasts.
void chercherNoeudReleve(position p, int somme, int profondeur, int niveau, std::int16_t alpha, std::int16_t beta,
                         ligneRecherche& sortie, std::vector<enfantTache>& enfants, std::size_t& place,
                         int plis = PLIS_RETENUS);

// A node to search again: at the end of a path of recorded children each
// scored as its parent, from its exact start.
struct noeudARevoir {
    coup chemin[PLIS_RETENUS]{};  // the moves from the task's node
    int longueur = 0;
    const enfantTache* noeud = nullptr;  // the last move's record: window, material, counts
    std::uint32_t depart = 0;
};

// The nodes to search again, in order, for the line and tie-break of the
// recorded node whose children are enfants, its score score, searched from
// start depart: through each child whose score is the node's (no other can
// be its best), down to the children not recorded further; the others are
// only jumped over, their draws counted.
void planifierRevues(const std::vector<enfantTache>& enfants, std::int16_t score, std::uint32_t depart,
                     std::vector<noeudARevoir>& revues);

// The line and tie-break of the recorded node whose children are enfants
// (its score, window and side to move given, at ply niveau) once the nodes
// planifierRevues gave are searched again, suivante() giving their lines in
// that order: its choice made again over its children, in order, with their
// scores and, through those searched again, their tie-breaks (the others
// can never be the best, so their tie-breaks never count).
template <class F>
void refaireChoix(const std::vector<enfantTache>& enfants, std::int16_t score, bool blanc, std::int16_t alpha,
                  std::int16_t beta, int niveau, F&& suivante, ligneRecherche& sortie)
{
    choix meilleur(blanc, alpha, beta, enfants[0].c);
    ligneRecherche lignes[2];  // meilleur.indice says which holds the best line so far
    for (const enfantTache& e : enfants) {
        const int libre = meilleur.indice == 0 ? 1 : 0;
        std::int16_t tirage = -32768;
        int indice = -1;
        if (e.score == score) {
            if (e.enfants.empty())
                lignes[libre] = suivante();
            else
                refaireChoix(e.enfants, e.score, !blanc, e.alpha, e.beta, niveau + 1, suivante, lignes[libre]);
            tirage = lignes[libre].alea;
            indice = libre;
        }
        if (meilleur.retenir(e.score, tirage, e.c, indice)) break;
    }
    meilleur.rendre(niveau, lignes[meilleur.indice], sortie);
}

}  // namespace recherche
