// generateur.hpp: the move generators of the rules core, shared by
// regles.cpp (the lists, the per-piece generators, perft's count) and by the
// readers of the search's frontier nodes (lecture.hpp): the check and pin
// analysis, and the generators of each kind of piece, written once for every
// kind of generation (one that writes its list, one that hands the moves to
// a reader). The tables and the board's masks they read are in tables.hpp.
//
// One path for every list. The generators offer each piece's candidates in
// the fixed order of the list, and each candidate is kept or dropped:
//
// - on the literal path, by verifierCoup: the candidate is made on a copy of
//   the position and the whole attack test run on the king found afresh.
//   Positions whose side to move is not 1 or -1, or that side not exactly one
//   king, take this path, and it is the reference for the other;
// - on the fast path, every other position, from what is found once per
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
// In Debug builds every decision of the fast path is checked against the
// literal test (assert).
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "jouer.hpp"
#include "tables.hpp"

// Asks the compiler to inline every call inside a function, where it can.
#if defined(__GNUC__) && defined(NDEBUG)
#define ORVANELLE_APLATIR [[gnu::flatten]]
#else
#define ORVANELLE_APLATIR
#endif

// Where the build does not assume the bit-count instruction (x86 without
// -mpopcnt), the count of a position's moves (compterCoups, perft's last
// ply, most of whose work is counting bits) and the search's frontier node
// are built a second time for processors that have it
// (ORVANELLE_CIBLE_POPCNT), and generateur::popcntPris says which copies
// run.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !defined(__POPCNT__)
#define ORVANELLE_POPCNT_A_LA_DEMANDE 1
#define ORVANELLE_CIBLE_POPCNT [[gnu::target("popcnt")]]
#else
#define ORVANELLE_POPCNT_A_LA_DEMANDE 0
#endif

namespace generateur {

// True while the copies built for the bit-count instruction run (see
// ORVANELLE_POPCNT_A_LA_DEMANDE; reglerInstructionPopcnt sets it).
extern std::atomic<bool> popcntPris;

// ---------------------------------------------------------------- one generation

// How the candidates of a piece are decided: all kept (a free piece on the
// fast path), kept when their target lies in the piece's allowed squares
// (pinned, or facing a check), or each by verifierCoup (the literal path).
enum mode { LIBRE, RESTREINT, LITTERAL };

// What one generation knows of the position it fills.
struct generation {
    position* p;
    std::int16_t* b;  // p's board as 100 cells; the fast path lifts pieces and puts them back
    int t;            // side to move
    coup* fin;        // where the next move goes
    coup* limite;     // end of the block
    // fast path only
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

// The literal verdict on a candidate, for the path that uses it and for the
// checks of the fast path.
inline bool legalLitteral(const generation& g, int dep, int arr, int nature)
{
    return coupLegalLitteral(*g.p, faireCoup(dep, arr, nature));
}

// The side to move of a generation: C when the caller fixed it at compile
// time (1 or -1, the fast path's two copies), else the position's (C 0).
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

// Sets up a generation on p; returns whether the fast path applies (side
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

// Offers a king step: on the fast path, the target must not be attacked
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
// cell pris: on the fast path, with the three cells set as after the capture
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
// fast path: any for the king (its steps are tested one by one), else those
// that answer a check and keep to a pin.
inline masque autorises(const generation& g, int s, int bit)
{
    if (g.b[s] * g.t == ROI) return TOUT;
    masque autorise = g.cibles;
    if ((g.clouees >> bit) & 1) autorise &= g.lignes[bit];
    return autorise;
}

// Generates the moves of the piece on cell s (mask bit bit) on the fast
// path, side to move C: the mode comes from the piece's pin and the check.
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

// The fast path's whole list, side to move C: the pieces in board order.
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

}  // namespace generateur
