// rapport.hpp: what a search is asked for (its purpose and its limits) and
// how it tells the front end that asked what it found. The search writes no
// protocol text: each front end gives its own reports.
#pragma once

#include <cstdint>
#include <limits>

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
    int profondeur;    // deepest iteration, 1..20; 0: prof_max as it stands before each iteration
    float budget;      // seconds after which no iteration starts, the engine's clock then charged (alarme)
    float limite;      // seconds after which a running iteration stops, once one has finished
    bool attendreFin;  // once the iterations are done, wait for "move now" or a stop before giving the move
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
                       std::int16_t meilleurNoir);
    // An iteration has finished.
    void (*iteration)(const iterationFinie& i);
    // The move has been played on the game; issue is the result letter of the
    // position it leads to ('*' while the game goes on). Under the game lock.
    void (*coupJoue)(coup c, char issue);
    // The move found, for a search that proposes one; trouve is false when
    // there is no legal move to give.
    void (*coupPropose)(bool trouve, coup c);
    // The game is over at the root, its result letter issue: nothing was
    // searched. Under the game lock.
    void (*partieFinie)(char issue);
};

// A search as a front end asks for it.
struct demandeRecherche {
    butRecherche but;
    limitesRecherche limites;
    rapportRecherche rapport;
};
