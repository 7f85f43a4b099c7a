// fil.hpp: the search thread: its start and its stop, the game lock's two
// guards (the only way to hold that lock in a command), and the search that
// runs on the calling thread when no thread can be started.
#pragma once

#include <mutex>

#include "rapport.hpp"

// The game lock, held by a command beside a running search (a setting the
// search reads when it starts, a listing of the board). Only
// verrouillerPartie makes one.
class gardePartie {
public:
    gardePartie(const gardePartie&) = delete;
    gardePartie& operator=(const gardePartie&) = delete;
    ~gardePartie();

private:
    gardePartie();
    friend gardePartie verrouillerPartie();
    std::unique_lock<std::mutex> verrou_;
};

// The game lock, held by a command that changes the game: the search that
// ran before it has been stopped and its thread joined. Only arreterRecherche
// makes one, and only demarrerRecherche starts a search, from one: so no
// thread is ever joined while the game lock is held, and no search starts
// beside another.
class gardeJeu {
public:
    gardeJeu(const gardeJeu&) = delete;
    gardeJeu& operator=(const gardeJeu&) = delete;
    ~gardeJeu();
    // True until a search has been started from it.
    bool tenue() const { return verrou_.owns_lock(); }

private:
    gardeJeu();
    friend gardeJeu arreterRecherche(bool avecCoup);
    friend void demarrerRecherche(gardeJeu&& garde, const demandeRecherche& demande);
    std::unique_lock<std::mutex> verrou_;
};

// Takes the game lock.
gardePartie verrouillerPartie();

// Stops a running search at once, waits for its thread, then takes the game
// lock. The search plays nothing; with avecCoup it first gives its move as
// "move now" does (a UCI search owes its "bestmove").
gardeJeu arreterRecherche(bool avecCoup = false);

// Starts a search of enCours.courante as demande says and gives the lock up.
// When no thread can be started, says so once on stderr and searches on the
// calling thread, returning when the search is over; an analysis or a search
// that waits for its end then stops whenever a line waits on standard input.
void demarrerRecherche(gardeJeu&& garde, const demandeRecherche& demande);

// Asks a running search for a move (the engine's, or a UCI one) to give at
// once the move of its last finished iteration; nothing otherwise.
void jouerMaintenant();

// True when the last search ran on the calling thread and stopped to let the
// command loop read a line that was waiting: it is to be started again.
bool rechercheAReprendre();
