// orvanelle.hpp: the records every area shares (move, move list, position,
// list of generated moves, line of play, game, time control), the piece and
// move codes, the castling bits, the direction tables, the invariants of a
// position and the engine's globals.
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

// The deepest iteration of a new game ("new"), and of a UCI "go" that names
// no depth.
constexpr int PROFONDEUR_DEFAUT = 5;

// The engine's name and version, as the interfaces are told it.
constexpr const char* NOM_VERSION = "Orvanelle 0.4.2.0.2";

// Largest static score: a mate found at most LONGUEUR_LIGNE plies deep scores
// more, so the scores of material never meet those of a finished game.
constexpr std::int16_t SCORE_STATIQUE_MAX = SCORE_MAT - LONGUEUR_LIGNE - 1;

// True when a score (of either side) is a mate the search found: the mated
// position within LONGUEUR_LIGNE plies.
constexpr bool estScoreDeMat(int valeur)
{
    return SCORE_MAT - (valeur < 0 ? -valeur : valeur) <= LONGUEUR_LIGNE;
}

// The moves to the mate of a mate score: N when the side the score is
// counted for mates in N moves, -N when it is mated in N.
constexpr int coupsAvantMat(int valeur)
{
    const int coups = (SCORE_MAT - (valeur < 0 ? -valeur : valeur) + 1) / 2;  // plies to the mated position, in moves
    return valeur > 0 ? coups : -coups;
}

// Room in one block of generated moves. No arrangement of pieces can have more
// entries: each of n own pieces reaches at most min(27, 66 - n) squares (a queen
// reaches 27, no piece lands on one of the n own squares, a king adds two
// castlings), so at most 1053 for n = 39; promotions add three entries per
// target (at most 24 targets, 72 entries) and a trusted en-passant file at most
// two. The writer still stops at the capacity, so a block is never overrun.
constexpr int CAPACITE_COUPS = 1200;

// 1 where the rules core and the search take their SSE2 paths: a processor
// that has them, in a build that does not turn them off (ORVANELLE_SIMD OFF
// defines ORVANELLE_SANS_SIMD); 0 leaves the scalar fallbacks.
#if defined(__SSE2__) && !defined(ORVANELLE_SANS_SIMD)
#define ORVANELLE_SSE2 1
#else
#define ORVANELLE_SSE2 0
#endif

// ---------------------------------------------------------------- records

// A square of the board: file and rank, 1..8 each.
struct caseEchiquier {
    std::int16_t colonne;
    std::int16_t rangee;
};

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
    coup* possibles;         // legal moves generated for this position: a view into their listeCoups
    std::int16_t nbPossibles;
    std::int16_t valeur;     // score given by the search
    std::int16_t alea;       // random tie-break drawn by the search
};

// The legal moves generated for one position, in list order. The list owns
// its room, held inline so that a search node takes nothing from the
// allocator; the position generated into it (chercherCoups) views the moves
// through `possibles` and `nbPossibles`, valid while the list lives and until
// it is generated into again. Not copyable: a copy would leave that view on
// the original.
struct listeCoups {
    coup coups[CAPACITE_COUPS];  // left uninitialised: only the first nb are ever read
    int nb = 0;

    listeCoups() = default;
    listeCoups(const listeCoups&) = delete;
    listeCoups& operator=(const listeCoups&) = delete;
    const coup* begin() const { return coups; }
    const coup* end() const { return coups + nb; }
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

// A change of the side to move on a position of a game's history.
struct coupure {
    std::size_t indice;      // the position it changed
    std::int16_t traitJoue;  // the side to move that play had brought there
};

// The positions of a game since its set-up, the last one the current
// position, without their move lists (possibles is null); and the changes of
// the side to move that still stand, in the order of their positions:
// repetitions count from the last one on.
struct historiquePartie {
    std::vector<position> positions;
    std::vector<coupure> coupures;
};

// The game in progress, and what the interface has set for it: the
// engine's state beside the search's own (one record, enCours).
struct partie {
    std::string nom;        // the engine's name
    std::int16_t couleur;   // side the engine plays: 1, -1, 0 none
    std::int16_t typeAdv;   // 1 person or unknown, 2 computer
    std::string nomAdv;     // opponent's name, empty for none
    float temps;            // the engine's remaining clock, seconds
    position depart;        // the position the game was set up from
    position courante;      // the position on the board
    historiquePartie historique;  // the positions since the set-up (partie.hpp's history)
    cadence cad;            // the time control in force
    float tempsParCoup;     // seconds a move may take under "st", 0 under a level
    int profMax;            // the deepest iteration of a search for the engine's move ("sd")
    bool poseeParEdition;   // set up in edit mode, which carries no en-passant file
};

// ---------------------------------------------------------------- tables

// The eight directions, clockwise from the one towards rank 8: rank step and
// file step. Even indexes run along files and ranks, odd ones along diagonals.
constexpr std::int16_t depVer[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::int16_t depHor[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// The eight knight jumps, clockwise from two ranks up and one file right.
constexpr std::int16_t cavVer[8] = {2, 1, -1, -2, -2, -1, 1, 2};
constexpr std::int16_t cavHor[8] = {1, 2, 2, 1, -1, -2, -2, -1};

// The step of direction d, or of knight jump d, in the board seen as one
// array of 100 cells, where cell [x][y] lies at 10 * x + y.
constexpr int pasRayon(int d) { return 10 * depHor[d] + depVer[d]; }
constexpr int pasCavalier(int d) { return 10 * cavHor[d] + cavVer[d]; }

// What the generators and the attack test take from the tables: unit steps
// that go clockwise from rank 8, even ones along files and ranks, each
// direction's opposite four further on; knight jumps that are the eight
// distinct (1, 2) steps, clockwise from (+1, +2).
static_assert([] {
    for (int d = 0; d < 8; ++d) {
        const int h = depHor[d], v = depVer[d], h2 = depHor[(d + 1) % 8], v2 = depVer[(d + 1) % 8];
        if (h < -1 || h > 1 || v < -1 || v > 1 || (h == 0 && v == 0)) return false;
        if (depHor[(d + 4) % 8] != -h || depVer[(d + 4) % 8] != -v) return false;
        if ((d % 2 == 0) != (h == 0 || v == 0)) return false;
        if (h * v2 - v * h2 >= 0) return false;  // the next direction lies clockwise
    }
    return depHor[0] == 0 && depVer[0] == 1;
}());
static_assert([] {
    for (int d = 0; d < 8; ++d) {
        const int h = cavHor[d], v = cavVer[d];
        if (h * h + v * v != 5) return false;
        for (int e = 0; e < d; ++e)
            if (cavHor[e] == h && cavVer[e] == v) return false;
        const int h2 = cavHor[(d + 1) % 8], v2 = cavVer[(d + 1) % 8];
        if (h * v2 - v * h2 >= 0) return false;
    }
    return cavHor[0] == 1 && cavVer[0] == 2;
}());

// ---------------------------------------------------------------- text

// True for the ASCII digits (the FEN reader's and the number readers').
constexpr bool estChiffre(char c) { return c >= '0' && c <= '9'; }

// ---------------------------------------------------------------- invariants

// True when a position is well formed: every border cell holds HORS, every
// playing square a piece code (-6..6), the side to move is -1, 0 or 1 and
// the en-passant file 0..8. The FEN reader and the making of a move always
// leave one (asserted there); the rest of the engine relies on it.
inline bool positionBienFormee(const position& p)
{
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const int v = p.echiquier[x][y];
            if (x == 0 || x == 9 || y == 0 || y == 9) {
                if (v != HORS) return false;
            } else if (v < -ROI || v > ROI) {
                return false;
            }
        }
    return p.trait >= -1 && p.trait <= 1 && p.enPassant >= 0 && p.enPassant <= 8;
}

// ---------------------------------------------------------------- globals
// All of them are defined in orvanelle.cpp.

// Guards enCours: the game, its history of positions and its settings.
// Commands take it through the guards of fil.hpp; the search thread takes it to
// read its inputs, to charge the clock and to play its move. stdout and the
// log have locks of their own (sortie), always taken after this one.
extern std::mutex verrouPartie;

extern partie enCours;         // the game in progress
extern std::atomic<int> verb;  // 1 while thinking lines are wanted
extern std::FILE* fjournal;    // the open log, or null when it could not be opened

// True when the core was built with its assert() checks live.
bool assertionsVerifiees();
