// fuzz_fen.cpp: libFuzzer target for the FEN reader. The input, as a text,
// goes through convFEN; the position must come out well formed, and move
// generation, the result test and the board picture must hold on it and on
// the positions one move further.
#include <cstddef>
#include <cstdint>
#include <string>

#include "partie.hpp"
#include "commun.hpp"

// Sends the log (convFEN writes a board into it) to /dev/null.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    taireSorties();
    return 0;
}

// Reads the input as a FEN text (cut at its first NUL, as any C text would
// be) and checks everything built from it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const std::string texte(reinterpret_cast<const char*>(donnees), taille);
    const position p = convFEN(texte.c_str());
    if (p.possibles != nullptr || p.valeur != 0) echec("convFEN left generation fields set");
    explorer(p, 64);
    return 0;
}
