// partie.cpp: the game model: reading a FEN text and setting up a game, the
// text of a move, the positions of the game since its set-up, and edit mode.
#include "partie.hpp"

#include <cassert>
#include <cctype>
#include <cstring>
#include <vector>

#include "sortie.hpp"

namespace {

// Returns the piece code of an upper-case FEN letter, 0 for an unknown one.
std::int16_t pieceDeLettre(char majuscule)
{
    // Every code returned here is that of a white piece; black is made by the callers, which
    // negate it.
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

// Returns the cleared position a FEN text is read onto: the border ring
// HORS, every playing square empty, no side, no rights, counter 0.
position positionVide()
{
    position p{};
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            p.echiquier[x][y] = (x == 0 || x == 9 || y == 0 || y == 9) ? HORS : VIDE;
    return p;
}

}  // namespace

position convFEN(const char* texte)
{
    // The dump shows the cleared board, before a character of the text is read, so it is the same
    // for every FEN.
    afficherPosition(positionVide(), 0);
    return convFENSansJournal(texte);
}

// Squares beyond files 1..8 or ranks 1..8 are passed over, an en-passant
// letter outside a..h means none.
position convFENSansJournal(const char* texte)
{
    position p = positionVide();
    constexpr long long HORLOGE_MAX = 1000000000;  // far beyond any real half-move clock
    // BORNE stops the counters rather than the reading: a very long text keeps being scanned, but
    // field, rank and file stop moving near 1000, far outside the board, where nothing is written.
    constexpr int BORNE = 1000;                    // keeps the counters far from overflow
    int champ = 1;
    int rangee = 8;
    int colonne = 1;
    long long horloge = 0;
    int roque = 0;
    // A null or empty text skips the loop and gives the cleared position. Fields are counted by
    // spaces: 1 board, 2 side, 3 castling, 4 en passant, 5 half-move clock; later ones are
    // ignored.
    for (const char* c = texte; c != nullptr && *c != '\0'; ++c) {
        if (*c == ' ' && champ < BORNE) ++champ;
        if (*c == '/' && champ == 1 && rangee > -BORNE) {
            --rangee;
            colonne = 1;
        }
        if (estChiffre(*c)) {
            int chiffre = *c - '0';
            // A digit skips that many empty squares, which positionVide has already set to VIDE:
            // after "3" at the start of a rank, colonne goes from 1 to 4.
            if (champ == 1 && colonne < BORNE) colonne += chiffre;
            if (champ == 5) {
                horloge = horloge * 10 + chiffre;
                // Capping after each digit keeps the next multiplication by ten well inside a long
                // long, however many digits follow.
                if (horloge > HORLOGE_MAX) horloge = HORLOGE_MAX;
            }
        }
        if (estLettre(*c)) {
            if (champ == 1) {
                bool surEchiquier = colonne >= 1 && colonne <= 8 && rangee >= 1 && rangee <= 8;
                if (surEchiquier) {
                    // A reference, so that the letter sets the square and its lower case then
                    // negates it in place: 'n' stores CAVALIER, then -CAVALIER. An unknown letter
                    // leaves the square empty but still takes up one file.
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
                // Bounds the sum so that the narrowing to 16 bits after the loop keeps its value.
                if (roque > 32767) roque = 32767;
            } else if (champ == 4) {
                // 96 is the code just before 'a', so the 'e' of "e3" gives 5. The rank digit is
                // ignored, as digits count only in fields 1 and 5.
                int fichier = *c - 96;
                p.enPassant = static_cast<std::int16_t>(fichier >= 1 && fichier <= 8 ? fichier : 0);
            }
        }
    }
    p.roque = static_cast<std::int16_t>(roque);
    // The clock counts half-moves and coups counts whole moves, hence the float: a clock of 5
    // becomes 2.5.
    p.coups = static_cast<float>(static_cast<double>(horloge) / 2.0);
    p.possibles = nullptr;
    p.nbPossibles = 0;
    p.valeur = 0;
    p.alea = 0;
    assert(positionBienFormee(p));
    return p;
}

namespace {

// Returns p as the history keeps it: without its move list.
position sansListe(position p)
{
    // The list is reached through a pointer, so a stored copy would go on pointing at a list that
    // the history does not keep.
    p.possibles = nullptr;
    p.nbPossibles = 0;
    return p;
}

}  // namespace

partie reglerPartie(cadence c, const char* fen, std::int16_t couleur)
{
    return reglerPartieDepuis(c, convFEN(fen), couleur);
}

partie reglerPartieDepuis(cadence c, const position& depart, std::int16_t couleur)
{
    partie g{};
    g.nom = "Orvanelle";
    g.depart = depart;
    g.courante = g.depart;
    g.couleur = couleur;
    g.typeAdv = 1;
    g.nomAdv.clear();
    g.temps = static_cast<float>(c.duree);
    // The history starts with the set-up position itself, so its size is one more than the number
    // of moves played.
    g.historique.positions.push_back(sansListe(depart));
    g.cad = c;
    g.tempsParCoup = 0.0f;
    g.profMax = PROFONDEUR_DEFAUT;
    g.poseeParEdition = false;
    return g;
}

void reglerAdv(const char* nom, std::int16_t type)
{
    // A std::string may not be assigned from a null pointer, hence the test.
    enCours.nomAdv = nom != nullptr ? nom : "";
    enCours.typeAdv = type;
}

namespace {

// The file 1..8 of a letter a..h, else 0.
std::int16_t colonneDe(char ch) { return static_cast<std::int16_t>(ch >= 'a' && ch <= 'h' ? ch - 96 : 0); }

// The rank 1..8 of a digit 1..8, else 0.
std::int16_t rangeeDe(char ch) { return static_cast<std::int16_t>(ch >= '1' && ch <= '8' ? ch - '0' : 0); }

}  // namespace

coup lireCoordonnees(const std::string& texte)
{
    coup c{0, 0, 0, 0, ORDINAIRE};
    // The length is checked before any indexing. Each coordinate then fails on its own: "e9e4"
    // gives 5, 0, 5, 4.
    if (texte.size() != 4 && texte.size() != 5) return c;
    c.xDep = colonneDe(texte[0]);
    c.yDep = rangeeDe(texte[1]);
    c.xArr = colonneDe(texte[2]);
    c.yArr = rangeeDe(texte[3]);
    return c;
}

bool ressembleAUnCoup(const std::string& mot)
{
    // The fifth character is not looked at: "e2e4" and "e2e4z" both pass, while "exit" fails
    // because 'x' is no rank.
    const coup c = lireCoordonnees(mot);
    return c.xDep != 0 && c.yDep != 0 && c.xArr != 0 && c.yArr != 0;
}

// The kind of move comes from the board: en passant, double step, castling,
// or the promotion letter, read in either case.
coup obtenirCoup(const char* texte)
{
    const std::string mot = texte;
    coup c = lireCoordonnees(mot);
    if (mot.size() != 4 && mot.size() != 5) return c;

    const auto& b = enCours.courante.echiquier;
    // A coordinate that could not be read is 0, which falls on the border ring, so the lookup
    // stays inside the board.
    std::int16_t piece = b[c.xDep][c.yDep];
    // A pawn changes file only to capture, so an empty target square can only mean en passant.
    if (c.xDep != c.xArr && b[c.xArr][c.yArr] == VIDE && (piece == PION || piece == -PION))
        c.nature = PRISE_EN_PASSANT;
    int ecart = c.yArr - c.yDep;
    if (c.xDep == c.xArr && (ecart == 2 || ecart == -2) && (piece == PION || piece == -PION))
        c.nature = DOUBLE_PAS;
    int pas = c.xArr - c.xDep;
    // The integer division picks the camp: rank 1 gives 2 / 7 = 0 and rank 8 gives 16 / 7 = 2, so
    // Black's codes lie two above White's. e8g8 ends on file 7 and is thus PETIT_ROQUE_BLANC + 2.
    if ((pas == 2 || pas == -2) && (piece == ROI || piece == -ROI))
        c.nature = static_cast<std::int16_t>((c.xArr == 7 ? PETIT_ROQUE_BLANC : GRAND_ROQUE_BLANC) +
                                             2 * c.yDep / 7);
    if (mot.size() == 5) {
        unsigned char cinquieme = static_cast<unsigned char>(mot[4]);
        ecrireEcran(std::to_string(cinquieme) + "\n");
        // The promotion letter is read last and replaces any nature found above; another character
        // leaves that nature as it was.
        switch (std::tolower(cinquieme)) {
            case 'q': c.nature = DAME; break;
            case 'r': c.nature = TOUR; break;
            case 'b': c.nature = FOU; break;
            case 'n': c.nature = CAVALIER; break;
            default: break;
        }
    }
    return c;
}

position avecPriseEnPassant(position p, coup c)
{
    const auto& b = p.echiquier;
    const int t = p.trait;
    // Needs the nature obtenirCoup has set. The rank test gives (1 + 9) / 2 = 5 for White and (-1
    // + 9) / 2 = 4 for Black, the ranks a pawn captures en passant from. For White's e5d6 with a
    // black pawn on d5, the file becomes 4.
    if (c.nature == PRISE_EN_PASSANT && (t == BLANC || t == NOIR) && b[c.xDep][c.yDep] == t * PION &&
        c.yDep == (t + 9) / 2 && b[c.xArr][c.yDep] == -t * PION)
        p.enPassant = c.xArr;
    return p;
}

std::string texteCases(coup c)
{
    std::string t(4, ' ');
    t[0] = static_cast<char>('a' + c.xDep - 1);
    t[1] = static_cast<char>('0' + c.yDep);
    t[2] = static_cast<char>('a' + c.xArr - 1);
    t[3] = static_cast<char>('0' + c.yArr);
    return t;
}

std::string texteCoup(coup c)
{
    std::string t = texteCases(c);
    // A promotion's nature is the piece code itself. Castling, en passant and double steps add
    // nothing, since their squares are enough: e1g1.
    switch (c.nature) {
        case DAME: t += 'q'; break;
        case TOUR: t += 'r'; break;
        case FOU: t += 'b'; break;
        case CAVALIER: t += 'n'; break;
        default: break;
    }
    return t;
}

std::string texteLigne(const coup* coups, int nb)
{
    std::string texte;
    for (int i = 0; i < nb; ++i) {
        texte += ' ';
        texte += texteCoup(coups[i]);
    }
    return texte;
}

std::string texteListe(const coup* coups, int nb)
{
    std::string texte;
    for (int i = 0; i < nb; ++i) {
        texte += texteCases(coups[i]);
        texte += ' ';
        // One test covers both line ends, so a list of exactly sixteen moves gets a single line
        // feed.
        if ((i + 1) % 16 == 0 || i == nb - 1) texte += '\n';
    }
    return texte;
}

void initHistorique(const position& p)
{
    // Replacing the whole record also drops the coupures, whose indices refer to the old
    // positions.
    enCours.historique = historiquePartie{};
    enCours.historique.positions.push_back(sansListe(p));
}

void noterPosition(const position& p) { enCours.historique.positions.push_back(sansListe(p)); }

bool reprendrePosition(position& p)
{
    std::vector<position>& historiquePositions = enCours.historique.positions;
    std::vector<coupure>& coupures = enCours.historique.coupures;
    // The set-up position is never dropped, which keeps the history non-empty for
    // coupsDepuisLeDepart and changerTrait.
    if (historiquePositions.size() < 2) return false;
    // Dropped before the coupures are examined: the new size is then the index of the position
    // just removed. With 5 positions and a coupure at 4, the size becomes 4 and that coupure goes
    // too.
    historiquePositions.pop_back();
    while (!coupures.empty() && coupures.back().indice >= historiquePositions.size()) coupures.pop_back();
    p = historiquePositions.back();
    return true;
}

std::size_t coupsDepuisLeDepart() { return enCours.historique.positions.size() - 1; }

// A change back to the side play brought undoes the earlier change.
void changerTrait(position& p, std::int16_t trait)
{
    std::vector<position>& historiquePositions = enCours.historique.positions;
    std::vector<coupure>& coupures = enCours.historique.coupures;
    assert(!historiquePositions.empty());
    position& derniere = historiquePositions.back();
    const std::size_t n = historiquePositions.size() - 1;
    // Looking at the last coupure is enough: they are added at the current end of the history, so
    // their indices rise.
    const bool dejaChange = !coupures.empty() && coupures.back().indice == n;
    // The side that play brought must be saved before derniere.trait is overwritten below. With
    // White to move, a change to Black records {n, BLANC}, a second change to Black does nothing,
    // and a change back to White removes the record.
    if (!dejaChange && trait != derniere.trait) coupures.push_back(coupure{n, derniere.trait});
    if (dejaChange && trait == coupures.back().traitJoue) coupures.pop_back();
    derniere.trait = trait;
    p.trait = trait;
}

std::span<const position> positionsJouees()
{
    const std::vector<coupure>& coupures = enCours.historique.coupures;
    const std::size_t debut = coupures.empty() ? 0 : coupures.back().indice;
    // With 10 positions and a last coupure at 6, this gives positions 6 to 9. The span looks
    // straight into the history's vector, so it must not be used after a position is added or
    // dropped.
    return std::span<const position>(enCours.historique.positions).subspan(debut);
}

position viderEchiquier(position p)
{
    // Only the playing squares are cleared; the border ring, the side to move and the other fields
    // stay as they were.
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) p.echiquier[x][y] = VIDE;
    return p;
}

bool editerCase(position& p, const std::string& mot, int couleur)
{
    if (mot.size() != 3) return false;
    // Both are checked before p is touched, so that a refused word leaves it unchanged.
    const std::int16_t x = colonneDe(mot[1]), y = rangeeDe(mot[2]);
    if (x == 0 || y == 0) return false;
    if (mot[0] == 'x') {
        p.echiquier[x][y] = VIDE;
        return true;
    }
    // upper-case letters only: xboard names the colour with "c", not the case
    const std::int16_t piece = mot[0] >= 'A' && mot[0] <= 'Z' ? pieceDeLettre(mot[0]) : VIDE;
    if (piece == VIDE) return false;
    // Any couleur other than NOIR places a white piece.
    p.echiquier[x][y] = static_cast<std::int16_t>(piece * (couleur == NOIR ? -1 : 1));
    return true;
}

position finirEdition(position p)
{
    const auto& b = p.echiquier;
    int roque = 0;
    // The board alone cannot tell whether a king or rook has moved, so a right is given wherever
    // both stand on their squares. Each row of ROQUES adds its droit at most once. The side to
    // move is left as it is.
    for (const roqueDef& r : ROQUES)
        if (b[r.roiDepart][r.rangee] == ROI * r.camp && b[r.tourDepart][r.rangee] == TOUR * r.camp) roque += r.droit;
    p.roque = static_cast<std::int16_t>(roque);
    p.enPassant = 0;
    p.coups = 0.0f;
    p.possibles = nullptr;
    p.nbPossibles = 0;
    p.valeur = 0;
    return p;
}
