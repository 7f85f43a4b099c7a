// test_evaluation.cpp: the vector form of the material count agrees with the
// plain loop on every position of a move-tree walk and on odd square codes.
#include <gtest/gtest.h>

#include "partie.hpp"
#include "recherche.hpp"

namespace {

// Walks the legal move tree below p to a depth, comparing both counts.
void comparer(const position& p, int profondeur, int& vus)
{
    ASSERT_EQ(evalStat(p), evalStatBoucle(p));
    ++vus;
    if (profondeur == 0) return;
    static listeCoups blocs[4];
    position copie = p;
    chercherCoups(&copie, 0, blocs[profondeur - 1]);
    for (int i = 0; i < copie.nbPossibles; ++i) comparer(entrerCoup(copie, copie.possibles[i]), profondeur - 1, vus);
}

}  // namespace

TEST(Evaluation, FormeVectorielleEtBoucleConcordent)
{
    const char* fens[] = {
        FEN_DEPART,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    };
    int vus = 0;
    for (const char* fen : fens) comparer(convFEN(fen), 3, vus);
    EXPECT_GT(vus, 100000);
}

TEST(Evaluation, CodesHorsDesPiecesNeComptentPas)
{
    position p = convFEN("8/8/8/8/8/8/8/8 w - - 0 1");
    const std::int16_t codes[] = {7, 10, 11, 17, 100, 127, 128, 300, -7, -11, -100, -128, -300, HORS};
    for (std::int16_t code : codes) {
        p.echiquier[3][3] = code;
        p.echiquier[6][7] = DAME;
        EXPECT_EQ(evalStat(p), 900) << code;
        EXPECT_EQ(evalStatBoucle(p), 900) << code;
    }
}
