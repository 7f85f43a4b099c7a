// lecture.hpp: the readers of a position's legal moves one piece at a time,
// for the search's frontier nodes only: parcours writes each piece's moves
// into a small block, lecture hands them to a reader of the caller's (quiet
// moves as counts, never written), and profil is such a reader, which
// gathers them into runs. All three give the moves in the list's order, so
// that a node that stops early never generates the rest.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

#include "generateur.hpp"

namespace generateur {

template <class L>
class lecture;

// The generation a lecture runs: while lire is set, each move the
// generators give goes to the lecture's reader (as a quiet move, or
// another), else it is written as usual.
template <class L>
struct generationLecture : generation {
    lecture<L>* lecteur;
    bool lire;
};

template <class L>
inline void pousser(generationLecture<L>& g, int dep, int arr, int nature);

// The legal moves of a fast-path position one piece at a time, in list
// order, handed to a reader L as they are found: L::calmes(n) for n quiet
// moves in a row (the material stays as it is; n may be 0), L::autre(c, piece, prise) for any other move c, piece and
// prise the codes of its from- and to-squares. The knights' and sliders'
// moves are found from masks, so that a quiet move is counted,
// never written; the pawns' and the king's are taken from their generators.
// coupNumero writes one piece's moves again to give one of them. The
// position's board must not change while it runs.
//
// A reader that declares PIONS_GROUPES true takes the pawns whose moves are
// all quiet in bulk: each call of suivante first hands over, as one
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

    // False for a position of the literal path, which this does not read.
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
    // whether L takes the pawns whose moves are all quiet in bulk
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

    // Finds, from masks, the pawns whose moves are all quiet (calmes_,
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
        // the quiet moves are summed here and handed over before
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
    masque calmes_ = 0;      // pawns whose moves are all quiet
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
// quiet moves, or, nombre 0, one other move
// c, with the code its to-square holds.
struct element {
    std::int16_t nombre;
    std::int16_t prise;
    coup c;
};

// The moves of a lecture gathered piece by piece into elements, the runs of
// quiet moves merged.
class profil {
public:
    explicit profil(position* p) : lecture_(p, *this) {}

    // False for a position of the literal path, which this does not read.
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

    // The reader's side, for the lecture: adds n quiet moves, to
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
    masque restants_;          // fast path: the pieces still to generate
    int case_ = indice(1, 1);  // literal path: the next cell
    coup bloc_[TAILLE];
};
}  // namespace generateur
