// generateur.hpp: the move generators of the rules core, shared by
// regles.cpp (the lists, the per-piece generators, perft's count) and by the
// search's nodes above the leaves, which read the moves piece by piece as
// they are generated: the board tables and masks, the check and pin
// analysis, the generators of each kind of piece (written once for every
// kind of generation: one that writes its list, one that hands the moves to
// a reader), and the piece-by-piece readers: parcours writes each piece's
// moves, lecture hands them to a reader of the caller's, those that take
// nothing as counts, and profil is such a reader, which gathers them into
// runs.
//
// One road for every list. The generators offer each piece's candidates in
// the fixed order of the list, and each candidate is kept or dropped:
//
// - on the literal road, by verifierCoup: the candidate is made on a copy of
//   the position and the whole attack test run on the king found afresh.
//   Positions whose side to move is not 1 or -1, or that side not exactly one
//   king, take this road, and it is the reference for the other;
// - on the fast road, every other position, from what is found once per
//   position on the king's rays where an enemy slider of the right kind
//   stands (the nearest pieces on each, by scans of the masks): the pieces
//   giving check and the pieces pinned to the king. A piece neither pinned nor facing a check keeps every
//   candidate; a pinned piece only those along its pin; in check, only the
//   capture of the checker and the squares between it and the king. King
//   steps are tested with the king lifted off the board, en passant with its
//   three cells set on the board and put back, castling on the board as it
//   stands (with king and rook at home, the cells castling changes open or
//   close no line onto the king's target square).
//
// In Debug builds every decision of the fast road is checked against the
// literal test (assert).
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "partie.hpp"
#if ORVANELLE_SSE2
#include <emmintrin.h>
#endif

// Asks the compiler to inline every call inside a function, where it can.
#if defined(__GNUC__) && defined(NDEBUG)
#define ORVANELLE_APLATIR [[gnu::flatten]]
#else
#define ORVANELLE_APLATIR
#endif

// Where the build does not assume the bit-count instruction (x86 without
// -mpopcnt), the hottest code is built a second time for processors that
// have it (ORVANELLE_CIBLE_POPCNT), and generateur::popcntPris says which
// copy runs. The compiler turns compterBits into the instruction there.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !defined(__POPCNT__)
#define ORVANELLE_POPCNT_A_LA_DEMANDE 1
#define ORVANELLE_CIBLE_POPCNT [[gnu::target("popcnt")]]
#else
#define ORVANELLE_POPCNT_A_LA_DEMANDE 0
#endif

namespace generateur {

// ---------------------------------------------------------------- tables

// Square masks: bit (x - 1) * 8 + (y - 1) stands for square (x, y), so that
// the bits in increasing order are the squares in board order a1, a2 .. h8.
using masque = std::uint64_t;

// True while the copies built for the bit-count instruction run (see
// ORVANELLE_POPCNT_A_LA_DEMANDE; reglerInstructionPopcnt sets it).
extern std::atomic<bool> popcntPris;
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

// ---------------------------------------------------------------- one generation

// How the candidates of a piece are decided: all kept (a free piece on the
// fast road), kept when their target lies in the piece's allowed squares
// (pinned, or facing a check), or each by verifierCoup (the literal road).
enum mode { LIBRE, RESTREINT, LITTERAL };

// What one generation knows of the position it fills.
struct generation {
    position* p;
    std::int16_t* b;  // p's board as 100 cells; the fast road lifts pieces and puts them back
    int t;            // side to move
    coup* fin;        // where the next move goes
    coup* limite;     // end of the block
    // fast road only
    int roi;                // the king's cell
    bool echec;             // whether it stands attacked
    masques m;
    masque cibles;          // targets a move other than the king's may have
    masque clouees;         // pieces pinned to the king
    masque lignes[64];      // for a pinned piece: its king's ray up to the pinner, pinner included
};

// Returns the move from cell dep to cell arr.
inline coup faireCoup(int dep, int arr, int nature)
{
    return coup{static_cast<std::int16_t>(dep / 10), static_cast<std::int16_t>(dep % 10),
                static_cast<std::int16_t>(arr / 10), static_cast<std::int16_t>(arr % 10),
                static_cast<std::int16_t>(nature)};
}

static_assert(offsetof(coup, yDep) == offsetof(coup, xDep) + 2 && offsetof(coup, xArr) == offsetof(coup, xDep) + 4 &&
              offsetof(coup, yArr) == offsetof(coup, xDep) + 6 && sizeof(coup) == 10,
              "a move is five 16-bit fields in a row");

// Writes the move from cell dep to cell arr at c: one 8-byte store of the
// four squares' fields and one of the kind (the compiler copies a 10-byte
// record field by field).
inline void ecrireCoup(coup* c, int dep, int arr, int nature)
{
    char* octets = reinterpret_cast<char*>(c);
    const std::uint64_t depart = T.champs[dep], arrivee = T.champs[arr];
    const std::uint64_t cases =
        std::endian::native == std::endian::little ? depart | arrivee << 32 : depart << 32 | arrivee;
    const std::int16_t n = static_cast<std::int16_t>(nature);
    std::memcpy(octets + offsetof(coup, xDep), &cases, sizeof cases);
    std::memcpy(octets + offsetof(coup, nature), &n, sizeof n);
}

// Appends a move; a full block takes no more.
inline void pousser(generation& g, int dep, int arr, int nature)
{
    assert(g.fin < g.limite);
    if (g.fin == g.limite) return;
    ecrireCoup(g.fin++, dep, arr, nature);
}

// The literal test of a move (verifierCoup's): the move made on a copy and
// the whole attack test run on the mover's king found afresh.
inline bool coupLegalLitteral(const position& p, coup c) { return roiAttaqueApres(entrerCoup(p, c)) == 0; }

// The literal verdict on a candidate, for the road that uses it and for the
// checks of the fast road.
inline bool legalLitteral(const generation& g, int dep, int arr, int nature)
{
    return coupLegalLitteral(*g.p, faireCoup(dep, arr, nature));
}

// The side to move of a generation: C when the caller fixed it at compile
// time (1 or -1, the fast road's two copies), else the position's (C 0).
template <int C>
inline int trait(const generation& g)
{
    if constexpr (C == 0)
        return g.t;
    else
        return C;
}

// True when a piece of the side not to move attacks cell s, on the board as
// it stands: only the rays on which such a slider stands are walked.
template <int C>
inline bool menace(const generation& g, int s)
{
    const int bs = T.bit[s];
    if ((T.sauts[bs] & g.m.cavaliers) | (T.voisins[bs] & g.m.rois)) return true;
    const int e = -trait<C>(g);
    const std::int16_t* b = g.b;
    if (b[s + 10 - e] == e * PION || b[s - 10 - e] == e * PION) return true;
    auto rayons = [&](int premiere, masque sliders, std::int16_t tueur) {
        for (int d = premiere; d < 8; d += 2) {
            if (!(T.rayon[bs][d] & sliders)) continue;
            const int pas = pasRayon(d);
            int c = s + pas;
            while (b[c] == VIDE) c += pas;
            const int v = b[c] * e;
            if (v == DAME || v == tueur) return true;
        }
        return false;
    };
    if ((T.droites[bs] & g.m.droits) && rayons(0, g.m.droits, TOUR)) return true;
    if ((T.diagonales[bs] & g.m.diagonaux) && rayons(1, g.m.diagonaux, FOU)) return true;
    return false;
}

// Returns the mask bit of the square of pieces (not empty) nearest along
// direction d from where its ray starts: its lowest bit in the directions
// 0..3 (towards rank 8, h8, file h, h1: the bits increase), its highest in
// the others.
inline int premierSur(masque pieces, int d)
{
    assert(pieces != 0);
    return d < 4 ? std::countr_zero(pieces) : 63 - std::countl_zero(pieces);
}

// Finds the king, the pieces that give it check and the pieces pinned to it.
inline void analyser(generation& g)
{
    const int t = g.t, e = -t;
    const std::int16_t* b = g.b;
    const int roi = g.roi = T.cellule[std::countr_zero(g.m.roiSien)];
    const int br = T.bit[roi];
    int echecs = 0;
    masque cibles = TOUT;
    auto echecPar = [&](masque m) {
        cibles = echecs == 0 ? m : 0;
        ++echecs;
    };
    for (masque c = (T.sauts[br] & g.m.cavaliers) | (T.voisins[br] & g.m.rois); c != 0; c &= c - 1)
        echecPar(c & (~c + 1));
    if (b[roi + 10 - e] == e * PION) echecPar(bitDe(roi + 10 - e));
    if (b[roi - 10 - e] == e * PION) echecPar(bitDe(roi - 10 - e));
    g.clouees = 0;
    const masque occupe = ~g.m.vides;
    // the directions of the kinds of line (file and rank, diagonals) on
    // which such a slider stands
    const bool droites = T.droites[br] & g.m.droits, diagonales = T.diagonales[br] & g.m.diagonaux;
    for (int d = droites ? 0 : diagonales ? 1 : 8; d < 8; d += droites && diagonales ? 1 : 2) {
        const masque sliders = d & 1 ? g.m.diagonaux : g.m.droits;
        const masque rayon = T.rayon[br][d];
        if (!(rayon & sliders)) continue;
        const int premier = premierSur(rayon & occupe, d);  // there is one: the slider
        if ((sliders >> premier) & 1) {
            echecPar(rayon ^ T.rayon[premier][d]);
            continue;
        }
        if (!((g.m.siens >> premier) & 1)) continue;  // an enemy piece that is no such slider
        const masque derriere = T.rayon[premier][d] & occupe;
        if (derriere == 0) continue;
        const int second = premierSur(derriere, d);
        if ((sliders >> second) & 1) {
            g.clouees |= masque{1} << premier;
            g.lignes[premier] = rayon ^ T.rayon[second][d];
        }
    }
    g.echec = echecs > 0;
    g.cibles = cibles;
}

// Sets up a generation on p; returns whether the fast road applies (side
// to move 1 or -1 with exactly one king).
inline bool preparer(generation& g, position* p, bool rapidePermis)
{
    g.p = p;
    g.b = cellules(*p);
    g.t = p->trait;
    if (!rapidePermis || (g.t != BLANC && g.t != NOIR)) return false;
    g.m = lireMasques(g.b, g.t);
    // exactly one king (std::has_single_bit would call a library popcount)
    if (g.m.roiSien == 0 || (g.m.roiSien & (g.m.roiSien - 1)) != 0) return false;
    analyser(g);
    return true;
}

// Points a generation at the end of p's list.
inline void ouvrirListe(generation& g, position* p)
{
    g.fin = p->possibles + p->nbPossibles;
    g.limite = p->possibles + CAPACITE_COUPS;
}

// Records in p the moves a generation appended.
inline void conclure(const generation& g) { g.p->nbPossibles = static_cast<std::int16_t>(g.fin - g.p->possibles); }

// Offers an ordinary candidate (a move other than the king's, castling and
// en passant) under mode M; autorise holds the targets a restricted piece may
// reach.
template <mode M, class G>
inline void offrir(G& g, int dep, int arr, int nature, masque autorise)
{
    bool garde;
    if constexpr (M == LITTERAL) {
        garde = legalLitteral(g, dep, arr, nature);
    } else {
        garde = M == LIBRE || ((autorise >> T.bit[arr]) & 1);
        assert(garde == legalLitteral(g, dep, arr, nature));
    }
    if (garde) pousser(g, dep, arr, nature);
}

// Offers a king step: on the fast road, the target must not be attacked
// once the king has left its cell.
template <int C, mode M, class G>
inline void offrirPasDuRoi(G& g, int dep, int arr)
{
    bool garde;
    if constexpr (M == LITTERAL) {
        garde = legalLitteral(g, dep, arr, ORDINAIRE);
    } else {
        const std::int16_t roi = g.b[dep];
        g.b[dep] = VIDE;
        garde = !menace<C>(g, arr);
        g.b[dep] = roi;
        assert(garde == legalLitteral(g, dep, arr, ORDINAIRE));
    }
    if (garde) pousser(g, dep, arr, ORDINAIRE);
}

// Offers an en-passant capture onto cell arr, the pawn taken standing on
// cell pris: on the fast road, with the three cells set as after the capture
// and the king's attack test run there.
template <int C, mode M, class G>
inline void offrirEnPassant(G& g, int dep, int arr, int pris)
{
    bool garde;
    if constexpr (M == LITTERAL) {
        garde = legalLitteral(g, dep, arr, PRISE_EN_PASSANT);
    } else {
        std::int16_t* b = g.b;
        const std::int16_t pion = b[dep], autre = b[pris];
        b[dep] = VIDE;
        b[arr] = pion;
        b[pris] = VIDE;
        garde = !menace<C>(g, g.roi);
        b[dep] = pion;
        b[arr] = VIDE;
        b[pris] = autre;
        assert(garde == legalLitteral(g, dep, arr, PRISE_EN_PASSANT));
    }
    if (garde) pousser(g, dep, arr, PRISE_EN_PASSANT);
}

// True when a target cell holds a piece of the other side.
template <int C>
inline bool prenable(const generation& g, int c)
{
    const int v = g.b[c] * trait<C>(g);
    return v >= -ROI && v <= -PION;
}

// True when a target cell is empty or holds a piece of the other side.
template <int C>
inline bool accessible(const generation& g, int c)
{
    const int v = g.b[c] * trait<C>(g);
    return v >= -ROI && v <= VIDE;
}

// Offers the four promotions (knight, bishop, rook, queen) to one cell.
template <mode M, class G>
inline void offrirPromotions(G& g, int dep, int arr, masque autorise)
{
    for (int nature = CAVALIER; nature <= DAME; ++nature) offrir<M>(g, dep, arr, nature, autorise);
}

// The en-passant capture of the pawn on cell s, standing where its side
// takes en passant: only onto an empty square behind an enemy pawn beside it
// on the en-passant file that can just have made its double step (its start
// square empty).
template <int C, mode M, class G>
inline void genererEnPassant(G& g, int s)
{
    const std::int16_t* b = g.b;
    const int t = trait<C>(g);
    const int x = s / 10, y = s % 10;
    const int ep = g.p->enPassant;
    if (ep == 0 || (ep != x - 1 && ep != x + 1)) return;
    const int pris = indice(ep, y);
    if (b[pris] == -t * PION && b[pris + t] == VIDE && b[pris + 2 * t] == VIDE)
        offrirEnPassant<C, M>(g, s, pris + t, pris);
}

// The pawn's moves: single step, capture towards a, capture towards h, double
// step, en passant; on the rank before promotion, the three targets as four
// promotions each.
template <int C, mode M, class G>
inline void genererPion(G& g, int s, masque autorise)
{
    const std::int16_t* b = g.b;
    const int t = trait<C>(g);
    const int y = s % 10;
    const int avance = ((2 * y - 9) * t + 5) / 2;
    const int devant = s + t;
    if (avance != 5) {
        if (b[devant] == VIDE) offrir<M>(g, s, devant, ORDINAIRE, autorise);
        if (prenable<C>(g, devant - 10)) offrir<M>(g, s, devant - 10, ORDINAIRE, autorise);
        if (prenable<C>(g, devant + 10)) offrir<M>(g, s, devant + 10, ORDINAIRE, autorise);
        if (avance == 0 && b[devant] == VIDE && b[devant + t] == VIDE)
            offrir<M>(g, s, devant + t, DOUBLE_PAS, autorise);
        if (avance == 3) genererEnPassant<C, M>(g, s);
    } else {
        if (b[devant] == VIDE) offrirPromotions<M>(g, s, devant, autorise);
        if (prenable<C>(g, devant - 10)) offrirPromotions<M>(g, s, devant - 10, autorise);
        if (prenable<C>(g, devant + 10)) offrirPromotions<M>(g, s, devant + 10, autorise);
    }
}

// The knight's jumps 0 to 7 that land on the board, empty or enemy.
template <int C, mode M, class G>
inline void genererCav(G& g, int s, masque autorise)
{
    const int bs = T.bit[s];
    if (M != LITTERAL && !(T.sauts[bs] & ~g.m.siens)) return;  // every jump lands on an own piece
    for (int i = 0; i < T.nbCav[bs]; ++i) {
        const int c = T.cav[bs][i];
        if (accessible<C>(g, c)) offrir<M>(g, s, c, ORDINAIRE, autorise);
    }
}

// A slider's moves along directions premiere, premiere + pas .. derniere: each
// ray from the nearest square out, its capture last.
template <int C, mode M, class G>
inline void genererFtd(G& g, int s, int premiere, int derniere, int pas, masque autorise)
{
    const std::int16_t* b = g.b;
    if constexpr (M != LITTERAL) {
        // every first square of the directions holds an own piece
        const int bs = T.bit[s];
        const masque premieres = pas % 2   ? T.voisins[bs]
                                 : premiere % 2 ? T.voisinsDiag[bs]
                                                : T.voisinsDroits[bs];
        if (!(premieres & ~g.m.siens)) return;
    }
    for (int d = premiere; d <= derniere; d += pas) {
        const int saut = pasRayon(d);
        int c = s + saut;
        while (b[c] == VIDE) {
            offrir<M>(g, s, c, ORDINAIRE, autorise);
            c += saut;
        }
        if (prenable<C>(g, c)) offrir<M>(g, s, c, ORDINAIRE, autorise);
    }
}

// The squares between king and rook of each castling, in ROQUES's order.
constexpr std::array<masque, 4> ENTRE_ROQUE = [] {
    std::array<masque, 4> t{};
    for (int i = 0; i < 4; ++i) {
        const roqueDef& r = ROQUES[i];
        const int pas = r.tourDepart > r.roiDepart ? 1 : -1;
        for (int x = r.roiDepart + pas; x != r.tourDepart; x += pas) t[i] |= masque{1} << ((x - 1) * 8 + (r.rangee - 1));
    }
    return t;
}();

// The king's steps in direction order, then king-side and queen-side
// castling: when the right is held, the king stands on its e-square and that
// rook on its corner, the squares between are empty, and the king neither
// stands on nor crosses an attacked square (its target is judged as any
// move is).
template <int C, mode M, class G>
inline void genererRoi(G& g, int s)
{
    const std::int16_t* b = g.b;
    const int t = trait<C>(g);
    // no step when every square around holds an own piece
    if (M == LITTERAL || (T.voisins[T.bit[s]] & ~g.m.siens))
        for (int d = 0; d < 8; ++d) {
            const int c = s + pasRayon(d);
            if (accessible<C>(g, c)) offrirPasDuRoi<C, M>(g, s, c);
        }
    const roqueDef* roques = t == BLANC ? &ROQUES[0] : &ROQUES[2];  // king-side, then queen-side
    const int base = roques[0].rangee;
    if (s != indice(roques[0].roiDepart, base)) return;
    const int roque = g.p->roque;
    if (!(roque & (roques[0].droit | roques[1].droit))) return;
    auto attaqueeSur = [&](int colonne) {
        if constexpr (M == LITTERAL) {
            return attaquee(b, colonne, base, -t) != 0;
        } else {
            const bool oui = colonne == roques[0].roiDepart ? g.echec : menace<C>(g, indice(colonne, base));
            assert(oui == (attaquee(b, colonne, base, -t) != 0));
            return oui;
        }
    };
    const std::int16_t tour = static_cast<std::int16_t>(TOUR * t);
    for (int i = 0; i < 2; ++i) {
        const roqueDef& r = roques[i];
        if (!(roque & r.droit) || b[indice(r.tourDepart, base)] != tour) continue;
        const int pas = r.tourDepart > r.roiDepart ? 1 : -1;
        auto videsEntre = [&] {
            for (int x = r.roiDepart + pas; x != r.tourDepart; x += pas)
                if (b[indice(x, base)] != VIDE) return false;
            return true;
        };
        bool possible;
        if constexpr (M == LITTERAL) {
            possible = videsEntre();
        } else {
            possible = !(ENTRE_ROQUE[&r - ROQUES] & ~g.m.vides);
            assert(possible == videsEntre());
        }
        for (int x = r.roiDepart; possible && x != r.roiArrivee; x += pas) possible = !attaqueeSur(x);
        if (!possible) continue;
        const int arr = indice(r.roiArrivee, base);
        bool garde;
        if constexpr (M == LITTERAL) {
            garde = legalLitteral(g, s, arr, r.nature);
        } else {
            garde = !menace<C>(g, arr);
            assert(garde == legalLitteral(g, s, arr, r.nature));
        }
        if (garde) pousser(g, s, arr, r.nature);
    }
}

// Generates the moves of the piece of code piece (as the side to move sees
// it) on cell s under mode M.
template <int C, mode M, class G>
inline void genererPiece(G& g, int piece, int s, masque autorise)
{
    // tests rather than a jump table: pawns come most often
    if (piece == PION)
        genererPion<C, M>(g, s, autorise);
    else if (piece == CAVALIER)
        genererCav<C, M>(g, s, autorise);
    else if (piece == FOU)
        genererFtd<C, M>(g, s, 1, 7, 2, autorise);
    else if (piece == TOUR)
        genererFtd<C, M>(g, s, 0, 6, 2, autorise);
    else if (piece == DAME)
        genererFtd<C, M>(g, s, 0, 7, 1, autorise);
    else if (piece == ROI)
        genererRoi<C, M>(g, s);
}

// Returns the targets the piece on cell s (mask bit bit) may reach on the
// fast road: any for the king (its steps are tested one by one), else those
// that answer a check and keep to a pin.
inline masque autorises(const generation& g, int s, int bit)
{
    if (g.b[s] * g.t == ROI) return TOUT;
    masque autorise = g.cibles;
    if ((g.clouees >> bit) & 1) autorise &= g.lignes[bit];
    return autorise;
}

// Generates the moves of the piece on cell s (mask bit bit) on the fast
// road, side to move C: the mode comes from the piece's pin and the check.
template <int C, class G>
inline void genererCase(G& g, int s, int bit)
{
    const int piece = g.b[s] * C;
    const masque autorise = autorises(g, s, bit);
    if (autorise == TOUT)
        genererPiece<C, LIBRE>(g, piece, s, autorise);
    else
        genererPiece<C, RESTREINT>(g, piece, s, autorise);
}

// The fast road's whole list, side to move C: the pieces in board order.
template <int C, class G>
inline void genererRapide(G& g)
{
    for (masque m = g.m.siens; m != 0; m &= m - 1) {
        const int bit = std::countr_zero(m);
        genererCase<C>(g, T.cellule[bit], bit);
    }
}

// Returns the number of squares of a mask: the processor's instruction when
// the build may use it, else the sum of bits by halves in place, which the
// compiler keeps inline (std::popcount would call a library routine) and
// turns into the instruction in code built for it.
inline int compterBits(masque m)
{
#if defined(__POPCNT__)
    return std::popcount(m);
#else
    m = m - ((m >> 1) & 0x5555555555555555u);
    m = (m & 0x3333333333333333u) + ((m >> 2) & 0x3333333333333333u);
    m = (m + (m >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int>((m * 0x0101010101010101u) >> 56);
#endif
}

// Returns the squares a slider on mask bit bs reaches in direction d, the
// first occupied one included: the ray up to the nearest piece in it.
inline masque rayonOuvert(int bs, int d, masque occupe)
{
    const masque rayon = T.rayon[bs][d];
    const masque pieces = rayon & occupe;
    if (pieces == 0) return rayon;
    return rayon ^ T.rayon[premierSur(pieces, d)][d];
}

template <class L>
class lecture;

// The generation a lecture runs: while lire is set, each move the
// generators give goes to the lecture's reader (as a move that takes
// nothing, or another), else it is written as usual.
template <class L>
struct generationLecture : generation {
    lecture<L>* lecteur;
    bool lire;
};

template <class L>
inline void pousser(generationLecture<L>& g, int dep, int arr, int nature);

// The legal moves of a fast-road position one piece at a time, in list
// order, handed to a reader L as they are found: L::calmes(n) for n moves
// in a row that take nothing and promote nothing (the material stays as it
// is; n may be 0), L::autre(c, piece, prise) for any other move c, piece and
// prise the codes of its from- and to-squares. The knights' and sliders'
// moves are found from masks, so that a move taking nothing is counted,
// never written; the pawns' and the king's are taken from their generators.
// coupNumero writes one piece's moves again to give one of them. The
// position's board must not change while it runs.
//
// A reader that declares PIONS_GROUPES true takes the pawns whose moves all
// take nothing in bulk: each call of suivante first hands over, as one
// count, those that stand before the piece it reads (pionsPasses says
// which), and one last call, with no piece (cell 0), those after the last
// piece; the counts the reader sees between its other moves are the same.
template <class L>
class lecture {
public:
    lecture(position* p, L& lecteur) : lecteur_(lecteur)
    {
        rapide_ = preparer(g_, p, true);
        restants_ = rapide_ ? g_.m.siens : 0;
        g_.lecteur = this;
        g_.lire = false;
        if (rapide_) lirePions(g_.t == BLANC);
        if constexpr (GROUPES) {
            // a pawn's single step marked on its cell, its double step on
            // the empty cell before it, so that the marks below a piece's
            // bit are the steps of the pawns before that piece
            restants_ &= ~calmes_;
            attente_ = pasSimples_ | (g_.t == BLANC ? pasDoubles_ << 1 : pasDoubles_ >> 1);
        }
    }
    lecture(const lecture&) = delete;
    lecture& operator=(const lecture&) = delete;

    // False for a position of the literal road, which this does not read.
    bool rapide() const { return rapide_; }

    // Hands the moves of the next piece to the reader; false when no piece
    // is left.
    bool suivante()
    {
        if constexpr (GROUPES) {
            if (restants_ == 0) {
                if (attente_ == 0) return false;
                passes_ = attente_;
                attente_ = 0;
                cellule_ = 0;
                lecteur_.calmes(compterBits(passes_));
                return true;
            }
            const masque avant = attente_ & ((masque{1} << std::countr_zero(restants_)) - 1);
            passes_ = avant;
            if (avant != 0) {
                attente_ ^= avant;
                lecteur_.calmes(compterBits(avant));
            }
        }
        if (restants_ == 0) return false;
        const int bit = std::countr_zero(restants_);
        restants_ &= restants_ - 1;
        cellule_ = T.cellule[bit];
        if (g_.t == BLANC)
            lirePiece<BLANC>(cellule_, bit);
        else
            lirePiece<NOIR>(cellule_, bit);
        return true;
    }

    // The cell of the last piece suivante read, and the code a cell holds.
    int cellule() const { return cellule_; }
    std::int16_t code(int s) const { return g_.b[s]; }

    // Returns the k-th move of the piece on cell s, as the list has it.
    coup coupNumero(int s, int k)
    {
        g_.fin = bloc_;
        g_.limite = bloc_ + TAILLE;
        if (g_.t == BLANC)
            genererCase<BLANC>(g_, s, T.bit[s]);
        else
            genererCase<NOIR>(g_, s, T.bit[s]);
        assert(k < g_.fin - bloc_);
        return bloc_[k];
    }

    // With PIONS_GROUPES: the marks of the pawns the last call of suivante
    // handed over, and the k-th of their moves as the list has them.
    masque pionsPasses() const { return passes_; }
    coup coupDesPions(masque marques, int k)
    {
        const bool blanc = g_.t == BLANC;
        const masque doubles = marques & ~g_.m.pions;
        masque pions = (marques & g_.m.pions) | (blanc ? doubles >> 1 : doubles << 1);
        for (;; pions &= pions - 1) {
            assert(pions != 0);
            const int bit = std::countr_zero(pions);
            const int n = static_cast<int>((marques >> bit) & 1) + static_cast<int>((doubles >> (blanc ? bit + 1 : bit - 1)) & 1);
            if (k < n) return coupNumero(T.cellule[bit], k);
            k -= n;
        }
    }

private:
    // whether L takes the pawns that take nothing in bulk
    static constexpr bool GROUPES = [] {
        if constexpr (requires { L::PIONS_GROUPES; })
            return L::PIONS_GROUPES;
        else
            return false;
    }();

    static constexpr int TAILLE = 32;  // a piece has at most 27 moves, a pawn 12

    friend void pousser<L>(generationLecture<L>& g, int dep, int arr, int nature);

    // Hands a move of a pawn or of the king to the reader.
    void noter(int dep, int arr, int nature)
    {
        const std::int16_t prise = g_.b[arr];
        if (prise == VIDE && (nature == ORDINAIRE || nature == DOUBLE_PAS || estRoque(nature)))
            return lecteur_.calmes(1);
        coup c;
        ecrireCoup(&c, dep, arr, nature);
        lecteur_.autre(c, g_.b[dep], prise);
    }

    // Finds, from masks, the pawns whose moves all take nothing (calmes_,
    // pasSimples_ and pasDoubles_ holding those with a single and a double
    // step), as compterRapide counts them: a pawn that is pinned, stands
    // before promotion or where it may take en passant, or has a capture,
    // is read through its generator.
    void lirePions(bool blanc)
    {
        auto rangee = [](int y) { return masque{0x0101010101010101} << (y - 1); };
        const masque vides = g_.m.vides, ennemis = ~(g_.m.siens | vides), cibles = g_.cibles;
        const int finale = blanc ? 8 : 1, avantDerniere = blanc ? 7 : 2, depart = blanc ? 2 : 7,
                  priseEnPassant = blanc ? 5 : 4;
        auto avancer = [&](masque m) { return blanc ? m << 1 : m >> 1; };
        auto reculer = [&](masque m, int n) { return blanc ? m >> n : m << n; };
        masque libres = g_.m.pions & ~g_.clouees & ~rangee(finale) & ~rangee(avantDerniere);
        if (g_.p->enPassant != 0) libres &= ~rangee(priseEnPassant);
        const masque versA = blanc ? (libres >> 7) & ennemis : (libres >> 9) & ennemis;
        const masque versH = blanc ? (libres << 9) & ennemis : (libres << 7) & ennemis;
        const masque prenant = blanc ? ((versA & cibles) << 7) | ((versH & cibles) >> 9)
                                     : ((versA & cibles) << 9) | ((versH & cibles) >> 7);
        calmes_ = libres & ~prenant;
        const masque simples = avancer(calmes_) & vides;
        pasSimples_ = reculer(simples & cibles, 1);
        pasDoubles_ = reculer(avancer(simples & avancer(calmes_ & rangee(depart))) & vides & cibles, 2);
    }

    // Reads the moves of the piece on cell s (mask bit bit), side to move C.
    template <int C>
    void lirePiece(int s, int bit)
    {
        const std::int16_t code = g_.b[s];
        const int piece = code * C;
        if (piece == PION && ((calmes_ >> bit) & 1))
            return lecteur_.calmes(static_cast<int>((pasSimples_ >> bit) & 1) +
                                   static_cast<int>((pasDoubles_ >> bit) & 1));
        if (piece == PION || piece == ROI) {
            g_.lire = true;
            genererCase<C>(g_, s, bit);
            g_.lire = false;
            return;
        }
        // (autorises without its test for the king, read above)
        masque cible = g_.cibles & ~g_.m.siens;
        if ((g_.clouees >> bit) & 1) cible &= g_.lignes[bit];
        assert(cible == (autorises(g_, s, bit) & ~g_.m.siens));
        const masque vides = g_.m.vides, ennemis = ~(g_.m.siens | vides);
        // the moves that take nothing are summed here and handed over before
        // each capture and at the end, so that the reader's count is not
        // written back once a ray
        int calmes = 0;
        auto prendre = [&](int arr) {
            lecteur_.calmes(calmes);
            calmes = 0;
            coup c;
            ecrireCoup(&c, s, arr, ORDINAIRE);
            lecteur_.autre(c, code, g_.b[arr]);
        };
        if (piece == CAVALIER) {
            if (!(T.sauts[bit] & cible & ennemis)) return lecteur_.calmes(compterBits(T.sauts[bit] & cible));
            for (int i = 0; i < T.nbCav[bit]; ++i) {
                const int arr = T.cav[bit][i];
                if (!((cible >> T.bit[arr]) & 1)) continue;
                if (g_.b[arr] == VIDE)
                    ++calmes;
                else
                    prendre(arr);
            }
            return lecteur_.calmes(calmes);
        }
        const int premiere = piece == FOU ? 1 : 0, pas = piece == DAME ? 1 : 2;
        const masque occupe = ~vides;
        if (cible == ~g_.m.siens) {
            // a free slider: when it reaches no enemy piece its moves are
            // the empty squares it reaches; else, ray by ray, the empty
            // squares of a ray are those before the first piece on it,
            // which ends it, taken if it is an enemy's
            const masque atteint = (premiere == 0 ? porteeDroite(bit, occupe) : 0) |
                                   (premiere == 1 || pas == 1 ? porteeDiagonale(bit, occupe) : 0);
#ifndef NDEBUG
            masque parRayons = 0;
            for (int d = premiere; d < 8; d += pas) parRayons |= rayonOuvert(bit, d, occupe);
            assert(atteint == parRayons);
#endif
            if (!(atteint & ennemis)) return lecteur_.calmes(compterBits(atteint & vides));
            for (int d = premiere; d < 8; d += pas) {
                const masque pieces = T.rayon[bit][d] & occupe;
                if (pieces == 0) {
                    calmes += T.longueur[bit][d];
                    continue;
                }
                const int premier = premierSur(pieces, d);
                calmes += T.distance[bit][premier] - 1;
                if ((ennemis >> premier) & 1) prendre(T.cellule[premier]);
            }
            return lecteur_.calmes(calmes);
        }
        for (int d = premiere; d < 8; d += pas) {
            const masque atteint = rayonOuvert(bit, d, occupe) & cible;
            calmes += compterBits(atteint & vides);
            const masque prise = atteint & ennemis;  // the piece that ends the ray, if any
            if (prise) prendre(T.cellule[std::countr_zero(prise)]);
        }
        lecteur_.calmes(calmes);
    }

    L& lecteur_;
    generationLecture<L> g_;
    bool rapide_;
    masque restants_;  // the pieces still to read
    int cellule_ = 0;
    masque calmes_ = 0;      // pawns whose moves all take nothing
    masque pasSimples_ = 0;  // those of them with a single step
    masque pasDoubles_ = 0;  // and with a double step
    masque attente_ = 0;     // PIONS_GROUPES: the marks of those not handed over yet
    masque passes_ = 0;      // and of those the last call of suivante handed over
    coup bloc_[TAILLE];
};

template <class L>
inline void pousser(generationLecture<L>& g, int dep, int arr, int nature)
{
    if (g.lire) return g.lecteur->noter(dep, arr, nature);
    pousser(static_cast<generation&>(g), dep, arr, nature);
}

// One element of a piece's moves, as profil gives them: a run of nombre
// moves that take nothing and promote nothing, or, nombre 0, one other move
// c, with the code its to-square holds.
struct element {
    std::int16_t nombre;
    std::int16_t prise;
    coup c;
};

// The moves of a lecture gathered piece by piece into elements, the runs of
// moves that take nothing merged.
class profil {
public:
    explicit profil(position* p) : lecture_(p, *this) {}

    // False for a position of the literal road, which this does not read.
    bool rapide() const { return lecture_.rapide(); }

    // Fills the elements of the next piece that has moves; false when none
    // is left.
    bool suivante()
    {
        for (;;) {
            fin_ = elements_;
            if (!lecture_.suivante()) return false;
            if (fin_ != elements_) return true;
        }
    }

    // The elements of the last piece suivante filled, its cell and its code.
    const element* debut() const { return elements_; }
    const element* fin() const { return fin_; }
    int cellule() const { return lecture_.cellule(); }
    std::int16_t piece() const { return lecture_.code(lecture_.cellule()); }

    // Returns the k-th move of the piece on cell s, as the list has it.
    coup coupNumero(int s, int k) { return lecture_.coupNumero(s, k); }

    // The reader's side, for the lecture: adds n moves that take nothing, to
    // the run that ends the elements if there is one; adds another move.
    void calmes(int n)
    {
        if (n == 0) return;
        if (fin_ != elements_ && fin_[-1].nombre > 0) {
            fin_[-1].nombre = static_cast<std::int16_t>(fin_[-1].nombre + n);
            return;
        }
        *fin_++ = element{static_cast<std::int16_t>(n), VIDE, coup{}};
    }
    void autre(coup c, std::int16_t, std::int16_t prise) { *fin_++ = element{0, prise, c}; }

private:
    static constexpr int TAILLE = 32;  // a piece has at most 27 moves, a pawn 12

    element elements_[TAILLE];
    element* fin_ = elements_;
    lecture<profil> lecture_;
};

// The legal moves of a position one piece at a time, in list order
// (genererTout's): each call of suivante writes the moves of the next piece
// that has some into a small block, so that a caller that stops early never
// generates the rest. The position's board must not change while it runs;
// it is as it was between calls.
class parcours {
public:
    explicit parcours(position* p)
    {
        rapide_ = preparer(g_, p, true);
        restants_ = rapide_ ? g_.m.siens : 0;
    }

    // Writes the moves of the next piece that has any; false when none is
    // left.
    bool suivante()
    {
        for (;;) {
            g_.fin = bloc_;
            g_.limite = bloc_ + TAILLE;
            if (rapide_) {
                if (restants_ == 0) return false;
                const int bit = std::countr_zero(restants_);
                restants_ &= restants_ - 1;
                if (g_.t == BLANC)
                    genererCase<BLANC>(g_, T.cellule[bit], bit);
                else
                    genererCase<NOIR>(g_, T.cellule[bit], bit);
            } else {
                if (case_ > indice(8, 8)) return false;
                const int s = case_;
                case_ += s % 10 == 8 ? 3 : 1;  // a1 .. a8, then b1
                genererPiece<0, LITTERAL>(g_, g_.b[s] * g_.t, s, TOUT);
            }
            if (g_.fin != bloc_) return true;
        }
    }

    // The moves the last call of suivante wrote.
    const coup* debut() const { return bloc_; }
    const coup* fin() const { return g_.fin; }

private:
    static constexpr int TAILLE = 32;  // a piece has at most 27 moves, a pawn 12
    generation g_;
    bool rapide_;
    masque restants_;          // fast road: the pieces still to generate
    int case_ = indice(1, 1);  // literal road: the next cell
    coup bloc_[TAILLE];
};

}  // namespace generateur
