// test_hostile.cpp: hostile input through the real engine binary. Each case
// feeds one troublesome input (over-long lines, NUL and non-ASCII bytes,
// broken FEN texts, odd move words, out-of-range numbers, input that ends in
// the middle of a search), then a ping; the engine must answer the ping,
// exit with status 0 in time, report nothing on stderr, and close its log
// with the stop note.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "aides.hpp"
#include "moteur.hpp"

namespace {

using namespace aides;
using namespace std::chrono_literals;

// One hostile input; `attendue`, when not empty, is a line that must appear
// on standard output.
struct casHostile {
    std::string nom;
    std::string entree;
    std::string attendue;
};

// Lets a case's name read well in the test list.
std::ostream& operator<<(std::ostream& os, const casHostile& c) { return os << c.nom; }

// A text of n copies of one character.
std::string repete(char c, std::size_t n) { return std::string(n, c); }

// An input as a std::string, NUL bytes included.
template <std::size_t N>
std::string octets(const char (&texte)[N])
{
    return std::string(texte, N - 1);
}

// The table of cases.
std::vector<casHostile> casHostiles()
{
    std::vector<casHostile> t = {
        // line lengths around the 128-byte read buffer
        {"ligne_vide", "\n", ""},
        {"ligne_1", "x\n", ""},
        {"ligne_126", repete('a', 126) + "\n", ""},
        {"ligne_127", repete('a', 127) + "\n", ""},
        {"ligne_128", repete('a', 128) + "\n", ""},
        {"ligne_10000", repete('a', 10000) + "\n", ""},
        {"ligne_10000_sans_fin", repete('b', 10000), ""},
        {"ping_coupe_a_127", "ping " + repete('9', 200) + "\n", "pong " + repete('9', 122)},
        {"setboard_10000", "new\nsetboard " + repete('p', 10000) + "\nmoves\n", ""},
        {"coups_en_rafale", "new\nforce\n" + [] {
             std::string s;
             for (int i = 0; i < 300; ++i) s += i % 2 ? "g8f6\nf6g8\n" : "g1f3\nf3g1\n";
             return s;
         }(), ""},
        // NUL bytes and bytes above 127
        {"nul_dans_commande", octets("pi\0ng 5\n"), "pong 5"},
        {"nul_en_tete", octets("\0ping 5\n"), "pong 5"},
        {"nul_dans_coup", octets("new\nforce\ne2\0e4\nboard\n"), ""},
        {"nul_dans_fen", octets("new\nsetboard rnbqkbnr/pp\0pppppp/8 w\nmoves\n"), ""},
        {"octets_hauts", "\xc3\xa9\xff\x80\xfe\n", ""},
        {"octets_hauts_coup", "new\nforce\ne2e4\xff\n\xe9" "2e4\ne\xb2" "e4\n", "255"},
        {"octets_hauts_fen", "new\nsetboard \xff\xfe\x80rnbqk\xe9nr/8/8/8/8/8/8/RNBQKBNR w KQkq - 0 1\nmoves\ngo\n", ""},
        {"octets_hauts_nom", "name \xc3\xa9\xc3\xa8\xff\xfe\ncomputer\nname\n", ""},
        {"tabulations_retours", "ping\t7\r\nnew\r\n\tforce\n", ""},
        // FEN texts the reader must survive
        {"fen_rangee_trop_longue", "new\nforce\nsetboard rnbqkbnrRNBQKBNRppp/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nboard\nmoves\ngo\n", ""},
        {"fen_chiffres_enormes", "new\nforce\nsetboard 99999999/9/88888888/8/8/8/8/K6k w - - 0 1\nmoves\ngo\n", ""},
        {"fen_trop_de_rangees", "new\nforce\nsetboard 8/8/8/8/8/8/8/8/8/8/8/8/8/8/k7/K7 w - - 0 1\nboard\nmoves\ngo\n", ""},
        {"fen_barres_seules", "new\nsetboard " + repete('/', 100) + " w\nmoves\ngo\n", ""},
        {"fen_plusieurs_rois", "new\nforce\nsetboard kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w KQkq - 0 1\nmoves\ngo\n", ""},
        {"fen_sans_roi", "new\nforce\nsetboard 8/8/3q4/8/8/3Q4/8/8 w - - 0 1\nmoves\ngo\n", ""},
        {"fen_sans_roi_noir", "new\nforce\nsetboard 8/8/3q4/8/8/3Q4/8/4K3 b - - 0 1\nmoves\ngo\n", ""},
        {"fen_roques_sans_rois", "new\nforce\nsetboard 8/8/8/8/8/8/8/8 w KQkqKQkq e3 0 1\nmoves\ngo\n", ""},
        {"fen_pions_au_bord", "new\nforce\nsetboard PPPPPPPP/8/8/3k4/8/3K4/8/pppppppp b - - 0 1\nmoves\ngo\n", ""},
        {"fen_en_passant_hors", "new\nforce\nsetboard 4k3/8/8/3pP3/8/8/8/4K3 w - z9 0 1\nmoves\ne5d6\nboard\n", ""},
        {"fen_horloge_enorme", "new\nforce\nsetboard 4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999999 1\ngo\n", ""},
        {"fen_ordures", "new\nsetboard !@#$%^&*()_+{}|:<>?~`-=[];',./\ngo\nmoves\n", ""},
        {"fen_absente", "new\nforce\nsetboard\nboard\nmoves\ngo\n", ""},
        {"fen_vide", "new\nforce\nsetboard \nmoves\ngo\ne2e4\n", ""},
        {"fen_mat_deja", "new\nforce\nsetboard rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3\ngo\n", ""},
        // numbers out of range or missing
        {"sd_negatif", "new\nsd -5\ngo\n", ""},
        {"sd_enorme", "new\nsd 1000000\ngo\n", ""},
        {"sd_debordant", "new\nsd 99999999999999999999\ngo\n", ""},
        {"level_sans_arguments", "new\nlevel\ngo\n", ""},
        {"level_un_argument", "new\nlevel 40\ngo\n", ""},
        {"level_lettres", "new\nlevel a b c\ngo\n", ""},
        {"level_negatif", "new\nlevel -1 -99999999999 -5\ngo\n", ""},
        {"time_negatif", "new\ntime -100\ngo\n", ""},
        {"time_1e999", "new\ntime 1e999\ngo\n", ""},
        {"time_enorme", "new\ntime " + repete('9', 100) + "\ngo\n", ""},
        {"st_negatif", "new\nst -1\ngo\n", ""},
        {"st_zero", "new\nst 0\ngo\n", ""},
        {"st_aux_bornes", "new\nst 2147483647\nsd 3\ngo\nforce\nst -2147483648\ngo\n", ""},
        {"level_aux_bornes", "new\nlevel 2147483647 2147483647 2147483647\nsd 3\ngo\nforce\n"
                             "level -2147483648 -2147483648 -2147483648\ngo\n", ""},
        {"time_aux_bornes", "new\nsd 3\ntime 99999999999999999999\ngo\nforce\ntime -99999999999999999999\ngo\n", ""},
        {"otim_ordures", "otim\notim abc\notim -1e999\n", ""},
        {"ping_long", "ping 99999999999\n", "pong 99999999999"},
        {"ping_negatif", "ping -5\n", "pong -5"},
        {"ping_vide", "ping\n", "pong 0"},
        {"ping_suffixe", "ping 12abc\n", "pong 12"},
        {"result_ordures", "new\nresult\nresult 2-0 {?}\nresult 1-0\ngo\n", ""},
        // commands before any "new"
        {"avant_new", "go\ne2e4\nmoves\nboard\nblack\ngo\nwhite\nforce\nresult 1-0\n", ""},
        {"avant_new_setboard", "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\ngo\n", ""},
        // a search cut short by commands that change the game
        {"changements_pendant_recherche",
         "new\nsd 20\ngo\nforce\ngo\nnew\nwhite\ngo\nsetboard " + std::string(FEN_DEPART) + "\ngo\ne7e5\nblack\ngo\n", ""},
    };

    // move words of every length 0..8 and promotion letters the reader does
    // not know, on a board where a7a8 is a promotion
    const std::string promotion = "new\nforce\nsetboard 4k3/P7/8/8/8/8/8/4K3 w - - 0 1\n";
    const std::string mot = "a7a8qqqq";
    for (std::size_t n = 0; n <= mot.size(); ++n)
        t.push_back({"coup_longueur_" + std::to_string(n), promotion + " " + mot.substr(0, n) + "\n" +
                                                               mot.substr(0, n) + "\nboard\n",
                     ""});
    for (const char* lettre : {"k", "x", "Q", "1", "\x7f"}) {
        const std::string code = std::to_string(static_cast<unsigned char>(lettre[0]));
        t.push_back({"promotion_" + code, promotion + "a7a8" + lettre + "\nboard\n", code});
    }
    t.push_back({"coup_avec_couleur", "new\nsd 2\ne2e4x\n", "120"});
    return t;
}

class Hostile : public ::testing::TestWithParam<casHostile> {};

// The engine survives the input, answers the ping after it, and exits cleanly
// at the end of its input.
TEST_P(Hostile, RepondEtSArreteProprement)
{
    const casHostile& c = GetParam();
    const sortieMoteur r = lancerMoteur(c.entree + "\nping 4242\n", 60s);

    EXPECT_FALSE(r.expire) << "the engine had to be killed";
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(("\n" + r.sortie).find("\npong 4242\n"), std::string::npos) << r.sortie.substr(0, 2000);
    if (!c.attendue.empty()) {
        EXPECT_NE(("\n" + r.sortie).find("\n" + c.attendue + "\n"), std::string::npos)
            << r.sortie.substr(0, 2000);
    }
    for (const char* rapport : {"Sanitizer", "runtime error", "ERROR"})
        EXPECT_EQ(r.erreurs.find(rapport), std::string::npos) << r.erreurs;
    EXPECT_EQ(r.journal.rfind(NOTE_DEPART, 0), 0u);
    EXPECT_TRUE(finitParArret(r.journal)) << "the log does not end with the stop note";
}

INSTANTIATE_TEST_SUITE_P(Entrees, Hostile, ::testing::ValuesIn(casHostiles()),
                         [](const ::testing::TestParamInfo<casHostile>& i) { return i.param.nom; });

// A line ends at its line feed whatever bytes it holds: a NUL byte inside it
// is dropped, and nothing after it is lost, cut into a line of its own or
// glued to the next line; the log gets each line whole, with its line end.
TEST(HostileNul, UneLigneFinitASonSautDeLigne)
{
    const struct {
        const char* nom;
        std::string entree;
        std::vector<std::string> sorties;  // stdout line by line, from the end of the greeting "uci" gets
        std::vector<std::string> recues;   // the log's entries of received lines
    } cas[] = {
        {"xboard", octets("xboard\nping 1\0\npi\0ng 2\nping\0 3\n\0\0\nping 4\n"),
         {"pong 1", "pong 2", "pong 3", "pong 4"},
         {"-> xboard", "-> ping 1", "-> ping 2", "-> ping 3", "-> ping 4"}},
        {"UCI", octets("uci\nis\0ready\nisready\n\0isready\0\n"),
         {"uciok", "readyok", "readyok", "readyok"},
         {"-> uci", "-> isready", "-> isready", "-> isready"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const sortieMoteur r = lancerMoteur(c.entree, 30s);
        EXPECT_EQ(r.code, 0);
        std::vector<std::string> lignes = decouper(r.sortie);
        const auto accueil = std::find(lignes.begin(), lignes.end(), "uciok");
        if (accueil != lignes.end()) lignes.erase(lignes.begin(), accueil);
        EXPECT_EQ(lignes, c.sorties) << r.sortie;
        EXPECT_EQ(lignesCommencant(r.journal, "-> "), c.recues) << r.journal;
        EXPECT_EQ(r.journal.find('\0'), std::string::npos);
    }
}

// Numbers at the ends of their range, or past them, in each word of "go" and
// in "setoption": each is bounded as it is read, before any arithmetic (the
// sanitizer build stops at the first that would overflow), and the "go" still
// gets one bestmove; a value out of an option's range gets an info line.
TEST(HostileNombres, GoEtOptionsAuxBornes)
{
    const struct {
        const char* commande;
        int informations;  // info string lines it gets
    } cas[] = {
        {"go mate 1073741824", 0},
        {"go mate 2147483647", 0},
        {"go mate 99999999999999999999", 0},
        {"go mate -2147483648", 0},
        {"go depth 2147483647", 0},
        {"go depth -99999999999", 0},
        {"go nodes 99999999999999999999", 0},
        {"go movetime 2147483647", 0},
        {"go movetime -2147483648", 0},
        {"go wtime 2147483647 btime 2147483647 winc 2147483647 binc 2147483647 movestogo 2147483647", 0},
        {"go wtime -2147483648 btime -1 winc -99999999999 binc -5 movestogo -7", 0},
        {"go wtime 1 btime 1 movestogo 2147483647", 0},
        {"go wtime 99999999999999999999 btime 0 winc 99999999999999999999 movestogo 99999999999999999999", 0},
        {"setoption name Move Overhead value 2147483647\ngo movetime 1", 1},
        {"setoption name Move Overhead value -2147483648\ngo wtime 1 btime 1", 1},
        {"setoption name Move Overhead value 99999999999999999999\ngo movetime 99999999999999999999", 1},
        {"setoption name Move Overhead value 5000\ngo movetime 1", 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.commande);
        const sortieMoteur r =
            lancerMoteur(std::string("uci\nposition startpos\n") + c.commande + "\nstop\nisready\nquit\n", 60s);
        EXPECT_FALSE(r.expire);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(lignesCommencant(r.sortie, "bestmove ").size(), 1u) << r.sortie;
        EXPECT_EQ(lignesCommencant(r.sortie, "readyok").size(), 1u) << r.sortie;
        EXPECT_EQ(lignesCommencant(r.sortie, "info string").size(), static_cast<std::size_t>(c.informations))
            << r.sortie;
        EXPECT_EQ(r.erreurs, "");
    }
}

// Input that ends while a search runs: the engine stops the search, writes
// the stop note and exits with status 0, without waiting for the search.
TEST(HostileArret, FinDEntreePendantUneRecherche)
{
    sessionMoteur s;
    s.envoyer("new");
    s.envoyer("sd 8");
    s.envoyer("go");
    EXPECT_NE(s.attendreLigne("1 ", 30s), "") << "no thinking line: the search did not start";
    s.envoyer("ping 5");
    EXPECT_EQ(s.attendreLigne("pong", 30s), "pong 5");
    EXPECT_EQ(s.fermer(30s), 0);
    EXPECT_TRUE(finitParArret(s.journal())) << s.journal();
}

// "quit" while a deep search runs ends the engine at once, and no line after
// it is read.
TEST(HostileArret, QuitPendantUneRecherche)
{
    const sortieMoteur r = lancerMoteur("new\nsd 20\ngo\nping 6\nquit\nping 7\n", 60s);
    EXPECT_FALSE(r.expire);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.sortie.find("pong 6\n"), std::string::npos);
    EXPECT_EQ(r.sortie.find("pong 7"), std::string::npos);
    EXPECT_TRUE(finitParArret(r.journal)) << r.journal.substr(0, 2000);
}

}  // namespace
