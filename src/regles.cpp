// regles.cpp: the rules: move generators for each kind of piece, castling,
// the attack test and legality filter, and the end of the game (mate,
// stalemate, fifty moves, repetition, dead positions, and the result lines).
//
// Every candidate move is made on a copy of the position and kept only if the
// mover's king is then unattacked, so the lists hold legal moves only. The
// order in which candidates are offered is the order of the list, and the
// search walks it in that order.
#include "regles.hpp"

#include <bit>
#include <cassert>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "liste.hpp"
#include "partie.hpp"

namespace {

// What the legality filter knows of the position it fills: where the mover's
// king stands (the first king in board order; colonne 0 when there is none)
// and whether that king stands attacked now.
struct generation {
    position* p;
    caseEchiquier roi;
    bool echec;
};

// Offset of square (x, y) in the board seen as one array of 100 cells:
// cell [x][y] lies at 10 * x + y, and a step of (dx, dy) is 10 * dx + dy.
constexpr int indice(int x, int y) { return 10 * x + y; }

// Returns the board of a position as one array of 100 cells.
inline const std::int16_t* cellules(const position& p) { return &p.echiquier[0][0]; }

// Ray steps in the one-array board, direction by direction.
constexpr int PAS_RAYON[8] = {1, 11, 10, 9, -1, -11, -10, -9};

// Returns the first cell, in board order, that holds piece; 0 when none.
// Board order a1, a2 .. a8, b1 .. h8 is memory order of cells 11..88, and
// the border cells in between hold HORS, never a piece.
inline int chercherCellule(const position& p, std::int16_t piece)
{
#if defined(__SSE2__)
    const __m128i cherche = _mm_set1_epi16(piece);
    for (int x = 1; x <= 8; ++x) {
        const __m128i rangs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p.echiquier[x][1]));
        const int m = _mm_movemask_epi8(_mm_cmpeq_epi16(rangs, cherche));
        if (m != 0) return indice(x, std::countr_zero(static_cast<unsigned>(m)) / 2 + 1);
    }
    return 0;
#else
    const std::int16_t* b = cellules(p);
    for (int i = indice(1, 1); i <= indice(8, 8); ++i)
        if (b[i] == piece) return i;
    return 0;
#endif
}

// Returns the square of a cell found by chercherCellule.
inline caseEchiquier caseDe(int i)
{
    return caseEchiquier{static_cast<std::int16_t>(i / 10), static_cast<std::int16_t>(i % 10)};
}

// Returns 1 when a piece of colour camp attacks cell s of the board b.
inline int attaquee(const std::int16_t* b, int sx, int sy, int camp)
{
    const int s = indice(sx, sy);
    const std::int16_t cavalier = static_cast<std::int16_t>(2 * camp);
    for (int i = 0; i < 8; ++i) {
        int x = sx + cavHor[i], y = sy + cavVer[i];
        if (x >= 1 && x <= 8 && y >= 1 && y <= 8 && b[indice(x, y)] == cavalier) return 1;
    }
    for (int d = 0; d < 8; ++d) {
        const int pas = PAS_RAYON[d];
        int c = s + pas;
        int v = b[c] * camp;
        if (v == 0) {
            do {
                c += pas;
                v = b[c] * camp;
            } while (v == 0);
            // beyond the first square only sliders attack
            if (v == DAME || (v == FOU && (d & 1)) || (v == TOUR && !(d & 1))) return 1;
            continue;
        }
        if (v == DAME || v == ROI) return 1;
        if (v == FOU) {
            if (d & 1) return 1;
        } else if (v == TOUR) {
            if (!(d & 1)) return 1;
        } else if (v == PION) {
            if (camp == BLANC ? (d == 3 || d == 5) : (d == 1 || d == 7)) return 1;
        }
    }
    return 0;
}

// Returns 1 when the mover's king stands attacked in apres (the position
// after the move, the opponent to move), the king being looked for afresh.
inline int roiAttaqueApres(const position& apres)
{
    int roi = chercherCellule(apres, static_cast<std::int16_t>(-6 * apres.trait));
    if (roi == 0) return 0;
    return attaquee(cellules(apres), roi / 10, roi % 10, apres.trait);
}

// Returns 1 when, in apres, a slider of the side now to move attacks the
// king on cell roi along the line from the king through cell depart.
inline int decouvert(const position& apres, int roi, int depart)
{
    const int dx = depart / 10 - roi / 10, dy = depart % 10 - roi % 10;
    if (dx != 0 && dy != 0 && dx != dy && dx != -dy) return 0;
    const int pas = 10 * ((dx > 0) - (dx < 0)) + ((dy > 0) - (dy < 0));
    const std::int16_t* b = cellules(apres);
    int c = roi + pas;
    while (b[c] == VIDE) c += pas;
    const int v = b[c] * apres.trait;
    const bool diagonale = dx != 0 && dy != 0;
    return v == DAME || (diagonale ? v == FOU : v == TOUR);
}

// Appends the move to the list when it leaves the mover's king unattacked.
//
// The move is made on a copy of the position and the king tested there. When
// the king was not attacked before and neither it nor anything else but the
// moving piece changes square (not a king move, castling or en passant), the
// king can only be exposed along the line from it through the square the
// piece leaves, so only that line is read; otherwise the whole attack test
// runs on the king found afresh.
inline void filtrer(generation& g, int xd, int yd, int xa, int ya, int nature)
{
    position& p = *g.p;
    const coup c = definirCoup(static_cast<std::int16_t>(xd), static_cast<std::int16_t>(yd),
                               static_cast<std::int16_t>(xa), static_cast<std::int16_t>(ya),
                               static_cast<std::int16_t>(nature));
    const position apres = entrerCoup(p, c);
    int attaque;
    if (g.roi.colonne == 0) {
        attaque = 0;  // a side without a king cannot be left in check
    } else if (g.echec || nature == PRISE_EN_PASSANT || nature >= PETIT_ROQUE_BLANC ||
               p.echiquier[xd][yd] == 6 * p.trait) {
        attaque = roiAttaqueApres(apres);
    } else {
        attaque = decouvert(apres, indice(g.roi.colonne, g.roi.rangee), indice(xd, yd));
    }
    if (attaque) return;
    assert(p.nbPossibles < CAPACITE_COUPS);
    if (p.nbPossibles >= CAPACITE_COUPS) return;
    // field by field: the compiler copies a 10-byte record badly
    coup& place = p.possibles[p.nbPossibles++];
    place.xDep = c.xDep;
    place.yDep = c.yDep;
    place.xArr = c.xArr;
    place.yArr = c.yArr;
    place.nature = c.nature;
}

// Returns the filter's knowledge of p: its king's square and whether in check.
generation preparer(position* p)
{
    generation g{p, caseEchiquier{0, 0}, false};
    int roi = chercherCellule(*p, static_cast<std::int16_t>(6 * p->trait));
    if (roi != 0 && (p->trait == BLANC || p->trait == NOIR)) {
        g.roi = caseDe(roi);
        g.echec = attaquee(cellules(*p), roi / 10, roi % 10, -p->trait) != 0;
    }
    return g;
}

// True when a target square holds a piece of the other side.
inline bool prenable(const position& p, int x, int y)
{
    int v = p.echiquier[x][y] * p.trait;
    return v >= -6 && v <= -1;
}

// True when a target square is empty or holds a piece of the other side.
inline bool accessible(const position& p, int x, int y)
{
    int v = p.echiquier[x][y] * p.trait;
    return v >= -6 && v <= 0;
}

// Offers a move built from its five fields to the legality filter.
inline void offrir(generation& g, int xd, int yd, int xa, int ya, int nature)
{
    filtrer(g, xd, yd, xa, ya, nature);
}

// Offers the four promotions (knight, bishop, rook, queen) to one square.
inline void offrirPromotions(generation& g, int xd, int yd, int xa, int ya)
{
    for (int nature = CAVALIER; nature <= DAME; ++nature) offrir(g, xd, yd, xa, ya, nature);
}

// The pawn's moves: single step, capture towards a, capture towards h, double
// step, en passant; on the rank before promotion, the three targets as four
// promotions each.
inline void genererPion(generation& g, int x, int y)
{
    const position& p = *g.p;
    const int t = p.trait;
    const int avance = ((2 * y - 9) * t + 5) / 2;
    const int ya = y + t;
    if (avance != 5) {
        if (p.echiquier[x][ya] == VIDE) offrir(g, x, y, x, ya, ORDINAIRE);
        if (prenable(p, x - 1, ya)) offrir(g, x, y, x - 1, ya, ORDINAIRE);
        if (prenable(p, x + 1, ya)) offrir(g, x, y, x + 1, ya, ORDINAIRE);
        if (avance == 0 && p.echiquier[x][ya] == VIDE && p.echiquier[x][y + 2 * t] == VIDE)
            offrir(g, x, y, x, y + 2 * t, DOUBLE_PAS);
        if (avance == 3 && p.enPassant != 0 && (p.enPassant == x - 1 || p.enPassant == x + 1))
            offrir(g, x, y, p.enPassant, ya, PRISE_EN_PASSANT);
    } else {
        if (p.echiquier[x][ya] == VIDE) offrirPromotions(g, x, y, x, ya);
        if (prenable(p, x - 1, ya)) offrirPromotions(g, x, y, x - 1, ya);
        if (prenable(p, x + 1, ya)) offrirPromotions(g, x, y, x + 1, ya);
    }
}

// The knight's jumps 0 to 7 that land on the board, empty or enemy.
inline void genererCav(generation& g, int x, int y)
{
    for (int i = 0; i < 8; ++i) {
        int xa = x + cavHor[i], ya = y + cavVer[i];
        if (xa < 1 || xa > 8 || ya < 1 || ya > 8) continue;
        if (accessible(*g.p, xa, ya)) offrir(g, x, y, xa, ya, ORDINAIRE);
    }
}

// A slider's moves along directions premiere, premiere + pas .. derniere: each
// ray from the nearest square out, its capture last.
inline void genererFtd(generation& g, int x, int y, int premiere, int derniere, int pas)
{
    const position& p = *g.p;
    for (int d = premiere; d <= derniere; d += pas) {
        int xa = x + depHor[d], ya = y + depVer[d];
        while (p.echiquier[xa][ya] == VIDE) {
            offrir(g, x, y, xa, ya, ORDINAIRE);
            xa += depHor[d];
            ya += depVer[d];
        }
        if (prenable(p, xa, ya)) offrir(g, x, y, xa, ya, ORDINAIRE);
    }
}

// The king's steps in direction order, then king-side and queen-side castling
// when the right is held, the squares between are empty and the king neither
// stands on nor crosses an attacked square.
inline void genererRoi(generation& g, int x, int y)
{
    const position& p = *g.p;
    const int t = p.trait;
    for (int d = 0; d < 8; ++d) {
        int xa = x + depHor[d], ya = y + depVer[d];
        if (accessible(p, xa, ya)) offrir(g, x, y, xa, ya, ORDINAIRE);
    }
    const int base = (-7 * t + 9) / 2;
    if (base < 1 || base > 8) return;
    const auto& b = p.echiquier;
    auto menacee = [&](int colonne) { return attaquee(cellules(p), colonne, base, -t) != 0; };
    // The e-square is asked about at most once for both castlings; when the
    // king stands there, the answer is the check already known.
    int departMenace = -1;
    auto departAttaque = [&] {
        if (departMenace < 0)
            departMenace = (g.roi.colonne == 5 && g.roi.rangee == base) ? g.echec : menacee(5);
        return departMenace != 0;
    };
    const int bitPetit = t == BLANC ? ROQUE_PETIT_BLANC : ROQUE_PETIT_NOIR;
    const int bitGrand = t == BLANC ? ROQUE_GRAND_BLANC : ROQUE_GRAND_NOIR;
    if ((p.roque & bitPetit) && b[6][base] == VIDE && b[7][base] == VIDE && !departAttaque() && !menacee(6))
        offrir(g, 5, base, 7, base, t == BLANC ? PETIT_ROQUE_BLANC : PETIT_ROQUE_NOIR);
    if ((p.roque & bitGrand) && b[2][base] == VIDE && b[3][base] == VIDE && b[4][base] == VIDE &&
        !departAttaque() && !menacee(4))
        offrir(g, 5, base, 3, base, t == BLANC ? GRAND_ROQUE_BLANC : GRAND_ROQUE_NOIR);
}

// Returns the ranks of file x (bit y - 1 for rank y) whose square holds a
// piece of side t; empty squares and the other side's pieces are skipped
// eight at a time.
inline unsigned piecesDuCamp(const position& p, int x, int t)
{
#if defined(__SSE2__)
    const __m128i rangs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p.echiquier[x][1]));
    const __m128i zero = _mm_setzero_si128();
    const __m128i siens = t > 0 ? _mm_cmpgt_epi16(rangs, zero) : _mm_cmpgt_epi16(zero, rangs);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(siens, zero)));
#else
    unsigned m = 0;
    for (int y = 1; y <= 8; ++y)
        if (p.echiquier[x][y] * t > 0) m |= 1u << (y - 1);
    return m;
#endif
}

}  // namespace

// Returns the first square, in the order a1, a2 .. a8, b1 .. h8, that holds
// the given piece code; {0, 0} when there is none.
caseEchiquier trouverPiece(const position& p, std::int16_t piece)
{
    int i = chercherCellule(p, piece);
    return i == 0 ? caseEchiquier{0, 0} : caseDe(i);
}

// Returns 1 when a piece of colour camp attacks the square, else 0: knights,
// then the eight rays, each ending at its first piece.
int verifierCase(const position& p, const caseEchiquier* sq, int camp)
{
    assert(sq->colonne >= 1 && sq->colonne <= 8 && sq->rangee >= 1 && sq->rangee <= 8);
    assert(camp == BLANC || camp == NOIR);
    return attaquee(cellules(p), sq->colonne, sq->rangee, camp);
}

// Returns 1 when the move leaves the mover's king unattacked (the move is
// legal), else 0. A side without a king has every move legal.
int verifierCoup(const position& p, coup c) { return roiAttaqueApres(entrerCoup(p, c)) ? 0 : 1; }

// Appends the move to p's list when it is legal; a full block takes no more.
void ajouterCoupPossible(position* p, coup c)
{
    if (!verifierCoup(*p, c)) return;
    assert(p->nbPossibles < CAPACITE_COUPS);
    if (p->nbPossibles >= CAPACITE_COUPS) return;
    p->possibles[p->nbPossibles++] = c;
}

// Append the legal moves of the piece on (x, y) to p's list.
void coupsPion(position* p, int x, int y)
{
    generation g = preparer(p);
    genererPion(g, x, y);
}

void coupsCav(position* p, int x, int y)
{
    generation g = preparer(p);
    genererCav(g, x, y);
}

void coupsFtd(position* p, int x, int y, int premiere, int derniere, int pas)
{
    generation g = preparer(p);
    genererFtd(g, x, y, premiere, derniere, pas);
}

void coupsRoi(position* p, int x, int y)
{
    generation g = preparer(p);
    genererRoi(g, x, y);
}

// Generates the legal moves of the side to move into p's list, in board order
// a1, a2 .. h8, each piece's moves in its generator's order.
void genererTout(position* p)
{
    generation g = preparer(p);
    const int t = p->trait;
    for (int x = 1; x <= 8; ++x) {
        for (unsigned rangs = piecesDuCamp(*p, x, t); rangs != 0; rangs &= rangs - 1) {
            const int y = std::countr_zero(rangs) + 1;
            // tests rather than a jump table: pawns come most often
            const int piece = p->echiquier[x][y] * t;
            if (piece == PION)
                genererPion(g, x, y);
            else if (piece == CAVALIER)
                genererCav(g, x, y);
            else if (piece == FOU)
                genererFtd(g, x, y, 1, 7, 2);
            else if (piece == TOUR)
                genererFtd(g, x, y, 0, 6, 2);
            else if (piece == DAME)
                genererFtd(g, x, y, 0, 7, 1);
            else if (piece == ROI)
                genererRoi(g, x, y);
        }
    }
}

// Returns the result letter of a position whose moves have been generated:
// 'C' fifty-move draw, 'N' White mated, 'B' Black mated, 'P' stalemate, '*'.
// A side to move without a king, or no side at all, has no king to be
// attacked: without moves that is 'P'.
char resultat(const position& p)
{
    if (p.coups >= 50.0f) return 'C';
    if (p.nbPossibles != 0) return '*';
    if (p.trait != BLANC && p.trait != NOIR) return 'P';
    caseEchiquier roi = trouverPiece(p, static_cast<std::int16_t>(p.trait * 6));
    if (roi.colonne == 0) return 'P';
    if (verifierCase(p, &roi, -p.trait)) return p.trait == BLANC ? 'N' : 'B';
    return 'P';
}

namespace {

// True when two positions repeat: same board, side to move, castling rights
// and en-passant file (the file is kept after every double step, so a
// repetition is claimed a little later than the rules allow, never falsely).
bool memePosition(const position& a, const position& b)
{
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            if (a.echiquier[x][y] != b.echiquier[x][y]) return false;
    return a.trait == b.trait && a.roque == b.roque && a.enPassant == b.enPassant;
}

}  // namespace

int repetitionTriple(const std::vector<position>& positions)
{
    if (positions.empty()) return 0;
    const position& derniere = positions.back();
    int fois = 0;
    for (const position& p : positions)
        if (memePosition(p, derniere)) ++fois;
    return fois >= 3;
}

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

std::string ligneResultat(char lettre)
{
    switch (lettre) {
        case 'B': return "1-0 {White mates}";
        case 'N': return "0-1 {Black mates}";
        case 'C': return "1/2-1/2 {50 move rule}";
        case 'M': return "1/2-1/2 {Insufficient material}";
        case 'P': return "1/2-1/2 {Stalemate}";
        case 'R': return "1/2-1/2 {Draw by repetition}";
        default: return "";
    }
}

std::string ligneFinDePartie(const position& p, const std::vector<position>& positions)
{
    std::string ligne = ligneResultat(resultat(p));
    if (ligne.empty() && repetitionTriple(positions)) ligne = ligneResultat('R');
    if (ligne.empty() && materielInsuffisant(p)) ligne = ligneResultat('M');
    return ligne;
}
