// test_evaluation.cpp: the material evaluation: the leaves the search scores
// from their parent score what evalStat gives the position itself, for every
// kind of move; odd square codes count nothing; static scores stay inside the
// range of the mate scores, so an overloaded set-up still gets a move.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "moteur.hpp"
#include "partie.hpp"
#include "recherche.hpp"
#include "regles.hpp"

namespace {

// The scores of the root moves of the search under way, as it reports them.
std::vector<int> scoresRacine;

// The report of a root move searched: its score.
void noterRacine(int, std::int16_t score, coup, std::int16_t, std::int16_t) { scoresRacine.push_back(score); }

// Returns the scores a depth-1 search of p reports, one per root move in
// list order.
std::vector<int> scoresProfondeurUn(const position& p)
{
    semerAlea(1);
    scoresRacine.clear();
    preparerRecherche(demandeRecherche{.but = butRecherche::proposer,
                                       .limites = {.profondeur = 1},
                                       .rapport = {.coupRacine = noterRacine}},
                      nullptr);
    alphabeta(p, 1, 0, -SCORE_MAT, SCORE_MAT);
    reinitialiserRecherche();
    return scoresRacine;
}

}  // namespace

// A depth-1 search scores every root move from the root's material and the
// move; each score must be evalStat of the position the move leads to.
// Captures, promotions with and without capture, en passant and both
// castlings stand at these roots, for both sides.
TEST(Evaluation, FeuillesNoteesDepuisLeParentCommeLaPositionElleMeme)
{
    const char* fens[] = {
        FEN_DEPART,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2",
        "3n1n2/4P3/8/8/8/8/4p3/K2N1N1k w - - 0 1",
        "3n1n2/4P3/8/8/8/8/4p3/K2N1N1k b - - 0 1",
    };
    int vus = 0;
    for (const char* fen : fens) {
        position p = convFEN(fen);
        const std::vector<int> scores = scoresProfondeurUn(p);
        listeCoups coups;
        chercherCoups(&p, 0, coups);
        ASSERT_EQ(static_cast<int>(scores.size()), coups.nb) << fen;
        for (int i = 0; i < coups.nb; ++i) {
            EXPECT_EQ(scores[i], evalStat(entrerCoup(p, coups.coups[i])))
                << fen << " " << texteCoup(coups.coups[i]);
            ++vus;
        }
    }
    EXPECT_GT(vus, 200);
}

TEST(Evaluation, CodesHorsDesPiecesNeComptentPas)
{
    position p = convFEN("8/8/8/8/8/8/8/8 w - - 0 1");
    const std::int16_t codes[] = {7, 10, 11, 17, 100, 127, 128, 300, -7, -11, -100, -128, -300, HORS};
    for (std::int16_t code : codes) {
        p.echiquier[3][3] = code;
        p.echiquier[6][7] = DAME;
        EXPECT_EQ(evalStat(p), 900) << code;
    }
}

// Material beyond what 16-bit scores hold, or within reach of the mate
// scores, counts as the largest static score; material below that counts
// as it is.
TEST(Evaluation, ScoreStatiqueHorsDeLaPorteeDesMats)
{
    struct cas {
        const char* fen;
        int attendu;
    };
    const cas tous[] = {
        // 37 black queens: 33300, past the 16-bit range
        {"kqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqq2/8/8/7K b - - 0 1", -SCORE_STATIQUE_MAX},
        {"KQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQ2/8/8/7k w - - 0 1", SCORE_STATIQUE_MAX},
        // 35 queens and a rook: 32000, a mate score's size
        {"KQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQR3/8/8/7k w - - 0 1", SCORE_STATIQUE_MAX},
        // 34 queens, two rooks and a bishop: 31925, within the range
        {"KQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQRRB2/8/8/7k w - - 0 1", 31925},
        {"kqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqrrb2/8/8/7K b - - 0 1", -31925},
    };
    static_assert(SCORE_STATIQUE_MAX == 31979);
    for (const cas& c : tous) EXPECT_EQ(evalStat(convFEN(c.fen)), c.attendu) << c.fen;
}

// The search of such a set-up still returns a move: every static score lies
// strictly inside the starting bounds, so the first move becomes the best.
TEST(Evaluation, PositionSurchargeeDonneUnCoup)
{
    verb = 0;
    for (const char* fen : {"kqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqq2/8/8/7K b - - 0 1",
                            "KQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQ2/8/8/7k w - - 0 1"}) {
        for (int profondeur = 1; profondeur <= 2; ++profondeur) {
            semerAlea(1);
            reinitialiserRecherche();
            const variante v = alphabeta(convFEN(fen), profondeur, 0, -SCORE_MAT, SCORE_MAT);
            ASSERT_GE(v.longueur, 1) << fen << " depth " << profondeur;
            position p = convFEN(fen);
            EXPECT_EQ(verifierCoup(p, v.ligne[0]), 1) << fen;
            EXPECT_NE(p.echiquier[v.ligne[0].xDep][v.ligne[0].yDep] * p.trait, 0) << fen;
        }
    }
    verb = 1;
}

// Through the engine: "setboard" such a position and "go" at depths 1 to 3;
// a legal move comes each time.
TEST(Evaluation, LeMoteurJoueDansUnePositionSurchargee)
{
    using namespace std::chrono_literals;
    const char* fen = "kqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqq2/8/8/7K b - - 0 1";
    position p = convFEN(fen);
    listeCoups coups;
    chercherCoups(&p, 0, coups);
    std::vector<std::string> legaux;
    for (const coup& c : coups) legaux.push_back(texteCoup(c));
    sessionMoteur s;
    s.envoyer("xboard");
    s.envoyer("new");
    for (int profondeur = 1; profondeur <= 3; ++profondeur) {
        s.envoyer("force");
        s.envoyer(std::string("setboard ") + fen);
        s.envoyer("sd " + std::to_string(profondeur));
        s.envoyer("go");
        const std::string ligne = s.attendreLigne("move ", 60s);
        ASSERT_FALSE(ligne.empty()) << "no move at depth " << profondeur << "\n" << s.sortie();
        EXPECT_NE(std::find(legaux.begin(), legaux.end(), ligne.substr(5)), legaux.end()) << ligne;
    }
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(20s), 0);
}
