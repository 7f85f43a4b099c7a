// test_uci.cpp: the UCI front end through the engine binary: the handshake,
// positions with their moves, each kind of "go", "stop", "isready" and "quit"
// during a search, a finished game at the root, hostile "position" lines, and
// that an xboard session never turns into a UCI one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "aides.hpp"
#include "moteur.hpp"
#include "partie.hpp"

namespace {

using namespace std::chrono_literals;
using namespace aides;

// Reads a session's lines up to the next "bestmove" and returns them.
std::vector<std::string> jusquAuMeilleurCoup(sessionMoteur& s)
{
    const std::size_t debut = s.sortie().size();
    const std::string fin = s.attendreLigne("bestmove", 60s);
    std::vector<std::string> lignes = decouper(s.sortie().substr(debut));
    EXPECT_FALSE(fin.empty()) << s.sortie();
    while (!lignes.empty() && lignes.back().rfind("bestmove", 0) != 0) lignes.pop_back();
    return lignes;
}

// Returns the move of a "bestmove" line (its second word).
std::string coupDe(const std::string& meilleur)
{
    const std::vector<std::string> m = motsDe(meilleur);
    return m.size() >= 2 && m[0] == "bestmove" ? m[1] : "";
}

// The words of an "info depth" line, keyed by the word that names each.
struct infoUci {
    int profondeur = -1;
    std::string score;  // "cp 25" or "mate -2"
    long long noeuds = -1;
    long long temps = -1;
    std::vector<std::string> pv;
};

// Reads "info depth D score cp|mate S nodes N time T nps X pv m...".
std::optional<infoUci> lireInfo(const std::string& ligne)
{
    const std::vector<std::string> m = motsDe(ligne);
    if (m.size() < 13 || m[0] != "info" || m[1] != "depth" || m[3] != "score" || m[6] != "nodes" ||
        m[8] != "time" || m[10] != "nps" || m[12] != "pv" || (m[4] != "cp" && m[4] != "mate"))
        return std::nullopt;
    infoUci i;
    i.profondeur = std::stoi(m[2]);
    i.score = m[4] + " " + m[5];
    i.noeuds = std::stoll(m[7]);
    i.temps = std::stoll(m[9]);
    i.pv.assign(m.begin() + 13, m.end());
    return i;
}

// The handshake, then a position with moves searched to a fixed depth: one
// info line per depth, in order, each line of play legal from the position,
// and the best move the first move of the last line.
TEST(Uci, PoigneeDeMainEtProfondeurFixe)
{
    sessionMoteur s;
    s.envoyer("uci");
    EXPECT_EQ(s.attendreLigne("", 10s), "id name Orvanelle 0.4.2.0.2");
    EXPECT_EQ(s.attendreLigne("", 10s).rfind("id author ", 0), 0u);
    EXPECT_EQ(s.attendreLigne("", 10s), "option name Move Overhead type spin default 100 min 0 max 5000");
    EXPECT_EQ(s.attendreLigne("", 10s), "option name Ponder type check default false");
    EXPECT_EQ(s.attendreLigne("", 10s), "option name Threads type spin default 1 min 1 max 64");
    EXPECT_EQ(s.attendreLigne("", 10s), "uciok");
    s.envoyer("isready");
    EXPECT_EQ(s.attendreLigne("", 10s), "readyok");
    s.envoyer("ucinewgame");
    s.envoyer("position startpos moves e2e4 e7e5 g1f3");
    s.envoyer("go depth 4");
    const std::vector<std::string> lignes = jusquAuMeilleurCoup(s);
    ASSERT_EQ(lignes.size(), 5u);
    position racine = convFENSansJournal(FEN_DEPART);
    for (const char* m : {"e2e4", "e7e5", "g1f3"}) racine = *apresCoup(racine, m);
    for (int d = 1; d <= 4; ++d) {
        const std::optional<infoUci> i = lireInfo(lignes[static_cast<std::size_t>(d - 1)]);
        ASSERT_TRUE(i.has_value()) << lignes[static_cast<std::size_t>(d - 1)];
        EXPECT_EQ(i->profondeur, d);
        EXPECT_EQ(i->score.rfind("cp ", 0), 0u);
        EXPECT_EQ(static_cast<int>(i->pv.size()), d);
        position p = racine;
        for (const std::string& m : i->pv) {
            std::optional<position> q = apresCoup(p, m);
            ASSERT_TRUE(q.has_value()) << m << " in " << lignes[static_cast<std::size_t>(d - 1)];
            p = *q;
        }
        if (d == 4) {
            // the move, and the reply the line expects
            EXPECT_EQ(lignes[4], "bestmove " + i->pv[0] + " ponder " + i->pv[1]);
        }
    }
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(10s), 0);
    // the log holds every line received and sent
    const std::string journal = s.journal();
    EXPECT_NE(journal.find("-> go depth 4\n"), std::string::npos);
    EXPECT_NE(journal.find("<- " + lignes[4] + "\n"), std::string::npos);
}

// Scores from the side to move's view, mates in moves: a mate in one for
// either side to move, and the side to move mated in one.
TEST(Uci, ScoresDuPointDeVueDuTrait)
{
    struct cas {
        const char* fen;
        const char* score;
        const char* coup;  // the best move, or "" when any
    };
    const cas tous[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "mate 1", "a1a8"},
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "mate 1", "a8a1"},
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", "mate -1", "a8b8"},  // the only move, then Rh8 mates
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "cp 900", ""},
        {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", "cp -900", ""},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(c.fen);
        sessionMoteur s;
        for (const std::string& l : {std::string("uci"), std::string("position fen ") + c.fen, std::string("go depth 3")})
            s.envoyer(l);
        const std::vector<std::string> lignes = jusquAuMeilleurCoup(s);
        ASSERT_GE(lignes.size(), 2u);
        const std::optional<infoUci> i = lireInfo(lignes[lignes.size() - 2]);
        ASSERT_TRUE(i.has_value());
        EXPECT_EQ(i->score, c.score);
        if (*c.coup) {
            EXPECT_EQ(coupDe(lignes.back()), c.coup);
        }
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(10s), 0);
    }
}

// "go movetime" and "go wtime ..." end by themselves within the clock; "go
// infinite" waits for "stop" (answering "isready" meanwhile) and then gives the
// move of its last finished iteration; "quit" during a search gives its
// "bestmove" and ends.
TEST(Uci, TempsInfiniEtStop)
{
    sessionMoteur s;
    for (const char* l : {"uci", "position fen " "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "go movetime 300"})
        s.envoyer(l);
    std::vector<std::string> lignes = jusquAuMeilleurCoup(s);
    ASSERT_GE(lignes.size(), 2u);
    s.envoyer("go wtime 2000 btime 2000 winc 0 binc 0 movestogo 10");
    lignes = jusquAuMeilleurCoup(s);
    ASSERT_GE(lignes.size(), 2u);
    const std::optional<infoUci> dernier = lireInfo(lignes[lignes.size() - 2]);
    ASSERT_TRUE(dernier.has_value());
    EXPECT_LT(dernier->temps, 2000) << "past the engine's whole clock";

    s.envoyer("position startpos");
    s.envoyer("go infinite");
    ASSERT_FALSE(s.attendreLigne("info depth 4 ", 60s).empty());
    s.envoyer("isready");
    EXPECT_EQ(s.attendreLigne("readyok", 10s), "readyok");
    const std::size_t avant = s.sortie().size();
    s.envoyer("stop");
    const std::string meilleur = s.attendreLigne("bestmove", 20s);
    ASSERT_FALSE(meilleur.empty());
    // the move is the first of the last info line before it
    std::optional<infoUci> derniere;
    for (const std::string& l : decouper(s.sortie()))
        if (std::optional<infoUci> i = lireInfo(l)) derniere = i;
    ASSERT_TRUE(derniere.has_value());
    EXPECT_EQ(coupDe(meilleur), derniere->pv[0]);
    EXPECT_EQ(lignesCommencant(s.sortie().substr(avant), "bestmove").size(), 1u);

    // "quit" during a search: its "bestmove" first, as for any command that
    // ends the search
    s.envoyer("go infinite");
    ASSERT_FALSE(s.attendreLigne("info depth 3 ", 60s).empty());
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(20s), 0);
    EXPECT_EQ(lignesCommencant(s.sortie(), "bestmove").size(), 4u);
}

// Exactly one "bestmove" for each "go": also when the game is over at the
// root ("(none)"), when "stop" comes before the end of a depth-1 search or after
// the search is over, and when a "position" or a "go" comes while one runs.
TEST(Uci, UnMeilleurCoupParGo)
{
    sessionMoteur s;
    for (const char* l :
         {"uci", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3",                   // stalemate
          "position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "go infinite", "stop",  // mated
          "position startpos", "go depth 2", "stop", "stop", "go infinite", "position startpos moves d2d4",
          "go infinite", "go depth 1", "isready"})
        s.envoyer(l);
    std::vector<std::string> meilleurs;
    for (int i = 0; i < 6; ++i) {
        meilleurs.push_back(s.attendreLigne("bestmove", 30s));
        ASSERT_FALSE(meilleurs.back().empty()) << s.sortie();
    }
    s.lireDisponible(300ms);
    ASSERT_EQ(lignesCommencant(s.sortie(), "bestmove").size(), 6u) << s.sortie();
    EXPECT_EQ(meilleurs[0], "bestmove (none)");
    EXPECT_EQ(meilleurs[1], "bestmove (none)");
    const position apresD4 = *apresCoup(convFENSansJournal(FEN_DEPART), "d2d4");
    for (std::size_t i = 2; i < 6; ++i) {
        const position& ou = i < 4 ? convFENSansJournal(FEN_DEPART) : apresD4;
        EXPECT_TRUE(coupLegal(ou, coupDe(meilleurs[i])).has_value()) << meilleurs[i];
    }
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(10s), 0);
}

// A "position" line is read whole however long it is (it grows with the
// game), unlike an xboard line, which is read 127 characters at a time.
TEST(Uci, LongueLignePosition)
{
    position p = convFENSansJournal(FEN_DEPART);
    std::string ligne = "position startpos moves";
    for (int i = 0; i < 70; ++i) {
        const std::vector<coup> legaux = coupsLegaux(p);
        if (legaux.empty()) break;
        const coup c = legaux[static_cast<std::size_t>(i * 7) % legaux.size()];
        ligne += ' ';
        ligne += texteCoup(c);
        p = *apresCoup(p, texteCoup(c));
    }
    ASSERT_GT(ligne.size(), 300u);
    sessionMoteur s;
    for (const std::string& l : {std::string("uci"), ligne, std::string("go depth 1")}) s.envoyer(l);
    const std::vector<std::string> lignes = jusquAuMeilleurCoup(s);
    ASSERT_FALSE(lignes.empty());
    EXPECT_TRUE(coupLegal(p, coupDe(lignes.back())).has_value()) << lignes.back();
    for (const std::string& l : lignes) EXPECT_NE(l.rfind("info string", 0), 0u) << l;
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(10s), 0);
    EXPECT_NE(s.journal().find("-> " + ligne + "\n"), std::string::npos);
}

// Hostile "position" lines: an info line at most, the position kept sound,
// and "go" then still answers with a legal move or "(none)".
TEST(Uci, LignesPositionHostiles)
{
    struct cas {
        const char* ligne;
        const char* fen;    // the position the search must then play in
        bool info;          // an info line is expected
    };
    const cas tous[] = {
        {"position", FEN_DEPART, true},
        {"position foo", FEN_DEPART, true},
        {"position startpos moves", FEN_DEPART, false},
        {"position startpos moves e2e5 e2e4", FEN_DEPART, true},                 // illegal first move
        {"position startpos moves e2e4 e7e5 e1g1", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", true},
        {"position startpos  moves  e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", false},
        {"position fen k7/2P5/1K6/8/8/8/8/8 w - - 0 1 moves c7c8Q", nullptr, false},  // mated by the new queen
        // FEN texts that cannot be played from: refused, the position stays
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", FEN_DEPART, true},  // no king
        {"position fen xyz", FEN_DEPART, true},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FEN_DEPART, true},  // 9 ranks
        {"position fen rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FEN_DEPART, true},
        {"position fen k7/8/8/8/8/8/8/K6r b - - 0 1", FEN_DEPART, true},  // the side not to move in check
        {"position fen 4k3/8/8/8/8/8/8/P3K3 w - - 0 1", FEN_DEPART, true},  // a pawn on its first rank
        // words where "moves" should be: passed over
        {"position startpos e2e4", FEN_DEPART, true},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 e1g1", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", true},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - moves e1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1", false},
        {"position startpos moves e2e4 \xff\xfe a7a6", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", true},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(c.ligne);
        sessionMoteur s;
        for (const char* l : {"uci", c.ligne, "go depth 2"}) s.envoyer(l);
        const std::vector<std::string> lignes = jusquAuMeilleurCoup(s);
        ASSERT_FALSE(lignes.empty());
        bool info = false;
        for (const std::string& l : lignes) info = info || l.rfind("info string", 0) == 0;
        EXPECT_EQ(info, c.info);
        if (c.fen == nullptr) {
            EXPECT_EQ(lignes.back(), "bestmove (none)");
        } else {
            EXPECT_TRUE(coupLegal(convFENSansJournal(c.fen), coupDe(lignes.back())).has_value()) << lignes.back();
        }
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(10s), 0);
        EXPECT_EQ(s.erreurs(), "");
    }
}

// Seconds since a time point.
double depuis(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// A middlegame where each iteration takes a while.
constexpr const char* MILIEU = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";

// Each limit of "go" through the binary, with what must hold of its answer:
// how soon the bestmove may come (a lower bound holds on a loaded machine; the
// upper bounds are generous, the times are printed), the last info line's
// depth and node count, the root move, and one bestmove for the go.
TEST(Uci, ChaqueLimiteDuGo)
{
    struct cas {
        const char* nom;
        const char* fen;
        std::string go;
        double auPlusTot;      // seconds the bestmove may not come before
        double auPlusTard;     // generous bound
        int profondeur;        // the last info's depth, 0: any
        int profondeurMin;     // at least this depth
        long long noeudsMax;   // the last info's node count at most, 0: any
        const char* coup;      // the move, "" any
    };
    const std::vector<cas> tous = {
        {"movetime", MILIEU, "go movetime 500", 0.39, 10, 0, 0, 0, ""},  // less the Move Overhead, 100 ms
        {"a clock, sudden death", MILIEU, "go wtime 10000 btime 10000", 0.0, 10, 0, 1, 0, ""},
        {"a clock with increment", MILIEU, "go wtime 2000 btime 2000 winc 500 binc 500", 0.0, 2, 0, 1, 0, ""},
        {"a clock, one move to the control", MILIEU, "go wtime 1000 btime 1000 movestogo 1", 0.0, 1, 0, 1, 0, ""},
        {"depth alone", MILIEU, "go depth 3", 0.0, 30, 3, 3, 0, ""},
        {"no limit at all: the depth of new", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "go", 0.0, 60, 5, 5, 0, ""},
        {"nodes", MILIEU, "go nodes 5000", 0.0, 30, 0, 1, 5000, ""},
        {"nodes below the first look at the clock", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "go nodes 300", 0.0, 30, 0, 1, 300, ""},
        {"mate 1", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go mate 1", 0.0, 30, 2, 2, 0, "a1a8"},
        {"mate 2", "7k/8/8/6K1/8/8/8/R7 w - - 0 1", "go mate 2", 0.0, 60, 4, 4, 0, "g5g6"},
        {"searchmoves", FEN_DEPART, "go depth 3 searchmoves a2a3", 0.0, 30, 3, 3, 0, "a2a3"},
        {"searchmoves first", FEN_DEPART, "go searchmoves h2h4 depth 2", 0.0, 30, 2, 2, 0, "h2h4"},
        {"tabs between words", FEN_DEPART, "go\tdepth\t1", 0.0, 30, 1, 1, 0, ""},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(c.nom);
        sessionMoteur s;
        for (const std::string& l : {std::string("uci"), std::string("position fen ") + c.fen}) s.envoyer(l);
        const auto debut = std::chrono::steady_clock::now();
        s.envoyer(c.go);
        const std::vector<std::string> lignes = jusquAuMeilleurCoup(s);
        const double secondes = depuis(debut);
        ASSERT_FALSE(lignes.empty());
        std::printf("[ go       ] %-34s %.3f s  %s\n", c.go.c_str(), secondes, lignes.back().c_str());
        EXPECT_GE(secondes, c.auPlusTot);
        EXPECT_LE(secondes, c.auPlusTard);
        std::optional<infoUci> derniere;
        for (const std::string& l : lignes)
            if (std::optional<infoUci> i = lireInfo(l)) derniere = i;
        ASSERT_TRUE(derniere.has_value());
        if (c.profondeur) {
            EXPECT_EQ(derniere->profondeur, c.profondeur);
        }
        EXPECT_GE(derniere->profondeur, c.profondeurMin);
        if (c.noeudsMax) {
            EXPECT_LE(derniere->noeuds, c.noeudsMax);
        }
        if (*c.coup) {
            EXPECT_EQ(coupDe(lignes.back()), c.coup);
        }
        EXPECT_EQ(coupDe(lignes.back()), derniere->pv[0]);
        if (std::string(c.nom).rfind("searchmoves", 0) == 0) {
            for (const std::string& l : lignes) {
                const std::optional<infoUci> i = lireInfo(l);
                if (i) {
                    EXPECT_EQ(i->pv[0], c.coup) << l;
                }
            }
        }
        if (std::string(c.nom).rfind("mate", 0) == 0) {
            EXPECT_EQ(derniere->score, std::string("mate ") + c.nom[5]);
        }
        s.envoyer("isready");
        EXPECT_EQ(s.attendreLigne("readyok", 20s), "readyok");
        EXPECT_EQ(lignesCommencant(s.sortie(), "bestmove").size(), 1u);
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(20s), 0);
    }
}

// Pondering: "go ponder" sends no bestmove, however long, until "ponderhit"
// (then its clock runs, and the move comes within it) or "stop".
TEST(Uci, ReflexionAnticipee)
{
    for (const char* fin : {"ponderhit", "stop"}) {
        SCOPED_TRACE(fin);
        sessionMoteur s;
        for (const std::string& l : {std::string("uci"), std::string("setoption name Ponder value true"),
                                     std::string("position fen ") + MILIEU,
                                     std::string("go ponder wtime 2000 btime 2000 winc 100 binc 100")})
            s.envoyer(l);
        ASSERT_FALSE(s.attendreLigne("info depth 3 ", 30s).empty());
        s.lireDisponible(std::chrono::milliseconds(800));  // past the whole soft limit of that clock
        EXPECT_TRUE(lignesCommencant(s.sortie(), "bestmove").empty()) << "a bestmove while pondering";
        const auto debut = std::chrono::steady_clock::now();
        s.envoyer(fin);
        const std::string meilleur = s.attendreLigne("bestmove", 30s);
        std::printf("[ ponder   ] %s: %s after %.3f s\n", fin, meilleur.c_str(), depuis(debut));
        EXPECT_FALSE(meilleur.empty());
        EXPECT_LE(depuis(debut), 10.0);
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(20s), 0);
        EXPECT_EQ(lignesCommencant(s.sortie(), "bestmove").size(), 1u);
    }
}

// The last info line before "bestmove" gives the whole search's totals, as
// an interface reads them: after "go nodes N" about N nodes, after "go
// movetime T" about T less the Move Overhead (the engine's own measure, so
// it holds under load); its depth and line those of the last finished
// iteration, whose move is played.
TEST(Uci, DerniereInfoDonneLesTotaux)
{
    struct cas {
        std::string go;
        long long noeudsMin, noeudsMax;  // the last info's count; 0: any
        long long tempsMin;               // the last info's time at least, milliseconds
    };
    const cas tous[] = {
        {"go nodes 100000", 100000, 101000, 0},
        {"go nodes 1000000", 1000000, 1010000, 0},
        {"go movetime 1000", 0, 0, 1000 - 100 - 5},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(c.go);
        sessionMoteur s;
        for (const std::string& l : {std::string("uci"), std::string("position fen ") + MILIEU, c.go}) s.envoyer(l);
        const std::vector<std::string> lignes = jusquAuMeilleurCoup(s);
        std::vector<infoUci> infos;
        for (const std::string& l : lignes)
            if (std::optional<infoUci> i = lireInfo(l)) infos.push_back(*i);
        ASSERT_GE(infos.size(), 2u) << s.sortie();
        const infoUci& derniere = infos.back();
        std::printf("[ totaux   ] %-18s %s\n", c.go.c_str(), lignes[lignes.size() - 2].substr(0, 70).c_str());
        if (c.noeudsMax) {
            EXPECT_GE(derniere.noeuds, c.noeudsMin);
            EXPECT_LE(derniere.noeuds, c.noeudsMax);
        }
        EXPECT_GE(derniere.temps, c.tempsMin);
        // the search went on past its last finished iteration: the totals
        // come after that iteration's line, with its depth and line
        const infoUci& iteration = infos[infos.size() - 2];
        EXPECT_GT(derniere.noeuds, iteration.noeuds);
        EXPECT_EQ(derniere.profondeur, iteration.profondeur);
        EXPECT_EQ(derniere.pv, iteration.pv);
        EXPECT_EQ(coupDe(lignes.back()), derniere.pv[0]);
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(20s), 0);
    }
}

// A ponder that has run past the whole time of its clock (the hard limit of
// 60 s in sudden death is 3/40 of it, 4.5 s; the ponder lasts 5 s): the time
// spent pondering counts, so on ponderhit the move comes at once, well
// within a third of the soft limit (1.5 s), not after a new budget.
TEST(Uci, ReflexionLongueCompteSurPonderhit)
{
    sessionMoteur s;
    for (const std::string& l : {std::string("uci"), std::string("setoption name Ponder value true"),
                                 std::string("position fen ") + MILIEU,
                                 std::string("go ponder wtime 60000 btime 60000")})
        s.envoyer(l);
    ASSERT_FALSE(s.attendreLigne("info depth 3 ", 30s).empty());
    s.lireDisponible(5s);
    ASSERT_TRUE(lignesCommencant(s.sortie(), "bestmove").empty()) << "a bestmove while pondering";
    const auto debut = std::chrono::steady_clock::now();
    s.envoyer("ponderhit");
    const std::string meilleur = s.attendreLigne("bestmove", 30s);
    const double secondes = depuis(debut);
    std::printf("[ ponder   ] after 5 s: %s %.3f s after ponderhit\n", meilleur.c_str(), secondes);
    ASSERT_FALSE(meilleur.empty());
    EXPECT_LT(secondes, 0.5);
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(20s), 0);
}

// One move to search on a clock: that move after depth 1, not a search of
// the clock's share (which goes ten plies deep in the first position).
TEST(Uci, UnSeulCoupJoueAussitot)
{
    struct cas {
        const char* fen;
        const char* go;
        const char* coup;
    };
    const cas tous[] = {
        {"5r1k/8/2p5/3pP3/4K3/8/8/2br4 w - d6 0 2", "go wtime 300000 btime 300000", "e5d6"},
        {FEN_DEPART, "go wtime 300000 btime 300000 winc 2000 binc 2000 searchmoves g1f3", "g1f3"},
    };
    for (const cas& c : tous) {
        SCOPED_TRACE(c.fen);
        sessionMoteur s;
        for (const std::string& l : {std::string("uci"), std::string("position fen ") + c.fen, std::string(c.go)})
            s.envoyer(l);
        const std::vector<std::string> lignes = jusquAuMeilleurCoup(s);
        ASSERT_EQ(lignesCommencant(s.sortie(), "info depth").size(), 1u) << s.sortie();
        const std::optional<infoUci> i = lireInfo(lignes[lignes.size() - 2]);
        ASSERT_TRUE(i.has_value()) << s.sortie();
        EXPECT_EQ(i->profondeur, 1);
        EXPECT_LT(i->noeuds, 100);
        EXPECT_EQ(lignes.back(), std::string("bestmove ") + c.coup);
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(20s), 0);
    }
}

// White space as the protocol allows: leading, trailing, tabs, several spaces;
// a first line of spaces and "   uci" still opens the session; a word UCI
// does not know before "uci" does not make it an xboard session.
TEST(Uci, EspacesEtPremiereLigne)
{
    const sortieMoteur r = lancerMoteur("   \n   uci  \n  isready\n\tisready\t\nisready   \n"
                                        "position   startpos   moves  e2e4\ngo\tdepth\t1\nquit\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.sortie.find("uciok\n"), std::string::npos) << r.sortie;
    EXPECT_EQ(lignesCommencant(r.sortie, "readyok").size(), 3u) << r.sortie;
    EXPECT_EQ(lignesCommencant(r.sortie, "bestmove").size(), 1u) << r.sortie;
    EXPECT_EQ(r.sortie.find("info string"), std::string::npos) << r.sortie;
    const sortieMoteur avant = lancerMoteur("isready\nuci\nisready\nquit\n");
    EXPECT_NE(avant.sortie.find("uciok\n"), std::string::npos) << avant.sortie;
    EXPECT_EQ(lignesCommencant(avant.sortie, "readyok").size(), 1u) << avant.sortie;
}

// The end of the input while a search runs: its bestmove, then the engine
// ends. A root where the game is over: its score, then "bestmove (none)",
// at once on "quit", else after half a second.
TEST(Uci, FinDEntreeEtRacineFinie)
{
    const sortieMoteur r = lancerMoteur(std::string("uci\nposition fen ") + MILIEU + "\ngo infinite\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(lignesCommencant(r.sortie, "bestmove").size(), 1u) << r.sortie;
    EXPECT_TRUE(finitParArret(r.journal));
    struct cas {
        const char* fen;
        const char* info;
    };
    for (const cas& c : {cas{"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "info depth 0 score mate 0"},
                         cas{"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"}}) {
        const sortieMoteur f = lancerMoteur(std::string("uci\nposition fen ") + c.fen + "\ngo depth 3\nquit\n");
        const std::vector<std::string> l = decouper(f.sortie);
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l[l.size() - 2], c.info);
        EXPECT_EQ(l.back(), "bestmove (none)");
    }
    // left alone, the answer waits half a second: an interface that asks
    // after its own end of the game has shown that end by then
    sessionMoteur s;
    for (const char* l : {"uci", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) s.envoyer(l);
    const auto debut = std::chrono::steady_clock::now();
    s.envoyer("go wtime 60000 btime 60000");
    EXPECT_EQ(s.attendreLigne("bestmove", 20s), "bestmove (none)");
    EXPECT_GE(depuis(debut), 0.45);
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(20s), 0);
}

// Options: listed at "uci", set by "setoption" in any letter case; a wrong
// value or name gets an info line; Move Overhead shortens "movetime".
TEST(Uci, Options)
{
    const sortieMoteur r = lancerMoteur("uci\nsetoption name move overhead value 400\nsetoption name Ponder value maybe\n"
                                        "setoption name Hash value 16\nsetoption name Move Overhead value -3\n"
                                        "position startpos\ngo movetime 1000\nisready\nquit\n");
    EXPECT_EQ(lignesCommencant(r.sortie, "info string").size(), 3u) << r.sortie;
    std::optional<infoUci> derniere;
    for (const std::string& l : decouper(r.sortie))
        if (std::optional<infoUci> i = lireInfo(l)) derniere = i;
    ASSERT_TRUE(derniere.has_value());
    EXPECT_LT(derniere->temps, 1000 - 400 + 50) << "the overhead was not kept back";
}

// A spin option takes a whole number and nothing else: a value with trailing
// text, a fraction, no digits or none at all gets an info line and the option
// keeps its value. Move Overhead is kept at 400, and "go movetime 400" then
// leaves no time for more than the first iteration, whatever the machine.
TEST(Uci, ValeurDOptionMalFormeeGardeLAncienne)
{
    const char* valeurs[] = {" value abc", " value 300abc", " value 12.5", " value", "", " value 3 00",
                             " value 0x10", " value -", " value 99999999999999999999"};
    for (const char* v : valeurs) {
        SCOPED_TRACE(v);
        const sortieMoteur r =
            lancerMoteur(std::string("uci\nsetoption name Move Overhead value 400\nsetoption name Move Overhead") + v +
                         "\nposition startpos\ngo movetime 400\nisready\nquit\n");
        const std::vector<std::string> infos = lignesCommencant(r.sortie, "info string");
        if (infos.size() != 1u) {
            ADD_FAILURE() << "not one info string: " << r.sortie;
            continue;
        }
        EXPECT_EQ(infos[0].rfind("info string Move Overhead wants a whole number from 0 to 5000", 0), 0u) << infos[0];
        bool iteration = false;
        for (const std::string& l : decouper(r.sortie))
            if (std::optional<infoUci> i = lireInfo(l)) {
                iteration = true;
                EXPECT_EQ(i->profondeur, 1) << "the overhead did not stay at 400 ms: " << l;
            }
        EXPECT_TRUE(iteration) << r.sortie;
        EXPECT_EQ(lignesCommencant(r.sortie, "bestmove ").size(), 1u);
    }
}

// Only a first word "uci" opens a UCI session: in an xboard session "uci" is
// an unknown word, and UCI's words stay unknown too. The words UCI does not
// use get an info line at most.
TEST(Uci, SeulementEnPremierMot)
{
    const sortieMoteur x = lancerMoteur("xboard\nuci\nisready\nquit\n");
    EXPECT_EQ(x.sortie, "");
    EXPECT_NE(x.journal.find("** Commande inconnue: uci\n"), std::string::npos);
    const sortieMoteur u = lancerMoteur("uci\nsetoption name Hash value 16\ndebug on\nregister later\nponderhit\n"
                                        "xboard\nprotover 2\nquit\n");
    EXPECT_EQ(u.code, 0);
    for (const std::string& l : decouper(u.sortie)) {
        const bool connue = l.rfind("id ", 0) == 0 || l.rfind("option ", 0) == 0 || l == "uciok" ||
                            l.rfind("info string ", 0) == 0;
        EXPECT_TRUE(connue) << l;
    }
    EXPECT_EQ(u.sortie.find("feature"), std::string::npos);
}

}  // namespace
