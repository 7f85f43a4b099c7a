// regles.cpp: the rules: move generators for each kind of piece, castling,
// the attack test and legality filter, and the end of the game.
//
// Every candidate move is made on a copy of the position and kept only if the
// mover's king is then unattacked, so the lists hold legal moves only. The
// order in which candidates are offered is the order of the list, and the
// search walks it in that order.
#include "regles.hpp"

#include <cassert>

#include "liste.hpp"
#include "partie.hpp"

namespace {

// Value of a square times the side: 1..6 own pieces, -6..-1 the other side's.
inline int vu(const position& p, int x, int y, int camp) { return p.echiquier[x][y] * camp; }

// True when a target square holds a piece of the other side.
inline bool prenable(const position& p, int x, int y)
{
    int v = vu(p, x, y, p.trait);
    return v >= -6 && v <= -1;
}

// True when a target square is empty or holds a piece of the other side.
inline bool accessible(const position& p, int x, int y)
{
    int v = vu(p, x, y, p.trait);
    return v >= -6 && v <= 0;
}

// Offers a move built from its five fields to the legality filter.
inline void offrir(position* p, int xd, int yd, int xa, int ya, int nature)
{
    ajouterCoupPossible(p, definirCoup(static_cast<std::int16_t>(xd), static_cast<std::int16_t>(yd),
                                       static_cast<std::int16_t>(xa), static_cast<std::int16_t>(ya),
                                       static_cast<std::int16_t>(nature)));
}

// Offers the four promotions (knight, bishop, rook, queen) to one square.
inline void offrirPromotions(position* p, int xd, int yd, int xa, int ya)
{
    for (int nature = CAVALIER; nature <= DAME; ++nature) offrir(p, xd, yd, xa, ya, nature);
}

}  // namespace

// Returns the first square, in the order a1, a2 .. a8, b1 .. h8, that holds
// the given piece code; {0, 0} when there is none.
caseEchiquier trouverPiece(const position& p, std::int16_t piece)
{
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            if (p.echiquier[x][y] == piece)
                return caseEchiquier{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    return caseEchiquier{0, 0};
}

// Returns 1 when a piece of colour camp attacks the square, else 0: knights
// first, then the eight rays, each ending at its first piece.
int verifierCase(const position& p, const caseEchiquier* sq, int camp)
{
    const int sx = sq->colonne, sy = sq->rangee;
    assert(sx >= 1 && sx <= 8 && sy >= 1 && sy <= 8);
    for (int i = 0; i < 8; ++i) {
        int x = sx + cavHor[i], y = sy + cavVer[i];
        if (x >= 1 && x <= 8 && y >= 1 && y <= 8 && p.echiquier[x][y] == 2 * camp) return 1;
    }
    for (int d = 0; d < 8; ++d) {
        for (int k = 1; k <= 7; ++k) {
            int v = vu(p, sx + k * depHor[d], sy + k * depVer[d], camp);
            if (v == 0) continue;
            if (v == PION) {
                bool diagonale = camp == BLANC ? (d == 3 || d == 5) : (d == 1 || d == 7);
                if (k == 1 && diagonale) return 1;
            } else if (v == FOU) {
                if (d % 2 == 1) return 1;
            } else if (v == TOUR) {
                if (d % 2 == 0) return 1;
            } else if (v == DAME) {
                return 1;
            } else if (v == ROI) {
                if (k == 1) return 1;
            }
            break;
        }
    }
    return 0;
}

// Returns 1 when the move leaves the mover's king unattacked (the move is
// legal), else 0. A side without a king has every move legal.
int verifierCoup(const position& p, coup c)
{
    position apres = entrerCoup(p, c);
    caseEchiquier roi = trouverPiece(apres, static_cast<std::int16_t>(-6 * apres.trait));
    if (roi.colonne == 0) return 1;
    return verifierCase(apres, &roi, apres.trait) ? 0 : 1;
}

// Appends the move to p's list when it is legal; a full block takes no more.
void ajouterCoupPossible(position* p, coup c)
{
    if (!verifierCoup(*p, c)) return;
    assert(p->nbPossibles < CAPACITE_COUPS);
    if (p->nbPossibles >= CAPACITE_COUPS) return;
    p->possibles[p->nbPossibles++] = c;
}

// Appends the pawn's moves: single step, capture towards a, capture towards h,
// double step, en passant; on the rank before promotion, the three targets as
// four promotions each.
void coupsPion(position* p, int x, int y)
{
    const int t = p->trait;
    const int avance = ((2 * y - 9) * t + 5) / 2;
    const int ya = y + t;
    if (avance != 5) {
        if (p->echiquier[x][ya] == VIDE) offrir(p, x, y, x, ya, ORDINAIRE);
        if (prenable(*p, x - 1, ya)) offrir(p, x, y, x - 1, ya, ORDINAIRE);
        if (prenable(*p, x + 1, ya)) offrir(p, x, y, x + 1, ya, ORDINAIRE);
        if (avance == 0 && p->echiquier[x][ya] == VIDE && p->echiquier[x][y + 2 * t] == VIDE)
            offrir(p, x, y, x, y + 2 * t, DOUBLE_PAS);
        if (avance == 3 && p->enPassant != 0 && (p->enPassant == x - 1 || p->enPassant == x + 1))
            offrir(p, x, y, p->enPassant, ya, PRISE_EN_PASSANT);
    } else {
        if (p->echiquier[x][ya] == VIDE) offrirPromotions(p, x, y, x, ya);
        if (prenable(*p, x - 1, ya)) offrirPromotions(p, x, y, x - 1, ya);
        if (prenable(*p, x + 1, ya)) offrirPromotions(p, x, y, x + 1, ya);
    }
}

// Appends the knight's jumps 0 to 7 that land on the board, empty or enemy.
void coupsCav(position* p, int x, int y)
{
    for (int i = 0; i < 8; ++i) {
        int xa = x + cavHor[i], ya = y + cavVer[i];
        if (xa < 1 || xa > 8 || ya < 1 || ya > 8) continue;
        if (accessible(*p, xa, ya)) offrir(p, x, y, xa, ya, ORDINAIRE);
    }
}

// Appends a slider's moves along the directions premiere, premiere + pas, ...
// up to derniere: each ray from the nearest square out, its capture last.
void coupsFtd(position* p, int x, int y, int premiere, int derniere, int pas)
{
    for (int d = premiere; d <= derniere; d += pas) {
        int xa = x + depHor[d], ya = y + depVer[d];
        while (p->echiquier[xa][ya] == VIDE) {
            offrir(p, x, y, xa, ya, ORDINAIRE);
            xa += depHor[d];
            ya += depVer[d];
        }
        if (prenable(*p, xa, ya)) offrir(p, x, y, xa, ya, ORDINAIRE);
    }
}

// Appends the king's steps in direction order, then king-side and queen-side
// castling when the right is held, the squares between are empty and the
// king neither stands on nor crosses an attacked square.
void coupsRoi(position* p, int x, int y)
{
    const int t = p->trait;
    for (int d = 0; d < 8; ++d) {
        int xa = x + depHor[d], ya = y + depVer[d];
        if (accessible(*p, xa, ya)) offrir(p, x, y, xa, ya, ORDINAIRE);
    }
    const int base = (-7 * t + 9) / 2;
    if (base < 1 || base > 8) return;
    const auto& b = p->echiquier;
    auto attaquee = [&](int colonne) {
        caseEchiquier sq{static_cast<std::int16_t>(colonne), static_cast<std::int16_t>(base)};
        return verifierCase(*p, &sq, -t) != 0;
    };
    const int bitPetit = t == BLANC ? ROQUE_PETIT_BLANC : ROQUE_PETIT_NOIR;
    const int bitGrand = t == BLANC ? ROQUE_GRAND_BLANC : ROQUE_GRAND_NOIR;
    if ((p->roque & bitPetit) && b[6][base] == VIDE && b[7][base] == VIDE && !attaquee(5) &&
        !attaquee(6))
        offrir(p, 5, base, 7, base, t == BLANC ? PETIT_ROQUE_BLANC : PETIT_ROQUE_NOIR);
    if ((p->roque & bitGrand) && b[2][base] == VIDE && b[3][base] == VIDE && b[4][base] == VIDE &&
        !attaquee(5) && !attaquee(4))
        offrir(p, 5, base, 3, base, t == BLANC ? GRAND_ROQUE_BLANC : GRAND_ROQUE_NOIR);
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
