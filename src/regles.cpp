// regles.cpp: the rules: move generators for each kind of piece, castling,
// the attack test and legality filter, and the end of the game (mate,
// stalemate, fifty moves, repetition, dead positions, and the result lines).
//
// One road for every list. The generators offer each piece's candidates in
// the fixed order of the list, and each candidate is kept or dropped:
//
// - on the literal road, by verifierCoup: the candidate is made on a copy of
//   the position and the whole attack test run on the king found afresh.
//   Positions whose side to move is not 1 or -1, or that side not exactly one
//   king, take this road, and it is the reference for the other;
// - on the fast road, every other position, from what is found once per
//   position by walking from the king the rays on which an enemy slider of
//   the right kind stands: the pieces giving check and the pieces pinned to
//   the king. A piece neither pinned nor facing a check keeps every
//   candidate; a pinned piece only those along its pin; in check, only the
//   capture of the checker and the squares between it and the king. King
//   steps are tested with the king lifted off the board, en passant with its
//   three cells set on the board and put back, castling on the board as it
//   stands (with king and rook at home, the cells castling changes open or
//   close no line onto the king's target square).
//
// In Debug builds every decision of the fast road is checked against the
// literal test (assert).
#include "regles.hpp"

#include <bit>
#include <cstddef>
#include <cstring>
#include <cassert>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "liste.hpp"
#include "partie.hpp"

// Asks the compiler to inline every call inside a function, where it can.
#if defined(__GNUC__) && defined(NDEBUG)
#define ORVANELLE_APLATIR [[gnu::flatten]]
#else
#define ORVANELLE_APLATIR
#endif

namespace {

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
    return t;
}

constexpr tablesRegles T = construireTables();

constexpr masque bitDe(int cellule) { return masque{1} << T.bit[cellule]; }

// ---------------------------------------------------------------- the board

// Returns the board of a position as one array of 100 cells.
inline const std::int16_t* cellules(const position& p) { return &p.echiquier[0][0]; }
inline std::int16_t* cellules(position& p) { return &p.echiquier[0][0]; }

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
#if defined(__SSE2__)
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

// Appends a move; a full block takes no more.
inline void pousser(generation& g, int dep, int arr, int nature)
{
    assert(g.fin < g.limite);
    if (g.fin == g.limite) return;
    // one 8-byte store of the four squares' fields and the kind: the compiler
    // copies a 10-byte record field by field
    char* c = reinterpret_cast<char*>(g.fin++);
    const std::uint64_t depart = T.champs[dep], arrivee = T.champs[arr];
    const std::uint64_t cases =
        std::endian::native == std::endian::little ? depart | arrivee << 32 : depart << 32 | arrivee;
    const std::int16_t n = static_cast<std::int16_t>(nature);
    std::memcpy(c + offsetof(coup, xDep), &cases, sizeof cases);
    std::memcpy(c + offsetof(coup, nature), &n, sizeof n);
}

// The literal verdict on a candidate, for the road that uses it and for the
// checks of the fast road.
inline bool legalLitteral(const generation& g, int dep, int arr, int nature)
{
    return verifierCoup(*g.p, faireCoup(dep, arr, nature)) != 0;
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
    for (int d = 0; d < 8; ++d) {
        const masque sliders = d & 1 ? g.m.diagonaux : g.m.droits;
        if (!(T.rayon[br][d] & sliders)) continue;
        const int pas = pasRayon(d);
        const int tueur = d & 1 ? -FOU : -TOUR;
        int c = roi + pas;
        while (b[c] == VIDE) c += pas;
        const int v = b[c] * t;
        if (v == -DAME || v == tueur) {
            echecPar(T.rayon[br][d] ^ T.rayon[T.bit[c]][d]);
            continue;
        }
        if (v < PION || v > ROI) continue;  // an enemy piece that is no such slider, or the border
        int c2 = c + pas;
        while (b[c2] == VIDE) c2 += pas;
        const int v2 = b[c2] * t;
        if (v2 == -DAME || v2 == tueur) {
            g.clouees |= bitDe(c);
            g.lignes[T.bit[c]] = T.rayon[br][d] ^ T.rayon[T.bit[c2]][d];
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
template <mode M>
inline void offrir(generation& g, int dep, int arr, int nature, masque autorise)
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
template <int C, mode M>
inline void offrirPasDuRoi(generation& g, int dep, int arr)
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
template <int C, mode M>
inline void offrirEnPassant(generation& g, int dep, int arr, int pris)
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
template <mode M>
inline void offrirPromotions(generation& g, int dep, int arr, masque autorise)
{
    for (int nature = CAVALIER; nature <= DAME; ++nature) offrir<M>(g, dep, arr, nature, autorise);
}

// The en-passant capture of the pawn on cell s, standing where its side
// takes en passant: only onto an empty square behind an enemy pawn beside it
// on the en-passant file that can just have made its double step (its start
// square empty).
template <int C, mode M>
inline void genererEnPassant(generation& g, int s)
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
template <int C, mode M>
inline void genererPion(generation& g, int s, masque autorise)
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
template <int C, mode M>
inline void genererCav(generation& g, int s, masque autorise)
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
template <int C, mode M>
inline void genererFtd(generation& g, int s, int premiere, int derniere, int pas, masque autorise)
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

// The king's steps in direction order, then king-side and queen-side
// castling: when the right is held, the king stands on its e-square and that
// rook on its corner, the squares between are empty, and the king neither
// stands on nor crosses an attacked square (its target is judged as any
// move is).
template <int C, mode M>
inline void genererRoi(generation& g, int s)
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
        bool possible = true;
        for (int x = r.roiDepart + pas; possible && x != r.tourDepart; x += pas) possible = b[indice(x, base)] == VIDE;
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
template <int C, mode M>
inline void genererPiece(generation& g, int piece, int s, masque autorise)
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
template <int C>
inline void genererCase(generation& g, int s, int bit)
{
    const int piece = g.b[s] * C;
    const masque autorise = autorises(g, s, bit);
    if (autorise == TOUT)
        genererPiece<C, LIBRE>(g, piece, s, autorise);
    else
        genererPiece<C, RESTREINT>(g, piece, s, autorise);
}

// The fast road's whole list, side to move C: the pieces in board order.
template <int C>
inline void genererRapide(generation& g)
{
    for (masque m = g.m.siens; m != 0; m &= m - 1) {
        const int bit = std::countr_zero(m);
        genererCase<C>(g, T.cellule[bit], bit);
    }
}

// ---------------------------------------------------------------- counting

// Returns the number of squares of a mask: the processor's instruction when
// the build may use it, else the sum of bits by halves in place, which the
// compiler keeps inline (std::popcount would call a library routine).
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
// first occupied one included: the ray up to the nearest piece in it, which
// is its lowest bit in the directions 0..3 (towards rank 8, h8, file h, h1:
// the bits increase) and its highest in the others.
inline masque rayonOuvert(int bs, int d, masque occupe)
{
    const masque rayon = T.rayon[bs][d];
    const masque pieces = rayon & occupe;
    if (pieces == 0) return rayon;
    const int premier = d < 4 ? std::countr_zero(pieces) : 63 - std::countl_zero(pieces);
    return rayon ^ T.rayon[premier][d];
}

// Returns the targets of a slider on bs along directions premiere,
// premiere + pas .. 7.
inline masque portee(int bs, int premiere, int pas, masque occupe)
{
    masque m = 0;
    for (int d = premiere; d < 8; d += pas) m |= rayonOuvert(bs, d, occupe);
    return m;
}

// The squares of one rank, as mask bits.
constexpr masque rangee(int y) { return masque{0x0101010101010101} << (y - 1); }

// Returns the number of moves the fast road lists, side to move C, writing
// none but those of the king, of en passant and of pinned pawns, each into
// a scratch block and counted there. Every other piece's moves are counted
// from masks, kind by kind, the order of the list not mattering here: a
// knight's jumps and a slider's open rays that land on no own piece and
// within its allowed targets; the free pawns all together, each kind of step
// as the shift of their mask (four moves to a promotion).
template <int C>
inline int compterRapide(generation& g)
{
    coup brouillon[16];
    int n = 0;
    // Runs one of the writing generators into the scratch block and returns
    // how many moves it wrote.
    auto compterEcrits = [&](auto genere) {
        g.fin = brouillon;
        g.limite = brouillon + 16;
        genere();
        return static_cast<int>(g.fin - brouillon);
    };
    const masque siens = g.m.siens, vides = g.m.vides, ennemis = ~(siens | vides), occupe = ~vides;
    const masque cible = ~siens & g.cibles;  // where a piece that is not pinned may land
    n += compterEcrits([&] { genererRoi<C, LIBRE>(g, g.roi); });
    for (masque m = g.m.pions & g.clouees; m != 0; m &= m - 1) {
        const int bit = std::countr_zero(m);
        n += compterEcrits([&] { genererPion<C, RESTREINT>(g, T.cellule[bit], cible & g.lignes[bit]); });
    }
    // a pinned knight never keeps to its pin
    for (masque m = g.m.cavaliersSiens & ~g.clouees; m != 0; m &= m - 1)
        n += compterBits(T.sauts[std::countr_zero(m)] & cible);
    // a queen counts once along the diagonals, once along files and ranks
    auto sliders = [&](masque pieces, int premiere) {
        for (masque m = pieces; m != 0; m &= m - 1) {
            const int bit = std::countr_zero(m);
            masque atteint = portee(bit, premiere, 2, occupe) & cible;
            if ((g.clouees >> bit) & 1) atteint &= g.lignes[bit];
            n += compterBits(atteint);
        }
    };
    sliders(g.m.diagonauxSiens, 1);
    sliders(g.m.droitsSiens, 0);
    // Free pawns: one rank ahead is one bit up for White, down for Black; a
    // file towards a is eight bits down, towards h eight up. A pawn on its
    // last rank has no move, so none is shifted across a file's end.
    constexpr int finale = C == BLANC ? 8 : 1, avantDerniere = C == BLANC ? 7 : 2, depart = C == BLANC ? 2 : 7,
                  priseEnPassant = C == BLANC ? 5 : 4;
    auto avancer = [](masque m, int rangs) { return C == BLANC ? m << rangs : m >> rangs; };
    const masque libres = g.m.pions & ~g.clouees & ~rangee(finale);
    const masque cibles = g.cibles;
    auto pas = [&](masque pions) {
        const masque simple = avancer(pions, 1) & vides;
        const masque versA = (C == BLANC ? pions >> 7 : pions >> 9) & ennemis;
        const masque versH = (C == BLANC ? pions << 9 : pions << 7) & ennemis;
        return compterBits(simple & cibles) + compterBits(versA & cibles) + compterBits(versH & cibles);
    };
    const masque promus = libres & rangee(avantDerniere);
    n += pas(libres & ~promus) + 4 * pas(promus);
    n += compterBits(avancer(avancer(libres & rangee(depart), 1) & vides, 1) & vides & cibles);
    if (g.p->enPassant != 0)
        for (masque m = libres & rangee(priseEnPassant); m != 0; m &= m - 1) {
            const int s = T.cellule[std::countr_zero(m)];
            n += compterEcrits([&] { genererEnPassant<C, LIBRE>(g, s); });
        }
    return n;
}

// Appends to p's list the moves of the piece on (x, y), on p's road, by
// genere(g, mode, autorise) where mode is a std::integral_constant<mode, M>.
template <class F>
void genererUnePiece(position* p, int x, int y, F genere)
{
    generation g;
    const bool rapide = preparer(g, p, true);
    ouvrirListe(g, p);
    const int s = indice(x, y);
    if (!rapide) {
        genere(g, std::integral_constant<mode, LITTERAL>{}, TOUT);
    } else {
        const masque autorise = autorises(g, s, T.bit[s]);
        if (autorise == TOUT)
            genere(g, std::integral_constant<mode, LIBRE>{}, autorise);
        else
            genere(g, std::integral_constant<mode, RESTREINT>{}, autorise);
    }
    conclure(g);
}

// Generates the whole list, on the fast road when permitted and possible.
// Everything it calls is inlined into it, so that the generation's state
// stays in registers.
ORVANELLE_APLATIR void genererListe(position* p, bool rapidePermis)
{
    generation g;
    const bool rapide = preparer(g, p, rapidePermis);
    ouvrirListe(g, p);
    if (rapide && g.t == BLANC) {
        genererRapide<BLANC>(g);
    } else if (rapide) {
        genererRapide<NOIR>(g);
    } else {
        for (int x = 1; x <= 8; ++x)
            for (int y = 1; y <= 8; ++y) {
                const int s = indice(x, y);
                genererPiece<0, LITTERAL>(g, g.b[s] * g.t, s, TOUT);
            }
    }
    conclure(g);
}

}  // namespace

caseEchiquier trouverPiece(const position& p, std::int16_t piece)
{
    int i = chercherCellule(p, piece);
    return i == 0 ? caseEchiquier{0, 0} : caseDe(i);
}

int verifierCase(const position& p, const caseEchiquier* sq, int camp)
{
    assert(sq->colonne >= 1 && sq->colonne <= 8 && sq->rangee >= 1 && sq->rangee <= 8);
    assert(camp == BLANC || camp == NOIR);
    return attaquee(cellules(p), sq->colonne, sq->rangee, camp);
}

int verifierCoup(const position& p, coup c) { return roiAttaqueApres(entrerCoup(p, c)) ? 0 : 1; }

// A full block takes no more.
void ajouterCoupPossible(position* p, coup c)
{
    if (!verifierCoup(*p, c)) return;
    assert(p->nbPossibles < CAPACITE_COUPS);
    if (p->nbPossibles >= CAPACITE_COUPS) return;
    p->possibles[p->nbPossibles++] = c;
}

// Each runs its piece's generator on the road the whole position takes.
void coupsPion(position* p, int x, int y)
{
    genererUnePiece(p, x, y, [&](generation& g, auto m, masque a) { genererPion<0, decltype(m)::value>(g, indice(x, y), a); });
}

void coupsCav(position* p, int x, int y)
{
    genererUnePiece(p, x, y, [&](generation& g, auto m, masque a) { genererCav<0, decltype(m)::value>(g, indice(x, y), a); });
}

void coupsFtd(position* p, int x, int y, int premiere, int derniere, int pas)
{
    genererUnePiece(p, x, y, [&](generation& g, auto m, masque a) {
        genererFtd<0, decltype(m)::value>(g, indice(x, y), premiere, derniere, pas, a);
    });
}

void coupsRoi(position* p, int x, int y)
{
    genererUnePiece(p, x, y, [&](generation& g, auto m, masque) { genererRoi<0, decltype(m)::value>(g, indice(x, y)); });
}

void genererTout(position* p) { genererListe(p, true); }

void genererLitteral(position* p) { genererListe(p, false); }

// The literal road lists its moves into a block of its own and counts them.
int compterCoups(position* p)
{
    generation g;
    coup* const possibles = p->possibles;
    const std::int16_t nbPossibles = p->nbPossibles;
    p->nbPossibles = 0;
    int n;
    if (preparer(g, p, true)) {
        n = g.t == BLANC ? compterRapide<BLANC>(g) : compterRapide<NOIR>(g);
    } else {
        listeCoups bloc;
        p->possibles = bloc.coups;
        genererLitteral(p);
        n = p->nbPossibles;
    }
    p->possibles = possibles;
    p->nbPossibles = nbPossibles;
#ifndef NDEBUG
    listeCoups verification;
    position q = *p;
    q.possibles = verification.coups;
    q.nbPossibles = 0;
    genererTout(&q);
    assert(n == q.nbPossibles);
#endif
    return n;
}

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
