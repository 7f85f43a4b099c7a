// main.cpp: start-up and shut-down of the engine, and the command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "entree.hpp"
#include "plateforme.hpp"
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

// What --help prints.
constexpr const char* USAGE =
    "Usage: orvanelle [--help | --version]\n"
    "\n"
    "A small chess engine. A chess GUI (xboard, WinBoard, Arena, Cute Chess,\n"
    "PyChess, GNOME Chess...) starts it without arguments and talks to it on\n"
    "standard input and output, in the xboard/WinBoard protocol (version 2), or\n"
    "in UCI when the first command is \"uci\". Each run writes its log,\n"
    "orvanelle32.log, into its working directory.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the name and version and exit\n"
    "\n"
    "Started by hand, it waits for commands on standard input: try \"new\",\n"
    "\"e2e4\" (it answers with its move), \"board\" and \"quit\".\n";

// A seed that differs between engines started at the same moment: the fine
// calendar clock and the process id, mixed (the finaliser of splitmix64) so
// that every bit of either changes the whole seed.
std::uint32_t graineDepart()
{
    std::uint64_t x = horlogeFine() ^ (static_cast<std::uint64_t>(identifiantProcessus()) << 32);
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return static_cast<std::uint32_t>(x);
}

// Answers --help and --version on standard output; any other argument is
// refused on stderr with exit status 2. Returns the exit status.
int repondreArguments(int argc, char** argv)
{
    const std::string mot = argv[1];
    if (argc == 2 && mot == "--help") {
        ecrireSortie(USAGE, std::strlen(USAGE));
        return 0;
    }
    if (argc == 2 && mot == "--version") {
        const std::string ligne = std::string(NOM_VERSION) + "\n";
        ecrireSortie(ligne.data(), ligne.size());
        return 0;
    }
    const std::string fautif = mot == "--help" || mot == "--version" ? argv[2] : mot;
    std::fprintf(stderr,
                 "orvanelle: unknown argument '%s': it takes --help or --version, or no argument when a GUI "
                 "starts it\n",
                 fautif.c_str());
    return 2;
}

}  // namespace

// Without arguments: opens the log, seeds the tie-break generator, sets up
// the game "new" sets up (so that a GUI that never sends "new" still gets
// one), runs the command loop and closes the log. With arguments: answers
// them and ends, leaving no log.
int main(int argc, char** argv)
{
    std::set_new_handler(plusDeMemoire);
    preparerProcessus();
    if (argc > 1) return repondreArguments(argc, argv);
    ouvrirJournal();
    journal("** ", "Démarrage d'Orvanelle", "\n", 1);
    semerAlea(graineDepart());
    reinitialiserMoteur();
    attendre();
    fermerJournal();
    return 0;
}
