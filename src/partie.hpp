// partie.hpp: reading a FEN text, setting up a game, reading the opponent's
// move text and making moves; the game-level draws that the search does not
// look for (repetition, dead positions).
#pragma once

#include <cassert>
#include <string>

#include "orvanelle.hpp"

// The text of the starting position that "new" sets up.
inline constexpr const char* FEN_DEPART = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Returns the position a FEN text describes, reading leniently; first writes
// the dump of the cleared board into the log.
position convFEN(const char* texte);

// Returns a new game record: time control, starting FEN, the engine's side.
partie reglerPartie(cadence c, const char* fen, std::int16_t couleur);

// Records the opponent's name (null for none) and kind in enCours.
void reglerAdv(const char* nom, std::int16_t type);

// Returns the move a coordinate text (e2e4, e7e8q) names on enCours.courante;
// a coordinate it cannot read is 0. Prints the code line of a fifth character.
coup obtenirCoup(const char* texte);

// Returns the position after a move; the move is trusted, not checked.
// Defined below: the search and the legality filter call it for every
// candidate, so it is inlined into them.
inline position entrerCoup(const position& p, coup c);

// ---- positions since the last set-up, for the draws the search ignores

// Forgets the history and starts it with one position.
void initHistorique(const position& p);

// Records a position reached by a move.
void noterPosition(const position& p);

// Returns 1 when the last recorded position stands for the third time.
int repetitionTriple();

// Returns 1 when no sequence of legal moves can give mate: king against king,
// king and one knight or bishop against king, kings and bishops all on squares
// of one colour.
int materielInsuffisant(const position& p);

// ---- move making

// Returns the position after a move; the move is trusted, not checked. Keeps
// the move counter, the castling rights and the en-passant file.
inline position entrerCoup(const position& avant, coup c)
{
    position p = avant;
    assert(c.xDep >= 0 && c.xDep <= 9 && c.yDep >= 0 && c.yDep <= 9);
    assert(c.xArr >= 0 && c.xArr <= 9 && c.yArr >= 0 && c.yArr <= 9);
    auto& b = p.echiquier;
    const std::int16_t piece = b[c.xDep][c.yDep];
    const std::int16_t prise = b[c.xArr][c.yArr];

    if (prise != VIDE || piece == PION || piece == -PION)
        p.coups = 0.0f;
    else
        p.coups += 0.5f;

    const bool depart_h1 = c.xDep == 8 && c.yDep == 1, arrivee_h1 = c.xArr == 8 && c.yArr == 1;
    const bool depart_a1 = c.xDep == 1 && c.yDep == 1, arrivee_a1 = c.xArr == 1 && c.yArr == 1;
    const bool depart_h8 = c.xDep == 8 && c.yDep == 8, arrivee_h8 = c.xArr == 8 && c.yArr == 8;
    const bool depart_a8 = c.xDep == 1 && c.yDep == 8, arrivee_a8 = c.xArr == 1 && c.yArr == 8;
    if (p.roque != 0) {  // nothing to clear otherwise
        if (piece == ROI) p.roque &= 10;
        if (piece == -ROI) p.roque &= 5;
        if ((piece == TOUR && depart_h1) || arrivee_h1) p.roque &= 14;
        if ((piece == TOUR && depart_a1) || arrivee_a1) p.roque &= 11;
        if ((piece == -TOUR && depart_h8) || arrivee_h8) p.roque &= 13;
        if ((piece == -TOUR && depart_a8) || arrivee_a8) p.roque &= 7;
    }

    b[c.xArr][c.yArr] = piece;
    b[c.xDep][c.yDep] = VIDE;

    switch (c.nature) {
        case PRISE_EN_PASSANT:
            if (p.enPassant != 0) b[p.enPassant][(p.trait + 9) / 2] = VIDE;
            p.enPassant = 0;
            break;
        case DOUBLE_PAS:
            p.enPassant = c.xDep;
            break;
        case CAVALIER:
        case FOU:
        case TOUR:
        case DAME:
            b[c.xArr][c.yArr] = static_cast<std::int16_t>(c.nature * p.trait);
            p.enPassant = 0;
            break;
        case PETIT_ROQUE_BLANC:
            b[8][1] = VIDE;
            b[6][1] = TOUR;
            p.roque &= 10;
            p.enPassant = 0;
            break;
        case GRAND_ROQUE_BLANC:
            b[1][1] = VIDE;
            b[4][1] = TOUR;
            p.roque &= 10;
            p.enPassant = 0;
            break;
        case PETIT_ROQUE_NOIR:
            b[8][8] = VIDE;
            b[6][8] = -TOUR;
            p.roque &= 5;
            p.enPassant = 0;
            break;
        case GRAND_ROQUE_NOIR:
            b[1][8] = VIDE;
            b[4][8] = -TOUR;
            p.roque &= 5;
            p.enPassant = 0;
            break;
        default:
            p.enPassant = 0;
            break;
    }
    p.trait = static_cast<std::int16_t>(-p.trait);
    return p;
}
