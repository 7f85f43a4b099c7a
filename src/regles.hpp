// regles.hpp: the rules: move generators for each kind of piece, castling,
// the attack test and legality filter, and the end of the game.
#pragma once

#include "orvanelle.hpp"

// A square of the board: file and rank, 1..8 each.
struct caseEchiquier {
    std::int16_t colonne;
    std::int16_t rangee;
};

// Returns 1 when a piece of colour camp attacks the square, else 0.
int verifierCase(const position& p, const caseEchiquier* sq, int camp);

// Returns 1 when the move leaves the mover's king unattacked (the move is
// legal), else 0: the move is made on a copy and the whole attack test run
// on the king found afresh. A side without a king has every move legal.
// This is the reference every faster decision of the generators agrees with.
int verifierCoup(const position& p, coup c);

// Appends the move to p's list when verifierCoup accepts it.
void ajouterCoupPossible(position* p, coup c);

// Append the legal moves of the piece on (x, y) to p's list, as genererTout
// gives them for that piece.
void coupsPion(position* p, int x, int y);
void coupsCav(position* p, int x, int y);
void coupsFtd(position* p, int x, int y, int premiere, int derniere, int pas);
void coupsRoi(position* p, int x, int y);

// Generates all the legal moves of the side to move into p's list (which
// must have room for CAPACITE_COUPS), in board order a1, a2 .. h8.
void genererTout(position* p);

// The same list by the literal road alone: every candidate decided by
// verifierCoup (the reference the tests compare genererTout with).
void genererLitteral(position* p);

// Returns the result letter of a position whose moves have been generated:
// 'C' fifty-move draw, 'N' White mated, 'B' Black mated, 'P' stalemate, '*'.
char resultat(const position& p);

// Returns the first square, in the order a1, a2 .. a8, b1 .. h8, that holds
// the given piece code; {0, 0} when there is none.
caseEchiquier trouverPiece(const position& p, std::int16_t piece);
