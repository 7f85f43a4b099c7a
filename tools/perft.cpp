// perft.cpp: orvanelle-perft, counts the leaves of the legal move tree with
// the engine's own generator (chercherCoups) and move making (entrerCoup).
//
//   orvanelle-perft DEPTH [FEN]          leaf count at DEPTH
//   orvanelle-perft --divide DEPTH [FEN] count under each root move, list order
//   orvanelle-perft --epd FILE [--max-depth N]
//                                        checks every ";Dn count" of an EPD file
//   --no-popcnt first: the code built for any processor, where the one built
//   for the bit-count instruction would run; --threads T first: the root
//   moves counted on T threads (the same counts)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "parallele.hpp"
#include "partie.hpp"
#include "perft.hpp"
#include "recherche.hpp"
#include "regles.hpp"

namespace {

// Returns the seconds since debut.
double secondesDepuis(std::chrono::steady_clock::time_point debut)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// Prints the time taken and the leaves per second.
void afficherVitesse(std::uint64_t feuilles, double secondes)
{
    std::printf("time %.3f s  leaves/s %.0f\n", secondes, secondes > 0 ? feuilles / secondes : 0.0);
}

// The root moves of a count shared out among the workers.
struct partagePerft {
    position p;
    int profondeur;
    std::vector<coup> coups;
    std::vector<std::uint64_t> comptes;  // under each root move
    std::atomic<std::size_t> suivant{0};
};

// A worker's share: the next root move not taken, until none is left.
void compterPart(void* arg)
{
    partagePerft& t = *static_cast<partagePerft*>(arg);
    for (std::size_t i; (i = t.suivant.fetch_add(1)) < t.coups.size();)
        t.comptes[i] = compterFeuilles(entrerCoup(t.p, t.coups[i]), t.profondeur - 1);
}

// The counts under each root move of p at profondeur (at least 2), on the
// workers when there are some.
std::vector<std::uint64_t> compterParCoup(const position& p, int profondeur, std::vector<coup>& coups)
{
    partagePerft t;
    t.p = p;
    t.profondeur = profondeur;
    listeCoups bloc;
    position copie = p;
    chercherCoups(&copie, 0, bloc);
    t.coups.assign(copie.possibles, copie.possibles + copie.nbPossibles);
    t.comptes.assign(t.coups.size(), 0);
    preparerFils();
    if (nombreOuvriers() > 0) {
        lancerPartout(compterPart, &t);
        attendrePartout();
    } else {
        compterPart(&t);
    }
    coups = t.coups;
    return t.comptes;
}

// compterFeuilles, the root moves on the workers.
std::uint64_t compterTout(const position& p, int profondeur)
{
    if (profondeur < 2 || filsDemandes() == 1) return compterFeuilles(p, profondeur);
    std::vector<coup> coups;
    std::uint64_t total = 0;
    for (const std::uint64_t n : compterParCoup(p, profondeur, coups)) total += n;
    return total;
}

// Prints how to call the tool; returns the exit status for a bad call.
int usage()
{
    std::fprintf(stderr,
                 "usage: orvanelle-perft [--no-popcnt] [--threads T] [--divide] DEPTH [FEN]\n"
                 "       orvanelle-perft [--no-popcnt] [--threads T] --epd FILE [--max-depth N]\n");
    return 2;
}

// Checks every ";Dn count" of every line of an EPD file up to maxProfondeur.
int verifierEpd(const char* fichier, int maxProfondeur)
{
    std::ifstream entree(fichier);
    if (!entree) {
        std::fprintf(stderr, "orvanelle-perft: cannot read %s\n", fichier);
        return 2;
    }
    int reussis = 0, rates = 0;
    std::uint64_t toutes = 0;
    auto debutTotal = std::chrono::steady_clock::now();
    std::string ligne;
    while (std::getline(entree, ligne)) {
        std::size_t point = ligne.find(';');
        if (ligne.empty() || point == std::string::npos) continue;
        std::string fen = ligne.substr(0, point);
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        const position p = convFEN(fen.c_str());
        bool bon = true;
        std::string detail;
        std::stringstream champs(ligne.substr(point));
        std::string morceau;
        while (std::getline(champs, morceau, ';')) {
            int profondeur;
            unsigned long long attendu;
            if (std::sscanf(morceau.c_str(), " D%d %llu", &profondeur, &attendu) != 2) continue;
            if (profondeur > maxProfondeur) continue;
            std::uint64_t obtenu = compterTout(p, profondeur);
            toutes += obtenu;
            detail += " D" + std::to_string(profondeur) + " " + std::to_string(obtenu);
            if (obtenu != attendu) {
                bon = false;
                detail += " (expected " + std::to_string(attendu) + ")";
            }
        }
        std::printf("%s %s:%s\n", bon ? "ok  " : "FAIL", fen.c_str(), detail.c_str());
        (bon ? reussis : rates)++;
    }
    afficherVitesse(toutes, secondesDepuis(debutTotal));
    std::printf("%d passed, %d failed\n", reussis, rates);
    return rates == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--no-popcnt") {
        reglerInstructionPopcnt(false);
        args.erase(args.begin());
    }
    if (args.size() >= 2 && args[0] == "--threads") {
        const int n = std::atoi(args[1].c_str());
        if (n < 1 || n > FILS_MAX) return usage();
        reglerFils(n);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) return usage();
    if (args[0] == "--epd") {
        if (args.size() != 2 && !(args.size() == 4 && args[2] == "--max-depth")) return usage();
        int maxProfondeur = args.size() == 4 ? std::atoi(args[3].c_str()) : 99;
        return verifierEpd(args[1].c_str(), maxProfondeur);
    }
    bool diviser = false;
    if (args[0] == "--divide") {
        diviser = true;
        args.erase(args.begin());
    }
    if (args.empty()) return usage();
    int profondeur = std::atoi(args[0].c_str());
    if (profondeur < 1) return usage();
    std::string fen = FEN_DEPART;
    if (args.size() > 1) {
        fen.clear();
        for (std::size_t i = 1; i < args.size(); ++i) fen += (i > 1 ? " " : "") + args[i];
    }
    const position p = convFEN(fen.c_str());
    auto debut = std::chrono::steady_clock::now();
    std::uint64_t total = 0;
    if (diviser) {
        std::vector<coup> coups;
        std::vector<std::uint64_t> comptes;
        if (profondeur > 1) {
            comptes = compterParCoup(p, profondeur, coups);
        } else {
            listeCoups bloc;
            position copie = p;
            chercherCoups(&copie, 0, bloc);
            coups.assign(copie.possibles, copie.possibles + copie.nbPossibles);
            comptes.assign(coups.size(), 1);
        }
        for (std::size_t i = 0; i < coups.size(); ++i) {
            std::printf("%s %llu\n", texteCoup(coups[i]).c_str(), static_cast<unsigned long long>(comptes[i]));
            total += comptes[i];
        }
    } else {
        total = compterTout(p, profondeur);
    }
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    afficherVitesse(total, secondesDepuis(debut));
    return 0;
}
