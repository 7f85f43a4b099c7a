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

using namespace recherche;

namespace {

enum class etatTache : unsigned char { libre, prise, faite };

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

// Hands out the earliest task not taken: its window from the verified
// scores, its start the exact one when every task before it is verified (or
// it is, and is searched again); -1 when there is none. Under r.verrou.
int prendreTache(noeudPartage& r)
{
    for (int i = 1; i < r.bout; ++i) {
        tachePartage& t = r.taches[static_cast<std::size_t>(i)];
        if (t.etat != etatTache::libre) continue;
        t.etat = etatTache::prise;
        if (t.verifiee) return i;  // window and exact start kept from its verification
        t.alpha = r.scores.alphaEnfant();
        t.beta = r.scores.betaEnfant();
        t.departExact = i == r.verifiees;
        t.depart = r.departSuivant;
        t.base = t.departExact ? r.noeudsSuivant : 0;
        t.limite = t.departExact ? r.limiteNoeuds : 0;
        return i;
    }
    return -1;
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
            t.etat = etatTache::libre;
            r.signalTaches.notify_one();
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
        const int i = prendreTache(r);
        if (i < 0) {
            r.signalTaches.wait(verrou);
            continue;
        }
        tachePartage& t = r.taches[static_cast<std::size_t>(i)];
        const int version = t.version.load(std::memory_order_relaxed);
        const std::int16_t alpha = t.alpha, beta = t.beta;
        const std::uint32_t depart = t.depart;
        const std::uint64_t base = t.base;
        limiteFil = t.limite;
        verrou.unlock();

        ceFil = etatFil{base, controleSuivant(base, limiteFil), depart, false, r.iterationFinie, true, false};
        versionTacheFil = &t.version;
        versionFil = version;
        limiteAtteinteFil = false;
        ligneRecherche l{};
        chercherNoeud(entrerCoup(r.p, t.c), t.somme, r.profondeur, r.niveau + 1, alpha, beta, l);
        l.coups[r.niveau] = t.c;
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
        if (t.verifiee) {  // the search again from the exact start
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
