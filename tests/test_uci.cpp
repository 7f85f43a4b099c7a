// test_uci.cpp: the UCI front end through the engine binary: the handshake,
// positions with their moves, each kind of "go", "stop", "isready" and "quit"
// during a search, a finished game at the root, hostile "position" lines, and
// that an xboard session never turns into a UCI one.
#include <gtest/gtest.h>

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
            EXPECT_EQ(lignes[4], "bestmove " + i->pv[0]);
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
            EXPECT_EQ(lignes.back(), std::string("bestmove ") + c.coup);
        }
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(10s), 0);
    }
}

// "go movetime" and "go wtime ..." end by themselves within the clock; "go
// infinite" waits for "stop" (answering "isready" meanwhile) and then gives the
// move of its last finished iteration; "quit" during a search ends at once,
// with no "bestmove".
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

    // A long clock and no depth: the depth "new" sets under xboard, not the
    // twenty plies a clock alone could start.
    s.envoyer("position startpos moves h2h4 d7d5 b1c3 a7a6 a2a3");
    s.envoyer("go wtime 294888 winc 0 btime 266412 binc 0");
    lignes = jusquAuMeilleurCoup(s);
    ASSERT_GE(lignes.size(), 2u);
    const std::optional<infoUci> court = lireInfo(lignes[lignes.size() - 2]);
    ASSERT_TRUE(court.has_value());
    EXPECT_LE(court->profondeur, 5);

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
    EXPECT_EQ(meilleur, "bestmove " + derniere->pv[0]);
    EXPECT_EQ(lignesCommencant(s.sortie().substr(avant), "bestmove").size(), 1u);

    s.envoyer("go infinite");
    ASSERT_FALSE(s.attendreLigne("info depth 3 ", 60s).empty());
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(20s), 0);
    EXPECT_EQ(lignesCommencant(s.sortie(), "bestmove").size(), 4u);
}

// Exactly one "bestmove" for each "go": also when the game is over at the
// root ("0000"), when "stop" comes before the end of a depth-1 search or after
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
    EXPECT_EQ(meilleurs[0], "bestmove 0000");
    EXPECT_EQ(meilleurs[1], "bestmove 0000");
    const position apresD4 = *apresCoup(convFENSansJournal(FEN_DEPART), "d2d4");
    for (std::size_t i = 2; i < 6; ++i) {
        const position& ou = i < 4 ? convFENSansJournal(FEN_DEPART) : apresD4;
        EXPECT_TRUE(coupLegal(ou, meilleurs[i].substr(9)).has_value()) << meilleurs[i];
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
    EXPECT_TRUE(coupLegal(p, lignes.back().substr(9)).has_value()) << lignes.back();
    for (const std::string& l : lignes) EXPECT_NE(l.rfind("info string", 0), 0u) << l;
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(10s), 0);
    EXPECT_NE(s.journal().find("-> " + ligne + "\n"), std::string::npos);
}

// Hostile "position" lines: an info line at most, the position kept sound,
// and "go" then still answers with a legal move or "0000".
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
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", nullptr, false},                       // no king, no move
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
            EXPECT_EQ(lignes.back(), "bestmove 0000");
        } else {
            EXPECT_TRUE(coupLegal(convFENSansJournal(c.fen), lignes.back().substr(9)).has_value()) << lignes.back();
        }
        s.envoyer("quit");
        EXPECT_EQ(s.fermer(10s), 0);
        EXPECT_EQ(s.erreurs(), "");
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
        const bool connue = l.rfind("id ", 0) == 0 || l == "uciok" || l.rfind("info string ", 0) == 0;
        EXPECT_TRUE(connue) << l;
    }
    EXPECT_EQ(u.sortie.find("feature"), std::string::npos);
}

}  // namespace
