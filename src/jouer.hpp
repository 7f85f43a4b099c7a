// jouer.hpp: making a move, inline for the search and the generators: the
// castling table, the castling rights a move keeps, the cells a move writes
// (ecrituresCoup, which the material evaluation also follows), and the move
// made in place (jouerEnPlace) or on a copy (entrerCoup).
#pragma once

#include <cassert>
#include <cstdint>

#include "orvanelle.hpp"


// One castling, by move kind: the side, its home rank, the king's and the
// rook's files before and after, the right it needs and the rights it leaves
// (the other side's two; any bit beyond the four goes too).
struct roqueDef {
    std::int16_t nature;
    std::int16_t camp;
    std::int16_t rangee;
    std::int16_t roiDepart;
    std::int16_t roiArrivee;
    std::int16_t tourDepart;
    std::int16_t tourArrivee;
    std::int16_t droit;
    std::int16_t droitsGardes;
};

// The four castlings, in the order of their move kinds 10..13.
inline constexpr roqueDef ROQUES[4] = {
    {PETIT_ROQUE_BLANC, BLANC, 1, 5, 7, 8, 6, ROQUE_PETIT_BLANC, ROQUE_PETIT_NOIR | ROQUE_GRAND_NOIR},
    {GRAND_ROQUE_BLANC, BLANC, 1, 5, 3, 1, 4, ROQUE_GRAND_BLANC, ROQUE_PETIT_NOIR | ROQUE_GRAND_NOIR},
    {PETIT_ROQUE_NOIR, NOIR, 8, 5, 7, 8, 6, ROQUE_PETIT_NOIR, ROQUE_PETIT_BLANC | ROQUE_GRAND_BLANC},
    {GRAND_ROQUE_NOIR, NOIR, 8, 5, 3, 1, 4, ROQUE_GRAND_NOIR, ROQUE_PETIT_BLANC | ROQUE_GRAND_BLANC},
};
static_assert([] {
    for (int i = 0; i < 4; ++i)
        if (ROQUES[i].nature != PETIT_ROQUE_BLANC + i || ROQUES[i].rangee != (ROQUES[i].camp == BLANC ? 1 : 8))
            return false;
    return true;
}(), "the castling table follows the move kinds");

// True when a move kind is a castling.
constexpr bool estRoque(int nature) { return nature >= PETIT_ROQUE_BLANC && nature <= GRAND_ROQUE_NOIR; }

// Returns the castling of a move kind 10..13.
constexpr const roqueDef& roqueDe(int nature) { return ROQUES[nature - PETIT_ROQUE_BLANC]; }

// What making a move keeps of the castling rights: roque AND the entry of
// the piece that moves (a king loses both its side's rights wherever it
// stands, a rook its corner's right when it leaves that corner) AND the
// entry of the target cell (whatever lands on a corner takes that corner's
// right away); an entry that takes a right away also clears the bits beyond
// the four (a lenient FEN reading can set them). Indexed
// [piece + 6][10 * file + rank] and [10 * file + rank].
struct masquesRoque {
    std::int16_t depart[13][100];
    std::int16_t arrivee[100];
};

inline constexpr masquesRoque MASQUES_ROQUE = [] {
    constexpr std::int16_t tous = ROQUE_PETIT_BLANC | ROQUE_GRAND_BLANC | ROQUE_PETIT_NOIR | ROQUE_GRAND_NOIR;
    constexpr std::int16_t garder = -1;  // every bit
    masquesRoque m{};
    for (int i = 0; i < 100; ++i) {
        m.arrivee[i] = garder;
        for (int piece = 0; piece < 13; ++piece) m.depart[piece][i] = garder;
    }
    for (const roqueDef& r : ROQUES) {
        for (int i = 0; i < 100; ++i) m.depart[ROI * r.camp + 6][i] = r.droitsGardes;
        const int coin = 10 * r.tourDepart + r.rangee;
        m.depart[TOUR * r.camp + 6][coin] = tous & ~r.droit;
        m.arrivee[coin] = tous & ~r.droit;
    }
    return m;
}();
static_assert(MASQUES_ROQUE.depart[ROI + 6][51] == 10 && MASQUES_ROQUE.depart[-ROI + 6][44] == 5 &&
              MASQUES_ROQUE.depart[TOUR + 6][81] == 14 && MASQUES_ROQUE.depart[TOUR + 6][11] == 11 &&
              MASQUES_ROQUE.depart[-TOUR + 6][88] == 13 && MASQUES_ROQUE.depart[-TOUR + 6][18] == 7 &&
              MASQUES_ROQUE.depart[TOUR + 6][88] == -1 && MASQUES_ROQUE.depart[DAME + 6][81] == -1 &&
              MASQUES_ROQUE.arrivee[81] == 14 && MASQUES_ROQUE.arrivee[18] == 7 && MASQUES_ROQUE.arrivee[55] == -1,
              "the castling rights a move keeps");

// Calls poser(x, y, before, after) for each cell a move writes, in the order
// making it writes them; before is what the cell holds at that point when
// the move's cells are distinct (as in every generated move). The to-square
// takes the moving piece and the from-square empties; then en passant
// empties the taken pawn's cell (when a file is set), a promotion puts the
// new piece on the to-square, and castling moves the rook.
// This form is given the codes of the from- and to-squares (piece, prise),
// which a caller may already hold.
template <class F>
inline void ecrituresCoup(const position& avant, coup c, std::int16_t piece, std::int16_t prise, F&& poser)
{
    assert(piece == avant.echiquier[c.xDep][c.yDep] && prise == avant.echiquier[c.xArr][c.yArr]);
    const auto& b = avant.echiquier;
    poser(c.xArr, c.yArr, prise, piece);
    poser(c.xDep, c.yDep, piece, VIDE);
    switch (c.nature) {
        case PRISE_EN_PASSANT:
            if (avant.enPassant != 0) {
                const int y = (avant.trait + 9) / 2;
                poser(avant.enPassant, y, b[avant.enPassant][y], VIDE);
            }
            break;
        case CAVALIER:
        case FOU:
        case TOUR:
        case DAME:
            poser(c.xArr, c.yArr, piece, static_cast<std::int16_t>(c.nature * avant.trait));
            break;
        case PETIT_ROQUE_BLANC:
        case GRAND_ROQUE_BLANC:
        case PETIT_ROQUE_NOIR:
        case GRAND_ROQUE_NOIR: {
            const roqueDef& r = roqueDe(c.nature);
            poser(r.tourDepart, r.rangee, b[r.tourDepart][r.rangee], VIDE);
            poser(r.tourArrivee, r.rangee, b[r.tourArrivee][r.rangee], static_cast<std::int16_t>(TOUR * r.camp));
            break;
        }
        default:
            break;
    }
}

template <class F>
inline void ecrituresCoup(const position& avant, coup c, F&& poser)
{
    ecrituresCoup(avant, c, avant.echiquier[c.xDep][c.yDep], avant.echiquier[c.xArr][c.yArr], poser);
}

// Plays a move on p itself, as entrerCoup plays it on a copy, calling
// noter(x, y, avant) for each cell it writes, before writing it.
template <class F>
inline void jouerEnPlace(position& p, coup c, F&& noter)
{
    assert(c.xDep >= 0 && c.xDep <= 9 && c.yDep >= 0 && c.yDep <= 9);
    assert(c.xArr >= 0 && c.xArr <= 9 && c.yArr >= 0 && c.yArr <= 9);
    const std::int16_t piece = p.echiquier[c.xDep][c.yDep];
    const std::int16_t prise = p.echiquier[c.xArr][c.yArr];

    if (prise != VIDE || piece == PION || piece == -PION)
        p.coups = 0.0f;
    else
        p.coups += 0.5f;

    if (p.roque != 0) {  // nothing to clear otherwise
        const int depart = 10 * c.xDep + c.yDep, arrivee = 10 * c.xArr + c.yArr;
        if (piece >= -ROI && piece <= ROI) p.roque &= MASQUES_ROQUE.depart[piece + 6][depart];
        p.roque &= MASQUES_ROQUE.arrivee[arrivee];
    }

    // each cell is read for its old code before it is written (a promotion
    // writes its square twice, the second time after the pawn), so the
    // board may be the one the writes are read from
    ecrituresCoup(p, c, piece, prise, [&](int x, int y, std::int16_t avant, std::int16_t apres) {
        noter(x, y, avant);
        p.echiquier[x][y] = apres;
    });
    if (c.nature == DOUBLE_PAS) {
        p.enPassant = c.xDep;
    } else {
        p.enPassant = 0;
        if (estRoque(c.nature)) p.roque &= roqueDe(c.nature).droitsGardes;
    }
    p.trait = static_cast<std::int16_t>(-p.trait);
}

// Returns the position after a move; the move is trusted, not checked. Keeps
// the move counter, the castling rights and the en-passant file.
inline position entrerCoup(const position& avant, coup c)
{
    position p = avant;
    jouerEnPlace(p, c, [](int, int, std::int16_t) {});
    assert(!positionBienFormee(avant) || positionBienFormee(p));
    return p;
}
