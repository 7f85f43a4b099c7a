// bench.cpp: orvanelle-bench, runs the engine's own search on a fixed set of
// positions and prints, for each position and depth, the number of alphabeta
// calls, the score, the first move, the time and the speed; the total number
// of calls is the bench signature, which changes only when the search or the
// move generator visits a different tree.
//
//   orvanelle-bench [--depth N] [--fen FEN] [--seed S] [--threads T] [--signature-only] [--no-popcnt]
//
// The search is the engine's own, as a UCI "go depth N" runs it (iterative
// deepening from depth 1 to N, each iteration a fresh alphabeta over the full
// window, no time limit), on the calling thread, the tie-break generator
// seeded with S (1 unless given) before each position, on T threads (1
// unless given; the same results at every count). --no-popcnt runs the
// code built for any processor where the one built for the bit-count
// instruction would run.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench-positions.hpp"
#include "parallele.hpp"
#include "partie.hpp"
#include "recherche.hpp"
#include "regles.hpp"

namespace {

// What the command line asks for.
struct options {
    int profondeur = PROFONDEUR_DEFAUT;
    std::uint32_t graine = 1;
    bool signatureSeule = false;
    bool sansPopcnt = false;
    int fils = 1;
    std::string fen;  // empty: the whole set
};

// Nodes and seconds of a piece of work.
struct mesure {
    std::uint64_t noeuds = 0;
    double secondes = 0.0;
};

// Returns nodes per second, 0 when no time was measured.
double vitesse(const mesure& m) { return m.secondes > 0 ? m.noeuds / m.secondes : 0.0; }

// Says how to call the tool; returns the exit status of a bad call.
int usage()
{
    std::fprintf(stderr,
                 "usage: orvanelle-bench [--depth N] [--fen FEN] [--seed S] [--threads T] [--signature-only] [--no-popcnt]\n"
                 "       N from 1 to %d (default %d), T from 1 to %d; FEN may be one quoted argument or its words\n",
                 LONGUEUR_LIGNE, PROFONDEUR_DEFAUT, FILS_MAX);
    return 2;
}

// Reads a whole decimal number into *n; false when the text is not one.
bool lireNombre(const std::string& texte, unsigned long long* n)
{
    if (texte.empty() || texte[0] < '0' || texte[0] > '9') return false;
    char* fin = nullptr;
    *n = std::strtoull(texte.c_str(), &fin, 10);
    return *fin == '\0';
}

// Reads the command line into *o; false on anything it does not understand.
bool lireOptions(const std::vector<std::string>& args, options* o)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        unsigned long long n = 0;
        if (a == "--signature-only") {
            o->signatureSeule = true;
        } else if (a == "--no-popcnt") {
            o->sansPopcnt = true;
        } else if (a == "--depth" && i + 1 < args.size()) {
            if (!lireNombre(args[++i], &n) || n < 1 || n > LONGUEUR_LIGNE) return false;
            o->profondeur = static_cast<int>(n);
        } else if (a == "--threads" && i + 1 < args.size()) {
            if (!lireNombre(args[++i], &n) || n < 1 || n > FILS_MAX) return false;
            o->fils = static_cast<int>(n);
        } else if (a == "--seed" && i + 1 < args.size()) {
            if (!lireNombre(args[++i], &n) || n > UINT32_MAX) return false;
            o->graine = static_cast<std::uint32_t>(n);
        } else if (a == "--fen" && i + 1 < args.size()) {
            // The FEN runs on up to the next option, so that it may be given
            // quoted or as separate words.
            o->fen = args[++i];
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o->fen += " " + args[++i];
        } else {
            return false;
        }
    }
    return true;
}

// The iterations of the search under way, as its reports give them.
struct iterationMesuree {
    std::uint64_t noeuds;  // alphabeta calls since the search began
    double secondes;       // since the search began
    int score;
    std::string premier;   // the line's first move, "-" for none
};
std::vector<iterationMesuree> iterations;

// The report of a finished iteration.
void noterIteration(const iterationFinie& i)
{
    iterations.push_back({i.noeuds, i.secondes, i.ligne.pos.valeur,
                          i.ligne.longueur > 0 ? texteCoup(i.ligne.ligne[0]) : "-"});
}

// Searches one position as the engine does, by the search itself (its
// iterative deepening to profondeur, no time limit, the move proposed and not
// played), printing a line per iteration unless muet; returns its nodes and
// time.
mesure chercherPosition(const char* nom, const char* fen, const options& o, bool muet)
{
    enCours.courante = convFEN(fen);
    semerAlea(o.graine);
    iterations.clear();
    preparerRecherche(demandeRecherche{.but = butRecherche::proposer,
                                       .limites = {.profondeur = o.profondeur},
                                       .rapport = {.iteration = noterIteration}},
                      nullptr);
    rechercher(&enCours.courante);
    mesure total;
    iterationMesuree avant{0, 0.0, 0, ""};
    for (std::size_t k = 0; k < iterations.size(); ++k) {
        const iterationMesuree& i = iterations[k];
        const mesure iteration{i.noeuds - avant.noeuds, i.secondes - avant.secondes};
        avant = i;
        total.noeuds += iteration.noeuds;
        total.secondes += iteration.secondes;
        if (muet) continue;
        std::printf("%-9s depth %2zu  nodes %11llu  score %6d  move %-5s  time %8.3f s  nps %9.0f\n",
                    nom, k + 1, static_cast<unsigned long long>(iteration.noeuds), i.score, i.premier.c_str(),
                    iteration.secondes, vitesse(iteration));
    }
    if (!muet)
        std::printf("%-9s total     nodes %11llu                             time %8.3f s  nps %9.0f\n\n",
                    nom, static_cast<unsigned long long>(total.noeuds), total.secondes,
                    vitesse(total));
    return total;
}

}  // namespace

// Reads the options, searches the set (or the one FEN) and prints the report.
int main(int argc, char** argv)
{
    options o;
    if (!lireOptions(std::vector<std::string>(argv + 1, argv + argc), &o)) return usage();
    reglerFils(o.fils);
    if (o.sansPopcnt) reglerInstructionPopcnt(false);

    std::vector<bench::positionBench> jeu;
    if (o.fen.empty())
        jeu.assign(std::begin(bench::POSITIONS), std::end(bench::POSITIONS));
    else
        jeu.push_back({"fen", o.fen.c_str()});

    if (!o.signatureSeule)
        std::printf("orvanelle-bench: %zu position(s), depth 1..%d, seed %u\n\n", jeu.size(),
                    o.profondeur, o.graine);
    mesure total;
    for (const auto& p : jeu) {
        const mesure m = chercherPosition(p.nom, p.fen, o, o.signatureSeule);
        total.noeuds += m.noeuds;
        total.secondes += m.secondes;
    }
    if (o.signatureSeule)
        std::printf("signature %llu\n", static_cast<unsigned long long>(total.noeuds));
    else
        std::printf("signature %llu  time %.3f s  nps %.0f\n",
                    static_cast<unsigned long long>(total.noeuds), total.secondes, vitesse(total));
    return 0;
}
