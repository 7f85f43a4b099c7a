// test_fil.cpp: the search thread as the engine binary runs it, driven through
// pipes: the thinking lines and their exact format, the move and the result
// line that follow it, a game already over when "go" arrives, the depth limit
// ("sd") and the time limits ("time", "st"), and the commands the engine serves
// while it thinks (built with ThreadSanitizer, this also checks the binary).
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "aides.hpp"
#include "moteur.hpp"
#include "orvanelle.hpp"
#include "partie.hpp"
#include "recherche.hpp"

namespace {

using namespace aides;
using namespace std::chrono_literals;
using horloge = std::chrono::steady_clock;

// White mates only by castling: with the king left on e1, Rf1+ lets Kg2 out.
constexpr const char* MAT_PAR_ROQUE = "b7/8/8/4Q1b1/3R4/5k2/8/4K2R w K - 0 1";
// Black, a queen down, takes it with the g-pawn; White's king, boxed in on a1
// by Black's king and knight, is stalemated: better for Black than any other
// line, at every depth.
constexpr const char* PAT_PAR_PRISE = "8/8/8/6p1/7Q/2n5/2k5/K7 b - - 0 1";
// King and rook against king, with and without the fifty-move counter at 99
// half-moves: then every move but a capture ends the game at once.
constexpr const char* TOUR_SEULE = "8/8/8/4k3/8/8/8/R3K3 w - - 0 1";
constexpr const char* TOUR_AU_BORD_DES_50 = "8/8/8/4k3/8/8/8/R3K3 w - - 99 80";
// A middlegame with many moves, for searches that take a while.
constexpr const char* GAMBIT_DAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";

// ---------------------------------------------------------------- helpers

// The fields of one thinking line.
struct reflexion {
    int profondeur;
    int score;
    std::string coup;
    int borneBlanc;
    int borneNoir;
};

// True for a move's four coordinate characters, as in e2e4.
bool estCoordonnees(const std::string& t)
{
    auto colonne = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rangee = [](char c) { return c >= '1' && c <= '8'; };
    return t.size() == 4 && colonne(t[0]) && rangee(t[1]) && colonne(t[2]) && rangee(t[3]);
}

// True for a line that stands for a thinking line: it starts with a depth.
bool ressembleAReflexion(const std::string& ligne)
{
    std::size_t i = 0;
    while (i < ligne.size() && ligne[i] >= '0' && ligne[i] <= '9') ++i;
    return i > 0 && i < ligne.size() && ligne[i] == ' ';
}

// Reads a thinking line; false unless the line is exactly what the format
// "%d %4d 0 0 %c%c%c%c %6d %6d" writes for its fields.
bool lireReflexion(const std::string& ligne, reflexion& r)
{
    char coup[8] = "";
    int lus = 0;
    if (std::sscanf(ligne.c_str(), "%d %d 0 0 %7s %d %d%n", &r.profondeur, &r.score, coup,
                    &r.borneBlanc, &r.borneNoir, &lus) != 5)
        return false;
    r.coup = coup;
    if (!estCoordonnees(r.coup)) return false;
    char refait[96];
    std::snprintf(refait, sizeof refait, "%d %4d 0 0 %s %6d %6d", r.profondeur, r.score, coup,
                  r.borneBlanc, r.borneNoir);
    return ligne == refait;
}

// The lines of one engine move, sorted out.
struct lecture {
    std::vector<reflexion> reflexions;  // in the order received
    std::vector<std::string> autres;    // every line that is no thinking line
    std::vector<std::string> malFormees;
};

// Sorts the output of a run into thinking lines and the rest.
lecture trier(const std::string& sortie)
{
    lecture l;
    for (const std::string& ligne : decouper(sortie)) {
        reflexion r;
        if (!ressembleAReflexion(ligne))
            l.autres.push_back(ligne);
        else if (lireReflexion(ligne, r))
            l.reflexions.push_back(r);
        else
            l.malFormees.push_back(ligne);
    }
    return l;
}

// Checks the two bounds of every thinking line: with the full window, the
// side to move's bound is its best score so far in that iteration (-32000 or
// 32000 before the first move), the other side's bound stays at its start.
::testing::AssertionResult bornesCoherentes(const std::vector<reflexion>& lignes, int trait)
{
    int profondeur = -1;
    int meilleur = 0;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        const reflexion& r = lignes[i];
        if (r.profondeur != profondeur) {
            profondeur = r.profondeur;
            meilleur = trait == BLANC ? -SCORE_MAT : SCORE_MAT;
        }
        const int attenduBlanc = trait == BLANC ? meilleur : -SCORE_MAT;
        const int attenduNoir = trait == BLANC ? SCORE_MAT : meilleur;
        if (r.borneBlanc != attenduBlanc || r.borneNoir != attenduNoir)
            return ::testing::AssertionFailure()
                   << "line " << i << " (depth " << r.profondeur << ", " << r.coup << ") has bounds "
                   << r.borneBlanc << " " << r.borneNoir << ", expected " << attenduBlanc << " "
                   << attenduNoir;
        meilleur = trait == BLANC ? std::max(meilleur, r.score) : std::min(meilleur, r.score);
    }
    return ::testing::AssertionSuccess();
}

// Returns the coordinate texts of a position's legal moves, without the
// promotion letter, in generation order (the order of the thinking lines).
std::vector<std::string> textesRacine(const char* fen)
{
    std::vector<std::string> textes;
    for (const std::string& t : textesLegaux(convFEN(fen))) textes.push_back(t.substr(0, 4));
    return textes;
}

// Returns the root moves of one iteration's thinking lines, in order.
std::vector<std::string> coupsDeLIteration(const std::vector<reflexion>& lignes, int profondeur)
{
    std::vector<std::string> coups;
    for (const reflexion& r : lignes)
        if (r.profondeur == profondeur) coups.push_back(r.coup);
    return coups;
}

// What one engine move left behind.
struct coupJoue {
    std::string attendue;   // the awaited line, "" when it did not come in time
    double secondes = 0.0;  // from the last command sent to the awaited line
    std::string sortie;     // all of stdout, up to the exit
    int code = -1;          // exit status after "quit"
};

// Starts the engine, sends the commands (the last one starts the search),
// waits for a line starting with attendue, then quits.
coupJoue jouer(const std::vector<std::string>& commandes, const std::string& attendue = "move ",
               std::chrono::milliseconds delai = 60s)
{
    coupJoue r;
    sessionMoteur s;
    for (std::size_t i = 0; i + 1 < commandes.size(); ++i) s.envoyer(commandes[i]);
    const auto debut = horloge::now();
    s.envoyer(commandes.back());
    r.attendue = s.attendreLigne(attendue, delai);
    r.secondes = std::chrono::duration<double>(horloge::now() - debut).count();
    s.envoyer("quit");
    r.code = s.fermer(20s);
    r.sortie = s.sortie();
    return r;
}

// True while the process has not exited; it is left for its owner to reap.
bool enVie(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// Waits until the output holds a whole line that starts with prefixe; false
// at the end of delai or once the engine has exited without it. Does not move
// the session's own reading place.
bool attendreDans(sessionMoteur& s, const std::string& prefixe, std::chrono::milliseconds delai)
{
    const auto fin = horloge::now() + delai;
    for (;;) {
        const bool vivant = enVie(s.pid());
        s.lireDisponible(20ms);
        const std::string entieres = s.sortie().substr(0, s.sortie().rfind('\n') + 1);
        if (!lignesCommencant(entieres, prefixe).empty()) return true;
        if (!vivant || horloge::now() >= fin) return false;
    }
}

// Returns the index of the first line that starts with prefixe, or -1.
long rangDe(const std::vector<std::string>& lignes, const std::string& prefixe)
{
    for (std::size_t i = 0; i < lignes.size(); ++i)
        if (lignes[i].rfind(prefixe, 0) == 0) return static_cast<long>(i);
    return -1;
}

// ---------------------------------------------------------------- thinking lines

TEST(Reflexion, MatEnUnAffichePuisJoueEtAnnonce)
{
    const coupJoue r = jouer({"new", "force", std::string("setboard ") + MAT_EN_UN_BLANC, "sd 3",
                              "post", "go"});
    ASSERT_EQ(r.attendue, "move a1a8") << r.sortie;
    EXPECT_EQ(r.code, 0);
    const lecture l = trier(r.sortie);
    EXPECT_TRUE(l.malFormees.empty()) << l.malFormees.front();
    EXPECT_EQ(l.autres, (std::vector<std::string>{"move a1a8", "1-0 {White mates}"}));

    // One line per root move, in list order, for each of the three iterations.
    const std::vector<std::string> legaux = textesRacine(MAT_EN_UN_BLANC);
    ASSERT_EQ(l.reflexions.size(), 3 * legaux.size());
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(coupsDeLIteration(l.reflexions, p), legaux) << p;
    EXPECT_TRUE(bornesCoherentes(l.reflexions, BLANC));

    const std::vector<std::string> lignes = decouper(r.sortie);
    for (const char* attendue : {"1  200 0 0 a1a2 -32000  32000", "1  200 0 0 a1a8    200  32000",
                                 "2 31999 0 0 a1a8    200  32000", "2  200 0 0 a1b1  31999  32000",
                                 "3 31999 0 0 a1a8    300  32000"})
        EXPECT_NE(std::find(lignes.begin(), lignes.end(), attendue), lignes.end()) << attendue;
}

TEST(Reflexion, DepartAProfondeurUn)
{
    const coupJoue r = jouer({"new", "force", "sd 1", "post", "go"});
    ASSERT_NE(r.attendue, "") << r.sortie;
    EXPECT_EQ(r.code, 0);
    const lecture l = trier(r.sortie);
    EXPECT_TRUE(l.malFormees.empty()) << l.malFormees.front();
    ASSERT_EQ(l.reflexions.size(), 20u) << r.sortie;
    EXPECT_EQ(coupsDeLIteration(l.reflexions, 1), textesRacine(FEN_DEPART));
    for (std::size_t i = 0; i < l.reflexions.size(); ++i) {
        const reflexion& x = l.reflexions[i];
        EXPECT_EQ(x.score, 0) << i;
        EXPECT_EQ(x.borneBlanc, i == 0 ? -32000 : 0) << i;
        EXPECT_EQ(x.borneNoir, 32000) << i;
    }
    // The move played is one of the twenty, and nothing follows it.
    ASSERT_EQ(l.autres.size(), 1u);
    const std::vector<std::string> legaux = textesRacine(FEN_DEPART);
    EXPECT_NE(std::find(legaux.begin(), legaux.end(), l.autres[0].substr(5)), legaux.end())
        << l.autres[0];
}

TEST(Reflexion, NopostNeDonneQueLeCoup)
{
    const coupJoue r = jouer({"new", "force", "post", "sd 2", "nopost", "go"});
    EXPECT_EQ(r.sortie.size(), 10u) << r.sortie;
    EXPECT_EQ(r.sortie.substr(0, 5), "move ") << r.sortie;
    EXPECT_TRUE(estCoordonnees(r.sortie.substr(5, 4))) << r.sortie;
    EXPECT_EQ(r.sortie.back(), '\n');
    EXPECT_EQ(r.code, 0);
}

// ---------------------------------------------------------------- result lines

TEST(Resultat, LigneQuiSuitLeCoupOuLeRemplace)
{
    const struct {
        const char* nom;
        const char* fen;
        int trait;
        const char* coup;      // the move line, or "" when no move is played
        const char* resultat;  // the result line, or "" when the game goes on
    } cas[] = {
        {"Black mates", MAT_EN_UN_NOIR, NOIR, "move a8a1", "0-1 {Black mates}"},
        {"White mates by castling", MAT_PAR_ROQUE, BLANC, "move e1g1", "1-0 {White mates}"},
        {"the engine stalemates the opponent", PAT_PAR_PRISE, NOIR, "move g5h4",
         "1/2-1/2 {Stalemate}"},
        {"White mates by promoting, either to a queen or to a rook", "7k/P7/6K1/8/8/8/8/8 w - - 0 1",
         BLANC, "move a7a8", "1-0 {White mates}"},
        {"the game goes on", FEN_DEPART, BLANC, "move ", ""},
        {"the engine is already mated", BLANC_MAT, BLANC, "", "0-1 {Black mates}"},
        {"the engine is already stalemated", NOIR_PAT, NOIR, "", "1/2-1/2 {Stalemate}"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string coup = c.coup;
        const coupJoue r = jouer({"new", "force", std::string("setboard ") + c.fen, "sd 3", "post",
                                  "go"},
                                 coup.empty() ? c.resultat : coup);
        ASSERT_NE(r.attendue, "") << r.sortie;
        EXPECT_EQ(r.code, 0);
        const lecture l = trier(r.sortie);
        EXPECT_TRUE(l.malFormees.empty()) << l.malFormees.front();
        EXPECT_TRUE(bornesCoherentes(l.reflexions, c.trait));
        std::vector<std::string> attendues;
        if (!coup.empty()) attendues.push_back(r.attendue);
        if (*c.resultat != '\0') attendues.push_back(c.resultat);
        EXPECT_EQ(l.autres, attendues);
        if (coup.empty()) {
            EXPECT_TRUE(l.reflexions.empty());  // nothing was searched
        } else {
            EXPECT_EQ(r.attendue.substr(0, coup.size()), coup);
            EXPECT_EQ(coupsDeLIteration(l.reflexions, 3), textesRacine(c.fen));
        }
    }
}

TEST(Resultat, LAdversaireJoueLeMoteurRepond)
{
    // After "new" the engine plays Black: White's move starts its search.
    const coupJoue r = jouer({"new", "sd 2", "post", "e2e4"});
    ASSERT_NE(r.attendue, "") << r.sortie;
    EXPECT_EQ(r.code, 0);
    const std::vector<std::string> legaux = textesRacine(FEN_APRES_E4);
    const lecture l = trier(r.sortie);
    EXPECT_TRUE(l.malFormees.empty()) << l.malFormees.front();
    EXPECT_EQ(coupsDeLIteration(l.reflexions, 1), legaux);
    EXPECT_EQ(coupsDeLIteration(l.reflexions, 2), legaux);
    EXPECT_TRUE(bornesCoherentes(l.reflexions, NOIR));
    ASSERT_EQ(l.autres.size(), 1u);
    EXPECT_NE(std::find(legaux.begin(), legaux.end(), r.attendue.substr(5)), legaux.end())
        << r.attendue;
}

// ---------------------------------------------------------------- depth and time

TEST(Limites, UneSeuleIterationSansBudgetOuAProfondeurZero)
{
    const struct {
        const char* nom;
        std::vector<std::string> reglages;
    } cas[] = {
        {"sd 0", {"sd 0"}},
        {"sd 1", {"sd 1"}},
        {"time 0: a budget of 0", {"sd 5", "time 0"}},
        {"st 5 then time 0", {"sd 6", "st 5", "time 0"}},
    };
    const std::vector<std::string> legaux = textesRacine(FEN_ITALIENNE);
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        std::vector<std::string> commandes{"new", "force", std::string("setboard ") + FEN_ITALIENNE,
                                           "post"};
        commandes.insert(commandes.end(), c.reglages.begin(), c.reglages.end());
        commandes.push_back("go");
        const coupJoue r = jouer(commandes);
        ASSERT_NE(r.attendue, "") << r.sortie;
        EXPECT_EQ(r.code, 0);
        const lecture l = trier(r.sortie);
        EXPECT_TRUE(l.malFormees.empty()) << l.malFormees.front();
        EXPECT_EQ(coupsDeLIteration(l.reflexions, 1), legaux);
        EXPECT_EQ(l.reflexions.size(), legaux.size());  // depth 1 only
    }
}

TEST(Limites, SdAuDelaDeVingtSArreteAVingt)
{
    // With the counter at 99 half-moves every root move ends the game, so each
    // iteration costs a few nodes and the search runs every depth it may.
    {
        const coupJoue r = jouer({"new", "force", std::string("setboard ") + TOUR_AU_BORD_DES_50,
                                  "post", "sd 99", "go"});
        ASSERT_NE(r.attendue, "") << r.sortie;
        EXPECT_EQ(r.code, 0);
        const lecture l = trier(r.sortie);
        EXPECT_TRUE(l.malFormees.empty()) << l.malFormees.front();
        const std::vector<std::string> legaux = textesRacine(TOUR_AU_BORD_DES_50);
        for (int p = 1; p <= 20; ++p) EXPECT_EQ(coupsDeLIteration(l.reflexions, p), legaux) << p;
        EXPECT_EQ(l.reflexions.size(), 20 * legaux.size());
        EXPECT_EQ(l.autres.back(), "1/2-1/2 {50 move rule}");
    }
    // An ordinary ending with little time: the move comes, no depth past 20.
    {
        const coupJoue r = jouer({"new", "force", std::string("setboard ") + TOUR_SEULE, "post",
                                  "st 1", "time 100", "sd 99", "go"});
        ASSERT_NE(r.attendue, "") << r.sortie;
        EXPECT_EQ(r.code, 0);
        const lecture l = trier(r.sortie);
        EXPECT_TRUE(l.malFormees.empty()) << l.malFormees.front();
        ASSERT_FALSE(l.reflexions.empty());
        for (const reflexion& x : l.reflexions) EXPECT_LE(x.profondeur, 20);
        EXPECT_TRUE(bornesCoherentes(l.reflexions, BLANC));
    }
}

TEST(Limites, UneSecondeAuCompteurLeCoupArriveAvant)
{
    // One second left (time 100), one move per period (st 1), no depth limit
    // to speak of: the move must come before the clock runs out.
    const coupJoue r = jouer({"new", "force", std::string("setboard ") + GAMBIT_DAME, "st 1",
                              "time 100", "sd 20", "nopost", "go"});
    ASSERT_NE(r.attendue, "") << r.sortie;
    EXPECT_EQ(r.code, 0);
    std::printf("[ time     ] go -> %s: %.3f s with 1.00 s on the clock\n", r.attendue.c_str(),
                r.secondes);
    ::testing::Test::RecordProperty("secondes", std::to_string(r.secondes));
    EXPECT_LT(r.secondes, 5.0);  // generous: a loaded machine must not fail it
}

// "st 1" bounds each move at any depth: with "sd 9" and a clock of five
// minutes, the iteration still running when the second is nearly spent stops
// and the move of the last finished one is played (it used to take minutes).
TEST(Limites, StUnAvecSdNeufCoupeLIteration)
{
    const coupJoue r = jouer({"new", "force", std::string("setboard ") + GAMBIT_DAME, "st 1", "sd 9",
                              "time 30000", "post", "go"});
    ASSERT_NE(r.attendue, "") << r.sortie;
    const lecture l = trier(r.sortie);
    ASSERT_FALSE(l.reflexions.empty());
    const int derniere = l.reflexions.back().profondeur;
    EXPECT_LT(derniere, 9);
    std::printf("[ time     ] st 1, sd 9: %s after %.3f s, deepest thinking line depth %d\n",
                r.attendue.c_str(), r.secondes, derniere);
    RecordProperty("secondes", std::to_string(r.secondes));
    EXPECT_LT(r.secondes, 10.0);  // generous: a loaded machine must not fail it
}

// On a clock of 40 moves in a minute, with no depth limit to speak of, a move
// takes at most its share of the clock, a fortieth, and not most of it: the
// iteration still running then stops (on a middlegame where depth 7 takes
// seconds, this move took ten).
TEST(Limites, UnCoupNePrendQueSaPartDeLHorloge)
{
    const coupJoue r = jouer({"new", "force", "level 40 1 0", "time 6000", std::string("setboard ") + GAMBIT_DAME,
                              "sd 20", "nopost", "go"});
    ASSERT_NE(r.attendue, "") << r.sortie;
    EXPECT_EQ(r.code, 0);
    std::printf("[ time     ] 60 s for 40 moves, sd 20: %s after %.3f s (its share: 1.5 s)\n", r.attendue.c_str(),
                r.secondes);
    RecordProperty("secondes", std::to_string(r.secondes));
    EXPECT_LT(r.secondes, 6.0);  // generous: a loaded machine must not fail it
}

// A "level" after "st" drops that limit: an iteration is cut short again only
// to save the clock, so the search reaches the depth "sd" sets, though its
// last iteration takes more than the second "st" gave (a budget of half the
// clock: one move a period).
TEST(Limites, LevelApresStNeCoupePlus)
{
#if defined(ORVANELLE_SANITISE)
    constexpr int PROFONDEUR = 4;  // slower builds take more than a second sooner
#elif !defined(NDEBUG)
    constexpr int PROFONDEUR = 5;
#else
    constexpr int PROFONDEUR = 6;
#endif
    const coupJoue r = jouer({"new", "force", std::string("setboard ") + GAMBIT_DAME, "st 1", "level 1 5 0",
                              "sd " + std::to_string(PROFONDEUR), "time 30000", "post", "go"});
    ASSERT_NE(r.attendue, "") << r.sortie;
    const lecture l = trier(r.sortie);
    EXPECT_EQ(coupsDeLIteration(l.reflexions, PROFONDEUR), textesRacine(GAMBIT_DAME));
}

// Under xboard the engine's own clock runs down with the time its searches
// take: after one "time" and none again, each search that spends its budget,
// or runs to its time limit, lowers the clock, the budgets shrink, and once
// the clock is below zero every search stops after its first iteration. The
// clock starts at a hundredth of a second, which searches use up within a few
// hundred moves on any machine (a loaded one sooner: it charges more).
TEST(Limites, SansTimeLHorlogeDuMoteurBaisseDeRechercheEnRecherche)
{
    constexpr int MAXIMUM = 5000;  // searches
    constexpr int SUITE = 20;      // successive searches of depth 1 only that show the clock spent
    sessionMoteur s;
    for (const char* c : {"xboard", "new", "post", "time 1", "sd 7"}) s.envoyer(c);
    std::vector<int> profondeurs;
    int suite = 0;
    while (suite < SUITE && profondeurs.size() < MAXIMUM) {
        for (const std::string& c : {std::string("force"), std::string("setboard ") + FEN_DEPART, std::string("go")})
            s.envoyer(c);
        int profondeur = 0;
        for (std::string ligne = s.attendreLigne("", 30s); ligne.rfind("move ", 0) != 0;
             ligne = s.attendreLigne("", 30s)) {
            ASSERT_NE(ligne, "") << "no move after " << profondeurs.size() << " searches";
            reflexion r;
            if (lireReflexion(ligne, r)) profondeur = std::max(profondeur, r.profondeur);
        }
        profondeurs.push_back(profondeur);
        suite = profondeur == 1 ? suite + 1 : 0;
    }
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(20s), 0);
    ASSERT_EQ(suite, SUITE) << "after " << profondeurs.size() << " searches the last went to depth "
                            << profondeurs.back();
    std::printf("[ clock    ] first search to depth %d; depth 1 only from search %zu on\n", profondeurs.front(),
                profondeurs.size() - SUITE + 1);
}

// ---------------------------------------------------------------- concurrency

TEST(Concurrence, CommandesServiesPendantQueLeMoteurReflechit)
{
    // A search of a couple of seconds: budget 1 s, cut short before the 2 s
    // on the clock run out. Meanwhile every command that does not change the
    // game is sent again and again; built with ThreadSanitizer, the engine
    // exits with a failure status as soon as it sees a data race.
    sessionMoteur s;
    for (const std::string& c : {std::string("new"), std::string("force"),
                                 std::string("setboard ") + GAMBIT_DAME, std::string("st 1"),
                                 std::string("time 200"), std::string("sd 6"), std::string("post"),
                                 std::string("go")})
        s.envoyer(c);
    constexpr int TOURS = 12;
    bool servi = true;
    for (int k = 1; k <= TOURS && servi; ++k) {
        // "level 1 0 0" keeps the budget the search may read when it starts.
        for (const std::string& c :
             {std::string("time 200"), std::string(k % 2 ? "nopost" : "post"), std::string("board"),
              "ping " + std::to_string(k), std::string("moves"), std::string("level 1 0 0"),
              std::string("sd 6")})
            s.envoyer(c);
        servi = attendreDans(s, "pong " + std::to_string(k), 20s);
        EXPECT_TRUE(servi) << "no answer to ping " << k;
        std::this_thread::sleep_for(20ms);
    }
    if (servi) {
        EXPECT_TRUE(attendreDans(s, "move ", 60s)) << s.sortie();
    }
    s.envoyer("quit");
    // ThreadSanitizer makes the engine exit with status 66 on a data race,
    // and writes its report on stderr.
    EXPECT_EQ(s.fermer(20s), 0);
    EXPECT_EQ(s.erreurs(), "");
    if (!servi) return;

    const std::vector<std::string> lignes = decouper(s.sortie());
    for (int k = 1; k <= TOURS; ++k)
        EXPECT_EQ(std::count(lignes.begin(), lignes.end(), "pong " + std::to_string(k)), 1) << k;
    // The first commands were served while the search ran, not after it.
    const long coup = rangDe(lignes, "move ");
    EXPECT_LT(rangDe(lignes, "pong 1"), coup);
    long servisAvant = 0;
    for (int k = 1; k <= TOURS; ++k) servisAvant += rangDe(lignes, "pong " + std::to_string(k)) < coup;
    std::printf("[ served   ] %ld of %d pings answered before the move\n", servisAvant, TOURS);
    // Thinking lines stay whole among the board dumps and move lists.
    const lecture l = trier(s.sortie());
    EXPECT_TRUE(l.malFormees.empty()) << l.malFormees.front();
    EXPECT_EQ(std::count(lignes.begin(), lignes.end(), TETE_TABLEAU), 2 * TOURS);
}

// A "go" sent the moment the engine's move is read (a script, a self-play
// driver, or a GUI that sends "go" after each move in force mode) always
// starts the next search: the engine plays both sides, game after game,
// and no "go" is ever lost. After a move that ends the game, the pending "go"
// gets the result line again and a new game starts.
TEST(Concurrence, GoApresChaqueCoupNeSePerdJamais)
{
#ifdef ORVANELLE_SANITISE
    constexpr int CYCLES = 2000;
#else
    constexpr int CYCLES = 20000;
#endif
    sessionMoteur s;
    for (const char* c : {"new", "force", "sd 1", "nopost", "go"}) s.envoyer(c);
    int coups = 0, parties = 1;
    std::string perdu;
    while (coups < CYCLES && perdu.empty()) {
        const std::string ligne = s.attendreLigne("", 10s);
        if (ligne.rfind("move ", 0) == 0) {
            ++coups;
            s.envoyer("go");
        } else if (ligne.empty() || s.attendreLigne("", 10s) != ligne) {
            perdu = "after " + std::to_string(coups) + " moves: " + (ligne.empty() ? "no answer" : ligne);
        } else {
            ++parties;
            for (const char* c : {"new", "force", "sd 1", "go"}) s.envoyer(c);
        }
    }
    EXPECT_EQ(perdu, "");
    std::printf("[ cycles   ] %d moves in %d games, each asked for by a go sent on its move\n", coups, parties);
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(30s), 0);
    EXPECT_EQ(s.erreurs(), "");
}

}  // namespace
