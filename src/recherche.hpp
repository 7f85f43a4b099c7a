// recherche.hpp: move generation for a whole position, the material
// evaluation, the alpha-beta search, the search thread that plays the
// engine's move, and the tie-break random generator.
#pragma once

#include <cstdint>
#include <string>

#include "orvanelle.hpp"

// Generates the legal moves of p into liste, in board order a1, a2 .. h8,
// and points p->possibles at them (a view, valid while liste lives); prints
// them when affiche is not 0.
void chercherCoups(position* p, int affiche, listeCoups& liste);

// Returns the number of leaves profondeur plies below p (perft), the last
// ply counted from the length of the legal move list; 1 at depth 0.
std::uint64_t compterFeuilles(const position& p, int profondeur);

// Returns the material balance from White's side, kept within
// -SCORE_STATIQUE_MAX..SCORE_STATIQUE_MAX.
std::int16_t evalStat(const position& p);

// Searches p to depth profondeur; niveau is the node's ply from the root.
// White maximises, Black minimises; returns the best line and its score.
variante alphabeta(const position& p, int profondeur, int niveau, std::int16_t alpha,
                   std::int16_t beta);

// The search thread's body: deepens the search on the position at p (the
// game's current one), plays the move found, sends it and any result line.
void rechercher(position* p);

// Returns the coordinate text of a move, with the promotion letter.
std::string texteCoup(coup c);

// Returns the line announcing a result letter, or an empty text for '*'.
std::string ligneResultat(char lettre);

// Returns the deepest iteration the search runs for a requested depth: 1..20.
int borneProfondeur(int profondeur);

// ---- the tie-break generator: values 0..32767

// Seeds the generator.
void semerAlea(std::uint32_t graine);

// Returns the next value, 0..32767.
std::int16_t tirerAlea();

// ---- the search thread, driven from the main thread

// Starts a search thread on enCours.courante. The caller holds no lock and
// has stopped any earlier search.
void demarrerRecherche();

// Stops a running search at once (it plays no move) and waits for its thread.
// The caller holds no lock.
void arreterRecherche();

// True while a search thread has not yet played or given up its move.
bool rechercheEnCours();

// Number of alphabeta calls since the count was last reset.
std::uint64_t noeudsRecherche();
void remettreNoeuds();
