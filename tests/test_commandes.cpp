// test_commandes.cpp: the game commands of the dispatcher (their effect on the
// game record, the time control and the depth), the words taken as moves or
// not, the commands of a GUI that never sends "new", and the commands that
// arrive while the engine searches: stopping it, serving beside it, a stress
// run with commands at random moments, and "quit" in the middle of a search.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "aides.hpp"
#include "entree.hpp"
#include "liste.hpp"
#include "moteur.hpp"
#include "orvanelle.hpp"
#include "partie.hpp"
#include "fil.hpp"
#include "recherche.hpp"
#include "sortie.hpp"

namespace {

using namespace aides;
using namespace std::chrono_literals;

#ifdef ORVANELLE_SANITISE
constexpr bool SANITISE = true;
#else
constexpr bool SANITISE = false;
#endif

// Two more positions with many moves, for searches that take a while.
constexpr const char* FEN_QUATRE_NOIRS = "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1";
constexpr const char* FEN_CINQ = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";

// ---------------------------------------------------------------- helpers

// Hands lines to the dispatcher in order.
void traiterLignes(const std::vector<std::string>& lignes)
{
    for (const std::string& l : lignes) traiterLigne(l);
}

// Returns the lines joined by " | ", to name a case in a failure message.
std::string joindre(const std::vector<std::string>& lignes)
{
    std::string t;
    for (const std::string& l : lignes) t += (t.empty() ? "" : " | ") + l;
    return t;
}

// Returns the position after the legal move texte (which must be one).
position jouer(const position& p, const std::string& texte)
{
    const std::optional<position> q = apresCoup(p, texte);
    EXPECT_TRUE(q.has_value()) << texte << " is no legal move";
    return q.value_or(p);
}

// True when two positions have the same board, side, en-passant file,
// move counter and castling rights.
bool memesPositions(const position& a, const position& b)
{
    return std::memcmp(a.echiquier, b.echiquier, sizeof a.echiquier) == 0 && a.trait == b.trait &&
           a.enPassant == b.enPassant && a.coups == b.coups && a.roque == b.roque;
}

// Runs of the binary keep both output streams in files: the engine never
// blocks on a full pipe, whatever it prints.
const reglageMoteur EN_FICHIERS = enFichiers();

// Checks that a run ended by itself with status 0, said nothing on stderr
// and closed its log with the stop note.
void verifierFinPropre(const sortieMoteur& r)
{
    EXPECT_FALSE(r.expire) << "the engine had to be killed";
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.erreurs, "");
    EXPECT_TRUE(finitParArret(r.journal)) << "the stop note is not the last log entry";
}

// ---------------------------------------------------------------- in process

// Each in-process test starts from a fresh game without thinking output and
// leaves no search running.
class CommandesEnProcessus : public ::testing::Test {
protected:
    void SetUp() override
    {
        reinitialiserMoteur();
        traiterLigne("nopost");
        traiterLigne("new");
    }
    void TearDown() override { reinitialiserMoteur(); }
};

// "level" and "st" set the time control field by field; "new" resets it.
TEST_F(CommandesEnProcessus, LevelEtStReglentLaCadence)
{
    struct cas {
        std::vector<std::string> lignes;
        int nbCoups, duree, increment;
    };
    const cas tous[] = {
        {{"level 40 5 0"}, 40, 300, 0},
        {{"level 0 2 12"}, 0, 120, 12},
        {{"level 40 0:30 0"}, 40, 0, 0},  // minutes and seconds: the minutes only
        {{"level 0 2 12", "st 10"}, 1, 10, 12},  // st keeps the increment
        {{"st 10"}, 1, 10, 0},
        {{"level 0 2 12", "new"}, 40, 300, 0},
        {{"level"}, 0, 0, 0},  // missing numbers read as 0
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(joindre(c.lignes));
        traiterLigne("new");
        traiterLignes(c.lignes);
        EXPECT_EQ(enCours.cad.nbCoups, c.nbCoups);
        EXPECT_EQ(enCours.cad.duree, c.duree);
        EXPECT_EQ(enCours.cad.increment, c.increment);
    }
}

// "time" sets the engine's clock in seconds from centiseconds; "new" sets it
// from the default time control.
TEST_F(CommandesEnProcessus, TimeRegleLHorlogeDuMoteur)
{
    struct cas {
        std::vector<std::string> lignes;
        float secondes;
    };
    const cas tous[] = {
        {{"time 6000"}, 60.0f},
        {{"time 250"}, 2.5f},
        {{"time 6000", "time 1"}, 0.01f},
        {{"time 6000", "new"}, 300.0f},
        {{"level 0 2 12", "new"}, 300.0f},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(joindre(c.lignes));
        traiterLigne("new");
        traiterLignes(c.lignes);
        EXPECT_FLOAT_EQ(enCours.temps, c.secondes);
    }
}

// "sd" sets the deepest iteration, bounded to what the search can run;
// "new" brings it back to 5.
TEST_F(CommandesEnProcessus, SdRegleLaProfondeur)
{
    struct cas {
        std::vector<std::string> lignes;
        int profondeur;
    };
    const cas tous[] = {
        {{}, 5}, {{"sd 7"}, 7}, {{"sd 7", "new"}, 5}, {{"sd 0"}, 1}, {{"sd -3"}, 1}, {{"sd 99"}, 20},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(joindre(c.lignes));
        traiterLigne("new");
        traiterLignes(c.lignes);
        EXPECT_EQ(enCours.profMax, c.profondeur);
    }
}

// "name" keeps the first word of the opponent's name, "computer" clears it.
TEST_F(CommandesEnProcessus, NameEtComputerDecriventLAdversaire)
{
    struct cas {
        std::vector<std::string> lignes;
        std::string nom;
        int type;
    };
    const cas tous[] = {
        {{}, "", 1},
        {{"name Player Two"}, "Player", 1},
        {{"name Player Two", "computer"}, "", 2},
        {{"computer", "name Zoe"}, "Zoe", 1},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(joindre(c.lignes));
        traiterLigne("new");
        traiterLignes(c.lignes);
        EXPECT_EQ(enCours.nomAdv, c.nom);
        EXPECT_EQ(enCours.typeAdv, c.type);
    }
}

// The engine's colour and the side to move after "new", "force", "black",
// "white", "go" and "setboard" (which keeps the colour).
TEST_F(CommandesEnProcessus, CouleurDuMoteurEtTrait)
{
    constexpr int NON_VERIFIE = 99;  // side to move not checked: a search may have played
    struct cas {
        std::vector<std::string> lignes;
        int trait, couleur;
    };
    const std::string noirs = std::string("setboard ") + FEN_APRES_E4;
    const std::string blancs = std::string("setboard ") + FEN_ITALIENNE;
    const cas tous[] = {
        {{}, BLANC, NOIR},
        {{"black"}, NOIR, BLANC},
        {{"white"}, BLANC, NOIR},
        {{"black", "white"}, BLANC, NOIR},
        {{"force"}, BLANC, 0},
        {{"force", "black"}, NOIR, BLANC},
        {{"force", "go"}, NON_VERIFIE, BLANC},
        {{"black", "go"}, NON_VERIFIE, NOIR},  // go gives the engine the side to move
        {{"white", "go"}, NON_VERIFIE, BLANC},
        {{noirs}, NOIR, NOIR},
        {{"force", noirs}, NOIR, 0},
        {{"black", blancs}, BLANC, BLANC},
        {{"force", noirs, "go"}, NON_VERIFIE, NOIR},
        {{"force", blancs, "go"}, NON_VERIFIE, BLANC},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(joindre(c.lignes));
        traiterLigne("new");
        traiterLigne("sd 1");
        traiterLignes(c.lignes);
        arreterRecherche();
        if (c.trait != NON_VERIFIE) {
            EXPECT_EQ(enCours.courante.trait, c.trait);
        }
        EXPECT_EQ(enCours.couleur, c.couleur);
    }
}

// "setboard" replaces the current position only: the initial position, the
// clock and the opponent stay as they were.
TEST_F(CommandesEnProcessus, SetboardNeRemplaceQueLaPositionCourante)
{
    traiterLignes({"black", "time 1234", "result 0-1", "name Quelqu'un", "computer", "name Zoe"});
    traiterLigne(std::string("setboard ") + FEN_KIWIPETE);
    EXPECT_TRUE(memesPositions(enCours.courante, convFEN(FEN_KIWIPETE)));
    EXPECT_TRUE(memesPositions(enCours.depart, convFEN(FEN_DEPART)));
    EXPECT_EQ(enCours.couleur, BLANC);
    EXPECT_FLOAT_EQ(enCours.temps, 12.34f);
    EXPECT_EQ(enCours.nomAdv, "Zoe");
    EXPECT_FALSE(rechercheEnCours()) << "setboard must not start a search";
}

// Legal moves are made, in force mode without a search; a word that reads as
// a move but is no legal one where it is played, and words that name a square
// off the board, change nothing.
TEST_F(CommandesEnProcessus, CoupsLegauxFaitsLesAutresNon)
{
    struct cas {
        std::vector<std::string> lignes;
        std::vector<coup> coups;  // the moves the board must show made
    };
    const cas tous[] = {
        {{"e2e4"}, {{5, 2, 5, 4, DOUBLE_PAS}}},
        {{"e2e5"}, {}},  // three squares
        {{"a1a5"}, {}},  // a rook through its own pawn
        {{"e2e4", "e7e5", "g1f3"}, {{5, 2, 5, 4, DOUBLE_PAS}, {5, 7, 5, 5, DOUBLE_PAS}, {7, 1, 6, 3, ORDINAIRE}}},
        {{"e2e4", "d2d4"}, {{5, 2, 5, 4, DOUBLE_PAS}}},  // White twice
        {{"i2i4", "e9e4", "e0e1", "e2e", "e2e4e4", "E2E4"}, {}},  // none is a move
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(joindre(c.lignes));
        traiterLignes({"new", "force"});
        traiterLignes(c.lignes);
        EXPECT_FALSE(rechercheEnCours()) << "force mode must start no search";
        position attendue = convFEN(FEN_DEPART);
        for (const coup& m : c.coups) attendue = entrerCoup(attendue, m);
        EXPECT_TRUE(memesPositions(enCours.courante, attendue))
            << "engine:\n" << textePosition(enCours.courante) << "expected:\n" << textePosition(attendue);
    }
}

// A move that is not legal where it is played, of each kind, through the
// binary: answered "Illegal move: " and the word, logged as sent, not made
// (the board as it was), no search started though the engine has a side;
// the next legal move is made and answered.
TEST(CoupIllegal, RefuseEtRienNeChange)
{
    struct cas {
        const char* nom;
        const char* fen;
        const char* illegal;
        const char* legal;
    };
    const cas tous[] = {
        {"the other side's piece", FEN_DEPART, "e7e5", "e2e4"},
        {"an own piece taken", FEN_DEPART, "d1d2", "d2d4"},
        {"no piece", FEN_DEPART, "e3e4", "e2e3"},
        {"king into check", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d1", "e1f1"},
        {"a pinned piece", "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", "e1d1"},
        {"castling without the right", "4rkr1/4p1p1/8/8/8/8/8/4K2R w - - 0 1", "e1g1", "h1h2"},
        {"castling through check", "4k3/8/8/8/8/8/5r2/4K2R w K - 0 1", "e1g1", "h1h8"},
        {"castling out of check", "4k3/4r3/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "e1d1"},
        {"en passant without the double step", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", "e5e6"},
        {"a rook's square empty", "4k3/8/8/8/8/8/P7/4K3 w K - 0 1", "e1g1", "e1f1"},
        {"a promotion without its letter", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", "b7b8q"},
        {"a rook that vanishes", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a1", "a1a2"},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(c.nom);
        sessionMoteur s;
        for (const std::string& l : {std::string("new"), std::string("force"), std::string("setboard ") + c.fen,
                                    std::string("white"), std::string("nopost"), std::string("sd 1"),
                                    std::string(c.illegal), std::string("board")})
            s.envoyer(l);
        EXPECT_EQ(s.attendreLigne("Illegal move", 20s), std::string("Illegal move: ") + c.illegal);
        const position avant = convFENSansJournal(c.fen);
        EXPECT_EQ(lireTableau(s), textePosition(avant));
        s.envoyer(c.legal);
        const std::string reponse = s.attendreLigne("move ", 20s);
        ASSERT_FALSE(reponse.empty()) << s.sortie();
        const std::optional<position> apres = apresCoup(avant, c.legal);
        ASSERT_TRUE(apres.has_value());
        EXPECT_TRUE(coupLegal(*apres, reponse.substr(5)).has_value()) << reponse;
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(20s), 0);
        EXPECT_EQ(lignesCommencant(s.sortie(), "move ").size(), 1u) << s.sortie();
        EXPECT_NE(s.journal().find(std::string("<- Illegal move: ") + c.illegal + "\n"), std::string::npos);
    }
}

// A set-up by setboard carries what edit mode cannot: the castling rights and
// the en-passant square of its FEN. Without the right the engine never
// castles (here Rf1 mates), with the square it takes en passant (here the
// only move), and the move lists say so.
TEST(CoupIllegal, SetboardDonneRoqueEtPriseEnPassant)
{
    struct cas {
        const char* fen;
        const char* coup;       // the engine's move at depth 2, when only one is best
        const char* present;    // in the "moves" listing
        const char* absent;
    };
    const cas tous[] = {
        {"4rkr1/4p1p1/8/8/8/8/8/4K2R w - - 0 1", "h1f1", "h1f1", "e1g1"},
        {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", nullptr, "e1g1", "e1c1"},
        {"7k/8/8/8/2pP4/1pP5/1P6/K7 b - d3 0 1", "c4d3", "c4d3", "c4c3"},
        {"7k/8/8/8/2pP4/1pP5/1P6/K7 b - - 0 1", nullptr, "h8g7", "c4d3"},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(c.fen);
        sessionMoteur s;
        for (const std::string& l : {std::string("new"), std::string("force"), std::string("setboard ") + c.fen,
                                    std::string("moves"), std::string("ping 1")})
            s.envoyer(l);
        ASSERT_EQ(s.attendreLigne("pong", 20s), "pong 1");
        EXPECT_NE(s.sortie().find(c.present), std::string::npos) << s.sortie();
        EXPECT_EQ(s.sortie().find(c.absent), std::string::npos) << s.sortie();
        for (const char* l : {"nopost", "sd 2", "go"}) s.envoyer(l);
        const std::string reponse = s.attendreLigne("move ", 20s);
        if (c.coup != nullptr) {
            EXPECT_EQ(reponse, std::string("move ") + c.coup);
        }
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(20s), 0);
    }
}

// "nopost" holds across "new"; "post" turns thinking output back on.
TEST_F(CommandesEnProcessus, NopostSurvitANew)
{
    traiterLigne("post");
    EXPECT_EQ(verb.load(), 1);
    traiterLignes({"nopost", "new"});
    EXPECT_EQ(verb.load(), 0);
    traiterLignes({"post", "new"});
    EXPECT_EQ(verb.load(), 1);
}

// ---------------------------------------------------------------- through the binary

// Command words are matched exactly and before move input: the five-letter
// commands print no promotion code line, other spellings are unknown words,
// and squares off the board make no move.
TEST(Commandes, OrdreDuDispatcheurEtMotsInconnus)
{
    const sortieMoteur r = lancerMoteur(
        "new\nforce\nmoves\nboard\nblack\nwhite\nforce\nlevel 1 1 1\n"
        "Moves\nNEW\nQuit\nnews\ngogo\n ping 4\npingx 5\ni2i4\ne9e4\ne0e1\ne2e5\nboard\nping 6\nquit\n",
        60s, EN_FICHIERS);
    verifierFinPropre(r);

    position depart = convFEN(FEN_DEPART);
    std::string liste;
    const std::vector<std::string> legaux = textesLegaux(depart);
    for (std::size_t i = 0; i < legaux.size(); ++i)
        liste += legaux[i] + ((i + 1) % 16 == 0 || i + 1 == legaux.size() ? " \n" : " ");
    // "Moves" and "pingx" go to move input, which prints the code of a fifth
    // character; e2e5 reads as a move and is refused.
    const std::string attendue =
        liste + textePosition(depart) + "115\n120\nIllegal move: e2e5\n" + textePosition(depart) + "pong 6\n";
    EXPECT_EQ(r.sortie, attendue);

    for (const char* inconnu : {"Moves", "NEW", "Quit", "news", "gogo", "", "pingx", "i2i4", "e9e4", "e0e1"})
        EXPECT_NE(r.journal.find(std::string("** Commande inconnue: ") + inconnu + "\n"), std::string::npos)
            << "not logged as unknown: '" << inconnu << "'";
    for (const char* connu : {"moves", "board", "black", "white", "force", "level", "e2e5", "ping"})
        EXPECT_EQ(r.journal.find(std::string("** Commande inconnue: ") + connu + "\n"), std::string::npos)
            << "logged as unknown: " << connu;
}

// Who the engine plays for, after the commands that set its colour: it
// answers with a legal move of the right side on the right position, and
// the board it then holds is that position after its move.
TEST(Commandes, LeMoteurJoueLeCampAttendu)
{
    struct cas {
        std::vector<std::string> lignes;
        std::string fenAvantLeCoup;  // the position the engine must move in
    };
    const cas tous[] = {
        {{"go"}, FEN_DEPART},
        {{"e2e4"}, FEN_APRES_E4},
        {{"force", "e2e4", "go"}, FEN_APRES_E4},
        {{"black", "go"}, FEN_DEPART_NOIRS},
        {{"white", "go"}, FEN_DEPART},
        {{"black", "e7e5"}, "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1"},
        {{"force", std::string("setboard ") + FEN_QUATRE_NOIRS, "go"}, FEN_QUATRE_NOIRS},
        {{"force", std::string("setboard ") + FEN_KIWIPETE, "go"}, FEN_KIWIPETE},
        {{std::string("setboard ") + FEN_ITALIENNE, "d2d3"},
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R b KQkq - 0 4"},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(joindre(c.lignes));
        sessionMoteur s;
        for (const char* l : {"new", "nopost", "sd 2"}) s.envoyer(l);
        for (const std::string& l : c.lignes) s.envoyer(l);
        const position avant = convFEN(c.fenAvantLeCoup.c_str());
        const std::string ligne = s.attendreLigne("move ", 30s);
        ASSERT_FALSE(ligne.empty()) << "no move";
        const std::string texte = ligne.substr(5);
        ASSERT_TRUE(coupLegal(avant, texte).has_value()) << texte << " is not legal in " << c.fenAvantLeCoup;
        s.envoyer("board");
        EXPECT_EQ(lireTableau(s), textePosition(jouer(avant, texte)));
        ASSERT_TRUE(synchroniserSession(s, 1));
        EXPECT_EQ(lignesCommencant(s.sortie(), "move ").size(), 1u);
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(10s), 0);
    }
}

// In force mode moves are made and nothing is played, whatever the depth.
TEST(Commandes, EnModeForceLeMoteurNeJouePas)
{
    const sortieMoteur r = lancerMoteur("new\nforce\nsd 1\ne2e4\ne7e5\ng1f3\nboard\nquit\n", 60s, EN_FICHIERS);
    verifierFinPropre(r);
    position p = convFEN(FEN_DEPART);
    for (const char* m : {"e2e4", "e7e5", "g1f3"}) p = jouer(p, m);
    EXPECT_EQ(r.sortie, textePosition(p));
}

// A command that changes the game stops the search under way, which plays
// nothing: the board keeps the position the command left, and the next
// search starts afresh on it.
TEST(Commandes, UneCommandeDePartieArreteLaRecherche)
{
    const std::string apresE4Blancs = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1";
    struct cas {
        std::string commande;           // sent while the engine thinks about 1. e4
        std::string fenTableau;         // the board right after it
        std::vector<std::string> puis;  // then, to have it play once
        std::string fenCoup;            // the position it must then move in
    };
    const cas tous[] = {
        {"force", FEN_APRES_E4, {"go"}, FEN_APRES_E4},
        {"result 1/2-1/2 {Draw}", FEN_APRES_E4, {"go"}, FEN_APRES_E4},
        {"new", FEN_DEPART, {"e2e4"}, FEN_APRES_E4},
        {std::string("setboard ") + FEN_QUATRE_NOIRS, FEN_QUATRE_NOIRS, {"go"}, FEN_QUATRE_NOIRS},
        {"white", apresE4Blancs, {"go"}, apresE4Blancs},
        {"black", FEN_APRES_E4, {"e7e5"}, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1"},
        {"e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1", {},
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1"},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(c.commande);
        sessionMoteur s;
        // A thousand seconds on the clock: the search would think for 12.5 s.
        for (const char* l : {"new", "post", "sd 20", "time 100000", "e2e4"}) s.envoyer(l);
        ASSERT_FALSE(s.attendreLigne("3 ", 20s).empty()) << "no thinking line: the search did not start";
        s.envoyer(c.commande);
        if (c.puis.empty()) s.envoyer("force");  // a move restarts the search: stop that one too
        // A search still running would now end with its iteration, in a few
        // hundredths of a second, and play: give it that time.
        s.envoyer("sd 1");
        ASSERT_TRUE(synchroniserSession(s, 1));
        s.lireDisponible(250ms);
        EXPECT_TRUE(lignesCommencant(s.sortie(), "move ").empty()) << "a stopped search played";

        for (const char* l : {"nopost", "sd 2", "board"}) s.envoyer(l);
        EXPECT_EQ(lireTableau(s), textePosition(convFEN(c.fenTableau.c_str())));
        for (const std::string& l : c.puis.empty() ? std::vector<std::string>{"go"} : c.puis) s.envoyer(l);
        const std::string ligne = s.attendreLigne("move ", 30s);
        ASSERT_FALSE(ligne.empty()) << "no move after " << joindre(c.puis);
        const position avant = convFEN(c.fenCoup.c_str());
        EXPECT_TRUE(coupLegal(avant, ligne.substr(5)).has_value()) << ligne << " in " << c.fenCoup;
        s.envoyer("board");
        EXPECT_EQ(lireTableau(s), textePosition(jouer(avant, ligne.substr(5))));
        ASSERT_TRUE(synchroniserSession(s, 2));
        EXPECT_EQ(lignesCommencant(s.sortie(), "move ").size(), 1u);
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(10s), 0);
    }
}

// A second "go" while the engine searches for the side to move changes
// nothing: one move comes, for White, and the engine then waits.
TEST(Commandes, UnSecondGoPendantLaRechercheNeChangeRien)
{
    sessionMoteur s;
    s.envoyer("new");
    s.envoyer("force");
    s.envoyer(std::string("setboard ") + FEN_KIWIPETE);
    // Depth 5 on this position takes a good fraction of a second (depth 4
    // about as long under the sanitizers).
    for (const char* l : {"nopost", SANITISE ? "sd 4" : "sd 5", "go", "go", "go"}) s.envoyer(l);
    ASSERT_TRUE(synchroniserSession(s, 1));
    const std::string ligne = s.attendreLigne("move ", 60s);
    ASSERT_FALSE(ligne.empty());
    const position avant = convFEN(FEN_KIWIPETE);
    EXPECT_TRUE(coupLegal(avant, ligne.substr(5)).has_value()) << ligne;
    s.envoyer("board");
    EXPECT_EQ(lireTableau(s), textePosition(jouer(avant, ligne.substr(5))));
    ASSERT_TRUE(synchroniserSession(s, 2));
    EXPECT_EQ(lignesCommencant(s.sortie(), "move ").size(), 1u);
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(10s), 0);
}

// Commands that do not change the game are served at once while the engine
// thinks, and the search goes on to play its move.
TEST(Commandes, LesCommandesDInformationSontServiesPendantLaRecherche)
{
    sessionMoteur s;
    s.envoyer("new");
    s.envoyer("force");
    s.envoyer(std::string("setboard ") + FEN_QUATRE_NOIRS);
    // A search that outlasts the commands whatever the machine's load: a
    // thousand seconds on the clock and no depth limit to speak of; Move Now
    // ends it once the commands are served.
    for (const char* l : {"post", "sd 20", "time 100000", "go"}) s.envoyer(l);
    ASSERT_FALSE(s.attendreLigne("1 ", 20s).empty());
    for (const char* l : {"ping 1", "board", "moves", "level 40 5 0", "otim 100", "hint", "computer",
                          "name Quelqu Un", "accepted ping", "go", "ping 2"})
        s.envoyer(l);
    ASSERT_EQ(s.attendreLigne("pong 1", 20s), "pong 1");
    EXPECT_EQ(lireTableau(s), textePosition(convFEN(FEN_QUATRE_NOIRS)));
    ASSERT_EQ(s.attendreLigne("pong 2", 20s), "pong 2");
    EXPECT_TRUE(lignesCommencant(s.sortie(), "move ").empty()) << "the search ended before the pings";
    // The search was not disturbed: it plays Black's move on the position set up.
    s.envoyer("?");
    const std::string ligne = s.attendreLigne("move ", 60s);
    ASSERT_FALSE(ligne.empty());
    EXPECT_TRUE(coupLegal(convFEN(FEN_QUATRE_NOIRS), ligne.substr(5)).has_value()) << ligne;
    ASSERT_TRUE(synchroniserSession(s, 3));
    EXPECT_EQ(lignesCommencant(s.sortie(), "move ").size(), 1u);
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(10s), 0);
}

// "sd" while the engine thinks bounds the search that runs: it plays once the
// iteration it is in ends, on one thread and on four, where without it the
// clock would let it think for hours.
TEST(Commandes, SdPendantLaRechercheBorneLaRechercheEnCours)
{
    for (const char* coeurs : {"cores 1", "cores 4"}) {
        SCOPED_TRACE(coeurs);
        sessionMoteur s;
        for (const char* l : {"new", coeurs, "post", "sd 20", "time 100000000", "otim 100000000", "go"})
            s.envoyer(l);
        ASSERT_FALSE(s.attendreLigne("1 ", 20s).empty()) << "no thinking line of depth 1";
        s.envoyer("sd 1");
        const std::string ligne = s.attendreLigne("move ", 120s);
        ASSERT_FALSE(ligne.empty()) << "the search went on past the iteration it was in";
        EXPECT_TRUE(coupLegal(convFEN(FEN_DEPART), ligne.substr(5)).has_value()) << ligne;
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(10s), 0);
    }
}

// "quit" in the middle of a long search: the engine ends at once with
// status 0, plays nothing, and the stop note closes the log.
TEST(Commandes, QuitPendantLaRecherche)
{
    sessionMoteur s;
    // A thousand seconds on the clock: the search would think for 12.5 s.
    for (const char* l : {"new", "post", "sd 20", "time 100000", "go"}) s.envoyer(l);
    ASSERT_FALSE(s.attendreLigne("2 ", 20s).empty()) << "the search did not reach depth 2";
    const auto avant = std::chrono::steady_clock::now();
    s.envoyer("quit");
    const int code = s.fermer(20s);
    const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - avant).count();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(lignesCommencant(s.sortie(), "move ").empty());
    const std::string journal = s.journal();
    EXPECT_TRUE(finitParArret(journal)) << journal;
    EXPECT_EQ(journal.find("<- move"), std::string::npos);
    RecordProperty("secondes_quit", std::to_string(secondes));
    std::printf("quit during a search: exit after %.3f s\n", secondes);
}

// ---------------------------------------------------------------- without "new"

// A position with both kings out of reach of the move words below.
constexpr const char* FEN_SUR = "k7/8/8/8/8/8/4P3/7K w - - 0 1";

// From start-up the engine holds the game "new" sets up, set up silently: each
// command alone acts on that game, and the log holds nothing but the start
// note before the first line received.
TEST(SansNew, ChaqueCommandeSurLaPartieDeDepart)
{
    struct cas {
        std::string entree;
        std::string sortie;  // all of stdout
    };
    const position depart = convFENSansJournal(FEN_DEPART);
    position departNoir = depart;
    departNoir.trait = NOIR;
    const cas tous[] = {
        {"xboard", ""},
        {"force", ""},
        {"level 40 5 0", ""},
        {"result 1-0", ""},
        {"board", textePosition(depart)},
        {"moves", "a2a3 a2a4 b1c3 b1a3 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g1h3 g1f3 \n"
                  "g2g3 g2g4 h2h3 h2h4 \n"},
        {"black\nboard", textePosition(departNoir)},
        {"force\ne2e4\nboard", textePosition(jouer(depart, "e2e4"))},
        {"force\ne7e8q", "113\nIllegal move: e7e8q\n"},
        {"i2i4\nboard", textePosition(depart)},
        {"ping 5", "pong 5\n"},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(c.entree);
        const sortieMoteur r = lancerMoteur(c.entree + "\nquit\n", 60s, EN_FICHIERS);
        verifierFinPropre(r);
        EXPECT_EQ(r.sortie, c.sortie);
        EXPECT_EQ(r.journal.rfind(std::string(NOTE_DEPART) + "-> ", 0), 0u) << r.journal;
    }
}

// What GNOME Chess sends: "xboard", "random", its level lines, then for each
// of the person's moves "force", the move, "go" (and "go" alone when the
// engine plays White); "undo" after "force" takes moves back. Never "new",
// "protover", "level" or "time".
TEST(SansNew, CommeGnomeChess)
{
    {
        sessionMoteur s;
        for (const char* l : {"xboard", "random", "easy", "sd 2", "force", "e2e4", "go"}) s.envoyer(l);
        const std::string ligne = s.attendreLigne("move ", 30s);
        ASSERT_FALSE(ligne.empty()) << s.sortie();
        const position apres = jouer(convFENSansJournal(FEN_DEPART), "e2e4");
        ASSERT_TRUE(coupLegal(apres, ligne.substr(5)).has_value()) << ligne;
        // Undo of both half-moves gives the start back.
        for (const char* l : {"force", "undo", "undo", "board"}) s.envoyer(l);
        EXPECT_EQ(lireTableau(s), textePosition(convFENSansJournal(FEN_DEPART)));
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(10s), 0);
    }
    {
        sessionMoteur s;
        for (const char* l : {"xboard", "random", "sd 2", "go"}) s.envoyer(l);
        const std::string ligne = s.attendreLigne("move ", 30s);
        ASSERT_FALSE(ligne.empty()) << s.sortie();
        EXPECT_TRUE(coupLegal(convFENSansJournal(FEN_DEPART), ligne.substr(5)).has_value()) << ligne;
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(10s), 0);
    }
}

// The commands in random orders, with moves that may not be legal: every
// ping answered once, a clean exit.
TEST(SansNew, CommandesDansUnOrdreQuelconque)
{
    const std::vector<std::string> commandes = {
        "xboard", "protover 2", "accepted sigint", "easy", "hint", "otim 100", "force", "go", "go",
        "black", "white", "black", "level 40 5 0", "st 10", "sd 3", "time 6000", "result 1-0", "post",
        "nopost", "name Quelqu Un", "computer", "board", "moves", "e2e4", "e7e8q", "e1g1", "e2e5",
        "i2i4", "ping 5", "undo", "remove", "?",
    };
    std::mt19937 alea(7341);
    const int tours = SANITISE ? 8 : 30;
    for (int t = 0; t < tours; ++t) {
        std::vector<std::string> ordre = commandes;
        std::shuffle(ordre.begin(), ordre.end(), alea);
        if (t % 2 == 1) {
            auto ou = ordre.begin() + static_cast<long>(alea() % (ordre.size() + 1));
            ordre.insert(ou, std::string("setboard ") + FEN_SUR);
        }
        std::string entree;
        for (const std::string& l : ordre) entree += l + "\n";
        SCOPED_TRACE(joindre(ordre));
        const sortieMoteur r = lancerMoteur(entree + "quit\n", 60s, EN_FICHIERS);
        verifierFinPropre(r);
        const std::vector<std::string> lignes = decouper(r.sortie);
        EXPECT_EQ(std::count(lignes.begin(), lignes.end(), "pong 5"), 1);
    }
}

// ---------------------------------------------------------------- stress

// A script of commands at random moments while the engine thinks, with the
// pings that let its output be checked afterwards.
struct scriptStress {
    std::vector<ligneRythmee> lignes;
    int pings = 0;
    int departs = 0;  // commands that may start a search
    // (ping answered after a "force" or "new", ping sent just before the next
    // command that may start a search, or -1 when none follows)
    std::vector<std::pair<int, int>> silences;
};

// Builds the stress script: rounds that set a position up, start a search,
// send commands served beside it, then one that changes the game.
scriptStress construireStress(unsigned graine, int tours)
{
    std::mt19937 alea(graine);
    scriptStress s;
    int silenceOuverte = -1;
    auto envoyer = [&](const std::string& l, int pause) { s.lignes.push_back({l, std::chrono::milliseconds(pause)}); };
    auto pinger = [&](int pause) {
        ++s.pings;
        envoyer("ping " + std::to_string(s.pings), pause);
        return s.pings;
    };
    // After "force" or "new": no move may follow until a search is started.
    auto faireTaire = [&](const std::string& l, int pause) {
        envoyer(l, pause);
        int n = pinger(0);
        if (silenceOuverte < 0) silenceOuverte = n;
    };
    auto demarrer = [&](const std::string& l, int pause) {
        int n = pinger(pause);
        if (silenceOuverte >= 0) s.silences.push_back({silenceOuverte, n});
        silenceOuverte = -1;
        ++s.departs;
        envoyer(l, 0);
    };
    auto hasard = [&](int n) { return static_cast<int>(alea() % static_cast<unsigned>(n)); };

    const char* positions[] = {FEN_KIWIPETE, FEN_ITALIENNE, FEN_QUATRE_NOIRS, FEN_CINQ};
    const std::vector<std::string> reponsesNoires = textesLegaux(convFEN(FEN_APRES_E4));
    const std::vector<std::string> aCote = {"board", "moves", "time 3000", "go", "post", "nopost",
                                            "sd 4", "level 40 5 0", "otim 100", "computer", "hint"};
    for (int t = 0; t < tours; ++t) {
        const std::string profondeur = "sd " + std::to_string("3445"[hasard(4)] - '0');
        const char* fen = positions[hasard(4)];
        const int debut = hasard(3);
        if (debut == 0) {
            faireTaire("new", 0);
            envoyer(profondeur, 0);
            demarrer("e2e4", 0);
        } else {
            envoyer(std::string("setboard ") + fen, 0);
            envoyer(profondeur, 0);
            if (debut == 1) {
                demarrer("go", 0);
            } else {
                const std::vector<std::string> legaux = textesLegaux(convFEN(fen));
                demarrer(legaux[static_cast<std::size_t>(hasard(static_cast<int>(legaux.size())))], 0);
            }
        }
        for (int n = hasard(4); n > 0; --n) {
            if (hasard(2)) {
                pinger(hasard(10));
            } else {
                const std::string& l = aCote[static_cast<std::size_t>(hasard(static_cast<int>(aCote.size())))];
                if (l == "go") ++s.departs;  // a search may have ended: then go plays the other side
                envoyer(l, hasard(10));
            }
        }
        const int pause = hasard(40);
        if (t + 1 == tours) {
            envoyer("quit", pause);
            break;
        }
        switch (hasard(4)) {
            case 0: faireTaire("force", pause); break;
            case 1: faireTaire("new", pause); break;
            case 2: envoyer(std::string("setboard ") + positions[hasard(4)], pause); break;
            default:
                if (debut == 0)
                    demarrer(reponsesNoires[static_cast<std::size_t>(hasard(static_cast<int>(reponsesNoires.size())))],
                             pause);
                else
                    faireTaire("force", pause);
                break;
        }
        pinger(hasard(90));  // a search the command failed to stop would play meanwhile
    }
    if (silenceOuverte >= 0) s.silences.push_back({silenceOuverte, -1});
    return s;
}

// Many short searches, each cut by a command that changes the game at a
// random moment, with pings and information commands in between: no crash,
// no hang, a pong for every ping in order, no move between a "force" or
// "new" and the next command that starts a search, a clean exit.
TEST(Stress, CommandesDePartiePendantLesRecherches)
{
    const int tours = SANITISE ? 20 : 50;
    for (unsigned graine : {11u}) {
        SCOPED_TRACE("seed " + std::to_string(graine));
        const scriptStress script = construireStress(graine, tours);
        const sortieMoteur r = lancerMoteur(script.lignes, 120s, EN_FICHIERS);
        verifierFinPropre(r);

        const std::vector<std::string> lignes = decouper(r.sortie);
        std::vector<long> indicePong(static_cast<std::size_t>(script.pings) + 1, -1);
        int attendu = 1;
        int coups = 0;
        for (std::size_t i = 0; i < lignes.size(); ++i) {
            const std::string& l = lignes[i];
            if (l.rfind("pong ", 0) == 0) {
                EXPECT_EQ(l, "pong " + std::to_string(attendu)) << "pongs out of order";
                if (attendu <= script.pings) indicePong[static_cast<std::size_t>(attendu)] = static_cast<long>(i);
                ++attendu;
            } else if (l.rfind("move ", 0) == 0) {
                ++coups;
                const std::string t = l.substr(5);
                EXPECT_TRUE((t.size() == 4 || t.size() == 5) && t[0] >= 'a' && t[0] <= 'h' && t[1] >= '1' &&
                            t[1] <= '8' && t[2] >= 'a' && t[2] <= 'h' && t[3] >= '1' && t[3] <= '8')
                    << l;
            }
        }
        EXPECT_EQ(attendu - 1, script.pings) << "pings left unanswered";
        EXPECT_LE(coups, script.departs);
        for (const auto& [debut, fin] : script.silences) {
            const long de = indicePong[static_cast<std::size_t>(debut)];
            const long a = fin < 0 ? static_cast<long>(lignes.size()) : indicePong[static_cast<std::size_t>(fin)];
            ASSERT_GE(de, 0);
            ASSERT_GE(a, 0);
            for (long i = de; i < a; ++i)
                EXPECT_NE(lignes[static_cast<std::size_t>(i)].rfind("move ", 0), 0u)
                    << "a move after a force or new (pong " << debut << "): " << lignes[static_cast<std::size_t>(i)];
        }
        std::printf("stress seed %u: %zu lines, %d pings, %d search starts, %d moves played, %.2f s\n", graine,
                    script.lignes.size(), script.pings, script.departs, coups, r.secondes);
    }
}

}  // namespace
