// recherche.hpp: the search: the move list of a position, the static
// evaluation, alpha-beta, and the deepening of one search: its limits, its
// stop requests and its reports (rapport.hpp). The thread that runs it is
// fil's; its tie-break generator is alea.hpp's, perft perft.hpp's.
#pragma once

#include <cstdint>

#include "alea.hpp"      // semerAlea seeds the search's tie-breaks
#include "controle.hpp"  // the control of a search, for fil
#include "orvanelle.hpp"
#include "rapport.hpp"

// Generates the legal moves of p into liste, in board order a1, a2 .. h8,
// and points p->possibles at them (a view, valid while liste lives); prints
// them when affiche is not 0.
void chercherCoups(position* p, int affiche, listeCoups& liste);

// True when c, kind included, is one of p's legal moves.
bool estLegal(const position& p, coup c);

// Returns the material balance from White's side, kept within
// -SCORE_STATIQUE_MAX..SCORE_STATIQUE_MAX.
std::int16_t evalStat(const position& p);

// Turns on or off (it is on at start) the fast paths by which the frontier
// nodes count their quiet moves in runs, without writing them, and take
// their leaves all at once (below the root); the search gives the same
// results either way.
void reglerCalmesComptes(bool actif);

// Searches p to depth profondeur; niveau is the node's ply from the root.
// White maximises, Black minimises; returns the best line and its score.
variante alphabeta(const position& p, int profondeur, int niveau, std::int16_t alpha,
                   std::int16_t beta);

// The body of a search, as preparerRecherche set it up: deepens the search
// on the position at p (the game's current one), reporting as it goes; for
// the engine's move, plays the move found on the game.
void rechercher(position* p);

// Returns the deepest iteration the search runs for a requested depth: 1..20.
int borneProfondeur(int profondeur);
