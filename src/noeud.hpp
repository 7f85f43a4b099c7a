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

// What the nodes read and change at every step, the calling thread's own:
// alphabeta loads it from etat and the generator on entry and writes it back
// on return; a worker of a split node searches its task with its own
// (partage.cpp). Constant-initialised, so no wrapper guards its reads; in an
// executable it is addressed as a global is.
struct etatFil {
    std::uint64_t noeuds;            // alphabeta calls
    std::uint64_t prochainControle;  // the count at which the next control comes
    std::uint32_t alea;              // the tie-break generator's state
    bool interrompue;                // the current iteration (or task) was cut short
    bool iterationFinie;             // an iteration has finished: "move now" and the limits apply
    bool tache;                      // a worker's task: its own controls (controleDeTache)
    bool partage;                    // workers exist (for a task: and no node limit binds it): its nodes may split
};

// MinGW emulates thread-locals, a call at every read (7 % slower on one
// thread): the Windows build keeps it a plain global and starts no worker.
#if defined(_WIN32)
#define ORVANELLE_FIL_LOCAL
#define ORVANELLE_TLS_LOCAL
#elif defined(__GNUC__)
#define ORVANELLE_FIL_LOCAL thread_local
#define ORVANELLE_TLS_LOCAL __attribute__((tls_model("local-exec")))
#else
#define ORVANELLE_FIL_LOCAL thread_local
#define ORVANELLE_TLS_LOCAL
#endif
extern ORVANELLE_FIL_LOCAL constinit etatFil ceFil ORVANELLE_TLS_LOCAL;

// The next value of the calling thread's generator (ceFil.alea).
inline std::int16_t tirerAleaFil()
{
    ceFil.alea = ceFil.alea * ALEA_MUL + ALEA_INC;
    return valeurAlea(ceFil.alea);
}

// True when the search must give up the iteration it is in.
inline bool doitArreter()
{
    if (ceFil.interrompue) return true;
    if (arretDemande.load(std::memory_order_relaxed)) return ceFil.interrompue = true;
    if (ceFil.iterationFinie && coupImmediat.load(std::memory_order_relaxed)) return ceFil.interrompue = true;
    if (ceFil.noeuds >= ceFil.prochainControle && controlePeriodique()) return ceFil.interrompue = true;
    return false;
}

// True when a root move is one of those the search was restricted to.
inline bool racineAutorisee(coup c)
{
    for (const coup& m : etat.demande.racine)
        if (m == c) return true;
    return false;
}

// Counts a node of the search; true when the search must give up.
inline bool compterNoeud()
{
    ++ceFil.noeuds;
    return doitArreter();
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
inline feuille noterFeuille(int somme) { return feuille{scoreStatique(somme), tirerAleaFil()}; }

// Writes the score of a finished game into sortie, from its result letter,
// and draws its tie-break: a mate at ply niveau scores SCORE_MAT less
// niveau for the side that mates, any draw 0.
inline void finirPartie(char fin, int niveau, ligneRecherche& sortie)
{
    sortie.alea = tirerAleaFil();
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

    // The window the next move is searched with: the node's, narrowed on its
    // own side by its best so far.
    std::int16_t alphaEnfant() const { return blanc && alpha <= blancs ? blancs : alpha; }
    std::int16_t betaEnfant() const { return !blanc && beta >= noirs ? noirs : beta; }

    // Gives the node's score and tie-break, and puts its best move in front
    // of the line already in sortie, at ply niveau.
    void rendre(int niveau, ligneRecherche& sortie) const
    {
        sortie.valeur = blanc ? blancs : noirs;
        sortie.alea = alea;
        sortie.coups[niveau] = c;
    }

    // rendre, the line the best move leads being the child line meilleure.
    void rendre(int niveau, const ligneRecherche& meilleure, ligneRecherche& sortie) const
    {
        for (int i = niveau + 1; i < meilleure.fin; ++i) sortie.coups[i] = meilleure.coups[i];
        sortie.fin = meilleure.fin;
        rendre(niveau, sortie);
    }
};

}  // namespace recherche
