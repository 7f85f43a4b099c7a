// test_fondation.cpp: in-process tests of the foundation: lines of play and
// move lists, the word cutter, number reading through the dispatcher, the FEN
// reader, move text and move making, and the board dump on stdout or in the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "aides.hpp"
#include "entree.hpp"
#include "liste.hpp"
#include "moteur.hpp"
#include "partie.hpp"
#include "protocole.hpp"
#include "regles.hpp"
#include "sortie.hpp"

namespace {

using namespace aides;

// The part of an empty board's dump that comes before its four value lines.
const std::string PLATEAU_VIDE = VIGNETTE_VIDE.substr(0, 12 * 27);

// Runs each test in a fresh temporary working directory with the log open
// there, and leaves no log open behind it.
class Fondation : public ::testing::Test {
protected:
    // Moves into the directory and opens the log there.
    void SetUp() override
    {
        ASSERT_FALSE(dossier.chemin.empty());
        ancien = std::filesystem::current_path();
        std::filesystem::current_path(dossier.chemin);
        ouvrirJournal();
        ASSERT_NE(fjournal, nullptr);
    }

    // Closes the log and moves back; the directory goes with the fixture.
    void TearDown() override
    {
        fermerJournal();
        std::filesystem::current_path(ancien);
    }

    // The log as it stands now.
    std::string journalEcrit() const { return lireFichier(dossier.chemin + "/" + NOM_JOURNAL); }

    dossierTemporaire dossier;
    std::filesystem::path ancien;
};

// Runs f with standard output sent into a file; returns what f wrote there.
std::string capturerEcran(const std::function<void()>& f)
{
    std::fflush(stdout);
    char modele[] = "/tmp/orvanelle-ecran-XXXXXX";
    int fichier = mkstemp(modele);
    if (fichier < 0) return "<mkstemp failed>";
    int sauve = dup(STDOUT_FILENO);
    dup2(fichier, STDOUT_FILENO);
    f();
    std::fflush(stdout);
    dup2(sauve, STDOUT_FILENO);
    close(sauve);
    close(fichier);
    std::string ecrit = lireFichier(modele);
    unlink(modele);
    return ecrit;
}

// Returns the playing squares, rank 8 first, ranks joined by '/': FEN letters
// for pieces (upper case White), '.' for an empty square, '?' for any other value.
std::string plateau(const position& p)
{
    static constexpr char lettres[] = " PNBRQK";
    std::string t;
    for (int r = 8; r >= 1; --r) {
        if (r < 8) t += '/';
        for (int f = 1; f <= 8; ++f) {
            int v = p.echiquier[f][r];
            if (v == 0)
                t += '.';
            else if (v >= 1 && v <= 6)
                t += lettres[v];
            else if (v <= -1 && v >= -6)
                t += static_cast<char>(lettres[-v] - 'A' + 'a');
            else
                t += '?';
        }
    }
    return t;
}

// Returns a move as "xDep yDep xArr yArr nature", for readable failures.
std::string champsCoup(const coup& c)
{
    return std::to_string(c.xDep) + " " + std::to_string(c.yDep) + " " + std::to_string(c.xArr) + " " +
           std::to_string(c.yArr) + " " + std::to_string(c.nature);
}

// ======================================================== records

// A move record holds its five fields in order.
TEST(Liste, DefinirCoupGardeLesCinqChamps)
{
    EXPECT_EQ(champsCoup(definirCoup(5, 1, 7, 1, PETIT_ROQUE_BLANC)), "5 1 7 1 10");
    EXPECT_EQ(champsCoup(definirCoup(5, 7, 5, 5, DOUBLE_PAS)), "5 7 5 5 -1");
}

// A new list is empty and has exactly the room asked for.
TEST(Liste, InitListeSansPlace)
{
    liste l = initListe(0);
    EXPECT_EQ(l.nb, 0);
    EXPECT_TRUE(l.coups.empty());
    liste grande = initListe(1000);
    EXPECT_EQ(grande.nb, 0);
    EXPECT_EQ(grande.coups.size(), 1000u);
}

// A line of play whose end position carries recognisable values.
variante varianteMarquee()
{
    variante v{};
    v.pos = convFEN(FEN_DEPART);
    v.pos.valeur = 1234;
    v.pos.alea = -77;
    return v;
}

// The first move of a line, on the line given and on the copy returned.
TEST(Liste, AjouterCoupSurLigneVide)
{
    variante v = varianteMarquee();
    coup m0 = definirCoup(5, 2, 5, 4, DOUBLE_PAS);
    variante r = ajouterCoup(&v, m0);
    for (const variante* w : {&v, &r}) {  // the line given and the copy returned
        EXPECT_EQ(w->longueur, 1);
        EXPECT_EQ(champsCoup(w->ligne[0]), "5 2 5 4 -1");
    }
}

// m0 goes in front of m1 m2 m3; the end position is left alone.
TEST(Liste, AjouterCoupMetLeCoupDevant)
{
    variante v = varianteMarquee();
    const position avant = v.pos;
    v.ligne[0] = definirCoup(1, 1, 1, 2, 0);  // m1
    v.ligne[1] = definirCoup(2, 2, 2, 3, 0);  // m2
    v.ligne[2] = definirCoup(3, 3, 3, 4, 0);  // m3
    v.longueur = 3;
    variante r = ajouterCoup(&v, definirCoup(8, 8, 8, 7, 0));
    for (const variante* w : {&v, &r}) {
        ASSERT_EQ(w->longueur, 4);
        EXPECT_EQ(champsCoup(w->ligne[0]), "8 8 8 7 0");
        EXPECT_EQ(champsCoup(w->ligne[1]), "1 1 1 2 0");
        EXPECT_EQ(champsCoup(w->ligne[2]), "2 2 2 3 0");
        EXPECT_EQ(champsCoup(w->ligne[3]), "3 3 3 4 0");
        EXPECT_EQ(w->pos.valeur, 1234);
        EXPECT_EQ(w->pos.alea, -77);
        EXPECT_EQ(plateau(w->pos), plateau(avant));
        EXPECT_EQ(w->pos.trait, avant.trait);
        EXPECT_EQ(w->pos.roque, avant.roque);
    }
}

// A full line drops its last move rather than growing past 20.
TEST(Liste, AjouterCoupSurLignePleineNeDebordePas)
{
    // longueur lies just after ligne[19]: a write to a 21st entry would land on it.
    variante v = varianteMarquee();
    for (int i = 0; i < LONGUEUR_LIGNE; ++i)
        v.ligne[i] = definirCoup(static_cast<std::int16_t>(i + 1), 1, 1, 1, 0);
    v.longueur = LONGUEUR_LIGNE;
    variante r = ajouterCoup(&v, definirCoup(9, 9, 9, 9, 0));
    for (const variante* w : {&v, &r}) {
        ASSERT_EQ(w->longueur, LONGUEUR_LIGNE);
        EXPECT_EQ(champsCoup(w->ligne[0]), "9 9 9 9 0");
        for (int i = 1; i < LONGUEUR_LIGNE; ++i) EXPECT_EQ(w->ligne[i].xDep, i) << "entry " << i;
        EXPECT_EQ(w->pos.valeur, 1234);
    }
}

// ======================================================== cutting words

// A text, and the word and rest one cut gives.
struct casExtrait {
    const char* texte;
    const char* mot;
    const char* reste;
};

// One cut of a word: delimiters, empty words, what the rest keeps.
TEST(Extrait, UneCoupe)
{
    const casExtrait cas[] = {
        {"level 40 5 0\n", "level", "40 5 0"},
        {"a  b", "a", " b"},             // two spaces: the rest begins with the second
        {" b", "", "b"},                 // a leading delimiter gives an empty word
        {"\nping 3", "", "ping 3"},      // so does a leading line feed
        {"abc", "abc", ""},              // no delimiter: the whole text is the word
        {"", "", ""},
        {"a ", "a", ""},
        {"a\n", "a", ""},
        {"ping 3\nquit\n", "ping", "3"},  // what follows a line feed never reaches the rest
        {"a b\n\nc", "a", "b"},
        {"a\tb c", "a\tb", "c"},         // a tab is part of the word
        {"quit\r\n", "quit\r", ""},      // so is a carriage return
        {"x \r\n", "x", "\r"},
    };
    for (const casExtrait& c : cas) {
        std::string texte = c.texte;
        std::string mot = extrait(texte);
        EXPECT_EQ(mot, c.mot) << "text [" << c.texte << "]";
        EXPECT_EQ(texte, c.reste) << "text [" << c.texte << "]";
    }
}

// Cutting "level 40 5 0" word by word, then past its end.
TEST(Extrait, CoupesSuccessives)
{
    std::string texte = "level 40 5 0\n";
    const char* attendus[][2] = {{"level", "40 5 0"}, {"40", "5 0"}, {"5", "0"}, {"0", ""}, {"", ""}};
    for (const auto& a : attendus) {
        EXPECT_EQ(extrait(texte), a[0]);
        EXPECT_EQ(texte, a[1]);
    }
}

// ======================================================== numbers through the dispatcher

// "ping" sends back the leading integer of its argument, logged both ways.
TEST_F(Fondation, PingRenvoieLeNombreLu)
{
    const char* cas[][2] = {
        {"ping\n", "pong 0\n"},
        {"ping", "pong 0\n"},                  // a line that came without its line feed
        {"ping 100\n", "pong 100\n"},
        {"ping 007\n", "pong 7\n"},
        {"ping 99999999999\n", "pong 99999999999\n"},  // sent back whole
        {"ping -12\n", "pong -12\n"},
        {"ping 12abc\n", "pong 12\n"},
        {"ping abc\n", "pong 0\n"},
        {"ping  5\n", "pong 0\n"},             // the argument is the empty word
        {"ping 7 8\n", "pong 7\n"},
    };
    std::string journalAttendu = journalEcrit();
    for (const auto& c : cas) {
        int continuer = 1;
        std::string ecran = capturerEcran([&] { traiter(c[0], &continuer); });
        EXPECT_EQ(ecran, c[1]) << "line [" << c[0] << "]";
        EXPECT_EQ(continuer, 1);
        journalAttendu += std::string("-> ") + c[0] + "<- " + c[1];
    }
    EXPECT_EQ(journalEcrit(), journalAttendu);
}

// ======================================================== FEN reader

// The text of "new" gives the starting position inside an intact border.
TEST_F(Fondation, FenDeDepart)
{
    position p = convFEN(FEN_DEPART);
    EXPECT_EQ(plateau(p), "rnbqkbnr/pppppppp/......../......../......../......../PPPPPPPP/RNBQKBNR");
    EXPECT_EQ(p.echiquier[5][1], 6);   // e1 white king
    EXPECT_EQ(p.echiquier[4][8], -5);  // d8 black queen
    EXPECT_EQ(p.echiquier[2][1], 2);   // b1 white knight
    EXPECT_EQ(p.echiquier[6][8], -3);  // f8 black bishop
    EXPECT_EQ(p.trait, 1);
    EXPECT_EQ(p.enPassant, 0);
    EXPECT_EQ(p.coups, 0.0f);
    EXPECT_EQ(p.roque, 15);
    EXPECT_EQ(p.possibles, nullptr);
    EXPECT_EQ(p.valeur, 0);
    EXPECT_TRUE(positionBienFormee(p));
}

// A position after 1. e4 with its en-passant square.
TEST_F(Fondation, FenApresE2E4)
{
    position p = convFEN("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(p.echiquier[5][4], 1);
    EXPECT_EQ(p.echiquier[5][2], 0);
    EXPECT_EQ(p.trait, -1);
    EXPECT_EQ(p.enPassant, 5);
    EXPECT_EQ(p.roque, 15);
}

// A FEN text and the values of the fields that follow its placement.
struct casChamps {
    const char* fen;
    int trait;
    int enPassant;
    float coups;
    int roque;
};

// Side, castling, en-passant and clock fields, well and badly written.
TEST_F(Fondation, FenChampsApresLePlacement)
{
    const casChamps cas[] = {
        {"8/8/8/8/8/8/8/8 w K - 37 80", 1, 0, 18.5f, 1},  // the move number is not used
        {"8/8/8/8/8/8/8/8 W KQkq - 0 1", 0, 0, 0.0f, 15}, // only lower-case w and b
        {"8/8/8/8/8/8/8/8 x - - 0 1", 0, 0, 0.0f, 0},
        {"8/8/8/8/8/8/8/8 b KQkqK - 0 1", -1, 0, 0.0f, 16},  // letters add up
        {"8/8/8/8/8/8/8/8 w - -", 1, 0, 0.0f, 0},             // no clock at all
        {"8/8/8/8/8/8/8/8 w - - 99 1", 1, 0, 49.5f, 0},
        {"8/8/8/8/8/8/8/8 w - d6 0 1", 1, 4, 0.0f, 0},
        {"8/8/8/8/8/8/8/8 b - a3 0 1", -1, 1, 0.0f, 0},
        {"8/8/8/8/8/8/8/8 b - h3 0 1", -1, 8, 0.0f, 0},
        {"8/8/8/8/8/8/8/8 w - z6 0 1", 1, 0, 0.0f, 0},   // outside a..h: none
        {"8/8/8/8/8/8/8/8 w - i3 0 1", 1, 0, 0.0f, 0},
        {"8/8/8/8/8/8/8/8 w - E3 0 1", 1, 0, 0.0f, 0},   // upper case is outside a..h too
        {"8/8/8/8/8/8/8/8 w - ez 0 1", 1, 0, 0.0f, 0},   // the last letter counts
        {"8/8/8/8/8/8/8/8  w KQkq", 0, 0, 0.0f, 0},      // two blanks: w lands in field 3
        {"", 0, 0, 0.0f, 0},
    };
    for (const casChamps& c : cas) {
        position p = convFEN(c.fen);
        EXPECT_EQ(p.trait, c.trait) << c.fen;
        EXPECT_EQ(p.enPassant, c.enPassant) << c.fen;
        EXPECT_EQ(p.coups, c.coups) << c.fen;
        EXPECT_EQ(p.roque, c.roque) << c.fen;
        EXPECT_EQ(plateau(p), "......../......../......../......../......../......../......../........")
            << c.fen;
        EXPECT_TRUE(positionBienFormee(p)) << c.fen;
    }
}

// A blank before the placement shifts every field by one.
TEST_F(Fondation, FenBlancEnTeteDecaleLesChamps)
{
    // Every field is read as the next one: the placement as the side (its
    // lower-case b counts), "w" as castling, "KQkq" as the en-passant file.
    position p = convFEN(" rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(plateau(p), "......../......../......../......../......../......../......../........");
    EXPECT_EQ(p.trait, -1);
    EXPECT_EQ(p.roque, 0);
    EXPECT_EQ(p.enPassant, 0);
}

// A FEN text and the board it gives, as plateau() writes it.
struct casPlacement {
    const char* fen;
    const char* plateau;
};

// Unknown letters, overlong ranks and too many ranks stay on the board.
TEST_F(Fondation, FenPlacementHorsNormes)
{
    std::string beaucoupDeRangees = "k7";
    for (int i = 0; i < 3000; ++i) beaucoupDeRangees += "/RRRRRRRRRR";
    std::string rangeeInterminable = "8/8/8/8/8/8/8/";
    for (int i = 0; i < 3000; ++i) rangeeInterminable += "N";
    const std::string chiffresSansFin = std::string(500, '9') + "p/8/8/8/8/8/8/K7 w - - 0 1";
    const casPlacement cas[] = {
        // an unknown letter places nothing and still takes a square
        {"x7/xp6/8/8/8/8/8/K7 w - - 0 1", "......../.p....../......../......../......../......../......../K......."},
        // overlong ranks: the squares past h are passed over
        {"rrrrrrrrrrrr/9q/8k/8/8/8/8/8 w - - 0 1",
         "rrrrrrrr/......../......../......../......../......../......../........"},
        // too many ranks: those below rank 1 are passed over
        {"8/8/8/N/N/N/N/N/N/N/N/N/N w - - 0 1",
         "......../......../......../N......./N......./N......./N......./N......."},
        {beaucoupDeRangees.c_str(), "k......./RRRRRRRR/RRRRRRRR/RRRRRRRR/RRRRRRRR/RRRRRRRR/RRRRRRRR/RRRRRRRR"},
        {rangeeInterminable.c_str(), "......../......../......../......../......../......../......../NNNNNNNN"},
        {chiffresSansFin.c_str(), "......../......../......../......../......../......../......../K......."},
        // lower case negates the piece, and an unknown lower-case letter leaves 0
        {"qQzZ4/8/8/8/8/8/8/8", "qQ....../......../......../......../......../......../......../........"},
    };
    for (const casPlacement& c : cas) {
        position p = convFEN(c.fen);
        EXPECT_EQ(plateau(p), c.plateau) << std::string(c.fen).substr(0, 60);
        EXPECT_TRUE(positionBienFormee(p)) << std::string(c.fen).substr(0, 60);
    }
}

// Every reading logs the cleared board, whatever the text.
TEST_F(Fondation, FenEcritLaVignetteDuPlateauVideAChaqueAppel)
{
    convFEN(FEN_DEPART);
    EXPECT_EQ(journalEcrit(), VIGNETTE_VIDE);
    convFEN("");
    convFEN("4k3/8/8/3pP3/8/8/8/4K3 w - d6 37 80");
    EXPECT_EQ(journalEcrit(), VIGNETTE_VIDE + VIGNETTE_VIDE + VIGNETTE_VIDE);
}

// A new game record from a time control, a FEN text and a side.
TEST_F(Fondation, ReglerPartieDepuisLaCadence)
{
    partie g = reglerPartie(cadence{300, 0, 40}, FEN_DEPART, NOIR);
    EXPECT_EQ(g.nom, "Orvanelle");
    EXPECT_EQ(g.couleur, -1);
    EXPECT_EQ(g.typeAdv, 1);
    EXPECT_EQ(g.nomAdv, "");
    EXPECT_EQ(g.temps, 300.0f);
    ASSERT_EQ(g.historique.positions.size(), 1u);  // the set-up position, nothing to take back
    EXPECT_EQ(plateau(g.historique.positions[0]), plateau(g.depart));
    EXPECT_EQ(plateau(g.depart), plateau(g.courante));
    EXPECT_EQ(g.courante.roque, 15);
    EXPECT_EQ(journalEcrit(), VIGNETTE_VIDE);  // the text is read once
}

// ======================================================== move text

// A move text read on a board: the move it gives and what it prints.
struct casTexte {
    const char* fen;
    const char* texte;
    const char* coup;   // "xDep yDep xArr yArr nature"
    const char* ecran;  // what the reading prints
};

// Move texts read against the board, with the code line they print.
TEST_F(Fondation, ObtenirCoupLitLeTexteSurLePlateau)
{
    const char* roques = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* priseEnPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
    const char* promotion = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
    const casTexte cas[] = {
        {FEN_DEPART, "e2e4", "5 2 5 4 -1", ""},
        {FEN_DEPART, "e7e5", "5 7 5 5 -1", ""},   // either colour's double step
        {FEN_DEPART, "e2e3", "5 2 5 3 0", ""},
        {FEN_DEPART, "g1f3", "7 1 6 3 0", ""},
        {roques, "e1g1", "5 1 7 1 10", ""},
        {roques, "e1c1", "5 1 3 1 11", ""},
        {roques, "e8g8", "5 8 7 8 12", ""},
        {roques, "e8c8", "5 8 3 8 13", ""},
        {roques, "a1c1", "1 1 3 1 0", ""},        // two files, but a rook
        {roques, "e1f1", "5 1 6 1 0", ""},
        {priseEnPassant, "e5d6", "5 5 4 6 1", ""},
        {priseEnPassant, "e5e6", "5 5 5 6 0", ""},
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", "5 5 4 6 0", ""},  // an ordinary capture
        {promotion, "e7e8q", "5 7 5 8 5", "113\n"},
        {promotion, "e7e8r", "5 7 5 8 4", "114\n"},
        {promotion, "e7e8b", "5 7 5 8 3", "98\n"},
        {promotion, "e7e8n", "5 7 5 8 2", "110\n"},
        {promotion, "e7e8k", "5 7 5 8 0", "107\n"},  // no such promotion: the board's kind
        {promotion, "e7e8Q", "5 7 5 8 5", "81\n"},
        // a fifth character that names no piece leaves the kind the board gave
        {FEN_DEPART, "e2e4x", "5 2 5 4 -1", "120\n"},
        {roques, "e1g1k", "5 1 7 1 10", "107\n"},
        {priseEnPassant, "e5d6 ", "5 5 4 6 1", "32\n"},
        // a promotion letter wins over the kind the board gave
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7f8q", "5 7 6 8 5", "113\n"},
        {FEN_DEPART, "e2e", "0 0 0 0 0", ""},
        {FEN_DEPART, "e2e4qq", "0 0 0 0 0", ""},
        {FEN_DEPART, "", "0 0 0 0 0", ""},
        {FEN_DEPART, "i2i4", "0 2 0 4 0", ""},
        {FEN_DEPART, "e9e4", "5 0 5 4 0", ""},
        {FEN_DEPART, "e0e1", "5 0 5 1 0", ""},
        {FEN_DEPART, "E2E4", "0 2 0 4 0", ""},
    };
    for (const casTexte& c : cas) {
        enCours.courante = convFEN(c.fen);
        coup lu{};
        std::string ecran = capturerEcran([&] { lu = obtenirCoup(c.texte); });
        EXPECT_EQ(champsCoup(lu), c.coup) << c.texte << " on " << c.fen;
        EXPECT_EQ(ecran, c.ecran) << c.texte << " on " << c.fen;
    }
    reinitialiserMoteur();
}

// The code line of a promotion text stays out of the log.
TEST_F(Fondation, ObtenirCoupNeJournaliseRien)
{
    enCours.courante = convFEN("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    const std::string avant = journalEcrit();
    capturerEcran([] { obtenirCoup("e7e8q"); });
    EXPECT_EQ(journalEcrit(), avant);
    reinitialiserMoteur();
}

// ======================================================== move making

// e2e4 on the starting position, and what the result shares with its source.
TEST_F(Fondation, EntrerCoupDoublePas)
{
    position p = convFEN("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 5 1");
    listeCoups bloc;
    p.possibles = bloc.coups;
    p.nbPossibles = 20;
    p.valeur = 42;
    p.alea = 9;
    position q = entrerCoup(p, definirCoup(5, 2, 5, 4, DOUBLE_PAS));
    EXPECT_EQ(plateau(q), "rnbqkbnr/pppppppp/......../......../....P.../......../PPPP.PPP/RNBQKBNR");
    EXPECT_EQ(q.enPassant, 5);
    EXPECT_EQ(q.coups, 0.0f);
    EXPECT_EQ(q.trait, -1);
    EXPECT_EQ(q.roque, 15);
    // the result shares what the search and the generator left in the source
    EXPECT_EQ(q.possibles, bloc.coups);
    EXPECT_EQ(q.nbPossibles, 20);
    EXPECT_EQ(q.valeur, 42);
    EXPECT_EQ(q.alea, 9);
    EXPECT_EQ(plateau(p), "rnbqkbnr/pppppppp/......../......../......../......../PPPPPPPP/RNBQKBNR");
}

// A move text read and made on a board, and the position after it.
struct casCoup {
    const char* fen;
    const char* texte;  // read with obtenirCoup on that board, then made
    const char* plateau;
    int trait;
    int enPassant;
    float coups;
    int roque;
};

// Reads each move text on its board, makes it and checks the position after it.
void verifierCoups(const casCoup* debut, const casCoup* fin)
{
    for (const casCoup* c = debut; c != fin; ++c) {
        enCours.courante = convFEN(c->fen);
        coup m{};
        capturerEcran([&] { m = obtenirCoup(c->texte); });
        position q = entrerCoup(enCours.courante, m);
        EXPECT_EQ(plateau(q), c->plateau) << c->texte << " on " << c->fen;
        EXPECT_EQ(q.trait, c->trait) << c->texte << " on " << c->fen;
        EXPECT_EQ(q.enPassant, c->enPassant) << c->texte << " on " << c->fen;
        EXPECT_EQ(q.coups, c->coups) << c->texte << " on " << c->fen;
        EXPECT_EQ(q.roque, c->roque) << c->texte << " on " << c->fen;
        EXPECT_TRUE(positionBienFormee(q)) << c->texte << " on " << c->fen;
    }
    reinitialiserMoteur();
}

// The four castlings move king and rook and clear both rights of the side.
TEST_F(Fondation, EntrerCoupRoques)
{
    const casCoup cas[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq e6 4 1", "e1g1",
         "r...k..r/......../......../......../......../......../......../R....RK.", -1, 0, 2.5f, 10},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq e6 4 1", "e1c1",
         "r...k..r/......../......../......../......../......../......../..KR...R", -1, 0, 2.5f, 10},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq e3 4 1", "e8g8",
         "r....rk./......../......../......../......../......../......../R...K..R", 1, 0, 2.5f, 5},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq e3 4 1", "e8c8",
         "..kr...r/......../......../......../......../......../......../R...K..R", 1, 0, 2.5f, 5},
    };
    verifierCoups(std::begin(cas), std::end(cas));
}

// En-passant captures of both sides, and promotions.
TEST_F(Fondation, EntrerCoupPrisesEnPassantEtPromotions)
{
    const casCoup cas[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 6 1", "e5d6",
         "....k.../......../...P..../......../......../......../......../....K...", -1, 0, 0.0f, 0},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 6 1", "e4d3",
         "....k.../......../......../......../......../...p..../......../....K...", 1, 0, 0.0f, 0},
        // no en-passant file recorded: nothing is taken besides the move
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 6 1", "e5d6",
         "....k.../......../...P..../...p..../......../......../......../....K...", -1, 0, 0.0f, 0},
        {"k7/4P3/8/8/8/8/8/4K3 w - c6 3 1", "e7e8q",
         "k...Q.../......../......../......../......../......../......../....K...", -1, 0, 0.0f, 0},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 3 1", "e7e8k",
         "k...P.../......../......../......../......../......../......../....K...", -1, 0, 0.0f, 0},
        {"k7/8/8/8/8/8/4p3/4K3 b - - 3 1", "e2d1n",
         "k......./......../......../......../......../......../......../...nK...", 1, 0, 0.0f, 0},
    };
    verifierCoups(std::begin(cas), std::end(cas));
}

// The move counter: reset by captures and pawn moves, else half a move more.
TEST_F(Fondation, EntrerCoupCompteurDeCoups)
{
    const char* fen = "4k3/8/8/3pP3/8/5n2/8/4K1N1 w - d6 7 1";
    const casCoup cas[] = {
        {fen, "g1h3", "....k.../......../......../...pP.../......../.....n.N/......../....K...", -1, 0, 4.0f, 0},
        {fen, "g1f3", "....k.../......../......../...pP.../......../.....N../......../....K...", -1, 0, 0.0f, 0},
        {fen, "e5e6", "....k.../......../....P.../...p..../......../.....n../......../....K.N.", -1, 0, 0.0f, 0},
        {fen, "e5d6", "....k.../......../...P..../......../......../.....n../......../....K.N.", -1, 0, 0.0f, 0},
        {fen, "e1d1", "....k.../......../......../...pP.../......../.....n../......../...K..N.", -1, 0, 4.0f, 0},
        {"4k3/8/8/8/8/8/8/4K2R w K - 7 1", "e1g1",
         "....k.../......../......../......../......../......../......../.....RK.", -1, 0, 4.0f, 0},
    };
    verifierCoups(std::begin(cas), std::end(cas));
}

// Castling rights lost by rook and king moves and by captures on the corners.
TEST_F(Fondation, EntrerCoupDroitsDeRoque)
{
    const char* fen = "r3k2r/8/6N1/4B3/4b3/1n6/3R4/R3K2R w KQkq - 0 1";
    const casCoup cas[] = {
        {fen, "h1h4", "r...k..r/......../......N./....B.../....b..R/.n....../...R..../R...K...", -1, 0, 0.5f, 14},
        {fen, "a1a4", "r...k..r/......../......N./....B.../R...b.../.n....../...R..../....K..R", -1, 0, 0.5f, 11},
        {fen, "h8h5", "r...k.../......../......N./....B..r/....b.../.n....../...R..../R...K..R", -1, 0, 0.5f, 13},
        {fen, "a8a5", "....k..r/......../......N./r...B.../....b.../.n....../...R..../R...K..R", -1, 0, 0.5f, 7},
        {fen, "d2d3", "r...k..r/......../......N./....B.../....b.../.n.R..../......../R...K..R", -1, 0, 0.5f, 15},
        {fen, "e1e2", "r...k..r/......../......N./....B.../....b.../.n....../...RK.../R......R", -1, 0, 0.5f, 10},
        {fen, "e8e7", "r......r/....k.../......N./....B.../....b.../.n....../...R..../R...K..R", -1, 0, 0.5f, 5},
        // a capture on a corner clears that corner's right, whoever captures
        {fen, "e5h8", "r...k..B/......../......N./......../....b.../.n....../...R..../R...K..R", -1, 0, 0.0f, 13},
        {fen, "g6h8", "r...k..N/......../......../....B.../....b.../.n....../...R..../R...K..R", -1, 0, 0.0f, 13},
        {fen, "e4h1", "r...k..r/......../......N./....B.../......../.n....../...R..../R...K..b", -1, 0, 0.0f, 14},
        {fen, "b3a1", "r...k..r/......../......N./....B.../....b.../......../...R..../n...K..R", -1, 0, 0.0f, 11},
        {fen, "h1h8", "r...k..R/......../......N./....B.../....b.../.n....../...R..../R...K...", -1, 0, 0.0f, 12},
    };
    verifierCoups(std::begin(cas), std::end(cas));
}

// An opponent's move as move input makes it: a pawn's diagonal step onto an
// empty square beside an enemy pawn takes it en passant whatever the
// en-passant file says (none after edit mode, another one after a stale
// set-up), for both sides; with no enemy pawn beside, the position is left
// as it is (and the move is no legal one).
TEST_F(Fondation, PriseEnPassantSurUnePositionPosee)
{
    struct cas {
        const char* fen;
        const char* coup;
        const char* apres;  // the position after it
    };
    const cas tous[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - h6 0 1", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - - 0 1", "e4d3", "4k3/8/8/8/8/3p4/8/4K3 w - - 0 1"},
        {"4k3/8/8/pP6/8/8/8/4K3 w - - 0 1", "b5a6", "4k3/8/P7/8/8/8/8/4K3 b - - 0 1"},
        // no enemy pawn on the file stepped to, or the mover not on its fifth rank
        {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
        {"4k3/8/8/8/3pP3/8/8/4K3 w - - 0 1", "e4d5", "4k3/8/8/3P4/3p4/8/8/4K3 b - - 0 1"},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.coup);
        enCours.courante = convFENSansJournal(c.fen);
        const coup m = obtenirCoup(c.coup);
        const position apres = entrerCoup(avecPriseEnPassant(enCours.courante, m), m);
        EXPECT_EQ(textePosition(apres), textePosition(convFENSansJournal(c.apres)));
    }
}

// The positions of the game: a change of the side to move keeps every move
// before it for take-backs; repetitions count from a changed position on
// while the change stands, and from the set-up again once it is taken back or
// undone by a change back.
TEST_F(Fondation, HistoriqueChangementDeTrait)
{
    position p = convFENSansJournal(FEN_DEPART);
    initHistorique(p);
    for (const char* c : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
        p = *apresCoup(p, c);
        noterPosition(p);
    }
    ASSERT_EQ(positionsJouees().size(), 5u);
    changerTrait(p, BLANC);  // the side already to move: no change
    EXPECT_EQ(positionsJouees().size(), 5u);
    changerTrait(p, NOIR);
    EXPECT_EQ(p.trait, NOIR);
    ASSERT_EQ(positionsJouees().size(), 1u);
    EXPECT_EQ(positionsJouees().back().trait, NOIR);
    changerTrait(p, BLANC);  // back to the side play brought
    EXPECT_EQ(positionsJouees().size(), 5u);
    EXPECT_EQ(repetitionTriple(positionsJouees()), 0);  // the start twice so far

    changerTrait(p, NOIR);
    p = *apresCoup(p, "g8f6");
    noterPosition(p);
    EXPECT_EQ(positionsJouees().size(), 2u);
    position q;
    ASSERT_TRUE(reprendrePosition(q));  // back on the changed position
    EXPECT_EQ(q.trait, NOIR);
    EXPECT_EQ(positionsJouees().size(), 1u);
    ASSERT_TRUE(reprendrePosition(q));  // past it: the change is gone with it
    EXPECT_EQ(textePosition(q), textePosition(*apresCoup(*apresCoup(*apresCoup(convFENSansJournal(FEN_DEPART), "g1f3"), "g8f6"), "f3g1")));
    EXPECT_EQ(positionsJouees().size(), 4u);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(reprendrePosition(q));
    EXPECT_FALSE(reprendrePosition(q));  // never past the set-up
    EXPECT_EQ(textePosition(q), textePosition(convFENSansJournal(FEN_DEPART)));
}

// ======================================================== board dump

// The starting position's dump on stdout, byte for byte, and not in the log.
TEST_F(Fondation, VignetteDeDepartSurLEcranSeulement)
{
    position p = convFEN(FEN_DEPART);
    const std::string avant = journalEcrit();
    EXPECT_EQ(capturerEcran([&] { afficherPosition(p, 1); }), VIGNETTE_DEPART);
    EXPECT_EQ(journalEcrit(), avant);
}

// The same dump in the log, and nothing on stdout.
TEST_F(Fondation, VignetteDeDepartDansLeJournalSeulement)
{
    position p = convFEN(FEN_DEPART);
    EXPECT_EQ(capturerEcran([&] { afficherPosition(p, 0); }), "");
    EXPECT_EQ(journalEcrit(), VIGNETTE_VIDE + VIGNETTE_DEPART);
}

// Values of the four value lines of a dump, and those lines as printed.
struct casValeurs {
    int trait;
    int enPassant;
    float coups;
    int roque;
    const char* lignes;
};

// The empty board's colours and the four value lines.
TEST_F(Fondation, VignetteLignesDeValeurs)
{
    const casValeurs cas[] = {
        {0, 0, 0.0f, 0, "** Trait 0\n** En passant 0\n** Coups 0.0\n** Roque 0\n"},
        {-1, 0, 0.0f, 0, "** Trait -1\n** En passant 0\n** Coups 0.0\n** Roque 0\n"},
        {1, 5, 0.0f, 15, "** Trait 1\n** En passant 5\n** Coups 0.0\n** Roque 15\n"},
        {1, 0, 12.5f, 0, "** Trait 1\n** En passant 0\n** Coups 12.5\n** Roque 0\n"},
        {-1, 8, 50.0f, 16, "** Trait -1\n** En passant 8\n** Coups 50.0\n** Roque 16\n"},
    };
    const position vide = convFEN("8/8/8/8/8/8/8/8");
    for (const casValeurs& c : cas) {
        position p = vide;
        p.trait = static_cast<std::int16_t>(c.trait);
        p.enPassant = static_cast<std::int16_t>(c.enPassant);
        p.coups = c.coups;
        p.roque = static_cast<std::int16_t>(c.roque);
        EXPECT_EQ(capturerEcran([&] { afficherPosition(p, 1); }),
                  PLATEAU_VIDE + c.lignes);
    }
}

// A playing square that holds HORS shows as "$".
TEST_F(Fondation, VignetteMontreHorsSurUneCaseDeJeu)
{
    position p = convFEN("8/8/8/8/8/8/8/8 w");
    p.echiquier[1][1] = HORS;
    std::string attendu = PLATEAU_VIDE + "** Trait 1\n** En passant 0\n** Coups 0.0\n** Roque 0\n";
    attendu.replace(attendu.find("** 1   :"), 8, "** 1   $");
    EXPECT_EQ(capturerEcran([&] { afficherPosition(p, 1); }), attendu);
}

}  // namespace
