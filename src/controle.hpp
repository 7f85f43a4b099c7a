// controle.hpp: the control of the running search: for fil, which runs it,
// its start, its stop and what it has done; for the search's own files
// (namespace recherche), the state of the running search, the limits in
// force, the stop requests as a node looks at them and the waits of a search
// that has finished its iterations.
#pragma once

#include <atomic>
#include <cstdint>

#include "orvanelle.hpp"
#include "rapport.hpp"
#include "temps.hpp"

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

// Ends the pondering of the running search (ponderhit): the limits it was
// prepared with for after it take over, counted from the search's start (the
// time spent pondering counts); nothing when it does not ponder.
void finirAnticipation();

// Asks the running search, when it plays or proposes a move, to give at once
// the move of its last finished iteration; nothing otherwise.
void demanderCoupImmediat();

// Sets the deepest iteration of the running search, when it is one for the
// engine's move ("sd" while it thinks): it applies from the next iteration.
void reglerProfondeurDuCoup(int profondeur);

// True while a search has been started and still owes its move.
bool rechercheEnCours();

// Number of alphabeta calls since the search state was last reset.
std::uint64_t noeudsRecherche();

// Resets the whole state of the search, as a new search starts with it.
void reinitialiserRecherche();

// ---- what the search's own files share of it

namespace recherche {

// The stop requests, set by the thread that controls the search.
extern std::atomic<int> arretDemande;  // give up now, playing nothing
extern std::atomic<int> coupImmediat;  // give the last finished iteration's move now

// The state of one search, touched only by the thread that runs it.
struct etatRecherche {
    demandeRecherche demande{};
    bool (*arretExterieur)() = nullptr;  // asked at each control whether to stop
    std::uint64_t noeuds = 0;            // alphabeta calls
    std::uint64_t prochainControle = 0;  // the count at which the next control comes
    bool interrompue = false;            // the current iteration was cut short
    bool iterationFinie = false;         // an iteration has finished: "move now" and the limits apply
    bool seulCoup = false;               // the root has one move to search
    float finPrevue = SANS_LIMITE;       // seconds from the search's start at which the running iteration likely ends
};
extern etatRecherche etat;

// The limits in force and the time they count from: ponderhit changes both
// while the search runs (under verrouLimites).
struct limitesEnCours {
    limitesRecherche limites{};
    instant debut{};
    bool anticipee = false;      // pondering: no limit of time yet, and a wait at the end
    limitesRecherche apres{};    // the limits ponderhit brings
};

// Returns the limits in force and when they began.
limitesEnCours lireLimites();

// The limits in force count from debut, the search's start.
void compterDepuis(instant debut);

// True when the search must stop, looked at every few thousand nodes and at
// the node count limit.
bool controlePeriodique();

// True while the search must wait, once its iterations are done, for "move
// now", a stop or (pondering) ponderhit.
bool attendFin();

// Waits until "move now" or a stop is asked for, or until ponderhit ends the
// wait: what a search that waits for its end does once its iterations are
// done.
void attendreSignal();

// Waits secondes, or until "move now" or a stop is asked for.
void attendreArretAuPlus(float secondes);

// The search no longer owes its move (rechercheEnCours turns false); for the
// engine's move, under the game lock its move is played under.
void finirRecherche();

}  // namespace recherche
