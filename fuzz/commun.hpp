// commun.hpp: what the fuzz targets share: silencing the engine's outputs,
// a table of starting positions, and invariant checks. A broken invariant
// aborts with a message on stderr, which libFuzzer reports as a crash and
// saves the input of.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "orvanelle.hpp"
#include "partie.hpp"
#include "recherche.hpp"
#include "regles.hpp"
#include "sortie.hpp"

// Sends standard output and the log to /dev/null, so that the lines the
// engine prints cost little and nothing piles up on disk; libFuzzer keeps
// stderr for its reports.
inline void taireSorties()
{
    const int nul = open("/dev/null", O_WRONLY);
    if (nul >= 0) {
        dup2(nul, STDOUT_FILENO);
        close(nul);
    }
    fjournal = std::fopen("/dev/null", "w");
}

// Starting positions: ordinary, and the odd ones a GUI may set up.
inline constexpr const char* POSITIONS[] = {
    FEN_DEPART,
    "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2",
    "8/PPPk4/8/8/8/8/4Kppp/8 w - - 0 1",
    "8/PPPk4/8/8/8/8/4Kppp/8 b - - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/8/3q4/8/8/3Q4/8/8 w - - 0 1",
    "k6k/8/8/8/8/8/8/K6K b - - 0 1",
    "",
    "8/8/4k3/8/8/4K3/4P3/8 w - - 99 80",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
    "P6p/8/8/3k4/8/3K4/8/p6P w - - 0 1",
    "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQ4/8/8/k6K w - - 0 1",
    "4k3/8/8/8/8/8/8/4K3 w KQkq e6 0 1",
};
inline constexpr std::size_t NB_POSITIONS = sizeof POSITIONS / sizeof POSITIONS[0];

// Stops the run with a message naming the broken invariant.
[[noreturn]] inline void echec(const char* quoi)
{
    std::fprintf(stderr, "invariant broken: %s\n", quoi);
    std::abort();
}

// Checks that a position is well formed: border cells hold HORS, playing
// squares hold piece codes, the side and the en-passant file are in range.
inline void verifierPosition(const position& p)
{
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const int v = p.echiquier[x][y];
            if (x == 0 || x == 9 || y == 0 || y == 9) {
                if (v != HORS) echec("border cell does not hold HORS");
            } else if (v < -ROI || v > ROI) {
                echec("playing square holds no piece code");
            }
        }
    if (p.enPassant < 0 || p.enPassant > 8) echec("en-passant file outside 0..8");
    if (p.trait < -1 || p.trait > 1) echec("side to move outside -1..1");
}

// Checks the moves generated for p: a count within the block, squares on the
// board, a known kind, a piece of the side to move on each from-square.
inline void verifierCoups(const position& p)
{
    if (p.nbPossibles < 0 || p.nbPossibles > CAPACITE_COUPS) echec("move count outside the block");
    for (int i = 0; i < p.nbPossibles; ++i) {
        const coup& c = p.possibles[i];
        for (int v : {c.xDep, c.yDep, c.xArr, c.yArr})
            if (v < 1 || v > 8) echec("generated move leaves the board");
        const bool roque = c.nature >= PETIT_ROQUE_BLANC && c.nature <= GRAND_ROQUE_NOIR;
        if (!roque && !(c.nature >= DOUBLE_PAS && c.nature <= DAME)) echec("generated move of unknown kind");
        // a castling right stands for the king on e1 or e8 even where a
        // set-up board has none there, so only other moves need a piece
        const int piece = p.echiquier[c.xDep][c.yDep] * p.trait;
        if (!roque && (piece < PION || piece > ROI)) echec("generated move starts without a piece of the mover");
    }
}

// Checks that a result letter is one the rules give.
inline void verifierResultat(char r)
{
    if (r != 'B' && r != 'N' && r != 'C' && r != 'P' && r != '*') echec("unknown result letter");
}

// Generates the moves of p, checks them and the result, makes each one and
// checks the position after it, and generates the moves there too (at most
// `enfants` of them, to keep a run short).
inline void explorer(position p, int enfants)
{
    static listeCoups bloc, blocEnfant;
    verifierPosition(p);
    chercherCoups(&p, 0, bloc);
    verifierCoups(p);
    verifierResultat(resultat(p));
    const std::string image = textePosition(p);
    if (image.empty() || image.back() != '\n') echec("board picture not ended by a line feed");
    for (int i = 0; i < p.nbPossibles && i < enfants; ++i) {
        position apres = entrerCoup(p, p.possibles[i]);
        verifierPosition(apres);
        if (apres.trait != -p.trait) echec("a move did not hand the move over");
        chercherCoups(&apres, 0, blocEnfant);
        verifierCoups(apres);
        verifierResultat(resultat(apres));
    }
}
