// regles.hpp: the rules: move generators for each kind of piece, castling,
// the attack test and legality filter, and the end of the game (mate,
// stalemate, fifty moves, repetition, dead positions).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "orvanelle.hpp"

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

// The same list by the literal path alone: every candidate decided by
// verifierCoup (the reference the tests compare genererTout with).
void genererLitteral(position* p);

// Returns the number of moves genererTout lists for p, without writing them
// into p's list; p is left as it was.
int compterCoups(position* p);

// Takes (actif) or leaves aside the copies of compterCoups and of the
// search's frontier node built for the processor's bit-count instruction,
// which run wherever the build has them and the processor the instruction;
// returns whether they are taken. Both give the same results.
bool reglerInstructionPopcnt(bool actif);

// True when the fifty-move rule ends the game at p, whatever its moves (the
// first rule of resultat).
inline bool cinquanteCoups(const position& p) { return p.coups >= 50.0f; }

// Returns the result letter of a position whose moves have been generated:
// 'C' fifty-move draw, 'N' White mated, 'B' Black mated, 'P' stalemate, '*'.
char resultat(const position& p);

// Returns the first square, in the order a1, a2 .. a8, b1 .. h8, that holds
// the given piece code; {0, 0} when there is none.
caseEchiquier trouverPiece(const position& p, std::int16_t piece);

// ---- the end of the game beyond resultat

// True when two positions are one: same playing squares, side to move,
// castling rights and en-passant file (what a repetition compares).
bool memePosition(const position& a, const position& b);

// Returns 1 when the last of the positions stands for the third time among
// them: same board, side to move, castling rights and en-passant file.
int repetitionTriple(std::span<const position> positions);

// Returns 1 when no sequence of legal moves can give mate: king against king,
// king and one knight or bishop against king, kings and bishops all on squares
// of one colour.
int materielInsuffisant(const position& p);

// Returns the result letter of position p (its moves generated), the last of
// the game's positions: mate, stalemate or fifty moves as resultat says, else
// 'R' for a third repetition, else 'M' for a dead position; '*' while the
// game goes on.
char issueDePartie(const position& p, std::span<const position> positions);
