// orvanelle.hpp: the records every area shares (move, move list, position,
// line of play, game, time control), the piece and move codes, the castling
// bits, the direction tables and the engine's globals.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// ---------------------------------------------------------------- codes

// Value of a board cell outside the 8 x 8 playing squares.
constexpr std::int16_t HORS = -100;

// Piece codes; a Black piece is the negated code.
constexpr std::int16_t VIDE = 0;
constexpr std::int16_t PION = 1;
constexpr std::int16_t CAVALIER = 2;
constexpr std::int16_t FOU = 3;
constexpr std::int16_t TOUR = 4;
constexpr std::int16_t DAME = 5;
constexpr std::int16_t ROI = 6;

// Sides: a side's piece is its code times the side.
constexpr std::int16_t BLANC = 1;
constexpr std::int16_t NOIR = -1;

// Move kinds (field `nature` of a move); 2..5 promote to that piece code.
constexpr std::int16_t ORDINAIRE = 0;
constexpr std::int16_t PRISE_EN_PASSANT = 1;
constexpr std::int16_t DOUBLE_PAS = -1;
constexpr std::int16_t PETIT_ROQUE_BLANC = 10;
constexpr std::int16_t GRAND_ROQUE_BLANC = 11;
constexpr std::int16_t PETIT_ROQUE_NOIR = 12;
constexpr std::int16_t GRAND_ROQUE_NOIR = 13;

// Castling-right bits of `position::roque`.
constexpr std::int16_t ROQUE_PETIT_BLANC = 1;
constexpr std::int16_t ROQUE_PETIT_NOIR = 2;
constexpr std::int16_t ROQUE_GRAND_BLANC = 4;
constexpr std::int16_t ROQUE_GRAND_NOIR = 8;

// Scores: a mate stands at 32000 less its ply.
constexpr std::int16_t SCORE_MAT = 32000;

// Longest line of play the search can hold, hence its deepest iteration.
constexpr int LONGUEUR_LIGNE = 20;

// Room in one block of generated moves. No arrangement of pieces can have more
// entries: each of n own pieces reaches at most min(27, 66 - n) squares (a queen
// reaches 27, no piece lands on one of the n own squares, a king adds two
// castlings), so at most 1053 for n = 39; promotions add three entries per
// target (at most 24 targets, 72 entries) and a trusted en-passant file at most
// two. The writer still stops at the capacity, so a block is never overrun.
constexpr int CAPACITE_COUPS = 1200;

// ---------------------------------------------------------------- records

// One move: from-square, to-square (files and ranks 1..8) and its kind.
struct coup {
    std::int16_t xDep;
    std::int16_t yDep;
    std::int16_t xArr;
    std::int16_t yArr;
    std::int16_t nature;

    bool operator==(const coup&) const = default;
};

// A list of moves: a block owned by the list and the number of moves held.
struct liste {
    std::vector<coup> coups;  // the block; its size is the room it has
    std::int16_t nb;
};

// A position with the moves generated for it. The board is indexed
// [file][rank], 0..9 each; the border ring holds HORS.
struct position {
    std::int16_t echiquier[10][10];
    std::int16_t trait;      // side to move: 1, -1 (0 after a FEN without side)
    std::int16_t enPassant;  // file 1..8 of a pawn that just made a double step, or 0
    float coups;             // moves since the last capture or pawn move, 0.5 a half-move
    std::int16_t roque;      // castling bits
    coup* possibles;         // legal moves generated for this position (not owned)
    std::int16_t nbPossibles;
    std::int16_t valeur;     // score given by the search
    std::int16_t alea;       // random tie-break drawn by the search
};

// Storage for the legal moves of one position. Its owner keeps it alive as
// long as the position's `possibles` is used; copies of the position only
// look at it.
struct blocCoups {
    coup coups[CAPACITE_COUPS];
};

// A line of play: the position at its end (whose valeur and alea score the
// whole line) and its moves, the move to play now first.
struct variante {
    position pos;
    coup ligne[LONGUEUR_LIGNE];
    std::int16_t longueur;
};

// The time control: base seconds, seconds added per move, moves per period.
struct cadence {
    std::int32_t duree;
    std::int32_t increment;
    std::int32_t nbCoups;
};

// The game in progress.
struct partie {
    std::string nom;        // the engine's name
    std::int16_t couleur;   // side the engine plays: 1, -1, 0 none
    std::int16_t typeAdv;   // 1 person or unknown, 2 computer
    std::string nomAdv;     // opponent's name, empty for none
    float temps;            // the engine's remaining clock, seconds
    position depart;        // the position the game was set up from
    position courante;      // the position on the board
    liste historique;       // room for 1000 moves
    char issue;             // '*', or 'B', 'N', 'X' once the result is known
};

// ---------------------------------------------------------------- tables

// The eight directions, clockwise from the one towards rank 8: rank step and
// file step. Even indexes run along files and ranks, odd ones along diagonals.
constexpr std::int16_t depVer[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::int16_t depHor[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// The eight knight jumps, clockwise from two ranks up and one file right.
constexpr std::int16_t cavVer[8] = {2, 1, -1, -2, -2, -1, 1, 2};
constexpr std::int16_t cavHor[8] = {1, 2, 2, 1, -1, -2, -2, -1};

// ---------------------------------------------------------------- globals
// All of them are defined in orvanelle.cpp.

// Guards enCours, cad, prof_max and the game's position history. Commands
// take it through the guards of recherche.hpp; the search thread takes it to
// read its inputs, to charge the clock and to play its move. stdout and the
// log have locks of their own (sortie), always taken after this one.
extern std::mutex verrouPartie;

extern partie enCours;         // the game in progress
extern variante mvprov;        // best line of the last finished iteration (search thread only)
extern cadence cad;            // the time control in force
extern int prof_max;           // deepest iteration the search may start
extern std::atomic<int> verb;  // 1 while thinking lines are wanted
extern std::FILE* fjournal;    // the open log, or null when it could not be opened

// The storage behind enCours.courante.possibles.
extern blocCoups blocCourant;

// True when the core was built with its assert() checks live.
bool assertionsVerifiees();
