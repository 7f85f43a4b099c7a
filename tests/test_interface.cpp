// test_interface.cpp: what GUIs send beyond the game commands, through the
// engine binary: a position set up in edit mode, take-backs ("undo",
// "remove"), "move now" ("?"), analysis mode, and lines ending in CR LF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "aides.hpp"
#include "moteur.hpp"
#include "partie.hpp"
#include "sortie.hpp"

namespace {

using namespace std::chrono_literals;
using namespace aides;

// Sends lines in order.
void envoyerTout(sessionMoteur& s, const std::vector<std::string>& lignes)
{
    for (const std::string& l : lignes) s.envoyer(l);
}

// Quits and checks a clean exit.
void quitter(sessionMoteur& s)
{
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(20s), 0);
    EXPECT_EQ(s.erreurs(), "");
}

// ---------------------------------------------------------------- edit mode

// The edit words xboard sends for a position (White's pieces, "c", Black's).
std::vector<std::string> motsEdition(const std::vector<std::string>& blancs, const std::vector<std::string>& noirs)
{
    std::vector<std::string> l = {"edit", "#"};
    l.insert(l.end(), blancs.begin(), blancs.end());
    l.push_back("c");
    l.insert(l.end(), noirs.begin(), noirs.end());
    l.push_back(".");
    return l;
}

// A position set up as xboard sets it, with White and with Black to move (the
// "a2a3" xboard sends first in force mode flips the side on the old board):
// the board, the side, castling rights wherever king and rook stand on their
// original squares, no en-passant file, counter 0; and the engine plays on
// from it.
TEST(Edition, PositionCommeXboardLaPose)
{
    const std::vector<std::string> blancs = {"Ke1", "Rh1", "Ra1", "Pe4", "Nc3"};
    const std::vector<std::string> noirs = {"Ke8", "Ra8", "Rg8", "Pd5", "Bb4"};
    struct cas {
        bool noirAuTrait;
        const char* fen;  // what the board must show
    };
    for (const cas& c : {cas{false, "r3k1r1/8/8/3p4/1b2P3/2N5/8/R3K2R w KQq - 0 1"},
                         cas{true, "r3k1r1/8/8/3p4/1b2P3/2N5/8/R3K2R b KQq - 0 1"}}) {
        SCOPED_TRACE(c.fen);
        sessionMoteur s;
        envoyerTout(s, {"new", "force", "sd 2", "nopost"});
        if (c.noirAuTrait) s.envoyer("a2a3");
        envoyerTout(s, motsEdition(blancs, noirs));
        s.envoyer("board");
        const position attendue = convFENSansJournal(c.fen);
        EXPECT_EQ(lireTableau(s), textePosition(attendue));
        s.envoyer("go");
        const std::string ligne = s.attendreLigne("move ", 30s);
        EXPECT_TRUE(coupLegal(attendue, ligne.substr(5)).has_value()) << ligne;
        quitter(s);
    }
}

// Without "#", edit words change the board as it stands: "x" empties a square,
// a piece word replaces what was there. A word that is no edit word is logged
// as unknown and changes nothing; the rights follow the new placement.
TEST(Edition, SurLePlateauEnPlace)
{
    sessionMoteur s;
    envoyerTout(s, {"new", "force", "edit", "xe2", "xh1", "Qe2", "c", "Pe5", "bonjour", "Pz9", ".", "board"});
    EXPECT_EQ(lireTableau(s), textePosition(convFENSansJournal("rnbqkbnr/pppppppp/8/4p3/8/8/PPPPQPPP/RNBQKBN1 w Qkq - 0 1")));
    quitter(s);
    const std::string journal = s.journal();
    EXPECT_NE(journal.find("** Commande inconnue: bonjour\n"), std::string::npos);
    EXPECT_NE(journal.find("** Commande inconnue: Pz9\n"), std::string::npos);
}

// The castling rights a placement gives, each on its own.
TEST(Edition, DroitsDeRoqueDeLaPlacement)
{
    struct cas {
        const char* placement;
        int roque;
    };
    const cas tous[] = {
        {"4k3/8/8/8/8/8/8/4K2R", ROQUE_PETIT_BLANC},
        {"4k3/8/8/8/8/8/8/R3K3", ROQUE_GRAND_BLANC},
        {"r3k2r/8/8/8/8/8/8/4K3", ROQUE_PETIT_NOIR + ROQUE_GRAND_NOIR},
        {"4k3/8/8/8/8/8/8/3K3R", 0},   // king off its square
        {"4k3/8/8/8/8/8/8/4K1R1", 0},  // rook off its corner
        {"4k2R/8/8/8/8/8/8/4K3", 0},   // a White rook on Black's corner
        {"4k3/8/8/8/8/8/8/4k2r", 0},   // Black's pieces on White's squares
        {"r3k2r/8/8/8/8/8/8/R3K2R", 15},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(c.placement);
        position p = convFENSansJournal((std::string(c.placement) + " w - e3 99 1").c_str());
        p = finirEdition(p);
        EXPECT_EQ(p.roque, c.roque);
        EXPECT_EQ(p.enPassant, 0);
        EXPECT_EQ(p.coups, 0.0f);
        EXPECT_EQ(p.trait, BLANC);
    }
}

// "quit" still ends the engine in edit mode, and so does the end of input.
TEST(Edition, QuitEtFinDEntree)
{
    for (const char* fin : {"quit\n", ""}) {
        const sortieMoteur r = lancerMoteur(std::string("new\nedit\n#\nKe1\n") + fin);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(finitParArret(r.journal)) << r.journal;
    }
}

// ---------------------------------------------------------------- take-backs

// "undo" brings the earlier position back whole (counter, castling rights,
// en-passant file), never past the set-up: after "new", and after an edit.
TEST(Reprise, UndoRendLaPositionEntiere)
{
    sessionMoteur s;
    const position depart = convFENSansJournal(FEN_DEPART);
    const position p1 = *apresCoup(depart, "e2e4");
    const position p2 = *apresCoup(p1, "g8f6");
    const position p3 = *apresCoup(p2, "e1e2");
    envoyerTout(s, {"new", "force", "e2e4", "g8f6", "e1e2", "undo", "board"});
    EXPECT_EQ(lireTableau(s), textePosition(p2));
    envoyerTout(s, {"e1e2", "board"});
    EXPECT_EQ(lireTableau(s), textePosition(p3));
    envoyerTout(s, {"undo", "undo", "board"});
    EXPECT_EQ(lireTableau(s), textePosition(p1));  // e3's file is back
    envoyerTout(s, {"undo", "undo", "undo", "board"});
    EXPECT_EQ(lireTableau(s), textePosition(depart));
    // an edit starts the history afresh
    envoyerTout(s, motsEdition({"Ke1"}, {"Ke8"}));
    envoyerTout(s, {"e1e2", "undo", "undo", "board"});
    EXPECT_EQ(lireTableau(s), textePosition(convFENSansJournal("4k3/8/8/8/8/8/8/4K3 w - - 0 1")));
    quitter(s);
}

// "remove" takes back the engine's move and the person's: the engine keeps
// its colour and answers the next move. The repetition count comes back too:
// a position that stood twice, taken back and reached again, is claimed on
// its third time only.
TEST(Reprise, RemoveDansUnePartie)
{
    sessionMoteur s;
    envoyerTout(s, {"new", "sd 2", "nopost", "e2e4"});
    ASSERT_FALSE(s.attendreLigne("move ", 30s).empty());
    envoyerTout(s, {"remove", "board"});
    EXPECT_EQ(lireTableau(s), textePosition(convFENSansJournal(FEN_DEPART)));
    s.envoyer("d2d4");
    const std::string ligne = s.attendreLigne("move ", 30s);
    EXPECT_TRUE(coupLegal(*apresCoup(convFENSansJournal(FEN_DEPART), "d2d4"), ligne.substr(5)).has_value()) << ligne;
    quitter(s);

    // The start stands for the third time: the engine claims the draw instead
    // of moving. With two of those moves taken back and played again, the
    // position after 2. Ng1 stands twice only: the engine moves.
    for (const bool avecReprise : {false, true}) {
        SCOPED_TRACE(avecReprise ? "with take-backs" : "without");
        sessionMoteur r;
        envoyerTout(r, {"new", "force", "sd 1", "nopost", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"});
        if (avecReprise) {
            envoyerTout(r, {"undo", "undo", "g8f6", "f3g1"});
        } else {
            envoyerTout(r, {"f6g8", "g1f3", "g8f6", "f3g1"});
        }
        r.envoyer("go");
        const std::string ligne = r.attendreLigne(avecReprise ? "move " : "1/2-1/2", 30s);
        EXPECT_FALSE(ligne.empty()) << r.sortie();
        quitter(r);
    }
}

// A take-back stops a running search, which then plays nothing; at the
// set-up position there is nothing to take back.
TEST(Reprise, PendantLaRechercheEtAuDepart)
{
    sessionMoteur s;
    envoyerTout(s, {"new", "undo", "remove", "board"});
    EXPECT_EQ(lireTableau(s), textePosition(convFENSansJournal(FEN_DEPART)));
    envoyerTout(s, {"post", "sd 20", "time 1000000", "e2e4"});
    ASSERT_FALSE(s.attendreLigne("3 ", 30s).empty());
    envoyerTout(s, {"undo", "board"});
    EXPECT_EQ(lireTableau(s), textePosition(convFENSansJournal(FEN_DEPART)));
    ASSERT_TRUE(synchroniserSession(s, 1));
    quitter(s);
    EXPECT_TRUE(lignesCommencant(s.sortie(), "move ").empty()) << s.sortie();
}

// ---------------------------------------------------------------- in step with the GUI

// The game as the GUI keeps it: the position it set up and the moves played
// since, the board rebuilt from them by the rules alone.
struct partieGui {
    position depart;
    bool parEdition = false;  // set up in edit mode: the engine cannot know its en-passant file
    std::vector<std::string> coups;

    // The position the GUI shows; nothing when a move of the list is illegal.
    std::optional<position> courante() const
    {
        std::optional<position> p = depart;
        for (const std::string& c : coups)
            if (p) p = apresCoup(*p, c);
        return p;
    }

    // The dump the engine's "board" must print: the GUI's position, or, at a
    // position set up by edit, what edit mode can give of it.
    std::string tableau() const
    {
        const std::optional<position> p = courante();
        if (!p) return "illegal move in the GUI's game";
        return textePosition(coups.empty() && parEdition ? finirEdition(*p) : *p);
    }
};

// The lines xboard sends to set a position up in edit mode (a2a3 first when
// Black is to move), from a FEN text.
std::vector<std::string> editionDe(const std::string& fen)
{
    const position p = convFENSansJournal(fen.c_str());
    std::vector<std::string> blancs, noirs;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) {
            const int v = p.echiquier[x][y];
            if (v == 0) continue;
            const std::string mot = std::string(1, " PNBRQK"[v > 0 ? v : -v]) + static_cast<char>('a' + x - 1) +
                                    static_cast<char>('0' + y);
            (v > 0 ? blancs : noirs).push_back(mot);
        }
    std::vector<std::string> l;
    if (p.trait == NOIR) l.push_back("a2a3");
    const std::vector<std::string> e = motsEdition(blancs, noirs);
    l.insert(l.end(), e.begin(), e.end());
    return l;
}

// One line the GUI sends, and whether the engine answers it with a move.
struct envoiGui {
    std::string ligne;
    bool reponse = false;
};

// Plays a flow as the GUI sends it and checks after every line, through
// "board", that the engine's board is the GUI's: moves the GUI plays and the
// engine's answers go into the GUI's game, "undo" takes one back, "remove" two.
// "white" and "black" come in pairs that end on the side to move; in between
// the board is not looked at.
void jouerFlux(sessionMoteur& s, partieGui& gui, const std::vector<envoiGui>& flux)
{
    bool enChoix = false;  // between the two lines of a pair
    for (const envoiGui& e : flux) {
        SCOPED_TRACE(e.ligne);
        s.envoyer(e.ligne);
        if (ressembleAUnCoup(e.ligne)) gui.coups.push_back(e.ligne);
        const int reprises = e.ligne == "undo" ? 1 : e.ligne == "remove" ? 2 : 0;
        for (int i = 0; i < reprises && !gui.coups.empty(); ++i) gui.coups.pop_back();
        if (e.reponse) {
            const std::string ligne = s.attendreLigne("move ", 30s);
            ASSERT_FALSE(ligne.empty()) << s.sortie();
            ASSERT_TRUE(gui.courante() && coupLegal(*gui.courante(), ligne.substr(5))) << ligne;
            gui.coups.push_back(ligne.substr(5));
        }
        if (e.ligne == "white" || e.ligne == "black") enChoix = !enChoix;
        if (enChoix) continue;
        s.envoyer("board");
        ASSERT_EQ(lireTableau(s), gui.tableau());
    }
}

// The take-backs of games in which a side was chosen midway, as xboard sends
// them: Edit Game then Machine Black, Retract Move, a new move; Machine White
// from a position with White to move; a game pasted, a side chosen, then
// Backward in Edit Game. "white" and "black" keep the game's positions, so a
// take-back after them takes back the moves the GUI takes back.
TEST(EnPhaseAvecLeGui, ReprisesApresLeChoixDUnCamp)
{
    const std::vector<envoiGui> horloges = {{"time 30000"}, {"otim 30000"}};
    auto avec = [&](std::vector<envoiGui> a, const std::vector<envoiGui>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct cas {
        const char* nom;
        std::vector<envoiGui> flux;
    };
    const std::vector<cas> tous = {
        {"Machine Black, Retract Move",
         avec(avec({{"e2e4"}, {"e7e5"}, {"g1f3"}, {"white"}}, horloges),
              {{"black"}, {"go", true}, {"remove"}, {"d2d4", true}, {"remove"}, {"b1c3", true}})},
        {"Machine White, Retract Move",
         avec(avec({{"e2e4"}, {"e7e5"}, {"black"}}, horloges),
              {{"white"}, {"go", true}, {"a7a6", true}, {"remove"}, {"h7h6", true}})},
        {"pasted game, a side, Backward",
         avec(avec({{"e2e4"}, {"c7c5"}, {"g1f3"}, {"d7d6"}, {"black"}}, horloges),
              {{"white"}, {"go", true}, {"b8c6", true}, {"force"}, {"undo"}, {"undo"}, {"undo"}, {"black"},
               {"white"}, {"go", true}})},
        {"a take-back from one move after the choice",
         {{"e2e4"}, {"white"}, {"black"}, {"force"}, {"undo"}, {"d2d4"}, {"undo"}, {"undo"}}},
        // "new", "force", e2e4, e7e5, "white", "undo": e7e5 is taken back
        {"white on the side already to move", {{"e2e4"}, {"e7e5"}, {"white"}, {"undo"}}},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(c.nom);
        sessionMoteur s;
        envoyerTout(s, {"new", "sd 2", "nopost", "force"});
        partieGui gui{convFENSansJournal(FEN_DEPART), false, {}};
        jouerFlux(s, gui, c.flux);
        quitter(s);
    }
}

// A position with an en-passant square handed over in edit mode (Paste
// Position, a PGN with a FEN tag), then the capture played in the GUI and a
// side chosen: the pawn taken leaves the engine's board too, from White's side
// and from Black's.
TEST(EnPhaseAvecLeGui, PriseEnPassantSurUnePositionPosee)
{
    struct cas {
        const char* fen;
        std::vector<envoiGui> flux;
    };
    const std::vector<cas> tous = {
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
         {{"e5f6"}, {"white"}, {"time 30000"}, {"otim 30000"}, {"black"}, {"go", true}, {"d2d4", true}}},
        {"rnbqkbnr/pppp1ppp/8/8/3Pp3/2N5/PPP1PPPP/R1BQKBNR b KQkq d3 0 2",
         {{"e4d3"}, {"black"}, {"time 30000"}, {"otim 30000"}, {"white"}, {"go", true}, {"a7a6", true}}},
        // the capture towards the a-file, and one that is no capture (a pawn
        // beside but none on the file stepped to): an ordinary move stays one
        {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", {{"b5a6"}, {"e8d7"}, {"undo"}, {"undo"}, {"b5b6"}}},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(c.fen);
        sessionMoteur s;
        envoyerTout(s, {"new", "sd 2", "nopost", "force"});
        envoyerTout(s, editionDe(c.fen));
        partieGui gui{convFENSansJournal(c.fen), true, {}};
        s.envoyer("board");
        ASSERT_EQ(lireTableau(s), gui.tableau());
        jouerFlux(s, gui, c.flux);
        quitter(s);
    }
}

// ---------------------------------------------------------------- move now

// "?" while the engine thinks on a long search plays at once the first move of
// the last finished iteration (here the one mate in one); "?" at other times
// is ignored.
TEST(CoupImmediat, JoueLeCoupDeLaDerniereIteration)
{
    for (const char* fen : {MAT_EN_UN_BLANC, MAT_EN_UN_NOIR}) {
        SCOPED_TRACE(fen);
        sessionMoteur s;
        envoyerTout(s, {"new", "?", "force", std::string("setboard ") + fen, "?", "post", "sd 20", "time 1000000",
                        "go"});
        ASSERT_FALSE(s.attendreLigne("4 ", 60s).empty());  // depth 3 has finished
        const auto avant = std::chrono::steady_clock::now();
        s.envoyer("?");
        const std::string ligne = s.attendreLigne("move ", 30s);
        const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - avant).count();
        EXPECT_EQ(ligne, fen == MAT_EN_UN_BLANC ? "move a1a8" : "move a8a1");
        EXPECT_EQ(s.attendreLigne("", 10s), fen == MAT_EN_UN_BLANC ? "1-0 {White mates}" : "0-1 {Black mates}");
        RecordProperty("secondes", std::to_string(secondes));
        s.envoyer("?");
        quitter(s);
        EXPECT_EQ(lignesCommencant(s.sortie(), "move ").size(), 1u);
    }
}

// ---------------------------------------------------------------- analysis

// An analysis line read: depth, score, centiseconds, nodes, and the moves of
// the line of play.
struct ligneAnalyse {
    int profondeur = 0;
    int score = 0;
    long long centiemes = 0;
    long long noeuds = 0;
    std::vector<std::string> coups;
};

// True when a word is a move in coordinates, with perhaps a promotion letter.
bool estCoup(const std::string& m)
{
    return (m.size() == 4 || (m.size() == 5 && std::string("qrbn").find(m[4]) != std::string::npos)) &&
           m[0] >= 'a' && m[0] <= 'h' && m[1] >= '1' && m[1] <= '8' && m[2] >= 'a' && m[2] <= 'h' &&
           m[3] >= '1' && m[3] <= '8';
}

// True when a word is a whole number, with perhaps a minus sign.
bool estNombre(const std::string& m, bool signe)
{
    std::size_t i = signe && !m.empty() && m[0] == '-' ? 1 : 0;
    if (i >= m.size()) return false;
    for (; i < m.size(); ++i)
        if (m[i] < '0' || m[i] > '9') return false;
    return true;
}

// Reads an analysis line: four numbers, then at least one move; nothing else.
std::optional<ligneAnalyse> lireAnalyse(const std::string& ligne)
{
    const std::vector<std::string> mots = motsDe(ligne);
    if (mots.size() < 5) return std::nullopt;
    for (int i = 0; i < 4; ++i)
        if (!estNombre(mots[i], i == 1)) return std::nullopt;
    ligneAnalyse a{std::stoi(mots[0]), std::stoi(mots[1]), std::stoll(mots[2]), std::stoll(mots[3]), {}};
    for (std::size_t i = 4; i < mots.size(); ++i) {
        if (!estCoup(mots[i])) return std::nullopt;
        a.coups.push_back(mots[i]);
    }
    return a;
}

// Analysis searches the position as it changes (a move, "undo", "setboard"),
// one line per finished iteration while "post" is on, none with "nopost", and
// never plays; "exit" ends it, leaving force mode.
TEST(Analyse, SuitLaPositionEtNeJoueJamais)
{
    sessionMoteur s;
    envoyerTout(s, {"new", "force", std::string("setboard ") + MAT_EN_UN_BLANC, "post", "analyze"});
    ASSERT_FALSE(s.attendreLigne("4 100001 ", 60s).empty()) << s.sortie();
    envoyerTout(s, {".", "bk", "a1a8"});  // the mate is played: nothing is left to analyse
    ASSERT_TRUE(synchroniserSession(s, 1));
    envoyerTout(s, {"undo"});
    ASSERT_FALSE(s.attendreLigne("3 100001 ", 60s).empty());
    envoyerTout(s, {"nopost", std::string("setboard ") + MAT_EN_UN_NOIR});
    ASSERT_TRUE(synchroniserSession(s, 2));
    const std::size_t apresNopost = s.sortie().size();
    std::this_thread::sleep_for(300ms);
    s.lireDisponible();
    EXPECT_EQ(s.sortie().size(), apresNopost) << "output with nopost: " << s.sortie().substr(apresNopost);
    envoyerTout(s, {"post", std::string("setboard ") + MAT_EN_UN_NOIR});
    ASSERT_FALSE(s.attendreLigne("2 -100001 ", 60s).empty());
    envoyerTout(s, {"exit", "g8f8"});  // force mode stays: no search for this move
    ASSERT_TRUE(synchroniserSession(s, 3));
    const std::size_t apresExit = s.sortie().size();
    std::this_thread::sleep_for(300ms);
    s.lireDisponible();
    EXPECT_EQ(s.sortie().size(), apresExit) << "output after exit: " << s.sortie().substr(apresExit);
    quitter(s);

    const std::string sortie = s.sortie();
    EXPECT_TRUE(lignesCommencant(sortie, "move ").empty()) << sortie;
    std::vector<ligneAnalyse> lignes;
    for (const std::string& l : decouper(sortie)) {
        if (l.rfind("pong ", 0) == 0) continue;
        // every line but the pongs is an analysis line: no per-move thinking
        // line in analysis
        const std::optional<ligneAnalyse> a = lireAnalyse(l);
        EXPECT_TRUE(a.has_value()) << l;
        if (a) lignes.push_back(*a);
    }
    ASSERT_FALSE(lignes.empty());
    // the depth grows by one within each analysis, time and nodes never fall
    for (std::size_t i = 1; i < lignes.size(); ++i) {
        if (lignes[i].profondeur == 1) continue;
        EXPECT_EQ(lignes[i].profondeur, lignes[i - 1].profondeur + 1);
        EXPECT_GE(lignes[i].centiemes, lignes[i - 1].centiemes);
        EXPECT_GT(lignes[i].noeuds, lignes[i - 1].noeuds);
    }
    // from depth 2 the mate in one shows in the score, from White's side, as
    // xboard reads mates, and the line starts with the mating move; no line
    // is longer than its depth
    for (const ligneAnalyse& a : lignes) {
        EXPECT_LE(static_cast<int>(a.coups.size()), a.profondeur);
        if (a.profondeur >= 2) {
            EXPECT_EQ(std::abs(a.score), 100001);
            EXPECT_EQ(a.coups[0], a.score > 0 ? "a1a8" : "a8a1");
        }
    }
}

// A mate in an analysis line as xboard reads one, from White's side:
// 100000 + N when White mates in N moves, -100000 - N when White is mated in
// N, whichever side is to move (xboard shows #N and #-N); any other score as
// the search gives it.
TEST(Analyse, LesMatsCommeXboardLesLit)
{
    // White to move, mated in one: Kh2, the only move, then Rh8 mate.
    constexpr const char* BLANC_MAT_EN_UN = "r7/8/8/8/8/8/5k2/7K w - - 0 1";
    // White mates in two with the two rooks.
    constexpr const char* MAT_EN_DEUX_BLANC = "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1";
    struct cas {
        const char* fen;
        int profondeur;
        int score;
        const char* premier;  // the line's first move
    };
    const cas table[] = {
        {MAT_EN_UN_BLANC, 1, 200, nullptr},      // at depth 1 the mate is not seen: material
        {MAT_EN_UN_BLANC, 2, 100001, "a1a8"},    // White mates in one
        {MAT_EN_UN_NOIR, 2, -100001, "a8a1"},    // Black to move mates in one
        {BLANC_MAT_EN_UN, 3, -100001, "h1h2"},   // White to move is mated in one
        {MAT_EN_DEUX_BLANC, 4, 100002, nullptr}, // a mate in two moves, three plies
    };
    for (const cas& c : table) {
        SCOPED_TRACE(std::string(c.fen) + " depth " + std::to_string(c.profondeur));
        sessionMoteur s;
        envoyerTout(s, {"new", "force", std::string("setboard ") + c.fen, "post", "analyze"});
        const std::string ligne = s.attendreLigne(std::to_string(c.profondeur) + " ", 60s);
        ASSERT_FALSE(ligne.empty()) << s.sortie();
        const std::optional<ligneAnalyse> a = lireAnalyse(ligne);
        ASSERT_TRUE(a.has_value()) << ligne;
        EXPECT_EQ(a->score, c.score) << ligne;
        if (c.premier) {
            EXPECT_EQ(a->coups[0], c.premier) << ligne;
        }
        envoyerTout(s, {"exit"});
        quitter(s);
    }
}

// ---------------------------------------------------------------- line ends

// A carriage return before the line feed is dropped: the engine answers as
// to the same lines without it, and its log shows them without it.
TEST(FinsDeLigne, CrLfCommeLf)
{
    const sortieMoteur avec = lancerMoteur("xboard\r\nnew\r\nforce\r\nping 7\r\ne2e4\r\nboard\r\nquit\r\n");
    const sortieMoteur sans = lancerMoteur("xboard\nnew\nforce\nping 7\ne2e4\nboard\nquit\n");
    EXPECT_EQ(avec.code, 0);
    EXPECT_EQ(avec.sortie, sans.sortie);
    EXPECT_EQ(avec.journal, sans.journal);
    EXPECT_EQ(avec.journal.find('\r'), std::string::npos);
}

}  // namespace
