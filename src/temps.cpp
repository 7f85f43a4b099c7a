// temps.cpp: the time control, the budget of one move, the engine's clock,
// and the monotonic clock the engine measures thinking time with.
#include "temps.hpp"

#include <algorithm>
#include <chrono>

instant lireHorloge()
{
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    return instant{us / 1000000, us % 1000000};
}

float ecart(instant debut, instant maintenant)
{
    std::int64_t secondes = maintenant.secondes - debut.secondes;
    std::int64_t micro = maintenant.microsecondes - debut.microsecondes;
    return static_cast<float>(static_cast<double>(secondes) + static_cast<double>(micro) / 1e6);
}

cadence initCadence() { return cadence{300, 0, 40}; }

cadence reglerCadence(cadence* c, int champ, int nombre)
{
    if (champ == 1) c->duree = nombre;
    if (champ == 2) c->increment = nombre;
    if (champ == 3) c->nbCoups = nombre;
    return *c;
}

// Half the clock's share of the moves left in the period, or for a whole-game
// period a hundredth of the clock less a twentieth of the base time. The
// increment plays no part.
float allouer(cadence c, float temps)
{
    if (c.nbCoups != 0) return temps / static_cast<float>(c.nbCoups) * 0.5f;
    std::int32_t quotient = c.duree / 20;
    float budget = (temps - static_cast<float>(quotient)) / 100.0f;
    return budget > 0.0f ? budget : 0.0f;
}

float finDIteration(float reserve) { return reserve - (0.1f + 0.1f * reserve); }

namespace {

constexpr int HORIZON = 40;  // the moves a clock is shared over in sudden death

}  // namespace

int coupsAvantControle(int nbCoups, std::size_t joues)
{
    if (nbCoups <= 0) return HORIZON;
    return nbCoups - static_cast<int>(joues % static_cast<std::size_t>(nbCoups));
}

// A move that ran to its share leaves the next one at least as much: with T
// on the clock and m moves to go, (T - T / m) / (m - 1) = T / m. So however
// many moves run to their limit, the clock lasts to the control.
float limiteDIteration(float temps, float parCoup, int restants)
{
    const float reserve = parCoup > 0.0f && parCoup < temps ? parCoup : temps;
    const float part = temps / static_cast<float>(std::max(1, restants));
    return std::min(finDIteration(reserve), part);
}

// dispo is the clock less a reserve, k the moves it is shared over (those
// to the control, at most 40; 40 in sudden death). The reserve is the margin
// of this move and, for each of the k moves, what of the margin the
// increment does not pay back: an interface that takes its share of every
// move never brings the clock down to its end. souple is dispo / k and
// three quarters of the increment, at most dispo / min(k + 1, 8); dur three
// times souple, at most three quarters of dispo, so that no move takes more
// than three shares (3/40 of the clock in sudden death). The caps keep
// a reserve when the increment is large beside the clock: a move never takes
// more than a quarter of it but close to the control, so the clock settles
// above four increments instead of running down to the margin.
tempsDuCoup tempsSurHorloge(int temps, int increment, int parPeriode, int marge)
{
    constexpr int PART = 8;      // the smallest share of the clock a soft limit may be
    const int coups = parPeriode > 0 ? std::min(parPeriode, HORIZON) : HORIZON;
    const double m = std::max(0, marge);
    const double reserve = m + coups * std::max(0.0, m - std::max(0, increment));
    const double dispo = std::max(1.0, static_cast<double>(temps) - reserve);
    const double plafond = dispo / std::min(coups + 1, PART);
    const double souple = std::min(dispo / coups + 0.75 * std::max(0, increment), plafond);
    const double dur = std::min(3.0 * souple, 0.75 * dispo);
    return tempsDuCoup{static_cast<float>(souple / 1000.0), static_cast<float>(dur / 1000.0)};
}

int alarmeAu(instant debut, float budget, instant maintenant)
{
    float ecoule = ecart(debut, maintenant);
    if (budget > ecoule) return 0;
    enCours.temps -= ecoule;
    return 1;
}

int alarme(instant debut, float budget) { return alarmeAu(debut, budget, lireHorloge()); }

void synchroniser(float secondes) { enCours.temps = secondes; }
