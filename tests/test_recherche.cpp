// test_recherche.cpp: the search in-process: the material evaluation, the
// alpha-beta search (mate scores, finished games, cut-offs, the tie-break and
// the line it returns) and the clock (budget of a move, elapsed time, alarm,
// time control fields, the depth bound of "sd").
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "aides.hpp"
#include "entree.hpp"
#include "orvanelle.hpp"
#include "partie.hpp"
#include "recherche.hpp"
#include "regles.hpp"
#include "temps.hpp"

using namespace aides;

namespace {

#ifdef ORVANELLE_SANITISE
constexpr int PROFONDEUR_GRAINES = 3;  // the sanitizers run far slower
#else
constexpr int PROFONDEUR_GRAINES = 4;
#endif

// White mates in two (Ra7 or Rb7, then mate on the eighth rank), not in one.
constexpr const char* MAT_EN_DEUX_BLANC = "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1";
// The mirror for Black.
constexpr const char* MAT_EN_DEUX_NOIR = "1r4k1/r7/8/8/8/8/8/7K b - - 0 1";
// Black to move is mated (White to move mated, Black stalemated: aides.hpp).
constexpr const char* NOIR_MAT = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
// A rook up, but fifty moves without capture or pawn move have been played.
constexpr const char* CINQUANTE_COUPS = "4k3/8/8/8/8/8/8/R3K3 w - - 100 80";

// Silences the thinking lines, which in-process would go to the test's output.
class Silencieux : public ::testing::Test {
protected:
    void SetUp() override { verb = 0; }
    void TearDown() override { verb = 1; }
};
using Materiel = Silencieux;
using AlphaBeta = Silencieux;
using Horloge = Silencieux;
using Profondeur = Silencieux;

// Returns the result letter of a position.
char issueDe(position p)
{
    listeCoups bloc;
    chercherCoups(&p, 0, bloc);
    return resultat(p);
}

// Searches a FEN from the root with the full window, the generator seeded and
// the node counter reset.
variante chercherRacine(const char* fen, int profondeur, std::uint32_t graine = 1)
{
    semerAlea(graine);
    reinitialiserRecherche();
    return alphabeta(convFEN(fen), profondeur, 0, -SCORE_MAT, SCORE_MAT);
}

// Returns the text of the first move of a line, or "" for an empty line.
std::string premierCoup(const variante& v) { return v.longueur > 0 ? texteCoup(v.ligne[0]) : ""; }

// Replays a line from its start: every move must be legal where it is played,
// the end must be the line's own position, and a line shorter than the depth
// must end in a finished game.
::testing::AssertionResult ligneJouable(position p, const variante& v, int profondeur)
{
    if (v.longueur < 0 || v.longueur > profondeur)
        return ::testing::AssertionFailure() << "length " << v.longueur << " for depth " << profondeur;
    for (int i = 0; i < v.longueur; ++i) {
        const std::vector<coup> legaux = coupsLegaux(p);
        bool trouve = false;
        for (const coup& c : legaux) trouve = trouve || c == v.ligne[i];
        if (!trouve)
            return ::testing::AssertionFailure() << "move " << i << " (" << texteCoup(v.ligne[i])
                                                 << ") is not legal";
        p = entrerCoup(p, v.ligne[i]);
    }
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            if (p.echiquier[x][y] != v.pos.echiquier[x][y])
                return ::testing::AssertionFailure() << "the line's position differs from its replay";
    if (p.trait != v.pos.trait) return ::testing::AssertionFailure() << "side to move differs";
    if (v.longueur < profondeur && issueDe(p) == '*')
        return ::testing::AssertionFailure() << "a short line ends in a game that goes on";
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------- evaluation

TEST_F(Materiel, BilanMaterielVuDesBlancs)
{
    const struct {
        const char* nom;
        const char* fen;
        int score;
    } cas[] = {
        {"start", FEN_DEPART, 0},
        {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"extra white queen", "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 900},
        {"extra black rook", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1NBQKBNR w Kkq - 0 1", -500},
        {"white knight against black bishop", "4kb2/8/8/8/8/8/8/4KN2 w - - 0 1", -25},
        {"every value once", "r1b1k3/p7/8/8/8/8/8/1N1QK3 w - - 0 1", 900 + 300 - 500 - 325 - 100},
        {"mated position counts its material only", NOIR_MAT, 200},
        {"stalemated position counts its material only", NOIR_PAT, 900},
    };
    for (const auto& c : cas) EXPECT_EQ(evalStat(convFEN(c.fen)), c.score) << c.nom;
}

TEST_F(Materiel, NeDependNiDuTraitNiDesRoquesNiDeLaPriseEnPassant)
{
    const char* variantes[] = {
        "r3k2r/8/8/4pP2/8/8/8/R2QK2R w KQkq e6 0 1",
        "r3k2r/8/8/4pP2/8/8/8/R2QK2R b KQkq - 0 1",
        "r3k2r/8/8/4pP2/8/8/8/R2QK2R w - - 0 1",
        "r3k2r/8/8/4pP2/8/8/8/R2QK2R b Kq c3 37 60",
    };
    for (const char* fen : variantes) EXPECT_EQ(evalStat(convFEN(fen)), 900) << fen;
}

// ---------------------------------------------------------------- alpha-beta

TEST_F(AlphaBeta, MatCompteTrenteDeuxMilleMoinsSonNiveau)
{
    const struct {
        const char* fen;
        int profondeur;
        int score;
        int longueur;
    } cas[] = {
        {MAT_EN_UN_BLANC, 2, 31999, 1},
        {MAT_EN_UN_BLANC, 3, 31999, 1},
        {MAT_EN_UN_NOIR, 2, -31999, 1},
        {MAT_EN_UN_NOIR, 4, -31999, 1},
        // Below depth 4 the mate of the mate in two lies on a leaf: material only.
        {MAT_EN_DEUX_BLANC, 2, 1000, 2},
        {MAT_EN_DEUX_BLANC, 3, 1000, 3},
        {MAT_EN_DEUX_BLANC, 4, 31997, 3},
        {MAT_EN_DEUX_BLANC, 5, 31997, 3},
        {MAT_EN_DEUX_NOIR, 4, -31997, 3},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.fen) + " depth " + std::to_string(c.profondeur));
        const variante v = chercherRacine(c.fen, c.profondeur);
        EXPECT_EQ(v.pos.valeur, c.score);
        EXPECT_EQ(v.longueur, c.longueur);
        EXPECT_TRUE(ligneJouable(convFEN(c.fen), v, c.profondeur));
        const char issue = c.score > 30000 ? 'B' : c.score < -30000 ? 'N' : '*';
        EXPECT_EQ(issueDe(v.pos), issue);
    }
    EXPECT_EQ(premierCoup(chercherRacine(MAT_EN_UN_BLANC, 2)), "a1a8");
    EXPECT_EQ(premierCoup(chercherRacine(MAT_EN_UN_NOIR, 2)), "a8a1");
}

TEST_F(AlphaBeta, AProfondeurUnLeMatNeCompteQueLeMateriel)
{
    // Every root move is scored on the leaf it reaches, the mating one too.
    const variante v = chercherRacine(MAT_EN_UN_BLANC, 1);
    EXPECT_EQ(v.pos.valeur, 200);
    EXPECT_EQ(v.longueur, 1);
    const position p = convFEN(MAT_EN_UN_BLANC);
    const position apresMat = entrerCoup(p, coup{1, 1, 1, 8, ORDINAIRE});
    ASSERT_EQ(issueDe(apresMat), 'B');
    EXPECT_EQ(alphabeta(apresMat, 1, 1, -SCORE_MAT, SCORE_MAT).pos.valeur, 200);
}

TEST_F(AlphaBeta, RacineDUnePartieFinieRendUneLigneVide)
{
    const struct {
        const char* nom;
        const char* fen;
        int score;
    } cas[] = {
        {"Black mated", NOIR_MAT, 32000},
        {"White mated", BLANC_MAT, -32000},
        {"Black stalemated", NOIR_PAT, 0},
        {"fifty moves", CINQUANTE_COUPS, 0},
    };
    for (const auto& c : cas) {
        const variante v = chercherRacine(c.fen, 3);
        EXPECT_EQ(v.pos.valeur, c.score) << c.nom;
        EXPECT_EQ(v.longueur, 0) << c.nom;
        EXPECT_EQ(noeudsRecherche(), 1u) << c.nom;
    }
}

TEST_F(AlphaBeta, PatEtCinquanteCoupsValentZeroSaufALaFeuille)
{
    const struct {
        const char* fen;
        int materiel;
    } cas[] = {{NOIR_PAT, 900}, {CINQUANTE_COUPS, 500}};
    for (const auto& c : cas) {
        const position p = convFEN(c.fen);
        semerAlea(1);
        // Ply 1 of a depth-2 search: the finished game is seen.
        EXPECT_EQ(alphabeta(p, 2, 1, -SCORE_MAT, SCORE_MAT).pos.valeur, 0) << c.fen;
        EXPECT_EQ(alphabeta(p, 5, 3, -SCORE_MAT, SCORE_MAT).pos.valeur, 0) << c.fen;
        // At the leaf ply only the material counts.
        EXPECT_EQ(alphabeta(p, 1, 1, -SCORE_MAT, SCORE_MAT).pos.valeur, c.materiel) << c.fen;
        EXPECT_EQ(alphabeta(p, 4, 4, -SCORE_MAT, SCORE_MAT).pos.valeur, c.materiel) << c.fen;
    }
}

TEST_F(AlphaBeta, LigneDeLaProfondeurJouableCoupParCoup)
{
    const struct {
        const char* fen;
        int profondeur;
        int longueur;
    } cas[] = {
        {FEN_DEPART, 1, 1},
        {FEN_DEPART, 4, 4},
        {FEN_ITALIENNE, 3, 3},
        {FEN_KIWIPETE, 2, 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 4},
        {MAT_EN_DEUX_NOIR, 5, 3},  // the line stops at the mate
    };
    for (const auto& c : cas) {
        const variante v = chercherRacine(c.fen, c.profondeur, 7);
        EXPECT_EQ(v.longueur, c.longueur) << c.fen;
        EXPECT_TRUE(ligneJouable(convFEN(c.fen), v, c.profondeur)) << c.fen;
    }
}

TEST_F(AlphaBeta, CoupureSeulementQuandLaBorneEstDepasseeStrictement)
{
    // The first generated move is a pawn step (board order starts at a1): it
    // keeps the material, 300 or -300. A later rook capture doubles it.
    constexpr const char* BLANCS = "4k3/8/8/7n/8/8/P7/4K2R w - - 0 1";
    constexpr const char* NOIRS = "4k2r/p7/8/8/7N/8/8/4K3 b - - 0 1";
    const coup prendBlanc{8, 1, 8, 5, ORDINAIRE};
    const coup prendNoir{8, 8, 8, 4, ORDINAIRE};
    const struct {
        const char* nom;
        const char* fen;
        std::int16_t alpha;
        std::int16_t beta;
        int score;
        const coup* coupure;  // the move that cuts, or null for the first one
    } cas[] = {
        {"White, first move beyond beta", BLANCS, -SCORE_MAT, 275, 300, nullptr},
        {"White, first move equal to beta", BLANCS, -SCORE_MAT, 300, 600, &prendBlanc},
        {"Black, first move below alpha", NOIRS, -275, SCORE_MAT, -300, nullptr},
        {"Black, first move equal to alpha", NOIRS, -300, SCORE_MAT, -600, &prendNoir},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const position p = convFEN(c.fen);
        const std::vector<coup> legaux = coupsLegaux(p);
        ASSERT_EQ(legaux[0].xDep, 1);  // the a-pawn moves first
        std::size_t rang = 0;
        if (c.coupure != nullptr)
            while (rang < legaux.size() && !(legaux[rang] == *c.coupure)) ++rang;
        ASSERT_LT(rang, legaux.size());
        semerAlea(3);
        reinitialiserRecherche();
        const variante v = alphabeta(p, 1, 0, c.alpha, c.beta);
        EXPECT_EQ(v.pos.valeur, c.score);
        ASSERT_EQ(v.longueur, 1);
        EXPECT_TRUE(v.ligne[0] == legaux[rang]);
        // The node itself, then one leaf per move up to the one that cut.
        EXPECT_EQ(noeudsRecherche(), 2 + rang);
        EXPECT_LT(noeudsRecherche(), 1 + legaux.size());
    }
}

TEST_F(AlphaBeta, AEgaliteLePlusGrandTirageLEmporte)
{
    // Depth 1 from the start: twenty leaves of score 0, one draw each, in
    // list order; the greatest draw wins, the earliest of equal ones.
    const std::vector<coup> legaux = coupsLegaux(convFEN(FEN_DEPART));
    ASSERT_EQ(legaux.size(), 20u);
    for (std::uint32_t graine : {1u, 2u, 99u, 123456789u}) {
        semerAlea(graine);
        std::size_t meilleur = 0;
        std::int16_t plusGrand = -1;
        for (std::size_t i = 0; i < legaux.size(); ++i) {
            const std::int16_t tirage = tirerAlea();
            if (tirage > plusGrand) {
                plusGrand = tirage;
                meilleur = i;
            }
        }
        const variante v = chercherRacine(FEN_DEPART, 1, graine);
        EXPECT_EQ(v.pos.valeur, 0);
        EXPECT_EQ(v.pos.alea, plusGrand) << graine;
        EXPECT_TRUE(v.ligne[0] == legaux[meilleur]) << graine;
    }
}

TEST_F(AlphaBeta, AEgaliteDeTirageLePremierCoupResteMeilleur)
{
    // A seed whose first twenty draws give their greatest value twice: the
    // earlier of the two moves stays best.
    constexpr std::size_t N = 20;
    std::uint32_t graine = 0;
    std::size_t premier = 0, second = 0;
    for (std::uint32_t g = 1; g < 2000000 && graine == 0; ++g) {
        semerAlea(g);
        std::int16_t tirages[N];
        for (auto& t : tirages) t = tirerAlea();
        std::size_t m = 0;
        for (std::size_t i = 1; i < N; ++i)
            if (tirages[i] > tirages[m]) m = i;
        for (std::size_t i = m + 1; i < N; ++i)
            if (tirages[i] == tirages[m]) {
                graine = g;
                premier = m;
                second = i;
            }
    }
    ASSERT_NE(graine, 0u);
    const std::vector<coup> legaux = coupsLegaux(convFEN(FEN_DEPART));
    ASSERT_EQ(legaux.size(), N);
    const variante v = chercherRacine(FEN_DEPART, 1, graine);
    EXPECT_TRUE(v.ligne[0] == legaux[premier])
        << "seed " << graine << ": " << texteCoup(v.ligne[0]) << " played, "
        << texteCoup(legaux[premier]) << " and " << texteCoup(legaux[second]) << " tie";
}

TEST_F(AlphaBeta, FeuilleEtPartieFinieTirentUnNombreChacune)
{
    for (const char* fen : {FEN_DEPART, NOIR_MAT, NOIR_PAT}) {
        semerAlea(42);
        const std::int16_t premier = tirerAlea();
        const std::int16_t deuxieme = tirerAlea();
        const position p = convFEN(fen);
        semerAlea(42);
        EXPECT_EQ(alphabeta(p, 3, 3, -SCORE_MAT, SCORE_MAT).pos.alea, premier) << fen;
        EXPECT_EQ(tirerAlea(), deuxieme) << fen;  // one draw, not more
    }
    // A finished game above the leaf ply draws one number too.
    for (const char* fen : {NOIR_MAT, NOIR_PAT, CINQUANTE_COUPS}) {
        semerAlea(42);
        const std::int16_t premier = tirerAlea();
        const std::int16_t deuxieme = tirerAlea();
        semerAlea(42);
        EXPECT_EQ(alphabeta(convFEN(fen), 3, 0, -SCORE_MAT, SCORE_MAT).pos.alea, premier) << fen;
        EXPECT_EQ(tirerAlea(), deuxieme) << fen;
    }
}

TEST_F(AlphaBeta, GraineFixeMemeLigneScoreEtNoeudsSansEgardALaGraine)
{
    const variante reference = chercherRacine(FEN_DEPART, PROFONDEUR_GRAINES, 1);
    const std::uint64_t noeuds = noeudsRecherche();
    const variante encore = chercherRacine(FEN_DEPART, PROFONDEUR_GRAINES, 1);
    EXPECT_EQ(noeudsRecherche(), noeuds);
    ASSERT_EQ(encore.longueur, reference.longueur);
    for (int i = 0; i < reference.longueur; ++i)
        EXPECT_TRUE(encore.ligne[i] == reference.ligne[i]) << i;
    EXPECT_EQ(encore.pos.alea, reference.pos.alea);

    std::set<std::string> premiers{premierCoup(reference)};
    for (std::uint32_t graine : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 1000003u}) {
        const variante v = chercherRacine(FEN_DEPART, PROFONDEUR_GRAINES, graine);
        EXPECT_EQ(v.pos.valeur, reference.pos.valeur) << graine;
        EXPECT_EQ(noeudsRecherche(), noeuds) << graine;
        premiers.insert(premierCoup(v));
    }
    // The tie-break is what varies the play from one seed to the next.
    EXPECT_GT(premiers.size(), 1u);
}

// What one search gives that can be seen: its line, score and tie-break,
// its node count and the generator's next draw (the draws it made).
struct traceRecherche {
    std::string ligne;
    int valeur;
    int alea;
    std::uint64_t noeuds;
    int tirage;

    bool operator==(const traceRecherche&) const = default;
};

std::ostream& operator<<(std::ostream& o, const traceRecherche& t)
{
    return o << "line" << t.ligne << ", score " << t.valeur << ", tie-break " << t.alea << ", nodes " << t.noeuds
             << ", next draw " << t.tirage;
}

// Searches fen from the root with the frontier nodes on one path.
traceRecherche chercherPar(bool calmesComptes, const char* fen, int profondeur, std::uint32_t graine)
{
    reglerCalmesComptes(calmesComptes);
    const variante v = chercherRacine(fen, profondeur, graine);
    const traceRecherche t{texteLigne(v.ligne, v.longueur), v.pos.valeur, v.pos.alea, noeudsRecherche(), tirerAlea()};
    reglerCalmesComptes(true);
    return t;
}

// The frontier nodes count the quiet moves in runs:
// the same search as when they score every move written out, on positions
// with every kind of move, checks, pins, finished games and the literal
// path (two kings, no side to move), at each depth and several seeds; and
// the same again by the code built for any processor in place of the copy
// built for the bit-count instruction.
TEST_F(AlphaBeta, CoupsCalmesComptesCommeEcrits)
{
    const char* fens[] = {
        FEN_DEPART,
        FEN_KIWIPETE,
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
        "8/5pk1/6p1/7p/P6P/6P1/r4PK1/1R6 b - - 0 40",
        "n1n1n1n1/1P1P1P1P/8/2Q1Q3/8/8/8/K6k w - - 0 1",
        "8/8/8/KPp4r/8/8/8/7k w - c6 0 1",
        "4r2k/8/8/8/B7/2Nn4/8/4K2R w K - 0 1",
        "4k3/8/8/8/8/8/3K4/4K2R w K - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        FEN_ITALIENNE,
        MAT_EN_DEUX_BLANC,
        MAT_EN_DEUX_NOIR,
        NOIR_PAT,
        "4k3/8/8/8/8/8/8/R3K3 w - - 99 80",
        // pawns whose moves are all quiet, counted before the piece that follows
        // them: Black's after 1.e4, and checks that only a double step blocks
        FEN_APRES_E4,
        "8/3p4/8/k7/8/8/8/6RK w - - 0 1",
        "7k/6r1/8/8/K7/8/3P4/8 b - - 0 1",
    };
    for (const char* fen : fens)
        for (int profondeur = 1; profondeur <= PROFONDEUR_GRAINES; ++profondeur)
            for (std::uint32_t graine : {1u, 77u}) {
                SCOPED_TRACE(std::string(fen) + " depth " + std::to_string(profondeur));
                const traceRecherche comptee = chercherPar(true, fen, profondeur, graine);
                EXPECT_EQ(comptee, chercherPar(false, fen, profondeur, graine));
                const bool popcnt = reglerInstructionPopcnt(false);
                EXPECT_EQ(comptee, chercherPar(true, fen, profondeur, graine)) << "without the bit-count instruction";
                reglerInstructionPopcnt(popcnt);
            }
}

// The move a search under a node limit proposes, as its report gives it.
std::string coupPropose;

// The report of the move found.
void noterCoupPropose(const coup* ligne, int longueur) { coupPropose = texteLigne(ligne, longueur); }

// Searches fen as "go nodes" does (iterations until the count is reached,
// the one running then given up), with the frontier nodes on one
// path: the move proposed, the nodes counted when it stopped and the
// generator's next draw.
traceRecherche chercherJusquA(bool calmesComptes, const char* fen, std::uint64_t noeuds, std::uint32_t graine)
{
    reglerCalmesComptes(calmesComptes);
    semerAlea(graine);
    coupPropose.clear();
    limitesRecherche limites{};
    limites.noeuds = noeuds;
    preparerRecherche(demandeRecherche{.but = butRecherche::proposer,
                                       .limites = limites,
                                       .rapport = {.coupPropose = noterCoupPropose}},
                      nullptr);
    position p = convFEN(fen);
    rechercher(&p);
    const traceRecherche t{coupPropose, 0, 0, noeudsRecherche(), tirerAlea()};
    reinitialiserRecherche();
    reglerCalmesComptes(true);
    return t;
}

// A node count limit stops the search at that very count whichever path the
// frontier nodes take, though the counted path moves the count on
// by a whole node's leaves at once: the limits fall inside such nodes, and
// the draws made up to the stop are the same.
TEST_F(AlphaBeta, LimiteDeNoeudsAtteinteAuNoeudPresSurChaqueRoute)
{
    const char* fens[] = {
        FEN_DEPART,
        FEN_KIWIPETE,
        "8/5pk1/6p1/7p/P6P/6P1/r4PK1/1R6 b - - 0 40",
    };
    for (const char* fen : fens)
        for (std::uint64_t noeuds : {5000u, 12345u, 54321u, 100003u}) {
            SCOPED_TRACE(std::string(fen) + " nodes " + std::to_string(noeuds));
            const traceRecherche compte = chercherJusquA(true, fen, noeuds, 5);
            EXPECT_EQ(compte.noeuds, noeuds);
            EXPECT_EQ(compte, chercherJusquA(false, fen, noeuds, 5));
        }
}

// ---------------------------------------------------------------- clock

TEST_F(Horloge, BudgetDUnCoup)
{
    const struct {
        const char* nom;
        cadence c;
        float temps;
        float budget;
    } cas[] = {
        {"40 moves in 300 s", {300, 0, 40}, 300.0f, 3.75f},
        {"one move per period (st)", {10, 0, 1}, 60.0f, 30.0f},
        {"whole game", {300, 0, 0}, 300.0f, 2.85f},
        {"whole game, the increment plays no part", {300, 12, 0}, 300.0f, 2.85f},
        {"whole game, clock below a twentieth of the base", {300, 0, 0}, 10.0f, 0.0f},
        {"whole game, 119 / 20 truncated to 5", {119, 0, 0}, 205.0f, 2.0f},
        {"clock below zero, no lower bound", {300, 0, 40}, -8.0f, -0.1f},
    };
    for (const auto& c : cas) EXPECT_FLOAT_EQ(allouer(c.c, c.temps), c.budget) << c.nom;
    const cadence defaut = initCadence();
    EXPECT_EQ(defaut.duree, 300);
    EXPECT_EQ(defaut.increment, 0);
    EXPECT_EQ(defaut.nbCoups, 40);
}

// The time limit of a running iteration: the end of the clock or of the "st"
// seconds less a margin, and at most the clock's share of the moves to the
// control (the issue's case: 23.3 s left at move 10 of 40, where one move
// took 20.9 s).
TEST_F(Horloge, LimiteDIterationGardeUneReservePourLesCoupsRestants)
{
    const struct {
        const char* nom;
        float temps;
        float parCoup;
        int restants;
        float limite;
    } cas[] = {
        {"move 10 of 40: the share of 31 moves", 23.3f, 0.0f, 31, 23.3f / 31.0f},
        {"first move of 40", 60.0f, 0.0f, 40, 1.5f},
        {"two moves to go: half the clock", 10.0f, 0.0f, 2, 5.0f},
        {"last move before the control: the end of the clock", 23.3f, 0.0f, 1, 23.3f - 0.1f - 2.33f},
        {"st 1 on a full clock", 300.0f, 1.0f, 1, 0.8f},
        {"st longer than the clock", 2.0f, 5.0f, 1, 1.7f},
        {"st 5 with 2 moves to go on 4 s", 4.0f, 5.0f, 2, 2.0f},
        {"a clock near its end: the margin wins", 0.1f, 0.0f, 1, -0.01f},
        {"a clock below zero", -1.0f, 0.0f, 40, -1.0f},
        {"no moves counted: one", 10.0f, 0.0f, 0, 8.9f},
    };
    for (const auto& c : cas) EXPECT_FLOAT_EQ(limiteDIteration(c.temps, c.parCoup, c.restants), c.limite) << c.nom;

    const struct {
        int nbCoups;
        std::size_t joues;
        int restants;
    } controles[] = {{40, 0, 40}, {40, 9, 31}, {40, 39, 1}, {40, 40, 40}, {40, 85, 35}, {1, 17, 1},
                     {0, 5, 40}, {-3, 5, 40}, {INT_MIN, 7, 40}, {INT_MAX, 0, INT_MAX}};
    for (const auto& c : controles)
        EXPECT_EQ(coupsAvantControle(c.nbCoups, c.joues), c.restants) << c.nbCoups << " " << c.joues;

    // Every move of a period running to its limit still leaves the next one
    // its share: the clock lasts to the control, and no move before the last
    // takes more than half of what is left.
    for (float debut : {1.0f, 60.0f, 300.0f}) {
        float temps = debut;
        for (std::size_t joues = 0; joues < 40; ++joues) {
            const int restants = coupsAvantControle(40, joues);
            const float limite = limiteDIteration(temps, 0.0f, restants);
            if (restants > 1) {
                EXPECT_LE(limite, temps / 2.0f) << debut << " s, move " << joues + 1;
            }
            EXPECT_GE(temps, debut / 40.0f * 0.999f) << debut << " s, move " << joues + 1;
            temps -= std::max(0.0f, limite);
        }
        EXPECT_GT(temps, 0.0f) << debut;
    }
}

TEST_F(Horloge, ApresStLeBudgetEstLaMoitieDeLHorloge)
{
    traiterLigne("new");
    traiterLigne("level 0 2 12");
    traiterLigne("st 10");
    std::lock_guard<std::mutex> garde(verrouPartie);
    EXPECT_EQ(enCours.cad.nbCoups, 1);
    EXPECT_EQ(enCours.cad.duree, 10);
    EXPECT_EQ(enCours.cad.increment, 12);
    EXPECT_FLOAT_EQ(enCours.temps, 300.0f);  // "st" leaves the clock alone
    EXPECT_FLOAT_EQ(allouer(enCours.cad, enCours.temps), 150.0f);
    synchroniser(60.0f);
    EXPECT_FLOAT_EQ(allouer(enCours.cad, enCours.temps), 30.0f);
}

TEST_F(Horloge, EcartAvecDesMicrosecondesQuiReculent)
{
    EXPECT_FLOAT_EQ(ecart(instant{10, 900000}, instant{11, 100000}), 0.2f);
    EXPECT_FLOAT_EQ(ecart(instant{10, 100000}, instant{12, 350000}), 2.25f);
    EXPECT_FLOAT_EQ(ecart(instant{5, 0}, instant{5, 0}), 0.0f);
}

TEST_F(Horloge, AlarmeQuandLeBudgetEstAtteintEtChargeLHorloge)
{
    const struct {
        const char* nom;
        instant debut;
        instant maintenant;
        float budget;
        int alarme;
        float charge;
    } cas[] = {
        {"budget equal to the elapsed time", {10, 0}, {12, 500000}, 2.5f, 1, 2.5f},
        {"budget passed", {10, 0}, {12, 500000}, 1.0f, 1, 2.5f},
        {"budget not yet reached", {10, 0}, {12, 500000}, 2.6f, 0, 0.0f},
        {"microseconds going back", {10, 900000}, {11, 100000}, 0.2f, 1, 0.2f},
        {"budget 0 fires at once", {7, 0}, {7, 0}, 0.0f, 1, 0.0f},
        {"budget 0 fires later too", {7, 0}, {7, 30000}, 0.0f, 1, 0.03f},
        {"a tiny budget is not spent at once", {7, 0}, {7, 0}, 0.001f, 0, 0.0f},
    };
    std::lock_guard<std::mutex> garde(verrouPartie);
    for (const auto& c : cas) {
        synchroniser(100.0f);
        EXPECT_EQ(alarmeAu(c.debut, c.budget, c.maintenant), c.alarme) << c.nom;
        EXPECT_FLOAT_EQ(enCours.temps, 100.0f - c.charge) << c.nom;
    }
}

TEST_F(Horloge, ReglerCadenceParCodeDeChamp)
{
    const struct {
        int champ;
        cadence apres;
    } cas[] = {
        {1, {77, 5, 40}}, {2, {300, 77, 40}}, {3, {300, 5, 77}},
        {0, {300, 5, 40}}, {4, {300, 5, 40}}, {-1, {300, 5, 40}}, {99, {300, 5, 40}},
    };
    for (const auto& c : cas) {
        cadence cc{300, 5, 40};
        const cadence copie = reglerCadence(&cc, c.champ, 77);
        for (const cadence& r : {cc, copie}) {
            EXPECT_EQ(r.duree, c.apres.duree) << c.champ;
            EXPECT_EQ(r.increment, c.apres.increment) << c.champ;
            EXPECT_EQ(r.nbCoups, c.apres.nbCoups) << c.champ;
        }
    }
}

TEST_F(Profondeur, SdBorneDeUnAVingt)
{
    const struct {
        const char* commande;
        int profondeur;
    } cas[] = {{"sd 0", 1}, {"sd -3", 1}, {"sd 1", 1}, {"sd 7", 7}, {"sd 20", 20}, {"sd 21", 20},
               {"sd 99", 20}, {"sd 99999999999", 20}};
    traiterLigne("new");
    for (const auto& c : cas) {
        traiterLigne(c.commande);
        std::lock_guard<std::mutex> garde(verrouPartie);
        EXPECT_EQ(enCours.profMax, c.profondeur) << c.commande;
    }
}

}  // namespace
