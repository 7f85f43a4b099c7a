// rapport.hpp: what a search is asked for (its purpose and its limits) and
// how it tells the front end that asked what it found. The search writes no
// protocol text: each front end gives its own reports.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "orvanelle.hpp"

// What a search is for.
enum class butRecherche {
    jouer,     // the engine's move, played on the game
    analyser,  // the position searched iteration after iteration; nothing played
    proposer,  // the best move found, given to the interface and not played
};

// A budget or a time limit that never ends.
inline constexpr float SANS_LIMITE = std::numeric_limits<float>::infinity();

// The limits of a search.
struct limitesRecherche {
    int profondeur = LONGUEUR_LIGNE;  // deepest iteration, 1..20, read before each iteration
    float budget = SANS_LIMITE;       // seconds after which no iteration starts
    float limite = SANS_LIMITE;       // seconds after which a running iteration stops, once one has finished
    bool attendreFin = false;     // once the iterations are done, wait for "move now" or a stop before giving the move
    // the time used is charged to the engine's clock (alarme) once the budget
    // is spent, whichever way the search then stops, or when it stops at its
    // time limit: the xboard engine's own clock
    bool chargerHorloge = false;
    bool prevoir = false;         // no iteration starts that would likely run past the time limit
    std::uint64_t noeuds = 0;     // once an iteration has finished, stop at this many alphabeta calls; 0: none
    int mat = 0;                  // stop once a mate in at most this many moves is found for the side to move; 0: none
    bool seulCoupImmediat = false;  // with one root move to search, that move once depth 1 has found it
    // seconds the answer waits, unless a stop comes, when the game is over at
    // the root: an interface that asks for a move after its own end of the
    // game has shown that end by then
    float attenteSiFinie = 0.0f;
};

// A finished iteration.
struct iterationFinie {
    int profondeur;
    const variante& ligne;  // its best line and score, from White's side
    int trait;              // the side to move at the root
    std::uint64_t noeuds;   // alphabeta calls since the search began
    float secondes;         // since the search began
};

// The reports a search makes; any of them may be null.
struct rapportRecherche {
    // A root move has been searched: its score, and the two bests so far,
    // the window it was searched with.
    void (*coupRacine)(int profondeur, std::int16_t score, coup c, std::int16_t meilleurBlanc,
                       std::int16_t meilleurNoir) = nullptr;
    // An iteration has finished.
    void (*iteration)(const iterationFinie& i) = nullptr;
    // The move has been played on the game; issue is the result letter of the
    // position it leads to ('*' while the game goes on). Under the game lock.
    void (*coupJoue)(coup c, char issue) = nullptr;
    // The move found, for a search that proposes one: the line it leads, the
    // move first (one move when only that is known); longueur 0 when there is
    // no legal move to give.
    void (*coupPropose)(const coup* ligne, int longueur) = nullptr;
    // The game is over at the root, its result letter issue: nothing was
    // searched. Under the game lock.
    void (*partieFinie)(char issue) = nullptr;
    // The search is over and gives its move: the whole search's alphabeta
    // calls and time, with the depth and line of the iteration whose move is
    // given. Only when the search went on after that iteration's report (an
    // iteration cut short), before coupPropose.
    void (*bilan)(const iterationFinie& totaux) = nullptr;
};

// A search as a front end asks for it.
struct demandeRecherche {
    butRecherche but = butRecherche::jouer;
    limitesRecherche limites{};
    rapportRecherche rapport{};
    std::vector<coup> racine{};  // the only root moves to search; empty: all of them
    // pondering: until ponderhit the search runs as an infinite one, waiting
    // for its end; ponderhit then brings these limits, counted from the
    // search's start: the time spent pondering counts
    bool anticipee = false;
    limitesRecherche apresAnticipation{};
};
