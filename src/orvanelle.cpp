// orvanelle.cpp: the engine's globals, in one place, and what the core knows
// of its own build.
#include "orvanelle.hpp"

std::mutex verrouPartie;
partie enCours{};
std::atomic<int> verb{1};
std::FILE* fjournal = nullptr;

bool assertionsVerifiees()
{
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}
