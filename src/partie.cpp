// partie.cpp: reading a FEN text, setting up a game, reading the opponent's
// move text and making moves; the game-level draws that the search does not
// look for (repetition, dead positions).
#include "partie.hpp"

#include <cassert>
#include <cctype>
#include <cstring>
#include <vector>

#include "liste.hpp"
#include "sortie.hpp"

partie enCours{};
std::mutex verrouPartie;

namespace {

// The part of a position that decides whether two positions repeat.
struct cleRepetition {
    std::int16_t cases[8][8];
    std::int16_t trait;
    std::int16_t roque;
    std::int16_t enPassant;

    bool operator==(const cleRepetition&) const = default;
};

// Positions since the last set-up; the last one is the current position.
std::vector<cleRepetition> historiquePositions;

// Returns the repetition key of a position.
cleRepetition cleDe(const position& p)
{
    cleRepetition c{};
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) c.cases[x][y] = p.echiquier[x + 1][y + 1];
    c.trait = p.trait;
    c.roque = p.roque;
    c.enPassant = p.enPassant;
    return c;
}

// Returns the piece code of an upper-case FEN letter, 0 for an unknown one.
std::int16_t pieceDeLettre(char majuscule)
{
    switch (majuscule) {
        case 'B': return FOU;
        case 'K': return ROI;
        case 'N': return CAVALIER;
        case 'P': return PION;
        case 'Q': return DAME;
        case 'R': return TOUR;
        default: return VIDE;
    }
}

// True for the ASCII letters; bytes above 127 are never letters here.
bool estLettre(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// True for the ASCII digits.
bool estChiffre(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Returns the position a FEN text describes, reading leniently; first writes
// the dump of the cleared board into the log. Squares beyond files 1..8 or
// ranks 1..8 are passed over, an en-passant letter outside a..h means none.
position convFEN(const char* texte)
{
    position p{};
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            p.echiquier[x][y] = (x == 0 || x == 9 || y == 0 || y == 9) ? HORS : VIDE;
    p.trait = 0;
    p.enPassant = 0;
    p.coups = 0.0f;
    p.roque = 0;
    afficherPosition(p, 0);

    constexpr long long HORLOGE_MAX = 1000000000;  // far beyond any real half-move clock
    constexpr int BORNE = 1000;                    // keeps the counters far from overflow
    int champ = 1;
    int rangee = 8;
    int colonne = 1;
    long long horloge = 0;
    int roque = 0;
    for (const char* c = texte; c != nullptr && *c != '\0'; ++c) {
        if (*c == ' ' && champ < BORNE) ++champ;
        if (*c == '/' && champ == 1 && rangee > -BORNE) {
            --rangee;
            colonne = 1;
        }
        if (estChiffre(*c)) {
            int chiffre = *c - '0';
            if (champ == 1 && colonne < BORNE) colonne += chiffre;
            if (champ == 5) {
                horloge = horloge * 10 + chiffre;
                if (horloge > HORLOGE_MAX) horloge = HORLOGE_MAX;
            }
        }
        if (estLettre(*c)) {
            if (champ == 1) {
                bool surEchiquier = colonne >= 1 && colonne <= 8 && rangee >= 1 && rangee <= 8;
                if (surEchiquier) {
                    std::int16_t& sq = p.echiquier[colonne][rangee];
                    std::int16_t piece = pieceDeLettre(static_cast<char>(std::toupper(*c)));
                    if (piece != VIDE) sq = piece;
                    if (std::islower(static_cast<unsigned char>(*c))) sq = static_cast<std::int16_t>(-sq);
                }
                if (colonne < BORNE) ++colonne;
            } else if (champ == 2) {
                if (*c == 'w') p.trait = BLANC;
                if (*c == 'b') p.trait = NOIR;
            } else if (champ == 3) {
                if (*c == 'K') roque += ROQUE_PETIT_BLANC;
                if (*c == 'Q') roque += ROQUE_GRAND_BLANC;
                if (*c == 'k') roque += ROQUE_PETIT_NOIR;
                if (*c == 'q') roque += ROQUE_GRAND_NOIR;
                if (roque > 32767) roque = 32767;
            } else if (champ == 4) {
                int fichier = *c - 96;
                p.enPassant = static_cast<std::int16_t>(fichier >= 1 && fichier <= 8 ? fichier : 0);
            }
        }
    }
    p.roque = static_cast<std::int16_t>(roque);
    p.coups = static_cast<float>(static_cast<double>(horloge) / 2.0);
    p.possibles = nullptr;
    p.nbPossibles = 0;
    p.valeur = 0;
    p.alea = 0;
    assert(positionBienFormee(p));
    return p;
}

// Returns a new game record: time control, starting FEN, the engine's side.
partie reglerPartie(cadence c, const char* fen, std::int16_t couleur)
{
    partie g{};
    g.nom = "Orvanelle";
    g.depart = convFEN(fen);
    g.courante = g.depart;
    g.couleur = couleur;
    g.typeAdv = 1;
    g.nomAdv.clear();
    g.temps = static_cast<float>(c.duree);
    g.issue = '*';
    g.historique = initListe(1000);
    return g;
}

// Records the opponent's name (null for none) and kind in enCours.
void reglerAdv(const char* nom, std::int16_t type)
{
    enCours.nomAdv = nom != nullptr ? nom : "";
    enCours.typeAdv = type;
}

// Returns the move a coordinate text (e2e4, e7e8q) names on enCours.courante;
// a coordinate it cannot read is 0. The kind of move comes from the board: en
// passant, double step, castling, or the promotion letter.
coup obtenirCoup(const char* texte)
{
    coup c{0, 0, 0, 0, ORDINAIRE};
    std::size_t n = std::strlen(texte);
    if (n != 4 && n != 5) return c;

    auto colonneDe = [](char ch) -> std::int16_t { return ch >= 'a' && ch <= 'h' ? ch - 96 : 0; };
    auto rangeeDe = [](char ch) -> std::int16_t { return ch >= '1' && ch <= '8' ? ch - '0' : 0; };
    c.xDep = colonneDe(texte[0]);
    c.yDep = rangeeDe(texte[1]);
    c.xArr = colonneDe(texte[2]);
    c.yArr = rangeeDe(texte[3]);

    const auto& b = enCours.courante.echiquier;
    std::int16_t piece = b[c.xDep][c.yDep];
    if (c.xDep != c.xArr && b[c.xArr][c.yArr] == VIDE && (piece == PION || piece == -PION))
        c.nature = PRISE_EN_PASSANT;
    int ecart = c.yArr - c.yDep;
    if (c.xDep == c.xArr && (ecart == 2 || ecart == -2) && (piece == PION || piece == -PION))
        c.nature = DOUBLE_PAS;
    int pas = c.xArr - c.xDep;
    if ((pas == 2 || pas == -2) && (piece == ROI || piece == -ROI))
        c.nature = static_cast<std::int16_t>((c.xArr == 7 ? PETIT_ROQUE_BLANC : GRAND_ROQUE_BLANC) +
                                             2 * c.yDep / 7);
    if (n == 5) {
        unsigned char cinquieme = static_cast<unsigned char>(texte[4]);
        ecrireEcran(std::to_string(cinquieme) + "\n");
        switch (cinquieme) {
            case 'q': c.nature = DAME; break;
            case 'r': c.nature = TOUR; break;
            case 'b': c.nature = FOU; break;
            case 'n': c.nature = CAVALIER; break;
            default: break;
        }
    }
    return c;
}

// Forgets the history and starts it with one position.
void initHistorique(const position& p)
{
    historiquePositions.clear();
    historiquePositions.push_back(cleDe(p));
}

// Records a position reached by a move.
void noterPosition(const position& p) { historiquePositions.push_back(cleDe(p)); }

// Returns 1 when the last recorded position stands for the third time.
int repetitionTriple()
{
    if (historiquePositions.empty()) return 0;
    const cleRepetition& derniere = historiquePositions.back();
    int fois = 0;
    for (const cleRepetition& c : historiquePositions)
        if (c == derniere) ++fois;
    return fois >= 3;
}

// Returns 1 when no sequence of legal moves can give mate: king against king,
// king and one knight or bishop against king, kings and bishops all on squares
// of one colour.
int materielInsuffisant(const position& p)
{
    int mineurs = 0, cavaliers = 0, fousClairs = 0, fousFonces = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) {
            int v = p.echiquier[x][y];
            if (v < 0) v = -v;
            if (v == VIDE || v == ROI) continue;
            if (v == CAVALIER) {
                ++cavaliers;
                ++mineurs;
            } else if (v == FOU) {
                ++mineurs;
                if ((x + y) % 2) ++fousClairs; else ++fousFonces;
            } else {
                return 0;  // a pawn, rook or queen can still mate
            }
        }
    if (mineurs <= 1) return 1;
    return cavaliers == 0 && (fousClairs == 0 || fousFonces == 0);
}
