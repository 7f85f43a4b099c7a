// tables.hpp: the rules core's constant tables and the board seen through
// them: square masks and the squares each piece reaches (rays, jumps, king
// steps, a slider's reach along a whole line looked up at once), the board
// as one array of cells, the attack test on it, and the masks of where each
// kind of piece stands. The generators (generateur.hpp) are built on these.
#pragma once

#include <bit>
#include <cstdint>

#include "orvanelle.hpp"
#if ORVANELLE_SSE2
#include <emmintrin.h>
#endif

namespace generateur {

// ---------------------------------------------------------------- tables

// Square masks: bit (x - 1) * 8 + (y - 1) stands for square (x, y), so that
// the bits in increasing order are the squares in board order a1, a2 .. h8.
using masque = std::uint64_t;

constexpr masque TOUT = ~masque{0};

// Cell of square (x, y) in the board seen as one array of 100 cells.
constexpr int indice(int x, int y) { return 10 * x + y; }

struct tablesRegles {
    std::int8_t bit[100];    // mask bit of a playing cell, -1 for a border cell
    std::int8_t cellule[64]; // cell of a mask bit
    masque rayon[64][8];     // squares from a square outwards in direction d, itself left out
    masque diagonales[64];   // the four diagonal rays together
    masque droites[64];      // the file and the rank
    masque sauts[64];        // squares a knight jumps to
    masque voisins[64];      // squares a king steps to
    masque voisinsDiag[64];  // the diagonal ones among them
    masque voisinsDroits[64];  // those along the file and the rank
    std::int8_t cav[64][8];  // cells a knight jumps to, in jump order
    std::int8_t nbCav[64];
    std::int8_t longueur[64][8];  // squares of rayon[b][d]
    std::int8_t distance[64][64]; // king steps between two squares
    std::uint32_t champs[100];  // file and rank of a cell as the first two fields of a move hold them
};

constexpr tablesRegles construireTables()
{
    tablesRegles t{};
    for (int i = 0; i < 100; ++i) {
        t.bit[i] = -1;
        const std::uint32_t x = static_cast<std::uint32_t>(i / 10), y = static_cast<std::uint32_t>(i % 10);
        t.champs[i] = std::endian::native == std::endian::little ? x | y << 16 : x << 16 | y;
    }
    auto dedans = [](int x, int y) { return x >= 1 && x <= 8 && y >= 1 && y <= 8; };
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) {
            const int b = (x - 1) * 8 + (y - 1);
            t.bit[indice(x, y)] = static_cast<std::int8_t>(b);
            t.cellule[b] = static_cast<std::int8_t>(indice(x, y));
        }
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) {
            const int b = (x - 1) * 8 + (y - 1);
            for (int d = 0; d < 8; ++d) {
                masque m = 0;
                for (int k = 1; dedans(x + k * depHor[d], y + k * depVer[d]); ++k)
                    m |= masque{1} << ((x + k * depHor[d] - 1) * 8 + (y + k * depVer[d] - 1));
                t.rayon[b][d] = m;
                t.longueur[b][d] = static_cast<std::int8_t>(std::popcount(m));
                (d % 2 ? t.diagonales[b] : t.droites[b]) |= m;
                if (dedans(x + depHor[d], y + depVer[d])) {
                    const masque v = masque{1} << ((x + depHor[d] - 1) * 8 + (y + depVer[d] - 1));
                    t.voisins[b] |= v;
                    (d % 2 ? t.voisinsDiag[b] : t.voisinsDroits[b]) |= v;
                }
                const int cx = x + cavHor[d], cy = y + cavVer[d];
                if (dedans(cx, cy)) {
                    t.sauts[b] |= masque{1} << ((cx - 1) * 8 + (cy - 1));
                    t.cav[b][t.nbCav[b]++] = static_cast<std::int8_t>(indice(cx, cy));
                }
            }
        }
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            const int dx = a / 8 - b / 8, dy = a % 8 - b % 8;
            const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
            t.distance[a][b] = static_cast<std::int8_t>(ax > ay ? ax : ay);
        }
    return t;
}

constexpr tablesRegles T = construireTables();

constexpr masque bitDe(int cellule) { return masque{1} << T.bit[cellule]; }

// The squares a slider reaches along a whole line at once, looked up by the
// occupancy of the line's six inner squares. On a file, a diagonal or an
// anti-diagonal every square has a rank of its own, so the line's pieces
// multiplied by 0x0202..02 gather, in the top six bits, the occupancy of
// ranks 2..7; on a rank, shifted down to the first rank and multiplied by
// 0x0004081020408000, that of files b..g.
struct tablesLignes {
    masque colonne[64];        // the file of a square, the square left out
    masque diagonale[64];      // its diagonal (towards a1 and h8), likewise
    masque antidiagonale[64];  // its anti-diagonal (towards a8 and h1)
    masque rangs[8][64];       // from rank r, the ranks reached when ranks 2..7 hold o (bits 0..5), in every file
    masque colonnes[8][64];    // from file f, the files reached on the first rank when files b..g hold o
};

constexpr tablesLignes construireLignes()
{
    tablesLignes t{};
    for (int b = 0; b < 64; ++b) {
        t.colonne[b] = T.rayon[b][0] | T.rayon[b][4];
        t.diagonale[b] = T.rayon[b][1] | T.rayon[b][5];
        t.antidiagonale[b] = T.rayon[b][3] | T.rayon[b][7];
    }
    for (int depart = 0; depart < 8; ++depart)
        for (int o = 0; o < 64; ++o) {
            const int occupes = o << 1;
            int atteints = 0;
            for (int pas : {1, -1})
                for (int k = depart + pas; k >= 0 && k < 8; k += pas) {
                    atteints |= 1 << k;
                    if ((occupes >> k) & 1) break;
                }
            t.rangs[depart][o] = static_cast<masque>(atteints) * 0x0101010101010101u;
            for (int k = 0; k < 8; ++k)
                if ((atteints >> k) & 1) t.colonnes[depart][o] |= masque{1} << (8 * k);
        }
    return t;
}

constexpr tablesLignes TL = construireLignes();

// Returns the squares a slider on mask bit b reaches along a line through it
// on which every square has its own rank (ligne: the line, b left out).
inline masque surLigne(int b, masque ligne, masque occupe)
{
    const int o = static_cast<int>(((occupe & ligne) * 0x0202020202020202u) >> 58);
    return TL.rangs[b & 7][o] & ligne;
}

// Returns the squares a slider on mask bit b reaches along its rank.
inline masque surRangee(int b, masque occupe)
{
    const int r = b & 7;
    const int o = static_cast<int>((((occupe >> r) & 0x0101010101010101u) * 0x0004081020408000u) >> 58);
    return TL.colonnes[b >> 3][o] << r;
}

// Returns the squares a rook, or a bishop, on mask bit b reaches, the first
// occupied square of each ray included.
inline masque porteeDroite(int b, masque occupe)
{
    return surLigne(b, TL.colonne[b], occupe) | surRangee(b, occupe);
}
inline masque porteeDiagonale(int b, masque occupe)
{
    return surLigne(b, TL.diagonale[b], occupe) | surLigne(b, TL.antidiagonale[b], occupe);
}

// ---------------------------------------------------------------- the board

// Returns the board of a position as one array of 100 cells.
inline const std::int16_t* cellules(const position& p) { return &p.echiquier[0][0]; }
inline std::int16_t* cellules(position& p) { return &p.echiquier[0][0]; }

// Returns the first cell, in board order, that holds piece; 0 when none.
// Board order a1, a2 .. a8, b1 .. h8 is memory order of cells 11..88, and
// the border cells in between hold HORS, never a piece.
inline int chercherCellule(const position& p, std::int16_t piece)
{
#if ORVANELLE_SSE2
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

// Returns the square of a cell.
inline caseEchiquier caseDe(int i)
{
    return caseEchiquier{static_cast<std::int16_t>(i / 10), static_cast<std::int16_t>(i % 10)};
}

// Returns 1 when a piece of colour camp attacks cell (sx, sy) of the board b:
// knights, then the eight rays, each ending at its first piece.
inline int attaquee(const std::int16_t* b, int sx, int sy, int camp)
{
    const int s = indice(sx, sy);
    const std::int16_t cavalier = static_cast<std::int16_t>(2 * camp);
    for (int i = 0; i < 8; ++i) {
        int x = sx + cavHor[i], y = sy + cavVer[i];
        if (x >= 1 && x <= 8 && y >= 1 && y <= 8 && b[indice(x, y)] == cavalier) return 1;
    }
    for (int d = 0; d < 8; ++d) {
        const int pas = pasRayon(d);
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

// Where each kind of piece of one side stands, and that side's king.
struct masques {
    masque siens;      // the side's pieces
    masque roiSien;    // its king(s)
    masque diagonaux;  // the other side's bishops and queens
    masque droits;     // the other side's rooks and queens
    masque cavaliers;  // the other side's knights
    masque rois;       // the other side's king(s)
    masque vides;      // the empty squares
    masque pions;      // the side's pawns
    masque cavaliersSiens;  // the side's knights
    masque diagonauxSiens;  // its bishops and queens
    masque droitsSiens;     // its rooks and queens
};

// Returns the masks of the board b seen by side t (1 or -1).
inline masques lireMasques(const std::int16_t* b, int t)
{
    masques m{};
#if ORVANELLE_SSE2
    // Two files' ranks 1..8 packed to bytes per vector (a code beyond a byte
    // saturates); from each, the planes of the squares: empty, negative
    // (Black), and bits 0, 1, 2 of the code's size, with the sizes above 6
    // apart, as no piece.
    const __m128i zero = _mm_setzero_si128();
    const __m128i six = _mm_set1_epi8(6);
    masque vides = 0, negatifs = 0, bit0 = 0, bit1 = 0, bit2 = 0, petits = 0;
    for (int i = 0; i < 4; ++i) {
        const int x = 2 * i + 1;
        const __m128i v = _mm_packs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + indice(x, 1))),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + indice(x + 1, 1))));
        const __m128i taille = _mm_min_epu8(v, _mm_sub_epi8(zero, v));  // |v| as an unsigned byte
        const int decalage = 16 * i;
        auto bits = [&](__m128i x) { return static_cast<masque>(static_cast<unsigned>(_mm_movemask_epi8(x))) << decalage; };
        vides |= bits(_mm_cmpeq_epi8(v, zero));
        negatifs |= bits(v);
        bit0 |= bits(_mm_slli_epi16(taille, 7));
        bit1 |= bits(_mm_slli_epi16(taille, 6));
        bit2 |= bits(_mm_slli_epi16(taille, 5));
        petits |= bits(_mm_cmpeq_epi8(_mm_subs_epu8(taille, six), zero));
    }
    // the kinds, both sides together: codes 1 to 6 in binary
    const masque pions = petits & bit0 & ~bit1 & ~bit2, cavaliers = petits & ~bit0 & bit1 & ~bit2,
                 fous = petits & bit0 & bit1 & ~bit2, tours = petits & ~bit0 & ~bit1 & bit2,
                 dames = petits & bit0 & ~bit1 & bit2, rois = petits & ~bit0 & bit1 & bit2;
    const masque siens = t > 0 ? ~negatifs & ~vides : negatifs, autres = ~siens & ~vides;
    m.siens = siens & (pions | cavaliers | fous | tours | dames | rois);
    m.roiSien = siens & rois;
    m.diagonaux = autres & (fous | dames);
    m.droits = autres & (tours | dames);
    m.cavaliers = autres & cavaliers;
    m.rois = autres & rois;
    m.vides = vides;
    m.pions = siens & pions;
    m.cavaliersSiens = siens & cavaliers;
    m.diagonauxSiens = siens & (fous | dames);
    m.droitsSiens = siens & (tours | dames);
#else
    const int e = -t;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) {
            const int v = b[indice(x, y)];
            const masque bit = bitDe(indice(x, y));
            if (v * t >= 1 && v * t <= 6) m.siens |= bit;
            if (v == ROI * t) m.roiSien |= bit;
            if (v == FOU * e || v == DAME * e) m.diagonaux |= bit;
            if (v == TOUR * e || v == DAME * e) m.droits |= bit;
            if (v == CAVALIER * e) m.cavaliers |= bit;
            if (v == ROI * e) m.rois |= bit;
            if (v == VIDE) m.vides |= bit;
            if (v == PION * t) m.pions |= bit;
            if (v == CAVALIER * t) m.cavaliersSiens |= bit;
            if (v == FOU * t || v == DAME * t) m.diagonauxSiens |= bit;
            if (v == TOUR * t || v == DAME * t) m.droitsSiens |= bit;
        }
#endif
    return m;
}
}  // namespace generateur
