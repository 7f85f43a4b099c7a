// fuzz_coup.cpp: libFuzzer target for the move reader and move making. The
// first byte picks a position from a table; the rest is cut into words, each
// read by obtenirCoup on the game's current position and, when it names four
// squares, made on it with entrerCoup as the dispatcher would, then the new
// position's moves are generated and checked.
//
// A word "@X" plays the generated move of index X (the byte's value modulo
// the number of moves) through its coordinate text, so that the fuzzer can
// walk into castlings, promotions and en-passant captures. Every word that
// spells a generated move must read back as exactly that move.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commun.hpp"

namespace {

constexpr int MOTS_MAX = 64;  // words read in one run

// Cuts a text into words at spaces and line feeds, as the dispatcher does.
std::vector<std::string> couperMots(const std::string& texte)
{
    std::vector<std::string> mots;
    std::string mot;
    for (char c : texte) {
        if (c == ' ' || c == '\n') {
            if (!mot.empty()) mots.push_back(mot);
            mot.clear();
        } else {
            mot += c;
        }
    }
    if (!mot.empty()) mots.push_back(mot);
    return mots;
}

}  // namespace

// Sends the engine's outputs to /dev/null once for the whole session.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    taireSorties();
    return 0;
}

// Sets up the chosen position, then reads and makes the words one by one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    if (taille == 0) return 0;
    enCours.courante = convFEN(POSITIONS[donnees[0] % NB_POSITIONS]);
    position& p = enCours.courante;
    static listeCoups coups;  // the moves of p, which the words are checked against
    chercherCoups(&p, 0, coups);
    verifierCoups(p);

    const std::string reste(reinterpret_cast<const char*>(donnees) + 1, taille - 1);
    int lus = 0;
    for (std::string mot : couperMots(reste)) {
        if (++lus > MOTS_MAX) break;
        if (mot.size() == 2 && mot[0] == '@') {
            if (p.nbPossibles == 0) continue;
            mot = texteCoup(p.possibles[static_cast<unsigned char>(mot[1]) % p.nbPossibles]);
        }
        const coup c = obtenirCoup(mot.c_str());
        for (int i = 0; i < p.nbPossibles; ++i) {
            const coup g = p.possibles[i];
            if (texteCoup(g) == mot && !coupsEgaux(c, g)) {
                std::fprintf(stderr, "%s%s: generated %d %d %d %d kind %d, read %d %d %d %d kind %d\n",
                             textePosition(p).c_str(), mot.c_str(), g.xDep, g.yDep, g.xArr, g.yArr,
                             g.nature, c.xDep, c.yDep, c.xArr, c.yArr, c.nature);
                echec("a generated move does not read back as itself");
            }
        }
        if (c.xDep == 0 || c.yDep == 0 || c.xArr == 0 || c.yArr == 0 || c.nature == HORS) continue;
        p = entrerCoup(p, c);
        verifierPosition(p);
        chercherCoups(&p, 0, coups);
        verifierCoups(p);
        verifierResultat(resultat(p));
    }
    return 0;
}
