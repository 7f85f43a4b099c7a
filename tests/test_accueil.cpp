// test_accueil.cpp: what a new user meets first, through the engine binary:
// --help and --version answered on the command line (and nothing else
// taken), the version the protocols announce, and engines started together
// that play different games.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "aides.hpp"
#include "moteur.hpp"
#include "orvanelle.hpp"

namespace {

using namespace aides;
using namespace std::chrono_literals;

// Settings of an engine started with these command-line arguments.
reglageMoteur avecArguments(std::vector<std::string> arguments)
{
    reglageMoteur r;
    r.arguments = std::move(arguments);
    return r;
}

// --help answers at once, its input left open, with one usage text that
// names what the engine is, who starts it, the protocols and the log; it
// writes no log (a GUI's folder keeps the log of its last session).
TEST(Arguments, AideSansAttendreLEntree)
{
    sessionMoteur s(avecArguments({"--help"}));
    const auto debut = std::chrono::steady_clock::now();
    s.lireDisponible(20s);  // returns as soon as its output has ended
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 20s) << "--help waits on its input";
    EXPECT_EQ(s.fermer(), 0);
    const std::string& aide = s.sortie();
    EXPECT_EQ(aide.rfind("Usage: orvanelle [--help | --version]\n", 0), 0u) << aide;
    for (const char* mot : {"chess engine", "GUI", "xboard/WinBoard protocol", "UCI", "orvanelle32.log", "--version"})
        EXPECT_NE(aide.find(mot), std::string::npos) << mot;
    EXPECT_EQ(aide.find('\r'), std::string::npos);
    EXPECT_EQ(s.erreurs(), "");
    EXPECT_FALSE(std::filesystem::exists(s.dossier() + "/orvanelle32.log"));
}

// --version prints the name that the xboard feature line and the UCI id line
// announce, and nothing else.
TEST(Arguments, VersionCommeLesProtocoles)
{
    const sortieMoteur version = lancerMoteur("", 30s, avecArguments({"--version"}));
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.sortie, std::string(NOM_VERSION) + "\n");
    EXPECT_EQ(version.journal, "");
    const std::string nom = version.sortie.substr(0, version.sortie.size() - 1);
    const sortieMoteur xboard = lancerMoteur("xboard\nprotover 2\nquit\n");
    EXPECT_EQ(lignesCommencant(xboard.sortie, "feature myname="),
              std::vector<std::string>{"feature myname=\"" + nom + "\""});
    const sortieMoteur uci = lancerMoteur("uci\nquit\n");
    EXPECT_EQ(lignesCommencant(uci.sortie, "id name "), std::vector<std::string>{"id name " + nom});
}

// Any other argument, or one more after --help or --version: one line on
// stderr that names it, exit status 2, nothing on stdout and no log.
TEST(Arguments, LesAutresSontRefuses)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cas = {
        {{"-h"}, "-h"},
        {{"--aide"}, "--aide"},
        {{"xboard"}, "xboard"},
        {{""}, "''"},
        {{"--help", "--version"}, "--version"},
        {{"--version", "plus"}, "plus"},
    };
    for (const auto& [arguments, nomme] : cas) {
        SCOPED_TRACE(nomme);
        const sortieMoteur r = lancerMoteur("ping 1\nquit\n", 30s, avecArguments(arguments));
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.sortie, "");
        EXPECT_EQ(r.journal, "");
        EXPECT_EQ(decouper(r.erreurs).size(), 1u) << r.erreurs;
        EXPECT_EQ(r.erreurs.rfind("orvanelle: ", 0), 0u) << r.erreurs;
        EXPECT_NE(r.erreurs.find(nomme), std::string::npos) << r.erreurs;
    }
}

// True once a session's output holds a result line.
bool partieFinie(const sessionMoteur& s)
{
    for (const char* r : {"1-0 {", "0-1 {", "1/2-1/2 {"})
        if (!lignesCommencant(s.sortie(), r).empty()) return true;
    return false;
}

// Engines started at the same moment (as a tournament or a match runner with
// several games at once starts them) draw different tie-breaks: each plays
// both sides for a few moves at depth 2, where most moves score alike, and
// no two of them play the same game.
TEST(Graine, DesMoteursLancesEnsembleJouentAutrement)
{
    constexpr int MOTEURS = 4, DEMI_COUPS = 8;
    std::array<std::unique_ptr<sessionMoteur>, MOTEURS> moteurs;
    for (auto& m : moteurs) m = std::make_unique<sessionMoteur>();
    for (auto& m : moteurs)
        for (const char* l : {"new", "sd 2", "nopost", "go"}) m->envoyer(l);
    std::array<std::string, MOTEURS> parties;
    for (int i = 0; i < MOTEURS; ++i) {
        sessionMoteur& m = *moteurs[i];
        for (int d = 0; d < DEMI_COUPS; ++d) {
            const std::string coup = m.attendreLigne("move ");
            ASSERT_FALSE(coup.empty()) << m.sortie();
            parties[i] += coup.substr(5) + " ";
            // then the other side: "force" waits for the search that sent the
            // move to end (a "go" alone may find it still running), and the
            // pong for "force"; a mate at random ends the game early
            m.envoyer("force");
            ASSERT_TRUE(synchroniserSession(m, d));
            if (partieFinie(m)) break;
            m.envoyer("go");
        }
        m.envoyer("quit");
        EXPECT_EQ(m.fermer(), 0);
    }
    for (int i = 0; i < MOTEURS; ++i)
        for (int j = i + 1; j < MOTEURS; ++j) EXPECT_NE(parties[i], parties[j]) << i << " and " << j;
}

}  // namespace
