// partage.cpp: the split node of the search (doc/recherche-parallele.md).
//
// A node's first move is searched by the thread that reaches it; the others
// are tasks that the workers take, earliest first, and search by
// chercherNoeud with a thread state of their own. A task is verified, in list
// order, once the window it was searched with is the one the verified scores
// before it give: its score and counts are then the one-thread search's,
// and so is the start state of the generator for the next task. A task
// searched from another start than the exact one has the children whose
// score is its own searched again from theirs once that is known, for its
// line and tie-break. The node then merges the tasks as the one-thread node
// does. A worker's own node splits in turn while other workers wait for
// work; the split nodes open at a time are listed in one register, where the
// workers look for work. travail.cpp searches each piece of work handed out.
#include "partage.hpp"

#include <algorithm>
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
#include "releve.hpp"
#include "travail.hpp"

using namespace recherche;

namespace {

// The split nodes open, oldest first, where the workers look for work; and
// the signal to the workers that wait for some: its generation moves on
// whenever work may have come.
struct registre {
    std::mutex verrou;
    std::vector<noeudPartage*> ouverts;
    std::mutex verrouAttente;  // taken last, alone: the signal's
    std::condition_variable attente;
    std::uint64_t generation = 0;
};
registre leRegistre;

}  // namespace

std::atomic<int> recherche::ouvriersInactifs{0};

namespace {

// Tells the waiting workers that work may have come.
void annoncer()
{
    {
        std::lock_guard<std::mutex> garde(leRegistre.verrouAttente);
        ++leRegistre.generation;
    }
    leRegistre.attente.notify_all();
}

void ouvrir(noeudPartage& r)
{
    {
        std::lock_guard<std::mutex> garde(leRegistre.verrou);
        leRegistre.ouverts.push_back(&r);
    }
    annoncer();
}

void fermer(noeudPartage& r)
{
    std::lock_guard<std::mutex> garde(leRegistre.verrou);
    for (std::size_t j = 0; j < leRegistre.ouverts.size(); ++j)
        if (leRegistre.ouverts[j] == &r) {
            leRegistre.ouverts.erase(leRegistre.ouverts.begin() + static_cast<std::ptrdiff_t>(j));
            return;
        }
}

// Withdraws task t from its worker, who learns so at its next control; it
// is handed out again. Under its split's lock.
void retirer(tachePartage& t)
{
    t.version.fetch_add(1, std::memory_order_relaxed);
    t.etat = etatTache::libre;
}

// Withdraws from their workers the tasks after i not yet verified, or all
// of them when tout.
void retirerApres(noeudPartage& r, int i, bool tout = false)
{
    for (int j = tout ? 0 : i + 1; j < static_cast<int>(r.taches.size()); ++j) {
        tachePartage& t = r.taches[static_cast<std::size_t>(j)];
        if ((t.verifiee && !tout) || t.etat == etatTache::libre) continue;
        retirer(t);
    }
}

// The window task i is likely searched with: from the verified scores and
// the scores the previous iteration of the same parity gave the moves
// between them and i (at the root; elsewhere the verified scores alone). A
// window guessed wrong only costs the search again: verification compares
// it with the window the verified scores give. Under r.verrou.
void fenetrePrevue(const noeudPartage& r, int i, std::int16_t& alpha, std::int16_t& beta)
{
    choix c = r.scores;
    for (int j = r.verifiees; r.prevusFiables && j < i && j < static_cast<int>(r.prevus.size()); ++j) {
        const std::int16_t s = r.prevus[static_cast<std::size_t>(j)];
        if (c.blanc ? s > c.blancs : s < c.noirs) (c.blanc ? c.blancs : c.noirs) = s;
    }
    alpha = c.alphaEnfant();
    beta = c.betaEnfant();
}

// After a new best at the node: withdraws the tasks after i not yet
// verified whose window is no longer the one expected. Under r.verrou.
void retirerPerimees(noeudPartage& r, int i)
{
    for (int j = i + 1; j < static_cast<int>(r.taches.size()); ++j) {
        tachePartage& t = r.taches[static_cast<std::size_t>(j)];
        if (t.verifiee || t.etat == etatTache::libre) continue;
        std::int16_t a, b;
        fenetrePrevue(r, j, a, b);
        if (a != t.alpha || b != t.beta) retirer(t);
    }
}

// True at the root once a move after the first has become the best and the
// previous iteration's scores have gone wrong: the later moves' windows are
// likely to change again, and a task searched with a window that changes is
// searched again.
bool racineIncertaine(const noeudPartage& r) { return r.niveau == 0 && !r.prevusFiables && r.scores.indice > 0; }

// How many root tasks past the verified ones may then be searched at once:
// three quarters of the threads, so that the others split the nodes of
// those, whose windows are surer. Kiwipete and the sharp middlegame at depth
// 7 were 8-10 % faster so at 4, 8 and 12 threads; the other positions, whose
// best stays the first move, do not meet the rule.
int avanceRacine() { return std::max(2, 3 * (nombreOuvriers() + 1) / 4); }

// Hands out the earliest task not taken: its window from the verified
// scores, its start the exact one when every task before it is verified;
// when none is left, the earliest second search of a verified task that
// needs its line (their starts are exact). False when there is nothing.
// Under r.verrou.
bool prendreTache(noeudPartage& r, travail& w)
{
    for (int i = 1; i < r.bout; ++i) {
        tachePartage& t = r.taches[static_cast<std::size_t>(i)];
        if (t.etat != etatTache::libre || t.verifiee) continue;
        if (racineIncertaine(r) && i - r.verifiees > avanceRacine()) break;
        t.etat = etatTache::prise;
        fenetrePrevue(r, i, t.alpha, t.beta);
        t.departExact = i == r.verifiees;
        t.depart = r.departSuivant;
        t.base = t.departExact ? r.noeudsSuivant : 0;
        t.limite = t.departExact ? r.limiteNoeuds : 0;
        w = travail{i, -1, -1, false, t.departExact, t.alpha, t.beta, t.depart, t.base, t.limite,
                    t.version.load(std::memory_order_relaxed)};
        return true;
    }
    for (int i = 1; i < r.bout; ++i) {
        tachePartage& t = r.taches[static_cast<std::size_t>(i)];
        if (!t.verifiee || t.reglee) continue;
        const int version = t.version.load(std::memory_order_relaxed);
        if (t.aPlanifier) {
            if (t.planification) continue;
            t.planification = true;
            w = travail{i, PLANIFIER, -1, false, true, 0, 0, 0, 0, 0, version};
            return true;
        }
        if (t.etat == etatTache::libre) {  // window and start kept from its verification
            t.etat = etatTache::prise;
            w = travail{i, -1, -1, true, true, t.alpha, t.beta, t.depart, t.base, 0, version};
            return true;
        }
        if (t.reprisesDonnees < static_cast<int>(t.reprises.size())) {
            // in runs of some LOT_REPRISES nodes, so that small ones do not
            // cost a lock each
            const int k = t.reprisesDonnees;
            std::uint64_t noeuds = 0;
            while (t.reprisesDonnees < static_cast<int>(t.reprises.size()) && noeuds < LOT_REPRISES)
                noeuds += t.reprises[static_cast<std::size_t>(t.reprisesDonnees++)].cible.noeud->noeuds;
            w = travail{i, k, t.reprisesDonnees, false, true, 0, 0, 0, 0, 0, version};
            return true;
        }
    }
    return false;
}

// Settles verified task t as it stands, its line never to be looked at:
// its second searches, or their plan, are withdrawn. Its records stay until
// the split ends (a worker may still read them). Under its split's lock.
void reglerSansLigne(tachePartage& t)
{
    t.version.fetch_add(1, std::memory_order_relaxed);
    t.etat = etatTache::faite;
    t.reglee = true;
}

// After a new best at the node: the tasks verified before it whose score
// is now worse need their lines no more. Under r.verrou.
void oublierPires(noeudPartage& r)
{
    const choix& s = r.scores;
    for (int i = 1; i < r.verifiees; ++i) {
        tachePartage& t = r.taches[static_cast<std::size_t>(i)];
        if (!t.reglee && (s.blanc ? t.score < s.blancs : t.score > s.noirs)) reglerSansLigne(t);
    }
}

// True when verified task t can never become the best at its node, nor
// is looked at for its line: its score is the one of the settled tasks'
// best, whose tie-break is the greatest a draw gives. The bests between
// them only get better, and at an equal score a move replaces the best only
// with a strictly greater tie-break. Under r.verrou.
bool sansEgal(const noeudPartage& r, const tachePartage& t)
{
    return r.fusion.alea == ALEA_MAX && t.score == (r.fusion.blanc ? r.fusion.blancs : r.fusion.noirs);
}

// Merges the settled tasks after those merged, in list order, into the
// node's best (its result once every task is merged); the tasks verified
// after them that sansEgal puts out of the race are settled as they stand.
// Under r.verrou.
void fusionner(noeudPartage& r)
{
    for (;;) {
        while (r.fusionnees < r.verifiees && r.taches[static_cast<std::size_t>(r.fusionnees)].reglee) {
            const tachePartage& t = r.taches[static_cast<std::size_t>(r.fusionnees)];
            r.fusion.retenir(t.ligne.valeur, t.ligne.alea, t.c, r.fusionnees);
            ++r.fusionnees;
        }
        if (r.fusionnees == r.verifiees) return;
        tachePartage& t = r.taches[static_cast<std::size_t>(r.fusionnees)];
        if (!sansEgal(r, t)) return;
        reglerSansLigne(t);
    }
}

// Verifies the tasks that can be, in list order, and says when the split is
// over. Under r.verrou.
void avancer(noeudPartage& r)
{
    if (r.fini) return;  // settled, or given up: what is verified stays so
    bool travailNouveau = false;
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
            retirer(t);
            travailNouveau = true;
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
        if (r.prevusFiables && i < static_cast<int>(r.prevus.size()) && t.score != r.prevus[static_cast<std::size_t>(i)]) {
            r.prevusFiables = false;  // the guesses have gone wrong: the verified scores alone from here on
            retirerPerimees(r, i);
            travailNouveau = true;
        }
        t.blancsAvant = s.blancs;
        t.noirsAvant = s.noirs;
        // A score worse than the best before it never becomes the node's best
        // (the bests only get better), so its line and tie-break are never
        // looked at: it needs no second search; nor does a task that ties
        // with a best no tie replaces (sansEgal), nor any task of a split
        // whose own tie-breaks do not count.
        const bool pire = s.blanc ? t.score < s.blancs : t.score > s.noirs;
        if (t.departExact || pire || !r.lignesVoulues || sansEgal(r, t)) {
            t.reglee = true;
            oublierReleves(t);
        } else {
            t.depart = r.departSuivant;
            t.departExact = true;
            t.base = r.noeudsSuivant;
            t.limite = 0;
            t.reprises.clear();
            t.aPlanifier = true;
            t.planification = false;
            travailNouveau = true;
        }
        r.departSuivant = sauterLoin(r.departSuivant, t.tirages);
        r.noeudsSuivant += t.noeuds;
        const std::int16_t blancs = s.blancs, noirs = s.noirs;
        ++r.verifiees;
        if (r.scores.retenir(t.ligne.valeur, 0, t.c, i)) {
            r.bout = i + 1;
            retirerApres(r, i);
        } else if (r.scores.blancs != blancs || r.scores.noirs != noirs) {
            retirerPerimees(r, i);
            travailNouveau = true;
        }
        if (r.scores.blancs != blancs || r.scores.noirs != noirs) oublierPires(r);
    }
    fusionner(r);
    if (r.verifiees == r.bout) {
        bool toutes = true;
        for (int i = 0; i < r.bout; ++i) toutes = toutes && r.taches[static_cast<std::size_t>(i)].reglee;
        r.fini = r.fini || toutes;
    }
    if (travailNouveau || r.fini) annoncer();
    r.signal.notify_all();
}

// Gives up split r at a stop request, or when a task it searches inside
// was withdrawn. Under r.verrou.
void abandonner(noeudPartage& r)
{
    r.fini = r.abandon = true;
    r.signal.notify_all();
    annoncer();
}

// What follows a piece of work of split r, under its lock.
void conclure(noeudPartage& r, issueTravail issue)
{
    if (issue == issueTravail::faite) avancer(r);
    if (issue == issueTravail::arret) abandonner(r);
    if (issue == issueTravail::planifiee) annoncer();
}

// Finds work in the open splits, oldest first: true with its split in r,
// whose lock verrou then holds.
bool trouverTravail(noeudPartage*& r, travail& w, std::unique_lock<std::mutex>& verrou)
{
    std::lock_guard<std::mutex> garde(leRegistre.verrou);
    for (noeudPartage* n : leRegistre.ouverts) {
        std::unique_lock<std::mutex> v(n->verrou);
        if (n->fini || !prendreTache(*n, w)) continue;
        r = n;
        verrou = std::move(v);
        return true;
    }
    return false;
}

// A worker's loop while the split of the search's own thread is open: the
// work of every open split, earliest split first.
void travaillerPartage(void* arg)
{
    noeudPartage& racine = *static_cast<noeudPartage*>(arg);
    for (;;) {
        std::uint64_t vue;
        {
            std::lock_guard<std::mutex> garde(leRegistre.verrouAttente);
            vue = leRegistre.generation;
        }
        {
            std::lock_guard<std::mutex> garde(racine.verrou);
            if (racine.fini) return;
        }
        noeudPartage* r = nullptr;
        travail w;
        std::unique_lock<std::mutex> verrou;
        if (trouverTravail(r, w, verrou)) {
            conclure(*r, executerTravail(*r, w, verrou));
            continue;
        }
        ouvriersInactifs.fetch_add(1, std::memory_order_relaxed);
        {
            std::unique_lock<std::mutex> attente(leRegistre.verrouAttente);
            leRegistre.attente.wait(attente, [&] { return leRegistre.generation != vue; });
        }
        ouvriersInactifs.fetch_sub(1, std::memory_order_relaxed);
    }
}

// The root's moves and their scores at the last iteration of each parity
// that finished, the search's own thread's.
struct scoresRacine {
    std::vector<coup> coups;
    std::vector<std::int16_t> scores;
};
scoresRacine derniersScores[2];

// The scores of the root's moves coups two plies shallower than
// profondeur, where those moves were searched in that order then; else none.
std::vector<std::int16_t> scoresPrevus(const listeCoups& coups, int profondeur)
{
    const scoresRacine& d = derniersScores[profondeur % 2];
    if (d.coups.size() > static_cast<std::size_t>(coups.nb)) return {};
    for (std::size_t j = 0; j < d.coups.size(); ++j)
        if (!(d.coups[j] == coups.coups[j])) return {};
    return d.scores;
}

void retenirScores(const noeudPartage& r)
{
    scoresRacine& d = derniersScores[r.profondeur % 2];
    d.coups.clear();
    d.scores.clear();
    for (int i = 0; i < r.bout; ++i) {
        d.coups.push_back(r.taches[static_cast<std::size_t>(i)].c);
        d.scores.push_back(r.taches[static_cast<std::size_t>(i)].score);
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
// as chercherNoeud's loop over the moves; with enfants, the moves as
// chercherNoeudReleve records them.
void recherche::chercherNoeudPartage(position& p, int somme, int profondeur, int niveau, std::int16_t alpha,
                                     std::int16_t beta, const listeCoups& coups, ligneRecherche& sortie,
                                     std::vector<enfantTache>* enfants)
{
    const bool ouvrier = ceFil.tache;
    const auto coupRacine = niveau == 0 ? etat.demande.rapport.coupRacine : nullptr;
    auto r = std::make_unique<noeudPartage>(p, profondeur, niveau, coups, alpha, beta, rechercheExacte());
    if (niveau == 0) r->prevus = scoresPrevus(coups, profondeur);
    if (r->iterationFinie && !ouvrier) r->limiteNoeuds = limiteDeNoeuds();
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

    if (!r->fini && ouvrier) {
        // a worker's node: it searches its own split's tasks too, until the
        // split is over or the task it searches inside is withdrawn
        ouvrir(*r);
        std::unique_lock<std::mutex> verrou(r->verrou);
        while (!r->fini) {
            if (tacheRetiree() || arretDemande.load(std::memory_order_relaxed)) {
                r->fini = r->abandon = true;
                retirerApres(*r, 0, true);
                break;
            }
            travail w;
            if (prendreTache(*r, w))
                conclure(*r, executerTravail(*r, w, verrou));
            else
                r->signal.wait_for(verrou, std::chrono::milliseconds(1));
        }
        verrou.unlock();
        fermer(*r);
        verrou.lock();
        r->signal.wait(verrou, [&] { return r->enCours == 0; });
    } else if (!r->fini) {
        ouvrir(*r);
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
                break;
            }
        }
        verrou.unlock();
        annoncer();
        fermer(*r);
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
    // every task is settled and merged, in list order, as the one-thread node
    // takes them (choix::retenir)
    assert(r->fusionnees == r->bout);
    const choix& meilleur = r->fusion;
    if (enfants) {
        enfants->clear();
        for (int i = 0; i < r->bout; ++i) {
            const tachePartage& t = r->taches[static_cast<std::size_t>(i)];
            enfants->push_back(enfantTache{t.c, t.somme, t.alpha, t.beta, t.score, t.noeuds, t.tirages, {}});
        }
    }
    if (niveau == 0) retenirScores(*r);
    ceFil.alea = r->departSuivant;
    ceFil.noeuds = r->noeudsSuivant;
    meilleur.rendre(niveau, r->taches[static_cast<std::size_t>(meilleur.indice)].ligne, sortie);
}
