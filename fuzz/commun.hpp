// commun.hpp: what the fuzz targets share: silencing the engine's outputs,
// a table of starting positions, and invariant checks (well-formed positions,
// generated moves legal by the full test and equal to the literal road's). A broken invariant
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

// True when two moves have the same five fields.
inline bool coupsEgaux(coup a, coup b)
{
    return a.xDep == b.xDep && a.yDep == b.yDep && a.xArr == b.xArr && a.yArr == b.yArr && a.nature == b.nature;
}

// Stops the run with a message naming the broken invariant.
[[noreturn]] inline void echec(const char* quoi)
{
    std::fprintf(stderr, "invariant broken: %s\n", quoi);
    std::abort();
}

// Checks that a position is well formed (the engine's own invariants).
inline void verifierPosition(const position& p)
{
    if (!positionBienFormee(p)) echec("position not well formed (border, piece codes, side, en-passant file)");
}

// True when a move the engine lists is legal by the full test: a piece of the
// side to move leaves the from-square for an empty or enemy square; castling
// moves the king from its e-square with that rook in its corner; en passant
// takes an enemy pawn standing beside the pawn, on the en-passant file, the
// target square empty; and the mover's king is not attacked afterwards.
inline bool legalComplet(const position& p, coup c)
{
    for (int v : {c.xDep, c.yDep, c.xArr, c.yArr})
        if (v < 1 || v > 8) return false;
    const int t = p.trait;
    const int piece = p.echiquier[c.xDep][c.yDep] * t;
    const int cible = p.echiquier[c.xArr][c.yArr] * t;
    if (piece < PION || piece > ROI || cible > VIDE) return false;
    const bool roque = c.nature >= PETIT_ROQUE_BLANC && c.nature <= GRAND_ROQUE_NOIR;
    if (!roque && !(c.nature >= DOUBLE_PAS && c.nature <= DAME)) return false;
    if (roque) {
        const int base = t == BLANC ? 1 : 8;
        const bool petit = c.xArr == 7;
        const int nature = (t == BLANC ? PETIT_ROQUE_BLANC : PETIT_ROQUE_NOIR) + (petit ? 0 : 1);
        if (piece != ROI || c.xDep != 5 || c.yDep != base || c.yArr != base || (c.xArr != 7 && c.xArr != 3) ||
            c.nature != nature || p.echiquier[petit ? 8 : 1][base] != TOUR * t || cible != VIDE)
            return false;
    }
    if (c.nature == PRISE_EN_PASSANT) {
        if (piece != PION || cible != VIDE || c.xArr != p.enPassant || c.yArr != c.yDep + t ||
            p.echiquier[c.xArr][c.yDep] != -PION * t)
            return false;
    }
    return verifierCoup(p, c) == 1;
}

// Checks the moves generated for p: a count within the block, each move
// legal by the full test, and the same list in the same order as the
// literal road gives.
inline void verifierCoups(const position& p)
{
    if (p.nbPossibles < 0 || p.nbPossibles > CAPACITE_COUPS) echec("move count outside the block");
    for (int i = 0; i < p.nbPossibles; ++i)
        if (!legalComplet(p, p.possibles[i])) {
            std::fprintf(stderr, "%smove %d: %d %d %d %d kind %d\n", textePosition(p).c_str(), i, p.possibles[i].xDep,
                         p.possibles[i].yDep, p.possibles[i].xArr, p.possibles[i].yArr, p.possibles[i].nature);
            echec("a generated move is not legal by the full test");
        }
    static listeCoups litteraux;
    position q = p;
    q.possibles = litteraux.coups;
    q.nbPossibles = 0;
    genererLitteral(&q);
    bool pareil = q.nbPossibles == p.nbPossibles;
    for (int i = 0; pareil && i < p.nbPossibles; ++i) pareil = coupsEgaux(q.possibles[i], p.possibles[i]);
    if (!pareil) {
        std::fprintf(stderr, "%s%d moves, %d by the literal road\n", textePosition(p).c_str(), p.nbPossibles,
                     q.nbPossibles);
        echec("the generator and the literal road give different lists");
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
