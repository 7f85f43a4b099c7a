// test_parties.cpp: whole games played by the engine binary against a
// scripted opponent. The test keeps the game on its own board: every engine
// move must be legal there, the engine's board must match it after each of
// its moves, and the game must end with the result line the rules give:
// mate, stalemate, the fifty-move rule, a threefold repetition or a dead
// position, claimed after the engine's move or instead of a move.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aides.hpp"
#include "moteur.hpp"
#include "orvanelle.hpp"
#include "partie.hpp"
#include "recherche.hpp"
#include "regles.hpp"
#include "sortie.hpp"

namespace {

using namespace aides;
using namespace std::chrono_literals;

#ifdef ORVANELLE_SANITISE
constexpr bool SANITISE = true;
#else
constexpr bool SANITISE = false;
#endif

constexpr const char* MAT_BLANCS = "1-0 {White mates}";
constexpr const char* MAT_NOIRS = "0-1 {Black mates}";
constexpr const char* PAT = "1/2-1/2 {Stalemate}";
constexpr const char* CINQUANTE = "1/2-1/2 {50 move rule}";
constexpr const char* REPETITION = "1/2-1/2 {Draw by repetition}";
constexpr const char* MATERIEL = "1/2-1/2 {Insufficient material}";

// ---------------------------------------------------------------- the game as the test keeps it

// The game: the position on its board, and the first four fields of the FEN
// text of every position it has stood in (placement, side to move, castling
// rights, en-passant square): two positions are the same for a repetition
// when those fields agree. The test writes them itself, the placement from
// the board and the other three from the moves played; like any FEN text it
// names the en-passant square after every double step, whether or not a pawn
// can take there.
struct partieSuivie {
    position courante;
    char trait;             // 'w' or 'b'
    std::string roques;     // "KQkq", what is left of it, or "-"
    std::string enPassant;  // "e3" after e2e4, else "-"
    std::vector<std::string> vues;
};

// The squares kings and rooks start on, and the castling rights that a move
// from or to each of them ends.
constexpr std::pair<const char*, const char*> CASES_DE_ROQUE[] = {
    {"e1", "KQ"}, {"h1", "K"}, {"a1", "Q"}, {"e8", "kq"}, {"h8", "k"}, {"a8", "q"},
};

// Returns the placement field of a FEN text for the board of p.
std::string placement(const position& p)
{
    static constexpr char lettres[] = " PNBRQK";
    std::string t;
    for (int y = 8; y >= 1; --y) {
        int vides = 0;
        for (int x = 1; x <= 8; ++x) {
            const int v = p.echiquier[x][y];
            if (v == VIDE) {
                ++vides;
                continue;
            }
            if (vides > 0) t += static_cast<char>('0' + vides);
            vides = 0;
            const char lettre = lettres[std::abs(v)];
            t += v > 0 ? lettre : static_cast<char>(lettre - 'A' + 'a');
        }
        if (vides > 0) t += static_cast<char>('0' + vides);
        if (y > 1) t += '/';
    }
    return t;
}

// Returns the first four fields of the FEN text of the game's position.
std::string quatreChamps(const partieSuivie& g)
{
    return placement(g.courante) + ' ' + g.trait + ' ' + g.roques + ' ' + g.enPassant;
}

// Starts a game from a FEN text.
partieSuivie commencer(const std::string& fen)
{
    std::istringstream champs(fen);
    std::string pieces, trait, roques, enPassant;
    champs >> pieces >> trait >> roques >> enPassant;
    partieSuivie g{convFEN(fen.c_str()), trait == "b" ? 'b' : 'w', roques, enPassant, {}};
    EXPECT_EQ(placement(g.courante), pieces) << "the test does not write back the board of " << fen;
    g.vues.push_back(quatreChamps(g));
    return g;
}

// Makes a legal move, given as text, in the game and records the position reached.
void faireCoup(partieSuivie& g, const std::string& texte)
{
    const int piece = std::abs(g.courante.echiquier[texte[0] - 'a' + 1][texte[1] - '0']);
    const bool doublePas = piece == PION && std::abs(texte[3] - texte[1]) == 2;
    g.enPassant = doublePas ? std::string{texte[0], static_cast<char>((texte[1] + texte[3]) / 2)} : "-";
    for (const auto& [depart, droits] : CASES_DE_ROQUE)
        if (texte.compare(0, 2, depart) == 0 || texte.compare(2, 2, depart) == 0)
            std::erase_if(g.roques, [&](char d) { return std::strchr(droits, d) != nullptr; });
    if (g.roques.empty()) g.roques = "-";
    g.trait = g.trait == 'w' ? 'b' : 'w';
    g.courante = apresCoup(g.courante, texte).value();
    g.vues.push_back(quatreChamps(g));
}

// Returns how many times the current position has stood in the game.
long foisVue(const partieSuivie& g) { return std::count(g.vues.begin(), g.vues.end(), g.vues.back()); }

// True when no sequence of moves can mate: only kings, or one knight or
// bishop besides them, or bishops only and all on squares of one colour.
bool positionMorte(const position& p)
{
    int cavaliers = 0, fous[2] = {0, 0};
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) {
            const int piece = std::abs(p.echiquier[x][y]);
            if (piece == PION || piece == TOUR || piece == DAME) return false;
            if (piece == CAVALIER) ++cavaliers;
            if (piece == FOU) ++fous[(x + y) % 2];
        }
    const int mineures = cavaliers + fous[0] + fous[1];
    return mineures <= 1 || (cavaliers == 0 && (fous[0] == 0 || fous[1] == 0));
}

// Returns the result line the current position calls for, or "" while the
// game goes on. The fifty-move count is looked at first, then the side to
// move's lack of moves, then repetition, then the material.
std::string finDue(const partieSuivie& g)
{
    const position& p = g.courante;
    if (p.coups >= 50.0f) return CINQUANTE;
    if (coupsLegaux(p).empty()) {
        const caseEchiquier roi = trouverPiece(p, static_cast<std::int16_t>(ROI * p.trait));
        if (verifierCase(p, &roi, -p.trait)) return p.trait == BLANC ? MAT_NOIRS : MAT_BLANCS;
        return PAT;
    }
    if (foisVue(g) >= 3) return REPETITION;
    if (positionMorte(p)) return MATERIEL;
    return "";
}

// ---------------------------------------------------------------- playing a game

// One game: how it is set up and how the opponent plays.
struct scenario {
    std::string nom;
    std::vector<std::string> preparation;  // sent after "new" and "nopost"
    std::string fen;                       // the position the game then stands in
    int camp;                              // the side the engine plays
    std::vector<std::string> script;       // the opponent's moves; empty: moves at random
    int maxDemiCoups;
    std::string fin;  // the result line the game must end with; "" any, "-" none
};

// How a game went.
struct bilanPartie {
    std::string fin;  // the result line sent, "" when the game did not end
    int demiCoups = 0;
    bool parLeMoteur = false;  // the engine's own move ended the game
    std::string coups;         // the moves, for failure messages
};

// Reads the engine's lines up to the next board dump; returns the lines
// before it and the dump (sixteen lines).
std::pair<std::vector<std::string>, std::string> lireJusquAuTableau(sessionMoteur& s)
{
    std::vector<std::string> avant;
    for (;;) {
        std::string l = s.attendreLigne("", 30s);
        if (l.empty()) return {avant, ""};
        if (l == TETE_TABLEAU) {
            std::string tableau = l + '\n';
            for (int i = 1; i < 16; ++i) tableau += s.attendreLigne("", 5s) + '\n';
            return {avant, tableau};
        }
        avant.push_back(l);
    }
}

// Plays a game through the binary. On the engine's turn its line must be
// the result the position calls for, or a legal move; after its move it must
// send the result line that move calls for and nothing else, and hold the
// same board as the test.
bilanPartie jouerPartie(const scenario& sc, unsigned graine)
{
    bilanPartie b;
    sessionMoteur s;
    s.envoyer("new");
    s.envoyer("nopost");
    for (const std::string& l : sc.preparation) s.envoyer(l);
    partieSuivie g = commencer(sc.fen);
    std::mt19937 alea(graine);
    std::size_t suivant = 0;

    while (b.demiCoups < sc.maxDemiCoups) {
        const std::string due = finDue(g);
        if (g.courante.trait == sc.camp) {
            const std::string ligne = s.attendreLigne("", 30s);
            if (!due.empty()) {
                EXPECT_EQ(ligne, due) << "the game was over before the engine's turn, after " << b.coups;
                b.fin = ligne;
                break;
            }
            if (ligne.rfind("move ", 0) != 0) {
                ADD_FAILURE() << "expected a move, got '" << ligne << "' after" << b.coups;
                b.fin = ligne;
                break;
            }
            const std::string texte = ligne.substr(5);
            if (!coupLegal(g.courante, texte)) {
                ADD_FAILURE() << texte << " is not legal after" << b.coups << "\n" << textePosition(g.courante);
                break;
            }
            faireCoup(g, texte);
            b.coups += " " + texte;
            ++b.demiCoups;
            s.envoyer("board");
            const auto [avant, tableau] = lireJusquAuTableau(s);
            EXPECT_EQ(tableau, textePosition(g.courante)) << "after" << b.coups;
            const std::string apres = finDue(g);
            const std::vector<std::string> attendues =
                apres.empty() ? std::vector<std::string>{} : std::vector<std::string>{apres};
            EXPECT_EQ(avant, attendues) << "after" << b.coups << " (position seen " << foisVue(g) << " times)";
            if (!apres.empty() || !avant.empty()) {
                b.fin = avant.empty() ? "" : avant.front();
                b.parLeMoteur = true;
                break;
            }
        } else {
            if (!due.empty()) break;  // cannot happen: the engine has said it
            coup c;
            if (!sc.script.empty()) {
                if (suivant == sc.script.size()) break;
                const std::optional<coup> m = coupLegal(g.courante, sc.script[suivant]);
                if (!m) {
                    ADD_FAILURE() << "scripted move " << sc.script[suivant] << " is not legal after" << b.coups;
                    break;
                }
                c = *m;
                ++suivant;
            } else {
                const std::vector<coup> legaux = coupsLegaux(g.courante);
                c = legaux[alea() % legaux.size()];
            }
            const std::string texte = texteCoup(c);
            s.envoyer(texte);
            if (texte.size() == 5) {  // the engine echoes the code of a promotion letter
                EXPECT_EQ(s.attendreLigne("", 30s), std::to_string(static_cast<int>(texte[4])));
            }
            faireCoup(g, texte);
            b.coups += " " + texte;
            ++b.demiCoups;
        }
    }

    // The half-moves ran out with the engine to move: its move is on the
    // way, and comes before the answer to a ping however fast it is found.
    if (b.fin.empty() && b.demiCoups >= sc.maxDemiCoups && g.courante.trait == sc.camp && finDue(g).empty()) {
        const std::string ligne = s.attendreLigne("", 30s);
        if (ligne.rfind("move ", 0) != 0 || !coupLegal(g.courante, ligne.substr(5))) {
            ADD_FAILURE() << "expected a legal move, got '" << ligne << "' after" << b.coups;
        } else {
            faireCoup(g, ligne.substr(5));
            b.coups += " " + ligne.substr(5);
            const std::string apres = finDue(g);
            if (!apres.empty()) {
                EXPECT_EQ(s.attendreLigne("", 30s), apres) << "after" << b.coups;
            }
        }
    }
    // Nothing more may come: the next line is the answer to a ping.
    s.envoyer("ping 1");
    EXPECT_EQ(s.attendreLigne("", 30s), "pong 1") << "after" << b.coups;
    if (!b.fin.empty()) s.envoyer("result " + b.fin);
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(20s), 0);
    EXPECT_TRUE(finitParArret(s.journal())) << "the stop note does not end the log";
    return b;
}

// Checks how a game ended against what its scenario asks.
void verifierFin(const scenario& sc, const bilanPartie& b)
{
    if (sc.fin == "-") {
        EXPECT_EQ(b.fin, "") << "the game ended:" << b.coups;
    } else if (sc.fin.empty()) {
        EXPECT_NE(b.fin, "") << "no end within " << sc.maxDemiCoups << " half-moves:" << b.coups;
    } else {
        EXPECT_EQ(b.fin, sc.fin) << b.coups;
    }
}

// Returns the commands that set a position up with the engine to move in it.
std::vector<std::string> moteurAuTrait(const std::string& fen, int profondeur)
{
    return {"force", "setboard " + fen, "sd " + std::to_string(profondeur), "go"};
}

// ---------------------------------------------------------------- the games

// Short games from prepared positions, each ending in one way, by the
// engine's move or by the opponent's (the engine then claims instead of
// moving).
TEST(Parties, FinsDePartiePreparees)
{
    const std::string matBlancs = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
    const std::string matNoirs = "r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1";
    // The white king can only step between h1 and h2; Black's king walks.
    const std::string navetteNoirs = "k5r1/8/8/8/7p/7P/8/7K b - - 0 1";
    const std::string navetteBlancs = "k5r1/8/8/8/7p/7P/8/7K w - - 0 1";
    // The same, with a Black pawn that can make a double step.
    const std::string navettePionNoirs = "k5r1/1p6/8/8/7p/7P/8/7K b - - 0 1";
    // The same, with Black's king-side castling right to lose on the first step.
    const std::string navetteRoque = "4k2r/6r1/8/8/7p/7P/8/7K b k - 0 1";
    const std::string aller = "a8b8", retour = "b8a8";
    const scenario tous[] = {
        {"the engine mates as White", moteurAuTrait(matBlancs, 3), matBlancs, BLANC, {}, 1, MAT_BLANCS},
        {"the engine mates as Black", moteurAuTrait(matNoirs, 3), matNoirs, NOIR, {}, 1, MAT_NOIRS},
        {"the opponent mates the engine", {"setboard " + matBlancs, "sd 3"}, matBlancs, NOIR, {"a1a8"}, 2,
         MAT_BLANCS},
        {"the opponent stalemates the engine", {"setboard k7/8/8/8/8/8/8/1Q5K w - - 0 1", "sd 3"},
         "k7/8/8/8/8/8/8/1Q5K w - - 0 1", NOIR, {"b1b6"}, 2, PAT},
        {"the engine's move repeats a position a third time",
         {"setboard " + navetteNoirs, "sd 3", "black"}, navetteNoirs, BLANC,
         {aller, retour, aller, retour}, 8, REPETITION},
        {"the opponent's move repeats a position a third time", moteurAuTrait(navetteBlancs, 3), navetteBlancs,
         BLANC, {aller, retour, aller, retour}, 9, REPETITION},
        // The same board after a double step is another position: with the file
        // left out, the third shuttle would be claimed one round early.
        {"a double step's file makes the board a new position",
         {"setboard " + navettePionNoirs, "sd 3", "black"}, navettePionNoirs, BLANC,
         {"b7b5", aller, retour, aller, retour}, 10, REPETITION},
        // Black's king goes round a triangle while White's steps to and fro:
        // each board comes back with the other side to move every six
        // half-moves, the same position every twelve.
        {"the side to move makes the board a new position",
         {"setboard " + navetteNoirs, "sd 3", "black"}, navetteNoirs, BLANC,
         {"a8b8", "b8b7", "b7a8", "a8b8", "b8b7", "b7a8", "a8b8", "b8b7", "b7a8", "a8b8", "b8b7", "b7a8"}, 24,
         REPETITION},
        {"a lost castling right makes the board a new position",
         {"setboard " + navetteRoque, "sd 3", "black"}, navetteRoque, BLANC,
         {"e8d8", "d8e8", "e8d8", "d8e8", "e8d8"}, 10, REPETITION},
        {"the engine takes the last rook: knight against king",
         moteurAuTrait("4k3/8/8/8/3r4/5N2/8/4K3 w - - 0 1", 3), "4k3/8/8/8/3r4/5N2/8/4K3 w - - 0 1", BLANC, {}, 1,
         MATERIEL},
        {"the engine takes the last pawn: bishops on one colour",
         moteurAuTrait("6kb/8/8/8/8/8/1p6/B5K1 w - - 0 1", 3), "6kb/8/8/8/8/8/1p6/B5K1 w - - 0 1", BLANC, {}, 1,
         MATERIEL},
        {"bishops on both colours play on",
         moteurAuTrait("6k1/7b/8/8/8/8/1p6/B5K1 w - - 0 1", 3), "6k1/7b/8/8/8/8/1p6/B5K1 w - - 0 1", BLANC,
         {"g8f7", "f7g8", "g8f7"}, 6, "-"},
        {"the opponent takes the last pawn: knight against king", {"setboard 4k3/8/8/8/3p4/5N2/8/4K3 w - - 0 1"},
         "4k3/8/8/8/3p4/5N2/8/4K3 w - - 0 1", NOIR, {"f3d4"}, 2, MATERIEL},
        {"the engine's move is the hundredth half-move",
         moteurAuTrait("6k1/8/8/8/8/8/8/R5K1 w - - 99 80", 3), "6k1/8/8/8/8/8/8/R5K1 w - - 99 80", BLANC, {}, 1,
         CINQUANTE},
        {"the opponent's move is the hundredth half-move", {"setboard 6k1/8/8/8/8/8/8/R5K1 w - - 99 80"},
         "6k1/8/8/8/8/8/8/R5K1 w - - 99 80", NOIR, {"a1a2"}, 2, CINQUANTE},
        {"ninety-eight half-moves: the engine's reply is the hundredth", {"setboard 6k1/8/8/8/8/8/8/R5K1 w - - 98 80"},
         "6k1/8/8/8/8/8/8/R5K1 w - - 98 80", NOIR, {"a1a2"}, 2, CINQUANTE},
    };
    for (const scenario& sc : tous) {
        SCOPED_TRACE(sc.nom);
        const bilanPartie b = jouerPartie(sc, 1);
        verifierFin(sc, b);
    }
}

// "black" puts Black to move with the engine as White: that position is the
// first of the game, and its third occurrence is a repetition.
TEST(Parties, RepetitionDeLaPositionDonneeParBlack)
{
    const std::string navette = "k5r1/8/8/8/7p/7P/8/7K w - - 0 1";
    const scenario sc{"black after setboard", {"setboard " + navette, "sd 3", "black"},
                      "k5r1/8/8/8/7p/7P/8/7K b - - 0 1", BLANC, {"a8b8", "b8a8", "a8b8", "b8a8"}, 8, REPETITION};
    const bilanPartie b = jouerPartie(sc, 1);
    verifierFin(sc, b);
    EXPECT_TRUE(b.parLeMoteur);
}

// Whole games from the starting position against an opponent that plays a
// random legal move: they end, with the right result line. The engine plays
// Black after "new", White after "go" or "white" and "go", and White after
// "black" (Black then moves first).
TEST(Parties, PartiesCompletesContreDesCoupsAuHasard)
{
    const int limite = 800;
    const scenario tous[] = {
        {"the engine plays Black", {"sd 2"}, FEN_DEPART, NOIR, {}, limite, ""},
        {"go: the engine plays White", {"sd 2", "go"}, FEN_DEPART, BLANC, {}, limite, ""},
        {"white and go: the engine plays White", {"sd 2", "white", "go"}, FEN_DEPART, BLANC, {}, limite, ""},
        {"black: the opponent starts as Black", {"sd 2", "black"}, FEN_DEPART_NOIRS, BLANC, {}, limite, ""},
    };
    const std::vector<unsigned> graines = SANITISE ? std::vector<unsigned>{5, 6} : std::vector<unsigned>{5, 6, 7, 8, 9, 10};
    int demiCoups = 0, parties = 0;
    const auto debut = std::chrono::steady_clock::now();
    for (const scenario& sc : tous)
        for (unsigned graine : graines) {
            SCOPED_TRACE(sc.nom + ", seed " + std::to_string(graine));
            const bilanPartie b = jouerPartie(sc, graine);
            verifierFin(sc, b);
            demiCoups += b.demiCoups;
            ++parties;
            std::printf("%s, seed %u: %d half-moves, %s\n", sc.nom.c_str(), graine, b.demiCoups, b.fin.c_str());
        }
    const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    std::printf("%d games, %d half-moves in %.2f s\n", parties, demiCoups, secondes);
}

}  // namespace
