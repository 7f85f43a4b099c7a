// materiel.hpp: the material evaluation, inline for the search's nodes: the
// value of each piece, a board's material balance, a balance as a static
// score, and the balance after a move, found from the cells the move writes
// without making it.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "jouer.hpp"
#include "orvanelle.hpp"

// Material values, the one table they come from: White pawn, knight,
// bishop, rook, queen, then Black's.
inline constexpr std::int16_t VALEURS[10] = {100, 300, 325, 500, 900, -100, -300, -325, -500, -900};

// The value of a square holding code v, at the index of v's low byte (kings,
// empty squares and the border: 0): a White piece of code p takes
// VALEURS[p - 1], a Black one VALEURS[4 - p]. Read without a branch, so
// that the values a move trades cancel where they can.
inline constexpr std::array<std::int16_t, 256> VALEUR_CASE = [] {
    std::array<std::int16_t, 256> t{};
    for (int v = -DAME; v <= DAME; ++v)
        if (v != 0) t[static_cast<std::uint8_t>(v)] = VALEURS[v > 0 ? v - 1 : 4 - v];
    return t;
}();

// The material of a square holding code v: the piece's value, positive for
// White and negative for Black; kings, empty squares and any other code 0.
inline int valeurCase(int v) { return v >= -128 && v <= 127 ? VALEUR_CASE[static_cast<std::uint8_t>(v)] : 0; }

// valeurCase of a well-formed board's code (a piece, empty, the border),
// without the test of range.
inline int valeurCellule(int v)
{
    assert(v == HORS || (v >= -ROI && v <= ROI));
    return VALEUR_CASE[static_cast<std::uint8_t>(v)];
}

// Returns the material balance of p, unbounded: the plain sum over files
// 1..8 and ranks 1..8.
inline int materiel(const position& p)
{
    int somme = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) somme += valeurCase(p.echiquier[x][y]);
    return somme;
}

// Returns a material balance as a static score, kept inside the scores no
// finished game has.
inline std::int16_t scoreStatique(int somme)
{
    if (somme > SCORE_STATIQUE_MAX) return SCORE_STATIQUE_MAX;
    if (somme < -SCORE_STATIQUE_MAX) return -SCORE_STATIQUE_MAX;
    return static_cast<std::int16_t>(somme);
}

// Returns the material of the position c leads to from p, whose material is
// somme, without making the move: each cell the move writes (as making it
// writes them) trades the value it held for the one it takes. piece and
// prise are the codes of c's from- and to-squares.
inline int materielApres(const position& p, int somme, coup c, std::int16_t piece, std::int16_t prise)
{
    assert(c.xDep != c.xArr || c.yDep != c.yArr);  // distinct cells, as ecrituresCoup's before needs
    ecrituresCoup(p, c, piece, prise, [&](int, int, std::int16_t avant, std::int16_t apres) {
        somme += valeurCellule(apres) - valeurCellule(avant);
    });
    return somme;
}

inline int materielApres(const position& p, int somme, coup c)
{
    return materielApres(p, somme, c, p.echiquier[c.xDep][c.yDep], p.echiquier[c.xArr][c.yArr]);
}
