// frontiere.cpp: the frontier nodes of the search, whose children are
// leaves: each move scored from the node's material without making it, by
// one of three paths: the written path (the moves written piece by piece,
// the reference), the counted path (the quiet moves counted in runs) and the
// grouped path (the leaves taken all at once); SSE2 or scalar as the build
// has it, and built once more for the bit-count instruction.
#include "frontiere.hpp"

#include <atomic>
#include <cassert>
#include <cstdint>

#include "alea.hpp"
#include "lecture.hpp"
#include "materiel.hpp"
#include "regles.hpp"

using namespace recherche;

namespace {

// The frontier nodes count their quiet moves in runs, unless told
// otherwise.
std::atomic<bool> calmesComptes{true};

// The moves of a frontier node scored one by one as the generator
// writes them, piece by piece (see noeudFrontiere); returns
// how many were scored, -1 when the search must give up.
int feuillesEcrites(position& p, int somme, int niveau, choix& meilleur)
{
    generateur::parcours coups(&p);
    int vus = 0;
    const bool restreinte = niveau == 0 && !etat.demande.racine.empty();
    while (coups.suivante())
        for (const coup* m = coups.debut(); m != coups.fin(); ++m) {
            const coup c = *m;
            if (restreinte && !racineAutorisee(c)) continue;
            ++vus;
            if (compterNoeud()) return -1;
            const feuille f = noterFeuille(materielApres(p, somme, c));
            assert(f.valeur == scoreStatique(materiel(entrerCoup(p, c))));
            if (niveau == 0 && etat.demande.rapport.coupRacine)
                etat.demande.rapport.coupRacine(niveau + 1, f.valeur, c, meilleur.blancs, meilleur.noirs);
            if (meilleur.retenir(f.valeur, f.alea, c, 0)) return vus;
        }
    return vus;
}

// The same by the elements of generateur::profil: a quiet move
// leaves the node's material, so a run of them is scored without
// its moves, and only the best, if it is one of them, is written at the
// end. Below the root only (the root's thinking lines name each move).
int feuillesComptees(position& p, int somme, choix& meilleur)
{
    generateur::profil pieces(&p);
    if (!pieces.rapide()) return feuillesEcrites(p, somme, 1, meilleur);
    const std::int16_t calme = scoreStatique(somme);
    int vus = 0;
    int caseMeilleure = -1, rangMeilleur = 0;  // the best, when it is quiet: its piece's cell, its rank there
    while (pieces.suivante()) {
        int rang = 0;  // of the next move among its piece's
        for (const generateur::element* e = pieces.debut(); e != pieces.fin(); ++e) {
            if (e->nombre == 0) {
                ++vus;
                if (compterNoeud()) return -1;
                const feuille f = noterFeuille(materielApres(p, somme, e->c, pieces.piece(), e->prise));
                assert(f.valeur == scoreStatique(materiel(entrerCoup(p, e->c))));
                const bool coupe = meilleur.examiner(f.valeur, f.alea, [&] {
                    meilleur.c = e->c;
                    meilleur.indice = 0;
                    caseMeilleure = -1;
                });
                ++rang;
                if (coupe) return vus;
                continue;
            }
            for (int i = 0; i < e->nombre; ++i, ++rang) {
                ++vus;
                if (compterNoeud()) return -1;
                const bool coupe = meilleur.examiner(calme, tirerAleaFil(), [&] {
                    meilleur.indice = 0;
                    caseMeilleure = pieces.cellule();
                    rangMeilleur = rang;
                });
                if (coupe) {
                    meilleur.c = pieces.coupNumero(caseMeilleure, rangMeilleur);
                    return vus;
                }
            }
        }
    }
    if (caseMeilleure >= 0) meilleur.c = pieces.coupNumero(caseMeilleure, rangMeilleur);
    return vus;
}

// What feuillesGroupees returns when it leaves the node to feuillesComptees.
constexpr int SANS_GROUPE = -2;

// The reader of a node's moves on the grouped path (a generateur::lecture
// hands them over): counts them, and keeps the first that passes the bound,
// where the node cuts off, or else the best of those that take something or
// promote, with its draw. Scores are seen from the side to move: more is
// better.
struct lecteurGroupe {
    static constexpr bool PIONS_GROUPES = true;  // only counts matter between the other moves
    const position& p;
    int somme;            // the node's material
    int signe;            // 1 when White moves, -1 when Black does
    int borne;            // the node cuts off past it
    int calmeVu;          // the score of a quiet move
    std::uint32_t depart; // the generator's state before the node's leaves
    int n = 0;            // moves read
    bool fini = false;    // read no more: the node cuts off, or has more moves than SAUTS reaches
    bool coupe = false;   // the node cuts off
    int vus = 0;          // where it does, the moves up to that one
    int nbAutres = 0;     // moves read that take something or promote
    int scoreAutre = -SCORE_MAT - 1;  // the best of them, or the one that cuts off
    std::int16_t tirageAutre = 0;
    coup coupAutre{};

    void calmes(int k) { n += k; }

    void autre(coup c, std::int16_t piece, std::int16_t prise)
    {
        if (fini) return;
        if (n >= MAX_SAUT) {
            fini = true;
            return;
        }
        ++nbAutres;
        const int vu = signe * scoreStatique(materielApres(p, somme, c, piece, prise));
        assert(vu == signe * scoreStatique(materiel(entrerCoup(p, c))));
        if (vu > borne) {
            fini = coupe = true;
            vus = n + 1;
            scoreAutre = vu;
            coupAutre = c;
        } else if (vu >= scoreAutre) {
            const std::int16_t t = valeurAlea(sauter(depart, n + 1));
            if (vu > scoreAutre || t > tirageAutre) {
                scoreAutre = vu;
                tirageAutre = t;
                coupAutre = c;
            }
        }
        ++n;
    }
};

// The reader of a node that cuts off at its first move: keeps that move.
struct lecteurPremier {
    bool trouve = false;
    bool prend = false;  // it takes something or promotes: c, piece and prise are set
    coup c{};
    std::int16_t piece = 0;
    std::int16_t prise = 0;

    void calmes(int k) { trouve = trouve || k > 0; }
    void autre(coup m, std::int16_t de, std::int16_t vers)
    {
        if (trouve) return;
        trouve = prend = true;
        c = m;
        piece = de;
        prise = vers;
    }
};

// The same as feuillesComptees, the leaves taken all at once: the node cuts
// off at the first move whose score passes the bound, and else keeps the
// first of the moves with the greatest score and, among them, the greatest
// draw; the k-th leaf's draw is the generator's k-th value from its state,
// reached in one step (SAUTS). A quiet move scores less than
// one that takes something or promotes, so the quiet moves
// matter only where the node cuts off at one of them or has no other; they
// are only counted, and the node count and the generator move on once for
// the node. Returns SANS_GROUPE, having changed nothing, when a control of
// the search or a stop request may come among its leaves (the leaves are
// then counted one by one, as the control needs), for a position of the
// literal path, for a node with more moves than SAUTS reaches, and where a
// move that takes something scores no more than a quiet one (a
// king taken, a material past the static bound).
int feuillesGroupees(position& p, int somme, choix& meilleur)
{
    if (arretDemande.load(std::memory_order_relaxed) ||
        (ceFil.iterationFinie && coupImmediat.load(std::memory_order_relaxed)))
        return SANS_GROUPE;
    const int signe = meilleur.blanc ? 1 : -1;
    const std::int16_t calme = scoreStatique(somme);
    const int borne = meilleur.blanc ? meilleur.beta : -meilleur.alpha;
    std::int16_t score, alea;
    coup c;
    int vus;
    if (signe * calme > borne) {
        // every move passes the bound: the node cuts off at its first
        lecteurPremier l;
        generateur::lecture<lecteurPremier> pieces(&p, l);
        if (!pieces.rapide()) return SANS_GROUPE;
        while (!l.trouve && pieces.suivante()) {
        }
        if (!l.trouve) return 0;
        vus = 1;
        if (ceFil.noeuds + 1 >= ceFil.prochainControle) return SANS_GROUPE;
        if (l.prend) {
            score = scoreStatique(materielApres(p, somme, l.c, l.piece, l.prise));
            c = l.c;
        } else {
            score = calme;
            c = pieces.coupNumero(pieces.cellule(), 0);
        }
        alea = valeurAlea(sauter(ceFil.alea, 1));
    } else {
        lecteurGroupe l{p, somme, signe, borne, signe * calme, ceFil.alea};
        generateur::lecture<lecteurGroupe> pieces(&p, l);
        if (!pieces.rapide()) return SANS_GROUPE;
        // the pieces read: their cells, the index of their first move (that
        // of the pawns handed over before them) and those pawns' marks
        struct piece {
            int cellule;
            int debut;
            generateur::masque pions;
        };
        piece lues[64];
        int nbLues = 0;
        for (int debut = 0; pieces.suivante() && !l.fini; debut = l.n)
            lues[nbLues++] = piece{pieces.cellule(), debut, pieces.pionsPasses()};
        if (l.fini && !l.coupe) return SANS_GROUPE;
        vus = l.coupe ? l.vus : l.n;
        if (vus == 0) return 0;
        if (vus > MAX_SAUT || ceFil.noeuds + static_cast<std::uint64_t>(vus) >= ceFil.prochainControle)
            return SANS_GROUPE;
        if (l.coupe) {
            score = static_cast<std::int16_t>(signe * l.scoreAutre);
            alea = valeurAlea(sauter(l.depart, vus));
            c = l.coupAutre;
        } else if (l.nbAutres == 0) {
            int tirage = 0;
            const int indice = premierPlusGrand(l.depart, vus, tirage);
            int k = nbLues - 1;
            while (lues[k].debut > indice) --k;
            score = calme;
            alea = static_cast<std::int16_t>(tirage);
            const int rang = indice - lues[k].debut, nbPions = generateur::compterBits(lues[k].pions);
            c = rang < nbPions ? pieces.coupDesPions(lues[k].pions, rang)
                               : pieces.coupNumero(lues[k].cellule, rang - nbPions);
        } else if (l.nbAutres == l.n || l.scoreAutre > l.calmeVu) {
            score = static_cast<std::int16_t>(signe * l.scoreAutre);
            alea = l.tirageAutre;
            c = l.coupAutre;
        } else {
            return SANS_GROUPE;
        }
    }
    (meilleur.blanc ? meilleur.blancs : meilleur.noirs) = score;
    meilleur.alea = alea;
    meilleur.c = c;
    meilleur.indice = 0;
    ceFil.noeuds += static_cast<std::uint64_t>(vus);
    ceFil.alea = sauter(ceFil.alea, vus);
    return vus;
}

// A node whose children are leaves (see chercherNoeud): each move is scored
// as the generator hands it over, from this node's material and the move,
// without making it; the moves after a cut-off are never generated. The
// fifty-move draw needs no move; mate and stalemate are known once the
// generator has handed none. In builds with assertions, the counted path
// (feuillesGroupees, or feuillesComptees where it stands aside) is checked
// against the written path at every node.
inline void noeudFrontiere(position& p, int somme, int niveau, std::int16_t alpha, std::int16_t beta,
                                ligneRecherche& sortie)
{
    if (cinquanteCoups(p)) return finirPartie('C', niveau, sortie);
    choix meilleur(p.trait != NOIR, alpha, beta, coup{});
    int vus;
    if (niveau > 0 && calmesComptes.load(std::memory_order_relaxed)) {
#ifndef NDEBUG
        // the written path first, the state it moves on (the generator, the
        // node count, the controls it meets) put back after it
        const std::uint32_t alea = ceFil.alea;
        const std::uint64_t noeuds = ceFil.noeuds, prochainControle = ceFil.prochainControle;
        choix ecrit = meilleur;
        const int vusEcrits = feuillesEcrites(p, somme, niveau, ecrit);
        const std::uint32_t aleaEcrit = ceFil.alea;
        const std::uint64_t noeudsEcrits = ceFil.noeuds;
        ceFil.alea = alea;
        ceFil.noeuds = noeuds;
        ceFil.prochainControle = prochainControle;
        ceFil.interrompue = false;
#endif
        vus = feuillesGroupees(p, somme, meilleur);
        if (vus == SANS_GROUPE) vus = feuillesComptees(p, somme, meilleur);
        assert(vus < 0 || vusEcrits < 0 ||
               (vus == vusEcrits && ceFil.alea == aleaEcrit && ceFil.noeuds == noeudsEcrits &&
                meilleur.blancs == ecrit.blancs && meilleur.noirs == ecrit.noirs && meilleur.alea == ecrit.alea &&
                meilleur.c == ecrit.c));
    } else {
        vus = feuillesEcrites(p, somme, niveau, meilleur);
    }
    if (vus < 0) return;
    if (vus == 0) {
        p.nbPossibles = 0;
        return finirPartie(resultat(p), niveau, sortie);
    }
    assert(meilleur.indice == 0);
    sortie.fin = niveau + 1;
    meilleur.rendre(niveau, sortie);
}

// noeudFrontiere with everything it calls inlined, so that the state of its
// generation and of its best move stays in registers; for any processor.
ORVANELLE_APLATIR void noeudFrontiereBase(position& p, int somme, int niveau, std::int16_t alpha,
                                          std::int16_t beta, ligneRecherche& sortie)
{
    noeudFrontiere(p, somme, niveau, alpha, beta, sortie);
}

#if ORVANELLE_POPCNT_A_LA_DEMANDE
// The same built for the bit-count instruction, which most of its mask
// counts become (7 % of a search's time at depth 7 from the start).
ORVANELLE_CIBLE_POPCNT ORVANELLE_APLATIR void noeudFrontierePopcnt(position& p, int somme, int niveau,
                                                                   std::int16_t alpha, std::int16_t beta,
                                                                   ligneRecherche& sortie)
{
    noeudFrontiere(p, somme, niveau, alpha, beta, sortie);
}
#endif

}  // namespace

void recherche::chercherFrontiere(position& p, int somme, int niveau, std::int16_t alpha, std::int16_t beta,
                                  ligneRecherche& sortie)
{
#if ORVANELLE_POPCNT_A_LA_DEMANDE
    if (generateur::popcntPris.load(std::memory_order_relaxed))
        return noeudFrontierePopcnt(p, somme, niveau, alpha, beta, sortie);
#endif
    noeudFrontiereBase(p, somme, niveau, alpha, beta, sortie);
}

void reglerCalmesComptes(bool actif) { calmesComptes.store(actif, std::memory_order_relaxed); }
