// temps.hpp: the time control, the budget of one move, the engine's clock,
// and the monotonic clock the engine measures thinking time with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvanelle.hpp"

// A time stamp in whole seconds and microseconds.
struct instant {
    std::int64_t secondes;
    std::int64_t microsecondes;
};

// Returns the time now on a monotonic clock, which never steps back.
instant lireHorloge();

// Returns the elapsed seconds from debut to maintenant, as the search charges
// them: whole-second and microsecond differences first, then summed.
float ecart(instant debut, instant maintenant);

// Returns the default time control: 40 moves in 300 seconds, no increment.
cadence initCadence();

// Sets one field of the time control at c (1 duree, 2 increment, 3 nbCoups;
// other codes change nothing) and returns a copy of the whole record.
cadence reglerCadence(cadence* c, int champ, int nombre);

// Returns the time budget for one move, in seconds.
float allouer(cadence c, float temps);

// Returns the seconds after which an iteration still running stops when
// reserve seconds are left: the reserve less a tenth of a second and a tenth
// of itself.
float finDIteration(float reserve);

// Returns the moves to the next time control, the one to play included, after
// joues moves of the engine's own since the game began: nbCoups a period, or
// 40 in sudden death (nbCoups 0 or below) as the share of a clock with no
// control.
int coupsAvantControle(int nbCoups, std::size_t joues);

// Returns the seconds after which an iteration still running stops for a
// move with temps seconds on the clock, parCoup the "st" seconds of a move
// (0 without), restants the moves to the control: finDIteration of the clock
// or of the "st" seconds when fewer, and at most the clock's share of the
// moves to the control, so that one move never takes most of what is left.
float limiteDIteration(float temps, float parCoup, int restants);

// The time a move may take on a clock, in seconds: souple, after which no
// iteration starts; dur, at which a running one stops.
struct tempsDuCoup {
    float souple;
    float dur;
};

// Returns the time of a move for a clock of temps milliseconds with an
// increment of increment milliseconds and parPeriode moves to the next time
// control (0: the rest of the game), marge milliseconds kept for the
// interface's side on every move (on those to come too, where the increment
// does not pay for it): a share of the clock for the moves to come (more when few
// are left to the control, a fortieth in sudden death), most of the
// increment, and never so much that the clock runs down: a quarter of it at
// most, but close to the control.
tempsDuCoup tempsSurHorloge(int temps, int increment, int parPeriode, int marge);

// Returns 1 once the budget is spent (and charges enCours.temps with the time
// used), 0 before. The caller holds verrouPartie.
int alarme(instant debut, float budget);

// alarme as read at the time stamp maintenant.
int alarmeAu(instant debut, float budget, instant maintenant);

// Sets the engine's clock, in seconds. The caller holds verrouPartie.
void synchroniser(float secondes);
