// main.cpp: start-up and shut-down of the engine.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "entree.hpp"
#include "recherche.hpp"
#include "sortie.hpp"

namespace {

// Ends the engine when memory runs out, wherever that happens: a line on
// stderr and exit status 1, rather than an exception no caller can handle
// (or none at all, when there is no room left to throw one). Takes no lock
// and allocates nothing.
[[noreturn]] void plusDeMemoire()
{
    std::fputs("orvanelle: out of memory; stopping\n", stderr);
    std::_Exit(1);
}

}  // namespace

// Opens the log, seeds the tie-break generator, sets up the game "new" sets up
// (so that a GUI that never sends "new" still gets one), runs the command
// loop and closes the log.
int main()
{
    std::set_new_handler(plusDeMemoire);
    std::signal(SIGPIPE, SIG_IGN);  // a closed interface pipe must not kill the engine
    ouvrirJournal();
    journal("** ", "Démarrage d'Orvanelle", "\n", 1);
    semerAlea(static_cast<std::uint32_t>(std::time(nullptr)));
    reinitialiserMoteur();
    attendre();
    fermerJournal();
    return 0;
}
