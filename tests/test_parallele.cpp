// test_parallele.cpp: the search on several threads gives what it gives on
// one (with the tasks' records at their usual depth and deeper): the same
// searches at 1, 2, 4 and 8 threads write the same thinking
// lines in the same order, finish the same iterations with the same scores,
// lines and node counts, propose the same move and leave the tie-break
// generator where one thread leaves it (the next draw); a node limit stops
// them at the same node; "move now" stops them where one thread could stop.
// And the engine binary takes the count from xboard's "cores" and UCI's
// Threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "moteur.hpp"
#include "orvanelle.hpp"
#include "parallele.hpp"
#include "partage.hpp"
#include "partie.hpp"
#include "recherche.hpp"

namespace {

#ifdef ORVANELLE_SANITISE
constexpr int PLUS = 0;  // the sanitizers and unoptimised builds run far slower: two plies less
#else
constexpr int PLUS = 2;
#endif

constexpr int FILS[] = {2, 4, 8};

// What a search reported, a line a report, in order.
std::vector<std::string> rapports;
int coupsRacineAvantArret = -1;  // "move now" once this many thinking lines are written; -1: never
int profondeurArret = 0;         // ... in the iteration of this depth

void noterRacine(int profondeur, std::int16_t score, coup c, std::int16_t blancs, std::int16_t noirs)
{
    rapports.push_back(std::to_string(profondeur) + " " + std::to_string(score) + " " + texteCoup(c) + " " +
                       std::to_string(blancs) + " " + std::to_string(noirs));
    static int vus = 0;
    if (profondeur != profondeurArret) vus = 0;
    if (profondeur == profondeurArret && ++vus == coupsRacineAvantArret) demanderCoupImmediat();
}

void noterIteration(const iterationFinie& i)
{
    std::string l = "iteration " + std::to_string(i.profondeur) + " score " + std::to_string(i.ligne.pos.valeur) +
                    " alea " + std::to_string(i.ligne.pos.alea) + " nodes " + std::to_string(i.noeuds) + " pv";
    for (int k = 0; k < i.ligne.longueur; ++k) l.append(" ").append(texteCoup(i.ligne.ligne[k]));
    rapports.push_back(l);
}

void noterPropose(const coup* ligne, int longueur)
{
    std::string l = "propose";
    for (int k = 0; k < longueur; ++k) l.append(" ").append(texteCoup(ligne[k]));
    rapports.push_back(l);
}

void noterFin(char issue) { rapports.push_back(std::string("over ") + issue); }

// Searches fen on fils threads as "go depth" does (with a node limit when
// noeuds is not 0), the generator seeded with graine; returns the reports,
// then the next two draws of the generator.
std::vector<std::string> chercher(const char* fen, int profondeur, int fils, std::uint32_t graine,
                                  std::uint64_t noeuds = 0)
{
    reglerFils(fils);
    enCours.courante = convFEN(fen);
    semerAlea(graine);
    rapports.clear();
    limitesRecherche l;
    l.profondeur = profondeur;
    l.noeuds = noeuds;
    preparerRecherche(demandeRecherche{butRecherche::proposer, l,
                                       {noterRacine, noterIteration, nullptr, noterPropose, noterFin}},
                      nullptr);
    EXPECT_EQ(nombreOuvriers(), fils > 1 ? fils : 0);
    rechercher(&enCours.courante);
    rapports.push_back("next " + std::to_string(tirerAlea()));
    rapports.push_back("then " + std::to_string(tirerAlea()));
    reglerFils(1);
    return rapports;
}

struct cas {
    const char* nom;
    const char* fen;
    int profondeur;
    std::uint32_t graine;
    std::uint64_t noeuds;  // a node limit, 0: none
};

const cas CAS[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4 + PLUS, 1, 0},
    {"start, another seed", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4 + PLUS, 977, 0},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3 + PLUS, 5, 0},
    {"sharp", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 4 + PLUS, 11, 0},
    {"quiet, Black", "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R2Q1RK1 b - - 0 9", 3 + PLUS, 3, 0},
    {"rook endgame", "8/5pk1/6p1/7p/P6P/6P1/r4PK1/1R6 b - - 0 40", 5 + PLUS, 8, 0},
    {"mate in two", "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 5, 2, 0},
    {"mated, Black to move", "1r4k1/r7/8/8/8/8/8/7K w - - 0 1", 5, 4, 0},
    {"finished root", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 5, 6, 0},
    {"node limit", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20, 9, 150000 + PLUS * 1000000},
    {"node limit, sharp", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 20, 10, 90000 + PLUS * 500000},
};

// Every output of a depth-bound search, and of one that a node limit stops,
// is one thread's at every count.
TEST(Parallele, LesMemesSortiesAChaqueNombreDeFils)
{
    for (const cas& c : CAS) {
        const std::vector<std::string> un = chercher(c.fen, c.profondeur, 1, c.graine, c.noeuds);
        ASSERT_GE(un.size(), 3u) << c.nom;
        for (const int fils : FILS) EXPECT_EQ(chercher(c.fen, c.profondeur, fils, c.graine, c.noeuds), un)
                << c.nom << ", " << fils << " threads";
    }
}

// The same with the children of a split's tasks recorded down to two plies
// above the leaves, so that the second searches for the tie-breaks go
// through several recorded plies even in these small searches.
TEST(Parallele, LesMemesSortiesAvecDesRelevesProfonds)
{
    recherche::reglerPlisSousRetenu(2);
    for (const cas& c : CAS) {
        const std::vector<std::string> un = chercher(c.fen, c.profondeur, 1, c.graine, c.noeuds);
        for (const int fils : FILS) EXPECT_EQ(chercher(c.fen, c.profondeur, fils, c.graine, c.noeuds), un)
                << c.nom << ", " << fils << " threads";
    }
    recherche::reglerPlisSousRetenu(5);
}

// "Move now" in the middle of an iteration: the threads write the thinking
// lines of a prefix of the root moves one thread writes, in its order, and
// propose the move of the last finished iteration, as one thread stopped at
// another moment does.
TEST(Parallele, CoupImmediatArreteOuUnFilPourraitArreter)
{
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const int profondeur = 3 + PLUS;
    const std::vector<std::string> complet = chercher(fen, profondeur, 1, 21);
    profondeurArret = profondeur;
    coupsRacineAvantArret = 5;
    const std::vector<std::string> unFil = chercher(fen, profondeur, 1, 21);
    for (const int fils : FILS) {
        std::vector<std::string> s = chercher(fen, profondeur, fils, 21);
        ASSERT_GE(s.size(), 3u);
        s.resize(s.size() - 2);  // the draws after it depend on where it stopped
        const std::string propose = s.back();
        s.pop_back();
        ASSERT_LE(s.size(), complet.size());
        for (std::size_t k = 0; k < s.size(); ++k) EXPECT_EQ(s[k], complet[k]) << fils << " threads, line " << k;
        EXPECT_GE(s.size(), unFil.size() - 3) << fils << " threads";  // the lines before the stop at least
        EXPECT_LT(s.size(), complet.size() - 3) << fils << " threads";  // not the whole iteration
        // the last iteration finished is depth - 1: its move
        EXPECT_EQ(propose, unFil[unFil.size() - 3]) << fils << " threads";
    }
    coupsRacineAvantArret = -1;
    profondeurArret = 0;
}

// The lines of a text that start with none of the prefixes given.
std::vector<std::string> lignesSans(const std::string& texte, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> lignes;
    std::istringstream in(texte);
    for (std::string l; std::getline(in, l);) {
        bool garder = true;
        for (const std::string& p : prefixes) garder = garder && l.rfind(p, 0) != 0;
        if (garder) lignes.push_back(l);
    }
    return lignes;
}

// The engine binary under xboard: its thinking lines (score and bounds of
// every root move, which no tie-break changes, whatever the seed) are the
// same after "cores 1", "cores 4" and "cores 8"; the engine moves each time.
TEST(Parallele, CoresSousXboard)
{
    using namespace std::chrono_literals;
    std::vector<std::string> reference;
    for (const char* cores : {"1", "4", "8"}) {
        sessionMoteur s;
        for (const char* l : {"xboard", "protover 2", "new", "force",
                              "setboard 2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "post"})
            s.envoyer(l);
        s.envoyer("sd " + std::to_string(4 + PLUS));
        s.envoyer(std::string("cores ") + cores);
        s.envoyer("go");
        EXPECT_EQ(s.attendreLigne("move ", 60s).rfind("move ", 0), 0u) << cores;
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(20s), 0) << cores;
        const std::vector<std::string> lignes = lignesSans(s.sortie(), {"feature", "move", "pong", "tellusererror"});
        if (reference.empty()) {
            reference = lignes;
            EXPECT_GT(reference.size(), 40u);
        } else {
            EXPECT_EQ(lignes, reference) << "cores " << cores;
        }
    }
}

// The same under UCI with the Threads option: the info lines' depths,
// scores and node counts are one thread's (their lines and moves follow the
// tie-breaks, which the seed changes).
TEST(Parallele, ThreadsSousUci)
{
    using namespace std::chrono_literals;
    std::vector<std::string> reference;
    for (const char* fils : {"1", "4", "8"}) {
        sessionMoteur s;
        s.envoyer("uci");
        s.envoyer(std::string("setoption name Threads value ") + fils);
        s.envoyer("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        s.envoyer("go depth " + std::to_string(4 + PLUS));
        EXPECT_EQ(s.attendreLigne("bestmove ", 60s).rfind("bestmove ", 0), 0u) << fils;
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(20s), 0) << fils;
        std::vector<std::string> lignes;
        for (const std::string& l : lignesSans(s.sortie(), {"id ", "option ", "uciok", "bestmove"})) {
            // "info depth D score S nodes N time T nps X pv ...": all but time, nps and pv
            std::istringstream mots(l);
            std::string m, garde;
            for (int k = 0; k < 7 && mots >> m; ++k) garde += m + " ";
            lignes.push_back(garde);
        }
        if (reference.empty()) {
            reference = lignes;
            EXPECT_EQ(reference.size(), static_cast<std::size_t>(4 + PLUS));
        } else {
            EXPECT_EQ(lignes, reference) << "Threads " << fils;
        }
    }
}

}  // namespace
