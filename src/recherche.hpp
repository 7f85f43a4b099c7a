// recherche.hpp: move generation for a whole position, the material
// evaluation, the alpha-beta search with its tie-break random generator, and
// the search thread that plays the engine's move or analyses, with the game
// lock that the dispatcher takes around it.
#pragma once

#include <cstdint>
#include <mutex>

#include "orvanelle.hpp"

// Generates the legal moves of p into liste, in board order a1, a2 .. h8,
// and points p->possibles at them (a view, valid while liste lives); prints
// them when affiche is not 0.
void chercherCoups(position* p, int affiche, listeCoups& liste);

// Returns the number of leaves profondeur plies below p (perft), the last
// ply counted without writing its moves (compterCoups); 1 at depth 0.
std::uint64_t compterFeuilles(const position& p, int profondeur);

// Returns the material balance from White's side, kept within
// -SCORE_STATIQUE_MAX..SCORE_STATIQUE_MAX.
std::int16_t evalStat(const position& p);

// Turns on or off (it is on at start) the road by which the nodes above the
// leaves score the moves that take nothing in runs, without writing them
// (below the root); the search gives the same results either way.
void reglerCalmesComptes(bool actif);

// Searches p to depth profondeur; niveau is the node's ply from the root.
// White maximises, Black minimises; returns the best line and its score.
variante alphabeta(const position& p, int profondeur, int niveau, std::int16_t alpha,
                   std::int16_t beta);

// The search thread's body: deepens the search on the position at p (the
// game's current one) and, for an engine move, plays the move found and sends
// it with any result line; an analysis plays nothing.
void rechercher(position* p);

// Returns the deepest iteration the search runs for a requested depth: 1..20.
int borneProfondeur(int profondeur);

// ---- the tie-break generator: values 0..32767

// Seeds the generator.
void semerAlea(std::uint32_t graine);

// Returns the next value, 0..32767.
std::int16_t tirerAlea();

// ---- the search thread, driven from the dispatcher

// What a search is for: the engine's move on the game (xboard), an analysis
// that never plays, or the best move for a UCI "go" (sent, not played).
enum class butRecherche { jouer, analyser, uci };

// The game lock, held by a command that reads or sets the game beside a
// running search. Only lirePartie makes one.
class gardeLecture {
public:
    gardeLecture(const gardeLecture&) = delete;
    gardeLecture& operator=(const gardeLecture&) = delete;
    ~gardeLecture();

private:
    gardeLecture();
    friend gardeLecture lirePartie();
    std::unique_lock<std::mutex> verrou_;
};

// The game lock, held by a command that changes the game: the search that
// ran before it has been stopped (playing nothing) and its thread joined.
// Only arreterRecherche makes one, and only demarrerRecherche starts a search,
// from one: so no thread is ever joined while the game lock is held, and no
// search starts beside another.
class gardeJeu {
public:
    gardeJeu(const gardeJeu&) = delete;
    gardeJeu& operator=(const gardeJeu&) = delete;
    ~gardeJeu();

private:
    gardeJeu();
    friend gardeJeu arreterRecherche(bool avecCoup);
    friend void demarrerRecherche(gardeJeu&& garde, butRecherche but, bool infinie);
    std::unique_lock<std::mutex> verrou_;
};

// Takes the game lock.
gardeLecture lirePartie();

// Stops a running search at once, waits for its thread, then takes the game
// lock. The search plays nothing; with avecCoup it first gives its move as
// "move now" does (a UCI search owes its "bestmove").
gardeJeu arreterRecherche(bool avecCoup = false);

// Starts a search on enCours.courante and gives the lock up; an infinite UCI
// search waits for "stop" once its iterations are done. When no thread can be
// started, says so once on stderr and searches on the calling thread,
// returning when the search is over.
void demarrerRecherche(gardeJeu&& garde, butRecherche but, bool infinie = false);

// Asks a running search for a move (the engine's, or a UCI one) to give at
// once the move of its last finished iteration; nothing otherwise.
void jouerMaintenant();

// True while a search has not yet played or given up its move.
bool rechercheEnCours();

// True when the last analysis, run on the calling thread, stopped to let the
// dispatcher read a line that was waiting: it is to be started again.
bool analyseAReprendre();

// ---- the count of alphabeta calls, for the bench and the analysis lines

// Number of alphabeta calls since the search state was last reset.
std::uint64_t noeudsRecherche();

// Resets the state of the search (node count, stop conditions) as a new
// search starts with it.
void remettreNoeuds();
