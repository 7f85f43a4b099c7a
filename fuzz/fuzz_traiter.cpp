// fuzz_traiter.cpp: libFuzzer target for the dispatcher. The first byte picks
// the state the game starts the run in (as at start-up, after "new", in force
// mode, after a "setboard" from a table, with a search already running, in
// analysis mode, in edit mode); the
// rest is cut into lines the way the command loop reads them (at most 127
// characters into a 128-byte buffer, the line feed kept) and each line goes to
// traiter. Searches are kept shallow by the set-up, every run ends by stopping
// the search thread, and the position left must be well formed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "commun.hpp"
#include "entree.hpp"
#include "fil.hpp"
#include "temps.hpp"

namespace {

constexpr int ETATS = 10;  // number of starting states

// Hands one command line to the dispatcher, as the command loop would.
void envoyer(const char* ligne, int* continuer)
{
    char tampon[128];
    std::snprintf(tampon, sizeof tampon, "%s\n", ligne);
    traiter(tampon, continuer);
}

// Puts the game in the starting state `etat`; `fen` picks the position of the
// states that set one up.
void preparer(int etat, std::uint8_t fen, int* continuer)
{
    reinitialiserMoteur();
    semerAlea(1);
    const std::string setboard = std::string("setboard ") + POSITIONS[fen % NB_POSITIONS];
    switch (etat) {
        case 0:  // as at start-up
            break;
        case 1:  // a new game, the engine Black, White to move
            envoyer("new", continuer);
            envoyer("sd 1", continuer);
            break;
        case 2:  // force mode, as a GUI leaves the engine between games
            envoyer("new", continuer);
            envoyer("sd 2", continuer);
            envoyer("force", continuer);
            break;
        case 3:  // a set-up position in force mode
            envoyer("new", continuer);
            envoyer("sd 1", continuer);
            envoyer("force", continuer);
            envoyer(setboard.c_str(), continuer);
            break;
        case 4:  // a set-up position, the engine still Black
            envoyer("new", continuer);
            envoyer("sd 1", continuer);
            envoyer(setboard.c_str(), continuer);
            break;
        case 5:  // the opponent has moved: the engine is thinking
            envoyer("new", continuer);
            envoyer("sd 2", continuer);
            envoyer("e2e4", continuer);
            break;
        case 6:  // the full xboard greeting, the engine White and thinking
            envoyer("xboard", continuer);
            envoyer("protover 2", continuer);
            envoyer("new", continuer);
            envoyer("sd 2", continuer);
            envoyer("st 1", continuer);
            envoyer("nopost", continuer);
            envoyer("white", continuer);
            envoyer("go", continuer);
            break;
        case 7:  // a set-up position, the engine to move in it
            envoyer("new", continuer);
            envoyer("sd 1", continuer);
            envoyer("force", continuer);
            envoyer(setboard.c_str(), continuer);
            envoyer("go", continuer);
            break;
        case 8:  // analysing a set-up position
            envoyer("force", continuer);
            envoyer(setboard.c_str(), continuer);
            envoyer("analyze", continuer);
            break;
        default:  // in the middle of an edit-mode set-up
            envoyer("force", continuer);
            envoyer("edit", continuer);
            envoyer("#", continuer);
            envoyer("Ke1", continuer);
            envoyer("Ra1", continuer);
            envoyer("c", continuer);
            envoyer("Ke8", continuer);
            break;
    }
}

}  // namespace

// Sends the engine's outputs to /dev/null once for the whole session.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    taireSorties();
    return 0;
}

// Sets the starting state up, feeds the lines, stops the search and checks
// the position left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    if (taille < 2) return 0;
    int continuer = 1;
    preparer(donnees[0] % ETATS, donnees[1], &continuer);

    std::size_t i = 2;
    while (continuer && i < taille) {
        // what fgets would leave in a 128-byte buffer: up to 127 bytes,
        // stopping after a line feed, NUL bytes copied as they come
        char tampon[128];
        std::size_t n = 0;
        while (n < sizeof tampon - 1 && i < taille) {
            tampon[n++] = static_cast<char>(donnees[i++]);
            if (tampon[n - 1] == '\n') break;
        }
        tampon[n] = '\0';
        traiter(tampon, &continuer);
    }
    gardeJeu garde = arreterRecherche();
    verifierPosition(enCours.courante);
    return 0;
}
