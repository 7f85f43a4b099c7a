// main.cpp: start-up and shut-down of the engine.
#include <csignal>
#include <ctime>

#include "entree.hpp"
#include "recherche.hpp"
#include "sortie.hpp"

// Opens the log, seeds the tie-break generator, sets up the game "new" sets up
// (so that a GUI that never sends "new" still gets one), runs the command
// loop and closes the log.
int main()
{
    std::signal(SIGPIPE, SIG_IGN);  // a closed interface pipe must not kill the engine
    ouvrirJournal();
    journal("** ", "Démarrage d'Orvanelle", "\n", 1);
    semerAlea(static_cast<std::uint32_t>(std::time(nullptr)));
    reinitialiserMoteur();
    attendre();
    fermerJournal();
    return 0;
}
