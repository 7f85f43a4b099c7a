// fuzz_generation.cpp: libFuzzer target for the move generator against the
// literal road. The input is read as a position, any arrangement of pieces
// (kings missing, doubled or side by side, pawns on the back ranks, rights and
// en-passant files that fit the board or not), then as a walk through its
// legal moves. At every position of the walk the list must hold only moves
// legal by the full test, equal the literal road's list move for move, be
// made of what the per-piece generators give square by square, and have the
// length perft's count gives.
//
// Layout: bytes 0..31 hold the 64 squares in board order a1, a2 .. h8, two
// per byte, low half first (0 empty, 1..6 a White piece, 7..12 a Black one,
// 13..15 empty); byte 32 the side to move (0 or 3 White, 1 Black, 2 none),
// byte 33 the castling bits, byte 34 the en-passant file (modulo 9), byte 35
// the half-move clock (modulo 110); each further byte picks the next move
// (modulo the number of moves). Missing bytes count as 0.
#include <cstddef>
#include <cstdint>

#include "commun.hpp"

namespace {

constexpr std::size_t ENTETE = 36;  // bytes of the position
constexpr int PAS_MAX = 48;         // moves walked in one run

// Returns byte i of the input, 0 past its end.
std::uint8_t octet(const std::uint8_t* d, std::size_t n, std::size_t i) { return i < n ? d[i] : 0; }

// Returns the position the first ENTETE bytes describe.
position lirePosition(const std::uint8_t* d, std::size_t n)
{
    position p = convFEN("8/8/8/8/8/8/8/8 w - - 0 1");
    for (int i = 0; i < 64; ++i) {
        const int moitie = (octet(d, n, static_cast<std::size_t>(i / 2)) >> (4 * (i % 2))) & 15;
        std::int16_t code = VIDE;
        if (moitie >= 1 && moitie <= 6) code = static_cast<std::int16_t>(moitie);
        if (moitie >= 7 && moitie <= 12) code = static_cast<std::int16_t>(6 - moitie);
        p.echiquier[i / 8 + 1][i % 8 + 1] = code;
    }
    const int trait = octet(d, n, 32) & 3;
    p.trait = trait == 1 ? NOIR : trait == 2 ? 0 : BLANC;
    p.roque = octet(d, n, 33);
    p.enPassant = static_cast<std::int16_t>(octet(d, n, 34) % 9);
    p.coups = static_cast<float>(octet(d, n, 35) % 110) / 2.0f;
    return p;
}

// Checks that the per-piece generators, square by square in board order,
// give the whole list again.
void verifierParPiece(const position& p)
{
    static listeCoups parPiece;
    position q = p;
    q.possibles = parPiece.coups;
    q.nbPossibles = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) {
            switch (q.echiquier[x][y] * q.trait) {
                case PION: coupsPion(&q, x, y); break;
                case CAVALIER: coupsCav(&q, x, y); break;
                case FOU: coupsFtd(&q, x, y, 1, 7, 2); break;
                case TOUR: coupsFtd(&q, x, y, 0, 6, 2); break;
                case DAME: coupsFtd(&q, x, y, 0, 7, 1); break;
                case ROI: coupsRoi(&q, x, y); break;
                default: break;
            }
        }
    bool pareil = q.nbPossibles == p.nbPossibles;
    for (int i = 0; pareil && i < p.nbPossibles; ++i) pareil = coupsEgaux(q.possibles[i], p.possibles[i]);
    if (!pareil) echec("the per-piece generators do not give the whole list");
}

// Checks that perft's count of the moves (nothing written) is the list's
// length.
void verifierCompte(const position& p)
{
    position q = p;
    if (compterCoups(&q) != p.nbPossibles) echec("the count of the moves differs from the list");
}

}  // namespace

// Sends the log (convFEN writes a board into it) to /dev/null.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    taireSorties();
    return 0;
}

// Reads the position, then walks and checks it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    static listeCoups coups;
    position p = lirePosition(donnees, taille);
    for (int pas = 0;; ++pas) {
        verifierPosition(p);
        chercherCoups(&p, 0, coups);
        verifierCoups(p);
        verifierParPiece(p);
        verifierCompte(p);
        verifierResultat(resultat(p));
        const std::size_t i = ENTETE + static_cast<std::size_t>(pas);
        if (pas >= PAS_MAX || i >= taille || p.nbPossibles == 0) break;
        p = entrerCoup(p, p.possibles[donnees[i] % p.nbPossibles]);
    }
    return 0;
}
