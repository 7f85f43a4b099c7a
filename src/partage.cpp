// partage.cpp: the split node of the search (doc/recherche-parallele.md).
//
// A node's first move is searched on the search's own thread; the others
// are tasks that the workers take, earliest first, and search by
// chercherNoeud with a thread state of their own. A task is verified, in list
// order, once the window it was searched with is the one the verified scores
// before it give: its score and counts are then the one-thread search's,
// and so is the start state of the generator for the next task. A task
// searched from another start than the exact one is searched again from it
// once that is known, for its line and tie-break. The node then merges the
// tasks as the one-thread node does.
#include "partage.hpp"

#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "alea.hpp"
#include "jouer.hpp"
#include "materiel.hpp"
#include "parallele.hpp"
#include "recherche.hpp"
#include "regles.hpp"

using namespace recherche;

namespace {

enum class etatTache : unsigned char { libre, prise, faite };

// A child of a task's node as its search met it: the window it was searched
// with, its score, and the nodes it counted and the draws it made, which do
// not depend on the generator's start.
struct enfantTache {
    coup c{};
    int somme = 0;  // the material after c
    std::int16_t alpha = 0, beta = 0;
    std::int16_t score = 0;
    std::uint64_t noeuds = 0;
    std::uint32_t tirages = 0;
};

// The second search of one child of a task whose line is wanted: the child
// whose score is the task's, from its exact start, the task's start and
// the draws of the children before it known.
struct reprise {
    int enfant = 0;  // its index among the task's children
    etatTache etat = etatTache::libre;
    std::uint32_t depart = 0;
    ligneRecherche ligne{};
};

struct tachePartage {
    coup c{};
    int somme = 0;  // the material after c
    etatTache etat = etatTache::libre;
    bool verifiee = false;  // its score and counts are the one-thread search's
    bool reglee = false;    // so are its line and tie-break
    std::atomic<int> version{0};  // moves on when the task is withdrawn from its worker
    // as handed out
    std::int16_t alpha = 0, beta = 0;  // the window
    std::uint32_t depart = 0;          // the generator's start state
    bool departExact = false;          // the one the one-thread search has there
    std::uint64_t base = 0;            // the node count it starts from (exact starts; else 0)
    std::uint64_t limite = 0;          // the node limit it stops at (exact starts; 0: none)
    // its search
    ligneRecherche ligne{};
    std::uint64_t noeuds = 0;    // counted
    std::uint32_t tirages = 0;   // draws made
    std::uint32_t fin = 0;       // the generator's state at its end
    bool limiteAtteinte = false; // it stopped at the node limit
    // at its verification, for its thinking line: its score and the bests before it
    std::int16_t score = 0, blancsAvant = 0, noirsAvant = 0;
    // the children of its node as its last search met them, and the second
    // searches of those whose score is its own (for its line and tie-break)
    std::vector<enfantTache> enfants;
    std::vector<reprise> reprises;
    int reprisesFaites = 0;
};

struct noeudPartage {
    std::mutex verrou;
    std::condition_variable signal;        // to the search's thread: a task verified or settled, or the end
    std::condition_variable signalTaches;  // to the workers: a task to take, or the end
    position p;
    int profondeur;
    int niveau;
    bool iterationFinie;
    std::uint64_t limiteNoeuds;          // the node limit where it applies, else 0
    std::vector<tachePartage> taches;    // the node's moves in list order
    choix scores;                        // the verified tasks' bests (scores only)
    int verifiees = 0;                   // tasks 0 .. verifiees - 1 are verified
    int bout;                            // tasks from it on are not searched (a cut-off)
    std::uint32_t departSuivant = 0;     // the exact start state of task verifiees
    std::uint64_t noeudsSuivant = 0;     // the exact node count before it
    bool fini = false;                   // nothing more to hand out: all settled, or given up
    bool abandon = false;                // given up at a stop request
    int arretLimite = -1;                // the task inside which the node limit stops the iteration

    noeudPartage(const position& racine, int prof, int niv, const listeCoups& coups, std::int16_t alpha,
                 std::int16_t beta)
        : p(racine), profondeur(prof), niveau(niv), iterationFinie(ceFil.iterationFinie), limiteNoeuds(0),
          taches(static_cast<std::size_t>(coups.nb)), scores(racine.trait != NOIR, alpha, beta, coups.coups[0]),
          bout(coups.nb)
    {
    }
};

// The worker's task, for its controls.
thread_local const std::atomic<int>* versionTacheFil = nullptr;
thread_local int versionFil = 0;
thread_local std::uint64_t limiteFil = 0;
thread_local bool limiteAtteinteFil = false;

}  // namespace

bool recherche::controleDeTache()
{
    ceFil.prochainControle = controleSuivant(ceFil.noeuds, limiteFil);
    if (versionTacheFil->load(std::memory_order_relaxed) != versionFil) return true;
    if (limiteFil != 0 && ceFil.noeuds >= limiteFil) return limiteAtteinteFil = true;
    return false;
}

namespace {

// A task's node, searched as chercherNoeud searches it (the task's node has
// two plies or more below it, so it is neither a leaf nor a frontier node,
// and a worker's nodes never split), each child recorded in enfants as
// the search meets it.
void chercherNoeudDeTache(position p, int somme, int profondeur, int niveau, std::int16_t alpha,
                          std::int16_t beta, ligneRecherche& sortie, std::vector<enfantTache>& enfants)
{
    assert(niveau + 1 < profondeur && !ceFil.partage);
    enfants.clear();
    sortie.fin = niveau;
    if (compterNoeud()) return;
    listeCoups coups;
    chercherCoups(&p, 0, coups);
    const char fin = resultat(p);
    if (fin >= 'A' && fin <= 'Z') return finirPartie(fin, niveau, sortie);
    enfants.reserve(static_cast<std::size_t>(coups.nb));
    choix meilleur(p.trait != NOIR, alpha, beta, coups.coups[0]);
    ligneRecherche lignes[2];  // meilleur.indice says which holds the best line so far
    for (const coup c : coups) {
        const int libre = meilleur.indice == 0 ? 1 : 0;
        ligneRecherche& v = lignes[libre];
        enfantTache e{c, materielApres(p, somme, c), meilleur.alphaEnfant(), meilleur.betaEnfant(), 0, 0, 0};
        const std::uint64_t noeuds = ceFil.noeuds;
        const std::uint32_t depart = ceFil.alea;
        chercherNoeud(entrerCoup(p, c), e.somme, profondeur, niveau + 1, e.alpha, e.beta, v);
        if (ceFil.interrompue) return;
        e.score = v.valeur;
        e.noeuds = ceFil.noeuds - noeuds;
        e.tirages = distanceAlea(depart, ceFil.alea);
        enfants.push_back(e);
        if (meilleur.retenir(v.valeur, v.alea, c, libre)) break;
    }
    assert(meilleur.indice >= 0);
    meilleur.rendre(niveau, lignes[meilleur.indice], sortie);
}

// Withdraws from their workers the tasks after i not yet verified, or all
// of them when tout.
void retirerApres(noeudPartage& r, int i, bool tout = false)
{
    for (int j = tout ? 0 : i + 1; j < static_cast<int>(r.taches.size()); ++j) {
        tachePartage& t = r.taches[static_cast<std::size_t>(j)];
        if ((t.verifiee && !tout) || t.etat == etatTache::libre) continue;
        t.version.fetch_add(1, std::memory_order_relaxed);
        t.etat = etatTache::libre;
    }
}

// What a worker is handed: task i's search, or the second search of its
// child reprise k (k -1: the task's search).
struct travail {
    int i = -1;
    int k = -1;
};

// Hands out the earliest task not taken: its window from the verified
// scores, its start the exact one when every task before it is verified;
// when none is left, the earliest second search of a verified task that
// needs its line (their starts are exact). {-1, -1} when there is nothing.
// Under r.verrou.
travail prendreTache(noeudPartage& r)
{
    for (int i = 1; i < r.bout; ++i) {
        tachePartage& t = r.taches[static_cast<std::size_t>(i)];
        if (t.etat != etatTache::libre || t.verifiee) continue;
        t.etat = etatTache::prise;
        t.alpha = r.scores.alphaEnfant();
        t.beta = r.scores.betaEnfant();
        t.departExact = i == r.verifiees;
        t.depart = r.departSuivant;
        t.base = t.departExact ? r.noeudsSuivant : 0;
        t.limite = t.departExact ? r.limiteNoeuds : 0;
        return travail{i, -1};
    }
    for (int i = 1; i < r.bout; ++i) {
        tachePartage& t = r.taches[static_cast<std::size_t>(i)];
        if (!t.verifiee || t.reglee) continue;
        if (t.etat == etatTache::libre) {  // the whole task again, window and start kept from its verification
            t.etat = etatTache::prise;
            return travail{i, -1};
        }
        for (std::size_t k = 0; k < t.reprises.size(); ++k)
            if (t.reprises[k].etat == etatTache::libre) {
                t.reprises[k].etat = etatTache::prise;
                return travail{i, static_cast<int>(k)};
            }
    }
    return travail{};
}

// Hands out the second searches that give verified task t its line and
// tie-break from its exact start: one for each child whose score is the
// task's (no other can be its best), the others only jumped over; the
// whole task again when its children were not recorded (its node is a
// finished game). Under r.verrou.
void reprendre(tachePartage& t)
{
    t.reprises.clear();
    t.reprisesFaites = 0;
    std::uint32_t x = t.depart;
    std::uint64_t noeuds = 1, tirages = 0;
    for (std::size_t j = 0; j < t.enfants.size(); ++j) {
        const enfantTache& e = t.enfants[j];
        if (e.score == t.score) t.reprises.push_back(reprise{static_cast<int>(j), etatTache::libre, x, {}});
        x = sauterLoin(x, e.tirages);
        noeuds += e.noeuds;
        tirages += e.tirages;
    }
    if (t.reprises.empty()) {
        assert(t.enfants.empty());
        t.etat = etatTache::libre;
        return;
    }
    assert(noeuds == t.noeuds && tirages == t.tirages);
}

// The line and tie-break of task t once its second searches are done: its
// node's choice made again over its children, in order, with their scores
// and, for those searched again, their tie-breaks (the others can never be
// the best, so their tie-breaks never count). Under r.verrou.
void reglerParReprises(const noeudPartage& r, tachePartage& t)
{
    const position q = entrerCoup(r.p, t.c);
    choix meilleur(q.trait != NOIR, t.alpha, t.beta, t.enfants[0].c);
    std::size_t k = 0;
    for (std::size_t j = 0; j < t.enfants.size(); ++j) {
        const enfantTache& e = t.enfants[j];
        std::int16_t tirage = -32768;
        int indice = -1;
        if (k < t.reprises.size() && t.reprises[k].enfant == static_cast<int>(j)) {
            assert(t.reprises[k].ligne.valeur == e.score);
            tirage = t.reprises[k].ligne.alea;
            indice = static_cast<int>(k++);
        }
        if (meilleur.retenir(e.score, tirage, e.c, indice)) break;
    }
    assert(meilleur.indice >= 0);
    meilleur.rendre(r.niveau + 1, t.reprises[static_cast<std::size_t>(meilleur.indice)].ligne, t.ligne);
    assert(t.ligne.valeur == t.score);
    t.ligne.coups[r.niveau] = t.c;
    t.reglee = true;
}

// After a new best at the node: the tasks verified before it whose score
// is now worse need their lines no more; their second searches are
// withdrawn. Under r.verrou.
void oublierPires(noeudPartage& r)
{
    const choix& s = r.scores;
    for (int i = 1; i < r.verifiees; ++i) {
        tachePartage& t = r.taches[static_cast<std::size_t>(i)];
        if (t.reglee || !(s.blanc ? t.score < s.blancs : t.score > s.noirs)) continue;
        t.version.fetch_add(1, std::memory_order_relaxed);
        t.etat = etatTache::faite;
        t.reglee = true;
    }
}

// Verifies the tasks that can be, in list order, and says when the split is
// over. Under r.verrou.
void avancer(noeudPartage& r)
{
    if (r.fini) return;  // settled, or given up: what is verified stays so
    while (r.verifiees < r.bout) {
        const int i = r.verifiees;
        tachePartage& t = r.taches[static_cast<std::size_t>(i)];
        if (t.etat != etatTache::faite) break;
        const choix& s = r.scores;
        const std::int16_t a = s.alphaEnfant(), b = s.betaEnfant();
        const bool surLimite = r.limiteNoeuds != 0 && r.noeudsSuivant + t.noeuds >= r.limiteNoeuds;
        if (t.alpha != a || t.beta != b || (surLimite && !t.departExact)) {
            // searched with another window, or the node limit falls inside it:
            // again, from its exact start now known
            t.version.fetch_add(1, std::memory_order_relaxed);
            t.etat = etatTache::libre;
            r.signalTaches.notify_one();
            break;
        }
        if (t.limiteAtteinte) {  // the one-thread search stops at this node
            r.arretLimite = i;
            r.departSuivant = t.fin;
            r.noeudsSuivant = t.base + t.noeuds;
            r.fini = true;
            retirerApres(r, i, true);
            break;
        }
        t.verifiee = true;
        t.score = t.ligne.valeur;
        t.blancsAvant = s.blancs;
        t.noirsAvant = s.noirs;
        // A score worse than the best before it never becomes the node's best
        // (the bests only get better), so its line and tie-break are never
        // looked at: it needs no second search.
        const bool pire = s.blanc ? t.score < s.blancs : t.score > s.noirs;
        if (t.departExact || pire) {
            t.reglee = true;
        } else {
            t.depart = r.departSuivant;
            t.departExact = true;
            t.base = r.noeudsSuivant;
            t.limite = 0;
            reprendre(t);
            r.signalTaches.notify_all();
        }
        r.departSuivant = sauterLoin(r.departSuivant, t.tirages);
        r.noeudsSuivant += t.noeuds;
        const std::int16_t blancs = s.blancs, noirs = s.noirs;
        ++r.verifiees;
        if (r.scores.retenir(t.ligne.valeur, 0, t.c, i)) {
            r.bout = i + 1;
            retirerApres(r, i);
        } else if (r.scores.blancs != blancs || r.scores.noirs != noirs) {
            retirerApres(r, i);
            r.signalTaches.notify_all();
        }
        if (r.scores.blancs != blancs || r.scores.noirs != noirs) oublierPires(r);
    }
    if (r.verifiees == r.bout) {
        bool toutes = true;
        for (int i = 0; i < r.bout; ++i) toutes = toutes && r.taches[static_cast<std::size_t>(i)].reglee;
        r.fini = r.fini || toutes;
    }
    if (r.fini) r.signalTaches.notify_all();
    r.signal.notify_one();
}

// A worker's loop over the split node's tasks, until the split is over.
void travaillerPartage(void* arg)
{
    noeudPartage& r = *static_cast<noeudPartage*>(arg);
    std::unique_lock<std::mutex> verrou(r.verrou);
    for (;;) {
        if (r.fini) return;
        const travail w = prendreTache(r);
        if (w.i < 0) {
            r.signalTaches.wait(verrou);
            continue;
        }
        tachePartage& t = r.taches[static_cast<std::size_t>(w.i)];
        const int version = t.version.load(std::memory_order_relaxed);
        const bool entiere = w.k < 0 && t.verifiee;  // the whole task again from its exact start
        const std::int16_t alpha = w.k < 0 ? t.alpha : t.enfants[static_cast<std::size_t>(t.reprises[static_cast<std::size_t>(w.k)].enfant)].alpha;
        const std::int16_t beta = w.k < 0 ? t.beta : t.enfants[static_cast<std::size_t>(t.reprises[static_cast<std::size_t>(w.k)].enfant)].beta;
        const std::uint32_t depart = w.k < 0 ? t.depart : t.reprises[static_cast<std::size_t>(w.k)].depart;
        const std::uint64_t base = w.k < 0 ? t.base : 0;
        limiteFil = w.k < 0 ? t.limite : 0;
        const coup fils = w.k < 0 ? coup{} : t.enfants[static_cast<std::size_t>(t.reprises[static_cast<std::size_t>(w.k)].enfant)].c;
        const int sommeFils = w.k < 0 ? 0 : t.enfants[static_cast<std::size_t>(t.reprises[static_cast<std::size_t>(w.k)].enfant)].somme;
        std::vector<enfantTache> enfants;
        verrou.unlock();

        ceFil = etatFil{base, controleSuivant(base, limiteFil), depart, false, r.iterationFinie, true, false};
        versionTacheFil = &t.version;
        versionFil = version;
        limiteAtteinteFil = false;
        ligneRecherche l{};
        const position q = entrerCoup(r.p, t.c);
        if (w.k >= 0)
            chercherNoeud(entrerCoup(q, fils), sommeFils, r.profondeur, r.niveau + 2, alpha, beta, l);
        else if (entiere)
            chercherNoeud(q, t.somme, r.profondeur, r.niveau + 1, alpha, beta, l);
        else
            chercherNoeudDeTache(q, t.somme, r.profondeur, r.niveau + 1, alpha, beta, l, enfants);
        if (w.k < 0) l.coups[r.niveau] = t.c;
        const bool arrete = ceFil.interrompue && !limiteAtteinteFil;

        verrou.lock();
        if (t.version.load(std::memory_order_relaxed) != version) continue;  // withdrawn meanwhile
        if (arrete) {  // a stop request: the split is given up
            r.fini = r.abandon = true;
            r.signalTaches.notify_all();
            r.signal.notify_one();
            return;
        }
        const std::uint64_t noeuds = ceFil.noeuds - base;
        const std::uint32_t tirages = distanceAlea(depart, ceFil.alea);
        if (w.k >= 0) {  // a child searched again from its exact start
            reprise& rp = t.reprises[static_cast<std::size_t>(w.k)];
            assert(noeuds == t.enfants[static_cast<std::size_t>(rp.enfant)].noeuds &&
                   tirages == t.enfants[static_cast<std::size_t>(rp.enfant)].tirages);
            rp.ligne = l;
            rp.etat = etatTache::faite;
            if (++t.reprisesFaites == static_cast<int>(t.reprises.size())) reglerParReprises(r, t);
        } else if (entiere) {
            assert(noeuds == t.noeuds && tirages == t.tirages);
            t.ligne = l;
            t.etat = etatTache::faite;
            t.reglee = true;
        } else {
            t.ligne = l;
            t.noeuds = noeuds;
            t.tirages = tirages;
            t.fin = ceFil.alea;
            t.limiteAtteinte = limiteAtteinteFil;
            t.enfants = std::move(enfants);
            t.etat = etatTache::faite;
        }
        avancer(r);
    }
}

// True when the search's thread must give up the split: a stop request, or
// the clock or the outside, as the one-thread search looks at them.
bool arretDuPartage()
{
    if (arretDemande.load(std::memory_order_relaxed)) return true;
    if (ceFil.iterationFinie && coupImmediat.load(std::memory_order_relaxed)) return true;
    return controlePeriodique();
}

}  // namespace

// The same result, counts, thinking lines (at the root) and generator state
// as chercherNoeud's loop over the moves.
void recherche::chercherNoeudPartage(position& p, int somme, int profondeur, int niveau, std::int16_t alpha,
                          std::int16_t beta, const listeCoups& coups, ligneRecherche& sortie)
{
    const auto coupRacine = niveau == 0 ? etat.demande.rapport.coupRacine : nullptr;
    auto r = std::make_unique<noeudPartage>(p, profondeur, niveau, coups, alpha, beta);
    if (r->iterationFinie) r->limiteNoeuds = limiteDeNoeuds();
    for (int i = 0; i < coups.nb; ++i) {
        tachePartage& t = r->taches[static_cast<std::size_t>(i)];
        t.c = coups.coups[i];
        t.somme = materielApres(p, somme, t.c);
    }

    // the first move here, as on one thread
    tachePartage& premier = r->taches[0];
    const std::uint64_t base = ceFil.noeuds;
    const std::uint32_t depart = ceFil.alea;
    chercherNoeud(entrerCoup(p, premier.c), premier.somme, profondeur, niveau + 1, alpha, beta, premier.ligne);
    if (ceFil.interrompue) return;
    premier.ligne.coups[niveau] = premier.c;
    premier.alpha = alpha;
    premier.beta = beta;
    premier.noeuds = ceFil.noeuds - base;
    premier.tirages = distanceAlea(depart, ceFil.alea);
    premier.depart = depart;
    premier.departExact = true;
    premier.base = base;
    premier.etat = etatTache::faite;
    premier.score = premier.ligne.valeur;
    r->departSuivant = depart;
    r->noeudsSuivant = base;
    {
        std::lock_guard<std::mutex> garde(r->verrou);
        avancer(*r);
    }
    int ecrites = 0;  // thinking lines written
    auto ecrire = [&](int jusque) {
        for (; ecrites < jusque; ++ecrites) {
            const tachePartage& t = r->taches[static_cast<std::size_t>(ecrites)];
            if (coupRacine) coupRacine(profondeur, t.score, t.c, t.blancsAvant, t.noirsAvant);
        }
    };

    if (!r->fini) {
        lancerPartout(travaillerPartage, r.get());
        std::unique_lock<std::mutex> verrou(r->verrou);
        for (;;) {
            r->signal.wait_for(verrou, std::chrono::milliseconds(1));
            const int verifiees = r->verifiees;
            const bool fini = r->fini;
            verrou.unlock();
            ecrire(verifiees);  // the verified tasks' lines stay as they are
            const bool arret = !fini && arretDuPartage();
            verrou.lock();
            if (fini) break;
            if (arret) {
                r->fini = r->abandon = true;
                retirerApres(*r, 0, true);
                r->signalTaches.notify_all();
                break;
            }
        }
        verrou.unlock();
        attendrePartout();
    }
    ecrire(r->verifiees);  // every worker is out: nothing changes any more

    if (r->abandon) {  // as one thread stops at the first node of the first task not verified
        ceFil.interrompue = true;
        ceFil.alea = r->departSuivant;
        ceFil.noeuds = r->noeudsSuivant + 1;
        return;
    }
    if (r->arretLimite >= 0) {
        ceFil.interrompue = true;
        ceFil.alea = r->departSuivant;
        ceFil.noeuds = r->noeudsSuivant;
        return;
    }
    choix meilleur(p.trait != NOIR, alpha, beta, coups.coups[0]);
    for (int i = 0; i < r->bout; ++i) {
        const tachePartage& t = r->taches[static_cast<std::size_t>(i)];
        assert(t.reglee);
        if (meilleur.retenir(t.ligne.valeur, t.ligne.alea, t.c, i)) break;
    }
    ceFil.alea = r->departSuivant;
    ceFil.noeuds = r->noeudsSuivant;
    meilleur.rendre(niveau, r->taches[static_cast<std::size_t>(meilleur.indice)].ligne, sortie);
}
