// recherche.hpp: the search: the move list of a position, the static
// evaluation, alpha-beta, and the deepening of one search: its limits, its
// stop requests and its reports (rapport.hpp). The thread that runs it is
// fil's; its tie-break generator is alea.hpp's, perft perft.hpp's.
#pragma once

#include <cstdint>

#include "alea.hpp"  // semerAlea seeds the search's tie-breaks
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

// ---- the control of one search (for fil, which runs it)

// Resets the state of the search and sets it up as demande says; when
// arretExterieur is not null it is asked every few thousand nodes whether
// the search must stop (a line waiting, for a search that holds the
// command loop's thread).
void preparerRecherche(const demandeRecherche& demande, bool (*arretExterieur)());

// Asks the running search to stop at once: it then gives its move first when
// avecCoup, else it plays and gives nothing. Wakes a search that waits.
void demanderArret(bool avecCoup);

// Clears the stop requests once no search runs.
void oublierArret();

// Ends the pondering of the running search (ponderhit): its time limits
// become those the search was prepared with for after it, counted from the
// search's start, so that the time spent pondering counts; nothing when it
// does not ponder.
void finirAnticipation();

// Asks the running search, when it plays or proposes a move, to give at once
// the move of its last finished iteration; nothing otherwise.
void demanderCoupImmediat();

// True while a search has been started and still owes its move.
bool rechercheEnCours();

// Number of alphabeta calls since the search state was last reset.
std::uint64_t noeudsRecherche();

// Resets the whole state of the search, as a new search starts with it.
void reinitialiserRecherche();
