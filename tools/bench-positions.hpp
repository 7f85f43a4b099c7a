// bench-positions.hpp: the fixed set of positions that orvanelle-bench
// searches and the micro-benchmarks measure on. Changing, adding or
// reordering one changes the bench signature.
#pragma once

namespace bench {

// One bench position: a short name for the report and its FEN text.
struct positionBench {
    const char* nom;
    const char* fen;
};

// The start position and kiwipete, the second line of tests/data/perft.epd:
// every kind of move (castling both ways, en passant, promotions) stands near
// its root.
inline constexpr const char* FEN_KIWIPETE =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

inline constexpr positionBench POSITIONS[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"kiwipete", FEN_KIWIPETE},
    // Sharp middlegame: knights on e5 and f6, a mating attack on h7 and g7,
    // many captures and checks for both sides.
    {"sharp", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1"},
    // Quiet middlegame: a closed Queen's Gambit, both sides castled, nothing
    // en prise.
    {"quiet", "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 9"},
    // Rook endgame: rook and four pawns against rook and three, Black to move.
    {"rook", "8/5pk1/6p1/7p/P6P/6P1/r4PK1/1R6 b - - 0 40"},
    // Pawn endgame of blocked pawns where only the kings can manoeuvre.
    {"pawns", "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1"},
};

}  // namespace bench
