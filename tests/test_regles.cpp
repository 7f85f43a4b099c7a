// test_regles.cpp: the rules of play seen from outside. The legal move lists
// and their order for every kind of piece, castling, the attack test and the
// legality filter, the end of the game, crowded and king-less set-ups, and
// the "moves" listing of the engine binary (format, memory over a long run).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "generateur.hpp"
#include "liste.hpp"
#include "moteur.hpp"
#include "partie.hpp"
#include "recherche.hpp"
#include "regles.hpp"
#include "sortie.hpp"

namespace {

using namespace std::chrono_literals;

constexpr const char* DEPART = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A position and the block its generated moves live in. The block is on the
// heap and has exactly its declared size, so that the address sanitizer sees
// any write beyond it.
struct generation {
    std::unique_ptr<listeCoups> bloc;
    position p;
};

// Returns the move a text names: "e2e4", or "e2e4:-1" with its nature.
coup lireCoup(const std::string& t)
{
    std::int16_t nature = 0;
    if (t.size() > 5 && t[4] == ':') nature = static_cast<std::int16_t>(std::stoi(t.substr(5)));
    return definirCoup(static_cast<std::int16_t>(t[0] - 'a' + 1), static_cast<std::int16_t>(t[1] - '0'),
                       static_cast<std::int16_t>(t[2] - 'a' + 1), static_cast<std::int16_t>(t[3] - '0'),
                       nature);
}

// Returns the text of a move: coordinates, then ":nature" when not ordinary.
std::string texte(const coup& c)
{
    std::string s;
    s += static_cast<char>('a' + c.xDep - 1);
    s += static_cast<char>('0' + c.yDep);
    s += static_cast<char>('a' + c.xArr - 1);
    s += static_cast<char>('0' + c.yArr);
    if (c.nature != 0) {
        s += ':';
        s += std::to_string(c.nature);
    }
    return s;
}

// Returns the position of a FEN text after the moves of a blank-separated
// list ("d7d5:-1 e5d6:1"), made one after the other.
position poser(const char* fen, const std::string& joues = "")
{
    position p = convFEN(fen);
    std::istringstream mots(joues);
    for (std::string m; mots >> m;) p = entrerCoup(p, lireCoup(m));
    return p;
}

// Generates the legal moves of p into a fresh block.
generation generer(const position& p)
{
    generation g{std::make_unique<listeCoups>(), p};
    chercherCoups(&g.p, 0, *g.bloc);
    return g;
}

// Returns the generated moves as text, in list order, blank-separated; only
// those leaving the square `depuis` ("e1") when it is given.
std::string listeTexte(const generation& g, const char* depuis = nullptr)
{
    std::string s;
    for (int i = 0; i < g.p.nbPossibles; ++i) {
        const std::string t = texte(g.p.possibles[i]);
        if (depuis != nullptr && t.compare(0, 2, depuis) != 0) continue;
        if (!s.empty()) s += ' ';
        s += t;
    }
    return s;
}

// The square a name such as "e4" denotes.
caseEchiquier caseDe(const char* nom)
{
    return caseEchiquier{static_cast<std::int16_t>(nom[0] - 'a' + 1), static_cast<std::int16_t>(nom[1] - '0')};
}

// Names a parameterised case after its `nom`.
struct nomDuCas {
    template <class T>
    std::string operator()(const testing::TestParamInfo<T>& info) const
    {
        return info.param.nom;
    }
};

// One position, the square whose moves are looked at ("" for all of them)
// and those moves in list order.
struct casListe {
    const char* nom;
    const char* fen;
    const char* joues;
    const char* depuis;
    const char* attendu;
};

// Prints a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const casListe& c) { return os << c.nom; }

// Generates the case's position and compares the moves of its square.
void verifierListe(const casListe& c)
{
    const generation g = generer(poser(c.fen, c.joues));
    EXPECT_EQ(listeTexte(g, *c.depuis ? c.depuis : nullptr), c.attendu) << c.nom << ": " << c.fen;
}

// ---------------------------------------------------------------- order of the whole list

// A slider's reach looked up a whole line at once is its rays walked one by
// one, from every square, on empty and full boards and random ones of every
// density.
TEST(Generation, PorteeParLignesCommeParRayons)
{
    using namespace generateur;
    std::mt19937_64 alea(20261226);
    for (int b = 0; b < 64; ++b)
        for (int k = 0; k < 600; ++k) {
            masque occupe = k == 0 ? 0 : k == 1 ? TOUT : alea();
            for (int i = 0; i < k % 3; ++i) occupe &= alea();  // sparser boards
            masque droite = 0, diagonale = 0;
            for (int d = 0; d < 8; ++d) (d % 2 ? diagonale : droite) |= rayonOuvert(b, d, occupe);
            ASSERT_EQ(porteeDroite(b, occupe), droite) << "bit " << b << ", occupied " << occupe;
            ASSERT_EQ(porteeDiagonale(b, occupe), diagonale) << "bit " << b << ", occupied " << occupe;
        }
}

TEST(Generation, DepartVingtCoupsDansLOrdreDesCases)
{
    const generation g = generer(convFEN(DEPART));
    EXPECT_EQ(g.p.nbPossibles, 20);
    EXPECT_EQ(listeTexte(g),
              "a2a3 a2a4:-1 b1c3 b1a3 b2b3 b2b4:-1 c2c3 c2c4:-1 d2d3 d2d4:-1 e2e3 e2e4:-1 "
              "f2f3 f2f4:-1 g1h3 g1f3 g2g3 g2g4:-1 h2h3 h2h4:-1");
    EXPECT_EQ(resultat(g.p), '*');
}

TEST(Generation, NoirApresE4RangSeptAvantRangHuit)
{
    const generation g = generer(poser(DEPART, "e2e4:-1"));
    EXPECT_EQ(g.p.trait, NOIR);
    EXPECT_EQ(g.p.enPassant, 5);
    EXPECT_EQ(listeTexte(g),
              "a7a6 a7a5:-1 b7b6 b7b5:-1 b8c6 b8a6 c7c6 c7c5:-1 d7d6 d7d5:-1 e7e6 e7e5:-1 "
              "f7f6 f7f5:-1 g7g6 g7g5:-1 g8h6 g8f6 h7h6 h7h5:-1");
}

// Generating twice into the same block starts the list over.
TEST(Generation, UnBlocReutiliseRepartDeZero)
{
    auto bloc = std::make_unique<listeCoups>();
    position p = convFEN(DEPART);
    chercherCoups(&p, 0, *bloc);
    chercherCoups(&p, 0, *bloc);
    EXPECT_EQ(p.nbPossibles, 20);
    EXPECT_EQ(p.possibles, bloc->coups);
}

// ---------------------------------------------------------------- pawns and knights

class Pions : public testing::TestWithParam<casListe> {};

TEST_P(Pions, CoupsDeLaCase) { verifierListe(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Regles, Pions,
    testing::Values(
        // promotions: push, then capture towards a, then towards h; N B R Q each time
        casListe{"promotion_trois_cases", "3n1n2/4P3/8/8/8/8/8/K6k w - - 0 1", "", "e7",
                 "e7e8:2 e7e8:3 e7e8:4 e7e8:5 e7d8:2 e7d8:3 e7d8:4 e7d8:5 e7f8:2 e7f8:3 e7f8:4 e7f8:5"},
        casListe{"promotion_poussee_bloquee", "3nn3/4P3/8/8/8/8/8/K6k w - - 0 1", "", "e7",
                 "e7d8:2 e7d8:3 e7d8:4 e7d8:5"},
        casListe{"promotion_noire", "K6k/8/8/8/8/8/4p3/3N1N2 b - - 0 1", "", "e2",
                 "e2e1:2 e2e1:3 e2e1:4 e2e1:5 e2d1:2 e2d1:3 e2d1:4 e2d1:5 e2f1:2 e2f1:3 e2f1:4 e2f1:5"},
        // en passant comes after the single step and the ordinary captures
        casListe{"en_passant_apres_prise_vers_h", "4k3/3p4/5n2/4P3/8/8/8/4K3 b - - 0 1", "d7d5:-1", "e5",
                 "e5e6 e5f6 e5d6:1"},
        casListe{"en_passant_apres_prise_vers_a", "4k3/3p4/1n6/2P5/8/8/8/4K3 b - - 0 1", "d7d5:-1", "c5",
                 "c5c6 c5b6 c5d6:1"},
        casListe{"en_passant_noir", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4:-1", "d4", "d4d3 d4e3:1"},
        casListe{"en_passant_lu_dans_le_fen", "4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1", "", "a5", "a5a6 a5b6:1"},
        // a move after the double step takes the chance away
        casListe{"en_passant_perdu_apres_un_coup", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1",
                 "d7d5:-1 e1d1 e8d8", "e5", "e5e6"},
        // enPassant 0: nothing, not even towards file 0 for a pawn on the a-file
        casListe{"sans_en_passant_colonne_a", "4k3/8/8/P2pP3/8/8/8/4K3 w - - 0 1", "", "a5", "a5a6"},
        casListe{"sans_en_passant_colonne_e", "4k3/8/8/P2pP3/8/8/8/4K3 w - - 0 1", "", "e5", "e5e6"},
        // the border is never captured
        casListe{"colonne_a_blanc", "4k3/8/8/8/8/1n4n1/P6P/4K3 w - - 0 1", "", "a2", "a2a3 a2b3 a2a4:-1"},
        casListe{"colonne_h_blanc", "4k3/8/8/8/8/1n4n1/P6P/4K3 w - - 0 1", "", "h2", "h2h3 h2g3 h2h4:-1"},
        casListe{"colonne_a_noir", "4k3/p6p/1N4N1/8/8/8/8/4K3 b - - 0 1", "", "a7", "a7a6 a7b6 a7a5:-1"},
        casListe{"colonne_h_noir", "4k3/p6p/1N4N1/8/8/8/8/4K3 b - - 0 1", "", "h7", "h7h6 h7g6 h7h5:-1"},
        // blocked pawns: by an enemy piece, by an own piece, two squares ahead
        casListe{"bloque_par_ennemi", "4k3/8/8/8/8/3nN3/3PP3/4K3 w - - 0 1", "", "d2", ""},
        casListe{"bloque_par_ami_prend_quand_meme", "4k3/8/8/8/8/3nN3/3PP3/4K3 w - - 0 1", "", "e2", "e2d3"},
        casListe{"double_pas_bloque", "4k3/8/8/8/3n4/8/3P4/4K3 w - - 0 1", "", "d2", "d2d3"},
        casListe{"double_pas_bloque_noir", "4k3/3p4/8/3N4/8/8/8/4K3 b - - 0 1", "", "d7", "d7d6"},
        // a pawn on its own first rank steps once; on its last rank it has nothing
        casListe{"premiere_rangee_blanc", "4k3/8/8/8/8/8/3n1n2/K3P3 w - - 0 1", "", "e1", "e1e2 e1d2 e1f2"},
        casListe{"premiere_rangee_noir", "k3p3/3N1N2/8/8/8/8/8/4K3 b - - 0 1", "", "e8", "e8e7 e8d7 e8f7"},
        casListe{"derniere_rangee_blanc", "3nPn2/8/8/8/8/8/8/K6k w - - 0 1", "", "e8", ""},
        casListe{"derniere_rangee_noir", "K6k/8/8/8/8/8/8/3NpN2 b - - 0 1", "", "e1", ""},
        // knights in the corners: jumps in their fixed order, nothing off the board
        casListe{"cavalier_a1", "4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "", "a1", "a1b3 a1c2"},
        casListe{"cavalier_h8", "7N/8/8/8/8/8/8/k3K3 w - - 0 1", "", "h8", "h8g6 h8f7"},
        casListe{"cavalier_centre", "4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1", "", "e4",
                 "e4f6 e4g5 e4g3 e4f2 e4d2 e4c3 e4c5 e4d6"},
        casListe{"cavalier_cases_amies", "4k3/8/3P1P2/2P3P1/4N3/2P3P1/3P1P2/4K3 w - - 0 1", "", "e4", ""}),
    nomDuCas());

// ---------------------------------------------------------------- the king and castling

class Roque : public testing::TestWithParam<casListe> {};

TEST_P(Roque, CoupsDuRoi) { verifierListe(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Regles, Roque,
    testing::Values(
        casListe{"tous_les_droits", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2 e1g1:10 e1c1:11"},
        casListe{"cavalier_g1", "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2 e1c1:11"},
        casListe{"cavalier_b1", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2 e1g1:10"},
        casListe{"noir_tous_les_droits", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "", "e8",
                 "e8f8 e8f7 e8e7 e8d7 e8d8 e8g8:12 e8c8:13"},
        // no castling out of check, even a pawn's check
        casListe{"echec_pion_d2", "r3k2r/8/8/8/8/8/3p4/R3K2R w KQkq - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2"},
        casListe{"echec_pion_f2", "r3k2r/8/8/8/8/8/5p2/R3K2R w KQkq - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2"},
        casListe{"echec_pion_noir_d7", "r3k2r/3P4/8/8/8/8/8/R3K2R b KQkq - 0 1", "", "e8",
                 "e8f8 e8f7 e8e7 e8d7 e8d8"},
        // a crossed square attacked: that side only
        casListe{"f1_attaquee", "r3k2r/8/8/8/2b5/8/8/R3K2R w KQkq - 0 1", "", "e1", "e1f2 e1d1 e1d2 e1c1:11"},
        casListe{"d1_attaquee", "3rk2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", "", "e1", "e1e2 e1f2 e1f1 e1g1:10"},
        casListe{"f8_attaquee", "r3k2r/8/8/2B5/8/8/8/R3K2R b KQkq - 0 1", "", "e8", "e8f7 e8d7 e8d8 e8c8:13"},
        // the target square is judged by the legality filter
        casListe{"g1_attaquee", "r3k2r/8/8/8/8/8/7b/R3K2R w KQkq - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2 e1c1:11"},
        casListe{"c1_attaquee", "r3k2r/8/8/8/5b2/8/8/R3K2R w KQkq - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1g1:10"},
        casListe{"g8_attaquee", "r3k2r/7B/8/8/8/8/8/R3K2R b KQkq - 0 1", "", "e8",
                 "e8f8 e8f7 e8e7 e8d7 e8d8 e8c8:13"},
        // b1 must be empty but may be attacked
        casListe{"b1_attaquee_vide", "r3k2r/8/8/8/8/n7/8/R3K2R w KQkq - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2 e1g1:10 e1c1:11"},
        casListe{"b8_attaquee_vide", "r3k2r/8/N7/8/8/8/8/R3K2R b KQkq - 0 1", "", "e8",
                 "e8f8 e8f7 e8e7 e8d7 e8d8 e8g8:12 e8c8:13"},
        casListe{"b1_occupee_ennemi", "r3k2r/8/8/8/8/8/8/Rn2K2R w KQkq - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1g1:10"},
        // cleared rights
        casListe{"sans_droits_blancs", "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2"},
        casListe{"petit_roque_seul", "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2 e1g1:10"},
        casListe{"grand_roque_seul", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2 e1c1:11"},
        casListe{"droits_noirs_seuls_pour_noir", "r3k2r/8/8/8/8/8/8/R3K2R b KQ - 0 1", "", "e8",
                 "e8f8 e8f7 e8e7 e8d7 e8d8"},
        // rights lost by moving the king or a rook, or by a capture on a corner
        casListe{"roi_revenu", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2 e8e7 e2e1 e7e8", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2"},
        casListe{"tour_h1_revenue", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2 a8a7 h2h1 a7a8", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2 e1c1:11"},
        casListe{"tour_a8_prise", "r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1", "g2a8", "e8",
                 "e8f8 e8f7 e8e7 e8d7 e8d8 e8g8:12"},
        // the kings never stand side by side; a king's step onto an attacked square is dropped
        casListe{"rois_voisins", "8/8/8/8/8/4k3/8/4K3 w - - 0 1", "", "e1", "e1f1 e1d1"},
        casListe{"rois_face_a_face", "8/8/4k3/8/4K3/8/8/8 w - - 0 1", "", "e4", "e4f4 e4f3 e4e3 e4d3 e4d4"},
        casListe{"roi_centre_ordre", "7k/8/8/8/4K3/8/8/8 w - - 0 1", "", "e4",
                 "e4e5 e4f5 e4f4 e4f3 e4e3 e4d3 e4d4 e4d5"},
        casListe{"roi_coin", "7k/8/8/8/8/8/8/K7 w - - 0 1", "", "a1", "a1a2 a1b2 a1b1"}),
    nomDuCas());

// The king-side castling next to an attacked g1 is offered and refused by
// the legality test; the queen-side one next to an attacked c1 likewise.
TEST(Roque, CaseDArriveeRefuseeParLeFiltre)
{
    const position g1 = convFEN("r3k2r/8/8/8/8/8/7b/R3K2R w KQkq - 0 1");
    EXPECT_EQ(verifierCoup(g1, lireCoup("e1g1:10")), 0);
    EXPECT_EQ(verifierCoup(g1, lireCoup("e1c1:11")), 1);
    const position c1 = convFEN("r3k2r/8/8/8/5b2/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(verifierCoup(c1, lireCoup("e1c1:11")), 0);
    EXPECT_EQ(verifierCoup(c1, lireCoup("e1g1:10")), 1);
}

// ---------------------------------------------------------------- legality filter

class Filtre : public testing::TestWithParam<casListe> {};

TEST_P(Filtre, CoupsDeLaCase) { verifierListe(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Regles, Filtre,
    testing::Values(
        // pinned pieces
        casListe{"fou_cloue", "4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", "", "e2", ""},
        casListe{"tour_clouee_sur_la_colonne", "4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "", "e2",
                 "e2e3 e2e4 e2e5 e2e6 e2e7 e2e8"},
        casListe{"fou_cloue_sur_la_diagonale", "7k/8/5q2/8/8/2B5/8/K7 w - - 0 1", "", "c3",
                 "c3d4 c3e5 c3f6 c3b2"},
        casListe{"cavalier_cloue", "7k/8/8/8/8/8/8/K1N4r w - - 0 1", "", "c1", ""},
        // a line to the king with no enemy slider at its end pins nothing
        casListe{"cavalier_derriere_ne_cloue_pas", "4n2k/8/8/8/8/8/4B3/4K3 w - - 0 1", "", "e2",
                 "e2f3 e2g4 e2h5 e2f1 e2d1 e2d3 e2c4 e2b5 e2a6"},
        casListe{"fou_sur_la_colonne_ne_cloue_pas", "4b2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "", "e2",
                 "e2e3 e2e4 e2e5 e2e6 e2e7 e2e8 e2f2 e2g2 e2h2 e2d2 e2c2 e2b2 e2a2"},
        casListe{"deux_pieces_entre_pas_de_clouage", "4r2k/8/8/8/4N3/8/4B3/4K3 w - - 0 1", "", "e2",
                 "e2f3 e2g4 e2h5 e2f1 e2d1 e2d3 e2c4 e2b5 e2a6"},
        casListe{"pion_cloue_prend_le_cloueur", "7k/8/8/8/8/5b2/4P3/3K4 w - - 0 1", "", "e2", "e2f3"},
        // an en-passant capture that opens the king's rank; the same capture elsewhere
        casListe{"en_passant_ouvre_la_rangee", "7k/2p5/8/KP5r/8/8/8/8 b - - 0 1", "c7c5:-1", "b5", "b5b6"},
        casListe{"en_passant_ouvre_une_diagonale", "6bk/8/8/3pP3/8/8/K7/8 w - d6 0 1", "", "e5", "e5e6"},
        casListe{"en_passant_sans_roi_sur_la_rangee", "7k/2p5/8/1P5r/8/8/8/K7 b - - 0 1", "c7c5:-1", "b5",
                 "b5b6 b5c6:1"},
        // a king cannot step away along the line it is checked on
        casListe{"echec_sur_la_rangee", "7k/8/8/8/r2K4/8/8/8 w - - 0 1", "", "d4",
                 "d4d5 d4e5 d4e3 d4d3 d4c3 d4c5"},
        casListe{"echec_sur_la_colonne", "3r3k/8/8/8/3K4/8/8/8 w - - 0 1", "", "d4",
                 "d4e5 d4e4 d4e3 d4c3 d4c4 d4c5"},
        casListe{"echec_sur_la_diagonale", "7k/b7/8/8/3K4/8/8/8 w - - 0 1", "", "d4",
                 "d4d5 d4e5 d4e4 d4d3 d4c3 d4c4"},
        // in check, only moves that take the checker, block or step away
        casListe{"echec_prendre_parer_ou_fuir", "4r2k/8/8/8/B7/2N5/8/4K2R w - - 0 1", "", "",
                 "a4e8 c3e4 c3e2 e1f2 e1f1 e1d1 e1d2"},
        casListe{"echec_double_seul_le_roi", "4r2k/8/8/8/B7/2Nn4/8/4K2R w - - 0 1", "", "", "e1f1 e1d1 e1d2"},
        // the king may take an unguarded checker, not a guarded one
        casListe{"roi_prend_libre", "7k/8/8/8/8/8/4q3/4K3 w - - 0 1", "", "e1", "e1e2"},
        casListe{"roi_ne_prend_pas_protege", "7k/8/8/8/8/3p4/4q3/4K3 w - - 0 1", "", "e1", ""}),
    nomDuCas());

// A rejected candidate leaves the list as it was; an accepted one adds one.
TEST(Filtre, CandidatRefuseNeChangeRien)
{
    auto bloc = std::make_unique<listeCoups>();
    position p = convFEN("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1");
    p.possibles = bloc->coups;
    p.nbPossibles = 0;
    ajouterCoupPossible(&p, lireCoup("e2d3"));
    EXPECT_EQ(p.nbPossibles, 0);
    ajouterCoupPossible(&p, lireCoup("e1d1"));
    ASSERT_EQ(p.nbPossibles, 1);
    EXPECT_EQ(texte(p.possibles[0]), "e1d1");
    ajouterCoupPossible(&p, lireCoup("e2f3"));
    EXPECT_EQ(p.nbPossibles, 1);
}

// ---------------------------------------------------------------- attack test

// A square, the attacking colour and whether that colour attacks it.
struct casAttaque {
    const char* nom;
    const char* fen;
    const char* carre;
    int camp;
    int attendu;
};

// Prints a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const casAttaque& c) { return os << c.nom; }

class Attaque : public testing::TestWithParam<casAttaque> {};

// The answer must not depend on the side to move, so each case is asked
// with White to move and with Black to move; the second time the fields
// after the board hold 2 (an en-passant file, a castling right), the code of
// a white knight, which a jump read past the board would take for one.
TEST_P(Attaque, CaseAttaquee)
{
    const casAttaque& c = GetParam();
    for (const char* trait : {" w - - 0 1", " b k b3 0 1"}) {
        const std::string fen = std::string(c.fen) + trait;
        const position p = convFEN(fen.c_str());
        const caseEchiquier sq = caseDe(c.carre);
        EXPECT_EQ(verifierCase(p, &sq, c.camp), c.attendu) << fen << " " << c.carre << " camp " << c.camp;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Regles, Attaque,
    testing::Values(
        // a white pawn on e4 attacks d5 and f5 only; a black one on e5 d4 and f4 only
        casAttaque{"pion_blanc_d5", "7k/8/8/8/4P3/8/8/K7", "d5", BLANC, 1},
        casAttaque{"pion_blanc_f5", "7k/8/8/8/4P3/8/8/K7", "f5", BLANC, 1},
        casAttaque{"pion_blanc_devant", "7k/8/8/8/4P3/8/8/K7", "e5", BLANC, 0},
        casAttaque{"pion_blanc_derriere", "7k/8/8/8/4P3/8/8/K7", "e3", BLANC, 0},
        casAttaque{"pion_blanc_arriere_d3", "7k/8/8/8/4P3/8/8/K7", "d3", BLANC, 0},
        casAttaque{"pion_blanc_arriere_f3", "7k/8/8/8/4P3/8/8/K7", "f3", BLANC, 0},
        casAttaque{"pion_blanc_cote", "7k/8/8/8/4P3/8/8/K7", "d4", BLANC, 0},
        casAttaque{"pion_blanc_pas_noir", "7k/8/8/8/4P3/8/8/K7", "d5", NOIR, 0},
        casAttaque{"pion_noir_d4", "7k/8/8/4p3/8/8/8/K7", "d4", NOIR, 1},
        casAttaque{"pion_noir_f4", "7k/8/8/4p3/8/8/8/K7", "f4", NOIR, 1},
        casAttaque{"pion_noir_devant", "7k/8/8/4p3/8/8/8/K7", "e4", NOIR, 0},
        casAttaque{"pion_noir_derriere", "7k/8/8/4p3/8/8/8/K7", "e6", NOIR, 0},
        casAttaque{"pion_noir_arriere_d6", "7k/8/8/4p3/8/8/8/K7", "d6", NOIR, 0},
        casAttaque{"pion_noir_arriere_f6", "7k/8/8/4p3/8/8/8/K7", "f6", NOIR, 0},
        casAttaque{"pion_noir_pas_blanc", "7k/8/8/4p3/8/8/8/K7", "d4", BLANC, 0},
        // the square's own content is not looked at
        casAttaque{"case_occupee_par_l_attaquant", "7k/8/8/3Pp3/8/8/8/K7", "d4", NOIR, 1},
        casAttaque{"case_occupee_par_une_piece_amie", "7k/8/8/4p3/3p4/8/8/K7", "d4", NOIR, 1},
        // knights
        casAttaque{"cavalier_f3", "7k/8/8/8/8/5n2/8/4K3", "e1", NOIR, 1},
        casAttaque{"cavalier_d3", "7k/8/8/8/8/3n4/8/4K3", "e1", NOIR, 1},
        casAttaque{"cavalier_e3", "7k/8/8/8/8/4n3/8/4K3", "e1", NOIR, 0},
        casAttaque{"cavalier_a1_vers_b3", "7k/8/8/8/8/8/8/N3K3", "b3", BLANC, 1},
        casAttaque{"cavalier_h8_vers_f7", "6kN/8/8/8/8/8/8/4K3", "f7", BLANC, 1},
        // an open file, and every kind of piece that blocks it
        casAttaque{"dame_colonne_ouverte", "4q2k/8/8/8/8/8/8/4K3", "e1", NOIR, 1},
        casAttaque{"tour_colonne_ouverte", "4r2k/8/8/8/8/8/8/4K3", "e1", NOIR, 1},
        casAttaque{"fou_sur_la_colonne", "4b2k/8/8/8/8/8/8/4K3", "e1", NOIR, 0},
        casAttaque{"bloque_cavalier_noir", "4q2k/8/8/8/4n3/8/8/4K3", "e1", NOIR, 0},
        casAttaque{"bloque_cavalier_blanc", "4q2k/8/8/8/4N3/8/8/4K3", "e1", NOIR, 0},
        casAttaque{"bloque_pion_noir", "4q2k/8/8/8/4p3/8/8/4K3", "e1", NOIR, 0},
        casAttaque{"bloque_pion_blanc", "4q2k/8/8/8/4P3/8/8/4K3", "e1", NOIR, 0},
        casAttaque{"bloque_fou_noir", "4q2k/8/8/8/4b3/8/8/4K3", "e1", NOIR, 0},
        casAttaque{"bloque_roi_noir_loin", "4q3/8/8/8/4k3/8/8/4K3", "e1", NOIR, 0},
        casAttaque{"bloque_dame_blanche", "4q2k/8/8/8/4Q3/8/8/4K3", "e1", NOIR, 0},
        casAttaque{"tour_derriere_fou", "4r2k/8/8/8/4b3/8/8/4K3", "e1", NOIR, 0},
        casAttaque{"tour_devant_dame", "4q2k/8/8/8/4r3/8/8/4K3", "e1", NOIR, 1},
        // a diagonal, and what blocks it
        casAttaque{"dame_diagonale_ouverte", "7k/8/8/q7/8/8/8/4K3", "e1", NOIR, 1},
        casAttaque{"fou_diagonale_ouverte", "7k/8/8/b7/8/8/8/4K3", "e1", NOIR, 1},
        casAttaque{"tour_sur_la_diagonale", "7k/8/8/r7/8/8/8/4K3", "e1", NOIR, 0},
        casAttaque{"bloque_tour_noire", "7k/8/8/q7/8/2r5/8/4K3", "e1", NOIR, 0},
        casAttaque{"bloque_pion_noir_loin", "7k/8/8/q7/8/2p5/8/4K3", "e1", NOIR, 0},
        casAttaque{"bloque_roi_noir_diagonale", "8/8/8/q7/8/2k5/8/4K3", "e1", NOIR, 0},
        casAttaque{"bloque_cavalier_diagonale", "7k/8/8/q7/8/2n5/8/4K3", "e1", NOIR, 0},
        casAttaque{"bloque_fou_blanc_diagonale", "7k/8/8/q7/8/2B5/8/4K3", "e1", NOIR, 0},
        casAttaque{"fou_devant_dame", "7k/8/8/q7/8/2b5/8/4K3", "e1", NOIR, 1},
        // adjacent pieces: the king and the capturing pawn at distance 1 only
        casAttaque{"pion_noir_d2", "7k/8/8/8/8/8/3p4/4K3", "e1", NOIR, 1},
        casAttaque{"pion_noir_f2", "7k/8/8/8/8/8/5p2/4K3", "e1", NOIR, 1},
        casAttaque{"pion_noir_e2", "7k/8/8/8/8/8/4p3/4K3", "e1", NOIR, 0},
        casAttaque{"roi_noir_e2", "8/8/8/8/8/8/4k3/4K3", "e1", NOIR, 1},
        casAttaque{"roi_noir_f2", "8/8/8/8/8/8/5k2/4K3", "e1", NOIR, 1},
        casAttaque{"roi_noir_e3", "8/8/8/8/8/4k3/8/4K3", "e1", NOIR, 0},
        casAttaque{"roi_blanc_e1_vers_d2", "7k/8/8/8/8/8/8/4K3", "d2", BLANC, 1},
        // edges and corners: rays end at the border
        casAttaque{"coin_a1_rangee", "7k/8/8/8/8/8/8/K6r", "a1", NOIR, 1},
        casAttaque{"coin_a1_diagonale", "7q/8/8/8/8/8/8/K7", "a1", NOIR, 1},
        casAttaque{"coin_a8_diagonale", "K7/8/8/8/8/8/8/7b", "a8", NOIR, 1},
        casAttaque{"coin_h8_rien", "7K/8/8/8/8/8/8/k7", "h8", NOIR, 0},
        casAttaque{"bord_a4_rien_au_dela", "7k/8/8/8/K7/8/8/8", "a4", NOIR, 0},
        casAttaque{"bord_h2_rien", "7k/8/8/8/8/8/8/K7", "h2", BLANC, 0},
        casAttaque{"bord_h3_rien", "7k/8/8/8/8/8/8/K7", "h3", BLANC, 0},
        casAttaque{"bord_h5_rien", "7k/8/8/8/8/8/8/K7", "h5", BLANC, 0},
        casAttaque{"bord_h4_cavalier", "7k/8/6n1/8/8/8/8/K7", "h4", NOIR, 1}),
    nomDuCas());

// ---------------------------------------------------------------- end of the game

// A position, moves played from it, its number of legal moves and the
// result letter.
struct casFin {
    const char* nom;
    const char* fen;
    const char* joues;
    int nbCoups;
    char lettre;
};

// Prints a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const casFin& c) { return os << c.nom; }

class Fin : public testing::TestWithParam<casFin> {};

TEST_P(Fin, Resultat)
{
    const casFin& c = GetParam();
    const generation g = generer(poser(c.fen, c.joues));
    EXPECT_EQ(g.p.nbPossibles, c.nbCoups);
    EXPECT_EQ(resultat(g.p), c.lettre);
}

INSTANTIATE_TEST_SUITE_P(
    Regles, Fin,
    testing::Values(
        casFin{"depart", DEPART, "", 20, '*'},
        casFin{"mat_du_berger_inverse", DEPART, "f2f3 e7e5:-1 g2g4:-1 d8h4", 0, 'N'},
        casFin{"mat_du_berger", DEPART, "e2e4:-1 e7e5:-1 f1c4 b8c6 d1h5 g8f6 h5f7", 0, 'B'},
        casFin{"pat", "k7/8/1Q6/8/8/8/8/7K b - - 0 1", "", 0, 'P'},
        casFin{"pat_blanc", "7K/5q2/8/8/8/8/8/k7 w - - 0 1", "", 0, 'P'},
        casFin{"deux_rois_seuls", "8/8/8/4k3/8/8/8/4K3 w - - 0 1", "", 5, '*'},
        // the fifty-move rule comes first, even against a mate
        casFin{"cinquante_meme_mat", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 100 3", "", 0,
               'C'},
        casFin{"cinquante_meme_pat", "k7/8/1Q6/8/8/8/8/7K b - - 100 80", "", 0, 'C'},
        casFin{"quarante_neuf_et_demi", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 99 50", "", 20,
               '*'},
        casFin{"quarante_neuf_et_demi_mat", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 99 3",
               "", 0, 'N'},
        // the hundredth half-move without capture or pawn move; a capture resets it
        casFin{"centieme_demi_coup", "8/8/8/4k3/8/8/8/R3K3 w - - 99 60", "a1a2", 8, 'C'},
        casFin{"prise_remet_a_zero", "8/8/8/4k3/8/8/p7/R3K3 w - - 99 60", "a1a2", 8, '*'},
        casFin{"pas_de_pion_remet_a_zero", "8/8/8/4k3/8/8/P7/4K3 w - - 99 60", "a2a3", 8, '*'}),
    nomDuCas());

// ---------------------------------------------------------------- crowded set-ups

// A composed position, its number of legal moves and the number of
// positions two plies below it (-1: not checked). The counts come from
// stockfish where it takes the position (at most 256 moves); the crowns of
// queens, beyond that, were counted with a separate ray-walking script (the
// black king stands in check there, so nothing below them is compared).
struct casEncombre {
    const char* nom;
    const char* fen;
    int nbCoups;
    long long deuxDemiCoups;
};

// Prints a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const casEncombre& c) { return os << c.nom; }

class Encombre : public testing::TestWithParam<casEncombre> {};

TEST_P(Encombre, CompteExactSansDoublon)
{
    const casEncombre& c = GetParam();
    const generation g = generer(convFEN(c.fen));
    EXPECT_EQ(g.p.nbPossibles, c.nbCoups);
    std::set<std::string> vus;
    for (int i = 0; i < g.p.nbPossibles; ++i) vus.insert(texte(g.p.possibles[i]));
    EXPECT_EQ(static_cast<int>(vus.size()), g.p.nbPossibles);
    EXPECT_EQ(resultat(g.p), '*');
    // every position one ply below generates too, into a block of its own
    long long feuilles = 0;
    for (int i = 0; i < g.p.nbPossibles; ++i) feuilles += generer(entrerCoup(g.p, g.p.possibles[i])).p.nbPossibles;
    if (c.deuxDemiCoups >= 0) {
        EXPECT_EQ(feuilles, c.deuxDemiCoups);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Regles, Encombre,
    testing::Values(
        // after any of the 165 moves Black has none
        casEncombre{"huit_dames", "7k/4Q3/4Q3/1Q6/5Q2/Q7/2Q3Q1/K3Q3 w - - 0 1", 165, 0},
        casEncombre{"record_218", "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 218, 99},
        casEncombre{"record_218_noir", "Kbnn1kb1/PP1q4/q4q2/2q4q/4q3/1q4q1/3q4/r6r b - - 0 1", 218, 99},
        casEncombre{"promotions_et_dames", "n1n1n1n1/1P1P1P1P/8/2Q1Q3/8/8/8/K6k w - - 0 1", 91, 1018},
        // 26 queens round the border: more than 256 moves
        casEncombre{"couronne_de_dames", "QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/kQQQQQQK w - - 0 1", 280, -1},
        casEncombre{"couronne_de_dames_noire", "Kqqqqqqk/q6q/q6q/q6q/q6q/q6q/q6q/qqqqqqqq b - - 0 1", 280,
                    -1}),
    nomDuCas());

// ---------------------------------------------------------------- broken set-ups

// A side without a king has every move legal, and a position without a side
// has no move at all; neither trips the attack test.
TEST(SansRoi, TousLesCoupsSontLegaux)
{
    const generation fou = generer(convFEN("4r2k/8/8/8/8/8/4B3/8 w - - 0 1"));
    EXPECT_EQ(listeTexte(fou), "e2f3 e2g4 e2h5 e2f1 e2d1 e2d3 e2c4 e2b5 e2a6");
    EXPECT_EQ(resultat(fou.p), '*');

    const generation tour = generer(convFEN("8/8/8/8/8/8/8/R6k w - - 0 1"));
    EXPECT_EQ(listeTexte(tour), "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1 a1e1 a1f1 a1g1 a1h1");

    const generation noir = generer(convFEN("8/8/8/8/8/8/7p/K7 b - - 0 1"));
    EXPECT_EQ(listeTexte(noir), "h2h1:2 h2h1:3 h2h1:4 h2h1:5");

    EXPECT_EQ(verifierCoup(convFEN("4r2k/8/8/8/8/8/4B3/8 w - - 0 1"), lireCoup("e2d3")), 1);
}

TEST(SansRoi, SansCoupNiRoiCestPat)
{
    const generation g = generer(convFEN("7k/8/8/8/8/p7/P7/8 w - - 0 1"));
    EXPECT_EQ(g.p.nbPossibles, 0);
    EXPECT_EQ(resultat(g.p), 'P');
}

TEST(SansTrait, AucunCoupEtPat)
{
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1",
                            "4k3/8/8/8/8/8/8/4K2R x K - 0 1", ""}) {
        const generation g = generer(convFEN(fen));
        EXPECT_EQ(g.p.trait, 0) << fen;
        EXPECT_EQ(g.p.nbPossibles, 0) << fen;
        EXPECT_EQ(resultat(g.p), 'P') << fen;
    }
}

// ---------------------------------------------------------------- castling and en passant from a set-up

// A castling right or an en-passant file that does not fit the board gives
// no move: castling needs the king on its e-square and that rook in its
// corner, en passant an enemy pawn beside the pawn that can just have made
// its double step (the square behind it and its start square empty). The
// position keeps what the FEN text said.
class HorsPlateau : public testing::TestWithParam<casListe> {};

TEST_P(HorsPlateau, CoupsDeLaCase) { verifierListe(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Regles, HorsPlateau,
    testing::Values(
        casListe{"roques_sans_tours", "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w KQ - 0 1", "", "e1", "e1f1 e1d1"},
        casListe{"roque_roi_en_d1", "4k3/8/8/8/8/8/8/3K3R w K - 0 1", "", "", 
                 "d1d2 d1e2 d1e1 d1c1 d1c2 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 h1g1 h1f1 h1e1"},
        casListe{"roque_cavalier_en_h1", "4k3/8/8/8/8/8/8/R3K2N w KQ - 0 1", "", "e1",
                 "e1e2 e1f2 e1f1 e1d1 e1d2 e1c1:11"},
        casListe{"roque_tour_noire_en_a8", "r3k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", "", "e8",
                 "e8f8 e8f7 e8e7 e8d7 e8d8 e8g8:12 e8c8:13"},
        casListe{"roque_noir_sans_tour_h8", "r3k3/8/8/8/8/8/8/4K3 b kq - 0 1", "", "e8",
                 "e8f8 e8f7 e8e7 e8d7 e8d8 e8c8:13"},
        casListe{"roque_noir_roi_en_f8", "r4k1r/8/8/8/8/8/8/4K3 b kq - 0 1", "", "f8", "f8g8 f8g7 f8f7 f8e7 f8e8"},
        casListe{"en_passant_sur_une_dame", "4k3/8/8/3Pq3/8/8/8/7K w - e6 0 1", "", "d5", "d5d6"},
        casListe{"en_passant_sur_un_cavalier", "7k/8/8/8/3pN3/8/8/4K3 b - e3 0 1", "", "d4", "d4d3"},
        casListe{"en_passant_sur_un_roi", "8/8/8/8/3pK3/8/8/k7 b - e3 0 1", "", "d4", "d4d3"},
        casListe{"en_passant_case_derriere_occupee", "4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", "", "e5",
                 "e5e6 e5d6"},
        casListe{"en_passant_case_de_depart_occupee", "4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1", "", "e5", "e5e6"},
        casListe{"en_passant_pion_ami", "4k3/8/8/3PP3/8/8/8/4K3 w - d6 0 1", "", "e5", "e5e6"},
        casListe{"en_passant_qui_va", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "", "e5", "e5e6 e5d6:1"},
        casListe{"en_passant_noir_qui_va", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "", "d4", "d4d3 d4e3:1"}),
    nomDuCas());

// The FEN text's fields stay in the position as read, whether they fit the
// board or not.
TEST(HorsPlateau, LaPositionGardeCeQueDitLeFen)
{
    const position roques = convFEN("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w KQ - 0 1");
    EXPECT_EQ(roques.roque, ROQUE_PETIT_BLANC | ROQUE_GRAND_BLANC);
    const position dame = convFEN("4k3/8/8/3Pq3/8/8/8/7K w - e6 0 1");
    EXPECT_EQ(dame.enPassant, 5);
}

// ---------------------------------------------------------------- the literal path

// Returns p's list by the literal path: every candidate made on a copy and
// decided by the whole attack test.
std::vector<coup> listeLitterale(const position& p)
{
    auto liste = std::make_unique<listeCoups>();
    position q = p;
    q.possibles = liste->coups;
    q.nbPossibles = 0;
    genererLitteral(&q);
    return std::vector<coup>(q.possibles, q.possibles + q.nbPossibles);
}

// Returns p's list as the per-piece generators give it square by square.
std::vector<coup> listeParPiece(const position& p)
{
    auto liste = std::make_unique<listeCoups>();
    position q = p;
    q.possibles = liste->coups;
    q.nbPossibles = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) switch (q.echiquier[x][y] * q.trait) {
                case PION: coupsPion(&q, x, y); break;
                case CAVALIER: coupsCav(&q, x, y); break;
                case FOU: coupsFtd(&q, x, y, 1, 7, 2); break;
                case TOUR: coupsFtd(&q, x, y, 0, 6, 2); break;
                case DAME: coupsFtd(&q, x, y, 0, 7, 1); break;
                case ROI: coupsRoi(&q, x, y); break;
                default: break;
            }
    return std::vector<coup>(q.possibles, q.possibles + q.nbPossibles);
}

// Returns a list as text, moves with their kinds, for failure messages.
std::string texteListe(const std::vector<coup>& l)
{
    std::string s;
    for (const coup& c : l) s += texte(c) + " ";
    return s;
}

// Checks that genererTout (through chercherCoups), the literal path and the
// per-piece generators give p the same list in the same order, and that
// perft's count of p's moves (nothing written) is its length, with and
// without the copy of the count built for the bit-count instruction.
::testing::AssertionResult memesListes(const position& p)
{
    const generation g = generer(p);
    const std::vector<coup> rapide(g.p.possibles, g.p.possibles + g.p.nbPossibles);
    const std::string r = texteListe(rapide), l = texteListe(listeLitterale(p)), u = texteListe(listeParPiece(p));
    if (r != l) return ::testing::AssertionFailure() << "generator: " << r << "\nliteral:   " << l;
    if (r != u) return ::testing::AssertionFailure() << "generator: " << r << "\nper piece: " << u;
    position q = p;
    const int compte = compterCoups(&q);
    if (compte != static_cast<int>(rapide.size()))
        return ::testing::AssertionFailure() << "counted " << compte << ", listed " << rapide.size() << ": " << r;
    const bool popcnt = reglerInstructionPopcnt(false);
    position sans = p;
    const int compteSans = compterCoups(&sans);
    reglerInstructionPopcnt(popcnt);
    if (compteSans != compte)
        return ::testing::AssertionFailure() << "counted " << compte << ", without the bit-count instruction "
                                             << compteSans << ": " << r;
    bool pareil = q.trait == p.trait && q.enPassant == p.enPassant && q.roque == p.roque && q.coups == p.coups &&
                  q.possibles == p.possibles && q.nbPossibles == p.nbPossibles;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) pareil = pareil && q.echiquier[x][y] == p.echiquier[x][y];
    if (!pareil) return ::testing::AssertionFailure() << "the count changed the position";
    return ::testing::AssertionSuccess();
}

// Random games from several starts: at every position the generator and
// the literal path agree move for move. The games are drawn from a fixed
// seed, so a failure comes back the same.
TEST(RouteLitterale, PartiesAleatoires)
{
    const char* departs[] = {
        DEPART,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    };
#ifdef ORVANELLE_SANITISE
    constexpr int PARTIES = 6;
#else
    constexpr int PARTIES = 30;
#endif
    std::mt19937 alea(20240611);
    int positions = 0;
    for (int partie = 0; partie < PARTIES; ++partie) {
        position p = convFEN(departs[partie % std::size(departs)]);
        for (int ply = 0; ply < 160; ++ply) {
            ASSERT_TRUE(memesListes(p)) << "game " << partie << " ply " << ply << "\n" << textePosition(p);
            ++positions;
            const generation g = generer(p);
            if (g.p.nbPossibles == 0) break;
            p = entrerCoup(p, g.p.possibles[alea() % static_cast<unsigned>(g.p.nbPossibles)]);
        }
    }
#ifndef ORVANELLE_SANITISE
    EXPECT_GT(positions, 3000);
#endif
}

// The set-ups the other tests use: crowded boards, no king or two, kings
// side by side, no side to move, rights and en-passant files that do not
// fit the board, pieces on the back ranks; each with both sides to move.
TEST(RouteLitterale, PositionsComposees)
{
    const char* fens[] = {
        "7k/4Q3/4Q3/1Q6/5Q2/Q7/2Q3Q1/K3Q3 w - - 0 1",
        "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1",
        "n1n1n1n1/1P1P1P1P/8/2Q1Q3/8/8/8/K6k w - - 0 1",
        "QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/kQQQQQQK w - - 0 1",
        "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQ4/8/8/k6K w - - 0 1",
        "kqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqq2/8/8/7K b - - 0 1",
        "4r2k/8/8/8/8/8/4B3/8 w - - 0 1",
        "8/8/8/8/8/8/7p/K7 b - - 0 1",
        "4k3/8/8/8/8/8/3K4/4K2R w K - 0 1",
        "8/8/8/8/8/8/4k3/4K3 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w KQkq - 0 1",
        "4k3/8/8/8/8/8/8/3K3R w K - 0 1",
        "4k3/8/8/3Pq3/8/8/8/7K w - e6 0 1",
        "7k/8/8/8/3pN3/8/8/4K3 b - e3 0 1",
        "8/8/8/KPp4r/8/8/8/7k w - c6 0 1",
        "6bk/8/8/3pP3/8/8/K7/8 w - d6 0 1",
        "4r2k/8/8/8/B7/2Nn4/8/4K2R w K - 0 1",
        "P6p/8/8/3k4/8/3K4/8/p6P w - - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkqKQkq - 0 1",
        "4k3/8/8/8/8/8/8/4K3 w KQkq e6 0 1",
    };
    for (const char* fen : fens) {
        for (const char* trait : {"w", "b"}) {
            std::string texte = fen;
            const std::size_t espace = texte.find(' ');
            if (espace != std::string::npos) texte.replace(espace + 1, 1, trait);
            EXPECT_TRUE(memesListes(convFEN(texte.c_str()))) << texte;
        }
    }
}

// ---------------------------------------------------------------- set-ups through the engine

// True when the engine's move text is legal in p by a test of its own: a
// piece of the side to move on the from-square, a target neither own nor off
// the board, castling with king and rook at home, en passant onto an empty
// square beside an enemy pawn on the en-passant file, and one of the legal
// moves the literal path lists.
::testing::AssertionResult coupPermis(const position& p, const std::string& mot)
{
    if (mot.size() < 4) return ::testing::AssertionFailure() << "no move text: " << mot;
    const int xd = mot[0] - 'a' + 1, yd = mot[1] - '0', xa = mot[2] - 'a' + 1, ya = mot[3] - '0';
    for (int v : {xd, yd, xa, ya})
        if (v < 1 || v > 8) return ::testing::AssertionFailure() << mot << " leaves the board";
    const int t = p.trait;
    const int piece = p.echiquier[xd][yd] * t, cible = p.echiquier[xa][ya] * t;
    if (piece < PION || piece > ROI) return ::testing::AssertionFailure() << mot << ": no piece of the mover";
    if (cible > 0) return ::testing::AssertionFailure() << mot << " takes an own piece";
    if (piece == ROI && (xa - xd == 2 || xd - xa == 2)) {
        const int base = t == BLANC ? 1 : 8;
        if (xd != 5 || yd != base || p.echiquier[xa == 7 ? 8 : 1][base] != TOUR * t)
            return ::testing::AssertionFailure() << mot << ": castling without king and rook at home";
    }
    if (piece == PION && xa != xd && cible == VIDE) {
        if (xa != p.enPassant || p.echiquier[xa][yd] != -PION * t)
            return ::testing::AssertionFailure() << mot << ": en passant with no pawn to take";
    }
    for (const coup& c : listeLitterale(p))
        if (texteCoup(c) == mot) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mot << " is not among the legal moves";
}

// Positions whose castling rights or en-passant file do not fit the board.
constexpr const char* HORS_PLATEAU[] = {
    "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w KQ - 0 1",
    "4k3/8/8/8/8/8/8/3K3R w K - 0 1",
    "4k3/8/8/3Pq3/8/8/8/7K w - e6 0 1",
    "7k/8/8/8/3pN3/8/8/4K3 b - e3 0 1",
    "8/8/8/8/3pK3/8/8/k7 b - e3 0 1",
    "4k3/pppppppp/8/8/8/8/8/4K3 b kq - 0 1",
};

// In-process: the search's move from each such position, at several depths
// and seeds, is legal.
TEST(HorsPlateau, LaRechercheJoueDesCoupsLegaux)
{
    verb = 0;
    for (const char* fen : HORS_PLATEAU)
        for (int profondeur = 1; profondeur <= 4; ++profondeur)
            for (std::uint32_t graine : {1u, 7u, 12345u}) {
                semerAlea(graine);
                reinitialiserRecherche();
                const variante v = alphabeta(convFEN(fen), profondeur, 0, -SCORE_MAT, SCORE_MAT);
                ASSERT_GE(v.longueur, 1) << fen;
                EXPECT_TRUE(coupPermis(convFEN(fen), texteCoup(v.ligne[0])))
                    << fen << " depth " << profondeur << " seed " << graine;
            }
    verb = 1;
}

// Through the engine as a GUI drives it: "setboard" each such position and
// "go" at depths 1 to 4; every move sent is legal. Each search draws on from
// where the last one left the tie-break generator, so every "go" runs on
// other random numbers.
TEST(HorsPlateau, LeMoteurNEnvoieQueDesCoupsLegaux)
{
    sessionMoteur s;
    s.envoyer("xboard");
    s.envoyer("new");
    s.envoyer("force");
    for (const char* fen : HORS_PLATEAU)
        for (int profondeur = 1; profondeur <= 4; ++profondeur) {
            s.envoyer("force");
            s.envoyer(std::string("setboard ") + fen);
            s.envoyer("sd " + std::to_string(profondeur));
            s.envoyer("go");
            const std::string ligne = s.attendreLigne("move ", 60s);
            ASSERT_FALSE(ligne.empty()) << fen << " depth " << profondeur << "\n" << s.sortie();
            EXPECT_TRUE(coupPermis(convFEN(fen), ligne.substr(5))) << fen << " depth " << profondeur;
        }
    s.envoyer("quit");
    EXPECT_EQ(s.fermer(20s), 0);
}

// ---------------------------------------------------------------- the "moves" command

// Returns what the binary prints for "setboard FEN" (or "new" when fen is
// null) then "moves".
std::string listeImprimee(const char* fen)
{
    const std::string pose = fen == nullptr ? std::string("new\n") : "setboard " + std::string(fen) + "\n";
    const sortieMoteur r = lancerMoteur(pose + "moves\nquit\n", 20s);
    EXPECT_EQ(r.code, 0) << (fen ? fen : "new");
    return r.sortie;
}

struct casImprime {
    const char* nom;
    const char* fen;  // null: the "new" position
    const char* attendu;
};

// Prints a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const casImprime& c) { return os << c.nom; }

class Imprime : public testing::TestWithParam<casImprime> {};

TEST_P(Imprime, OctetPourOctet) { EXPECT_EQ(listeImprimee(GetParam().fen), GetParam().attendu); }

INSTANTIATE_TEST_SUITE_P(
    Regles, Imprime,
    testing::Values(
        casImprime{"nouvelle_partie", nullptr,
                   "a2a3 a2a4 b1c3 b1a3 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g1h3 g1f3 \n"
                   "g2g3 g2g4 h2h3 h2h4 \n"},
        casImprime{"depart_par_setboard", DEPART,
                   "a2a3 a2a4 b1c3 b1a3 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g1h3 g1f3 \n"
                   "g2g3 g2g4 h2h3 h2h4 \n"},
        // exactly sixteen moves: one line, one line feed; promotions show four times
        casImprime{"seize_coups_promotions", "3n1n2/4P3/8/8/8/8/P7/K6k w - - 0 1",
                   "a1b2 a1b1 a2a3 a2a4 e7e8 e7e8 e7e8 e7e8 e7d8 e7d8 e7d8 e7d8 e7f8 e7f8 e7f8 e7f8 \n"},
        casImprime{"dix_sept_coups", "3n1n2/4P3/8/8/8/7P/P7/K6k w - - 0 1",
                   "a1b2 a1b1 a2a3 a2a4 e7e8 e7e8 e7e8 e7e8 e7d8 e7d8 e7d8 e7d8 e7f8 e7f8 e7f8 e7f8 \n"
                   "h3h4 \n"},
        // castling prints as the king's move
        casImprime{"roques", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
                   "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1 e1e2 e1f2 e1f1 e1d1 e1d2 e1g1 \n"
                   "e1c1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 h1g1 h1f1 \n"},
        casImprime{"en_passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
                   "e1e2 e1f2 e1f1 e1d1 e1d2 e5e6 e5d6 \n"},
        // nothing at all when there is no move
        casImprime{"pat_rien", "k7/8/1Q6/8/8/8/8/7K b - - 0 1", ""},
        casImprime{"mat_rien", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 0 3", ""},
        casImprime{"sans_trait_rien", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", ""},
        casImprime{"sans_roi", "8/8/8/8/8/8/8/R6k w - - 0 1",
                   "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1 a1e1 a1f1 a1g1 a1h1 \n"}),
    nomDuCas());

// Returns the resident memory of a process in kB, from /proc; -1 if unknown.
long residentKo(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string ligne; std::getline(f, ligne);)
        if (ligne.rfind("VmRSS:", 0) == 0) return std::stol(ligne.substr(6));
    return -1;
}

// "moves" commands sent between two pings: their output stays well within
// a pipe's buffer.
constexpr int LOT = 100;

// Sends n "moves" commands in batches closed by a ping, so that neither pipe
// fills; returns false when a pong does not come.
bool envoyerMoves(sessionMoteur& s, int n, int& ping)
{
    for (int fait = 0; fait < n; fait += LOT) {
        std::string lot;
        for (int i = 0; i < LOT; ++i) lot += "moves\n";
        lot += "ping " + std::to_string(++ping) + "\n";
        s.envoyerBrut(lot);
        if (s.attendreLigne("pong " + std::to_string(ping), 20s).empty()) return false;
    }
    return true;
}

// Ten thousand listings in one session: the output stays exact and the
// engine's memory does not grow between the first thousand and the rest.
TEST(Moves, DixMilleListesSansFuite)
{
    sessionMoteur s;
    s.envoyer("new");
    int ping = 0;
    ASSERT_TRUE(envoyerMoves(s, 1000, ping));
    const long apresMille = residentKo(s.pid());
    ASSERT_TRUE(envoyerMoves(s, 9000, ping));
    const long apresDixMille = residentKo(s.pid());
    ASSERT_GT(apresMille, 0);
    // a 200-move block kept per listing would be about 20 MB here
#ifdef ORVANELLE_SANITISE
    constexpr long MARGE_KO = 12288;  // the address sanitizer keeps freed memory aside (about 4 MB here)
#else
    constexpr long MARGE_KO = 512;
#endif
    EXPECT_LE(apresDixMille, apresMille + MARGE_KO) << apresMille << " kB then " << apresDixMille << " kB";

    s.envoyer("quit");
    EXPECT_EQ(s.fermer(20s), 0);  // a leak found at exit changes the status
    const std::string liste =
        "a2a3 a2a4 b1c3 b1a3 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g1h3 g1f3 \n"
        "g2g3 g2g4 h2h3 h2h4 \n";
    std::string attendu;
    for (int k = 1; k <= ping; ++k) {
        for (int i = 0; i < LOT; ++i) attendu += liste;
        attendu += "pong " + std::to_string(k) + "\n";
    }
    // not EXPECT_EQ: a difference would print a megabyte
    EXPECT_TRUE(s.sortie() == attendu) << s.sortie().size() << " bytes, " << attendu.size() << " expected; first "
                                       << "difference at byte "
                                       << std::mismatch(attendu.begin(), attendu.end(), s.sortie().begin(),
                                                        s.sortie().end()).first - attendu.begin();
}

}  // namespace
