// aides.hpp: what the in-process tests share: positions named once, the
// dispatcher fed a line, the legal moves of a position as records and as
// texts, and cutting an output into lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "entree.hpp"
#include "orvanelle.hpp"
#include "partie.hpp"
#include "recherche.hpp"

namespace aides {

inline constexpr const char* NOTE_DEPART = "** Démarrage d'Orvanelle\n";
inline constexpr const char* NOTE_ARRET = "** Arrêt d'Orvanelle\n";
inline constexpr const char* TETE_TABLEAU = "** @== A B C D E F G H ==@";

inline constexpr const char* FEN_KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// The start after 1. e4, Black to move.
inline constexpr const char* FEN_APRES_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// Hands one line to the dispatcher, as the command loop does.
inline void traiterLigne(const std::string& ligne, int* continuer = nullptr)
{
    int c = 1;
    traiter((ligne + "\n").c_str(), continuer != nullptr ? continuer : &c);
}

// Returns the lines of a text, without their line feeds.
inline std::vector<std::string> decouper(const std::string& texte)
{
    std::vector<std::string> lignes;
    std::size_t debut = 0, fin;
    while ((fin = texte.find('\n', debut)) != std::string::npos) {
        lignes.push_back(texte.substr(debut, fin - debut));
        debut = fin + 1;
    }
    if (debut < texte.size()) lignes.push_back(texte.substr(debut));
    return lignes;
}

// Returns the lines of a text that start with prefixe.
inline std::vector<std::string> lignesCommencant(const std::string& texte, const std::string& prefixe)
{
    std::vector<std::string> r;
    for (const std::string& l : decouper(texte))
        if (l.rfind(prefixe, 0) == 0) r.push_back(l);
    return r;
}

// Returns the legal moves of p, in generation order.
inline std::vector<coup> coupsLegaux(position p)
{
    blocCoups bloc;
    chercherCoups(&p, 0, bloc);
    return std::vector<coup>(p.possibles, p.possibles + p.nbPossibles);
}

// Returns the texts of the legal moves of p, in generation order.
inline std::vector<std::string> textesLegaux(const position& p)
{
    std::vector<std::string> r;
    for (const coup& c : coupsLegaux(p)) r.push_back(texteCoup(c));
    return r;
}

// Returns the legal move of p written as texte, if there is one.
inline std::optional<coup> coupLegal(const position& p, const std::string& texte)
{
    for (const coup& c : coupsLegaux(p))
        if (texteCoup(c) == texte) return c;
    return std::nullopt;
}

// Returns the position after the legal move texte, or nothing when texte is
// no legal move of p.
inline std::optional<position> apresCoup(const position& p, const std::string& texte)
{
    std::optional<coup> c = coupLegal(p, texte);
    if (!c) return std::nullopt;
    position q = entrerCoup(p, *c);
    q.possibles = nullptr;
    q.nbPossibles = 0;
    return q;
}

}  // namespace aides
