// test_sorties.cpp: what the engine writes, pinned byte for byte: scripts of
// xboard and UCI sessions run in-process with the tie-break generator seeded
// alike, their standard output and their log compared with the texts of
// tests/data/sorties/ (thinking lines with "post" and without, a mating move
// and its result line, a game over before the search, analysis, UCI "go
// depth"). Times vary from run to run and are written T in both.
//
// ORVANELLE_ENREGISTRER=1 in the environment writes the texts afresh instead
// of comparing: only for a change of output that is meant.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "aides.hpp"
#include "entree.hpp"
#include "moteur.hpp"
#include "recherche.hpp"
#include "sortie.hpp"

namespace {

using namespace aides;
using namespace std::chrono_literals;

// One line of a script, and what to wait for on standard output once it is
// handed over (nothing when empty).
struct etape {
    std::string ligne;
    std::string attendre{};
};

// A script: its name (the stem of its files) and its lines.
struct script {
    const char* nom;
    std::vector<etape> etapes;
};

// True when a word is a whole number, perhaps negative.
bool estNombre(const std::string& mot)
{
    std::size_t i = !mot.empty() && mot[0] == '-' ? 1 : 0;
    if (i == mot.size()) return false;
    for (; i < mot.size(); ++i)
        if (mot[i] < '0' || mot[i] > '9') return false;
    return true;
}

// Writes T for the times of an output: the centiseconds of an analysis line
// (its third number, when the first four words are numbers), "time" and
// "nps" of a UCI info line (in the log, behind its "<- ").
std::string sansTemps(const std::string& texte)
{
    std::string t;
    for (const std::string& ligne : decouper(texte)) {
        std::vector<std::string> m = motsDe(ligne);
        if (m.size() > 4 && estNombre(m[0]) && estNombre(m[1]) && estNombre(m[2]) && estNombre(m[3])) m[2].assign(1, 'T');
        for (std::size_t i = 0; i + 1 < m.size(); ++i)
            if ((m[i] == "time" || m[i] == "nps") && std::find(m.begin(), m.end(), "depth") != m.end()) m[i + 1].assign(1, 'T');
        for (std::size_t i = 0; i < m.size(); ++i) {
            if (i > 0) t += ' ';
            t += m[i];
        }
        t += '\n';
    }
    return t;
}

// The output of the analysis script is kept up to its last awaited line: an
// analysis goes on deepening until "exit" reaches it.
std::string jusquA(const std::string& texte, const std::string& debutDeLigne)
{
    std::size_t i = texte.rfind("\n" + debutDeLigne);
    if (i == std::string::npos) return texte;
    std::size_t fin = texte.find('\n', i + 1);
    return fin == std::string::npos ? texte : texte.substr(0, fin + 1);
}

const std::vector<script> SCRIPTS = {
    {"xboard-post",
     {{"xboard"}, {"protover 2"}, {"new"}, {"post"}, {"sd 3"}, {"e2e4", "move "}, {"d2d4", "move "}}},
    {"xboard-nopost",
     {{"new"}, {"force"}, {std::string("setboard ") + FEN_KIWIPETE}, {"nopost"}, {"sd 3"}, {"go", "move "}}},
    {"xboard-mat",
     {{"new"}, {"force"}, {std::string("setboard ") + MAT_EN_UN_BLANC}, {"post"}, {"sd 3"}, {"go", "1-0"}}},
    {"xboard-fini", {{"new"}, {"force"}, {std::string("setboard ") + BLANC_MAT}, {"go", "0-1"}}},
    {"xboard-analyse",
     {{"new"}, {"force"}, {std::string("setboard ") + FEN_ITALIENNE}, {"post"}, {"analyze", "4 "}, {"exit"}}},
    {"uci-profondeur",
     {{"uci", "uciok"},
      {"isready", "readyok"},
      {"ucinewgame"},
      {"position startpos moves e2e4 e7e5", ""},
      {"go depth 4", "bestmove"},
      {std::string("position fen ") + MAT_EN_UN_NOIR},
      {"go depth 3", "bestmove"},
      {std::string("position fen ") + BLANC_MAT},
      {"go depth 2", "bestmove"}}},
};

// Runs every script in a temporary working directory of its own, with the
// log open there and standard output sent into a file.
class Sorties : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dossier.chemin.empty());
        ancien = std::filesystem::current_path();
        std::filesystem::current_path(dossier.chemin);
    }

    void TearDown() override { std::filesystem::current_path(ancien); }

    // Runs a script; returns its standard output and its log.
    std::pair<std::string, std::string> jouer(const script& s)
    {
        std::remove(NOM_JOURNAL);
        ouvrirJournal();
        reinitialiserMoteur();
        semerAlea(1);
        std::fflush(stdout);
        const std::string chemin = dossier.chemin + "/ecran.txt";
        std::FILE* ecran = std::fopen(chemin.c_str(), "w");
        const int sauve = dup(STDOUT_FILENO);
        dup2(fileno(ecran), STDOUT_FILENO);
        int continuer = 1;
        for (const etape& p : s.etapes) {
            traiterLigne(p.ligne, &continuer);
            if (p.attendre.empty()) continue;
            const auto fin = std::chrono::steady_clock::now() + 120s;
            while (lignesCommencant(lireFichier(chemin), p.attendre).size() <
                   static_cast<std::size_t>(nombreAttendu(s, &p)))
                if (std::chrono::steady_clock::now() > fin) break;
                else std::this_thread::sleep_for(2ms);
        }
        reinitialiserMoteur();  // stops whatever still runs
        dup2(sauve, STDOUT_FILENO);
        close(sauve);
        std::fclose(ecran);
        fermerJournal();
        return {lireFichier(chemin), lireFichier(NOM_JOURNAL)};
    }

    // How many lines starting with p's awaited text must have come once p
    // has been handled: those awaited by p and by the steps before it.
    static int nombreAttendu(const script& s, const etape* p)
    {
        int n = 0;
        for (const etape& q : s.etapes) {
            if (q.attendre == p->attendre) ++n;
            if (&q == p) break;
        }
        return n;
    }

    dossierTemporaire dossier;
    std::filesystem::path ancien;
};

TEST_F(Sorties, OctetPourOctet)
{
    const bool enregistrer = std::getenv("ORVANELLE_ENREGISTRER") != nullptr;
    const std::string donnees = std::string(ORVANELLE_DONNEES) + "/sorties/";
    for (const script& s : SCRIPTS) {
        SCOPED_TRACE(s.nom);
        auto [ecran, journal] = jouer(s);
        ecran = sansTemps(ecran);
        journal = sansTemps(journal);
        if (std::string(s.nom) == "xboard-analyse") ecran = jusquA(ecran, "4 ");
        const std::string base = donnees + s.nom;
        if (enregistrer) {
            std::filesystem::create_directories(donnees);
            std::ofstream(base + ".ecran", std::ios::binary) << ecran;
            std::ofstream(base + ".journal", std::ios::binary) << journal;
            continue;
        }
        EXPECT_EQ(ecran, lireFichier(base + ".ecran"));
        EXPECT_EQ(journal, lireFichier(base + ".journal"));
    }
}

}  // namespace
