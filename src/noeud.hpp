// noeud.hpp: what the search's nodes (recherche.cpp) and its frontier
// nodes (frontiere.cpp) share beside the control of the search
// (controle.hpp): a line as the search builds it, the leaf and
// finished-game scores, and a node's best move so far.
#pragma once

#include <atomic>
#include <cstdint>

#include "alea.hpp"
#include "materiel.hpp"
#include "orvanelle.hpp"
#include "controle.hpp"

namespace recherche {

// True when a root move is one of those the search was restricted to.
inline bool racineAutorisee(coup c)
{
    for (const coup& m : etat.demande.racine)
        if (m == c) return true;
    return false;
}

// A line as the search builds it: its score and tie-break (those of the
// position at its end), and its moves, the one played at ply n in coups[n],
// from the ply of the node that holds it up to fin, exclusive. A node's line
// is its move followed by its best child's line, at the plies below, so a
// line is never shifted and no position travels with it.
struct ligneRecherche {
    std::int16_t valeur;
    std::int16_t alea;
    int fin;
    coup coups[LONGUEUR_LIGNE];
};

// The leaf rule: a position at the leaf ply scores its material alone, as a
// static score, and draws one tie-break number; nothing is generated there,
// so a mate or stalemate at that ply counts as material.
struct feuille {
    std::int16_t valeur;
    std::int16_t alea;
};
inline feuille noterFeuille(int somme) { return feuille{scoreStatique(somme), tirerAlea()}; }

// Writes the score of a finished game into sortie, from its result letter,
// and draws its tie-break: a mate at ply niveau scores SCORE_MAT less
// niveau for the side that mates, any draw 0.
inline void finirPartie(char fin, int niveau, ligneRecherche& sortie)
{
    sortie.alea = tirerAlea();
    if (fin == 'B')
        sortie.valeur = static_cast<std::int16_t>(SCORE_MAT - niveau);
    else if (fin == 'N')
        sortie.valeur = static_cast<std::int16_t>(niveau - SCORE_MAT);
    else
        sortie.valeur = 0;
}

// The best move of a node so far, as its moves are searched: the bests for
// White and for Black (a node changes only its own side's), the tie-break
// and the move, and which of the node's child lines holds the best line.
struct choix {
    bool blanc;  // White to move: the node maximises
    std::int16_t alpha;
    std::int16_t beta;
    std::int16_t blancs = -SCORE_MAT;
    std::int16_t noirs = SCORE_MAT;
    std::int16_t alea = -32768;
    coup c;
    int indice = -1;

    choix(bool b, std::int16_t a, std::int16_t be, coup premier) : blanc(b), alpha(a), beta(be), c(premier) {}

    // Takes a searched move into account, prendre() noting it when it
    // becomes the best; true when the node cuts off.
    template <class F>
    bool examiner(std::int16_t score, std::int16_t tirage, F prendre)
    {
        if (blanc ? score > blancs : score < noirs) {
            (blanc ? blancs : noirs) = score;
            alea = tirage;
            prendre();
            return blanc ? blancs > beta : noirs < alpha;
        }
        if (score == (blanc ? blancs : noirs) && tirage > alea) {
            alea = tirage;
            prendre();
        }
        return false;
    }

    // examiner for move m, whose line is the child line libre.
    bool retenir(std::int16_t score, std::int16_t tirage, coup m, int libre)
    {
        return examiner(score, tirage, [&] {
            c = m;
            indice = libre;
        });
    }

    // Gives the node's score and tie-break, and puts its best move in front
    // of the line already in sortie, at ply niveau.
    void rendre(int niveau, ligneRecherche& sortie) const
    {
        sortie.valeur = blanc ? blancs : noirs;
        sortie.alea = alea;
        sortie.coups[niveau] = c;
    }
};

}  // namespace recherche
