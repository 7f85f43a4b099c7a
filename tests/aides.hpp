// aides.hpp: what the tests share beside the driver of the binary: positions,
// notes and board dumps named once, the dispatcher fed a line, the legal
// moves of a position as records and as texts, cutting an output into lines
// and the end of a log.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "entree.hpp"
#include "orvanelle.hpp"
#include "partie.hpp"
#include "recherche.hpp"

namespace aides {

// The log's start and stop notes (UTF-8: é is C3 A9, ê is C3 AA), and the
// first line of a board dump.
inline constexpr const char* NOTE_DEPART = "** D\xC3\xA9marrage d'Orvanelle\n";
inline constexpr const char* NOTE_ARRET = "** Arr\xC3\xAAt d'Orvanelle\n";
inline constexpr const char* TETE_TABLEAU = "** @== A B C D E F G H ==@";

// A middlegame with many moves of every kind.
inline constexpr const char* FEN_KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// The start with Black to move, as "black" leaves a new game.
inline constexpr const char* FEN_DEPART_NOIRS = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
// The start after 1. e4, Black to move.
inline constexpr const char* FEN_APRES_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
// A middlegame with many moves, for searches that take a while.
inline constexpr const char* FEN_ITALIENNE = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
// White mates in one with Ra8 (Black has three pawns: material 200); Black
// mates in one with Ra1.
inline constexpr const char* MAT_EN_UN_BLANC = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
inline constexpr const char* MAT_EN_UN_NOIR = "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1";
// White to move and mated; Black to move and stalemated.
inline constexpr const char* BLANC_MAT = "6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1";
inline constexpr const char* NOIR_PAT = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

// The dump of the cleared board that every set-up from FEN writes into the log.
inline const std::string VIGNETTE_VIDE =
    "** @== A B C D E F G H ==@\n"
    "** |                     |\n"
    "** 8   . : . : . : . :   8\n"
    "** 7   : . : . : . : .   7\n"
    "** 6   . : . : . : . :   6\n"
    "** 5   : . : . : . : .   5\n"
    "** 4   . : . : . : . :   4\n"
    "** 3   : . : . : . : .   3\n"
    "** 2   . : . : . : . :   2\n"
    "** 1   : . : . : . : .   1\n"
    "** |                     |\n"
    "** @== A B C D E F G H ==@\n"
    "** Trait 0\n"
    "** En passant 0\n"
    "** Coups 0.0\n"
    "** Roque 0\n";

// The dump of the starting position ("board" after "new").
inline const std::string VIGNETTE_DEPART =
    "** @== A B C D E F G H ==@\n"
    "** |                     |\n"
    "** 8   t c f d r f c t   8\n"
    "** 7   p p p p p p p p   7\n"
    "** 6   . : . : . : . :   6\n"
    "** 5   : . : . : . : .   5\n"
    "** 4   . : . : . : . :   4\n"
    "** 3   : . : . : . : .   3\n"
    "** 2   P P P P P P P P   2\n"
    "** 1   T C F D R F C T   1\n"
    "** |                     |\n"
    "** @== A B C D E F G H ==@\n"
    "** Trait 1\n"
    "** En passant 0\n"
    "** Coups 0.0\n"
    "** Roque 15\n";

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

// Returns the words of a line, each space ending one (two spaces give an
// empty word).
inline std::vector<std::string> motsDe(const std::string& ligne)
{
    std::vector<std::string> mots;
    std::size_t debut = 0;
    for (std::size_t fin; (fin = ligne.find(' ', debut)) != std::string::npos; debut = fin + 1)
        mots.push_back(ligne.substr(debut, fin - debut));
    mots.push_back(ligne.substr(debut));
    return mots;
}

// Returns the lines of a text that start with prefixe.
inline std::vector<std::string> lignesCommencant(const std::string& texte, const std::string& prefixe)
{
    std::vector<std::string> r;
    for (const std::string& l : decouper(texte))
        if (l.rfind(prefixe, 0) == 0) r.push_back(l);
    return r;
}

// True when a log ends with the stop note.
inline bool finitParArret(const std::string& journal)
{
    const std::string arret = NOTE_ARRET;
    return journal.size() >= arret.size() && journal.compare(journal.size() - arret.size(), arret.size(), arret) == 0;
}

// Returns the legal moves of p, in generation order.
inline std::vector<coup> coupsLegaux(position p)
{
    listeCoups bloc;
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
