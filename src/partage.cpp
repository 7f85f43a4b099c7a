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
// workers look for work.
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
#include "releve.hpp"

using namespace recherche;

namespace {

enum class etatTache : unsigned char { libre, prise, faite };

// The second search of a node below a task whose line is wanted (see
// planifierRevues), and its line.
struct reprise {
    noeudARevoir cible;
    etatTache etat = etatTache::libre;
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
    int reprisesDonnees = 0;  // handed out in their order: the first ones
    bool aPlanifier = false;  // verified, its line wanted: its second searches to plan
    bool planification = false;  // ... by a worker now
};

struct noeudPartage {
    std::mutex verrou;
    std::condition_variable signal;      // to the thread that split: a task verified or settled, a worker out, the end
    position p;
    int profondeur;
    int niveau;
    bool iterationFinie;
    bool lignesVoulues;                  // its tie-breaks count: the thread that split searches from an exact start
    std::uint64_t limiteNoeuds;          // the node limit where it applies, else 0
    std::vector<tachePartage> taches;    // the node's moves in list order
    choix scores;                        // the verified tasks' bests (scores only)
    int verifiees = 0;                   // tasks 0 .. verifiees - 1 are verified
    int bout;                            // tasks from it on are not searched (a cut-off)
    std::uint32_t departSuivant = 0;     // the exact start state of task verifiees
    std::uint64_t noeudsSuivant = 0;     // the exact node count before it
    bool fini = false;                   // nothing more to hand out: all settled, or given up
    bool abandon = false;                // given up at a stop request, or its own task withdrawn
    int arretLimite = -1;                // the task inside which the node limit stops the iteration
    int enCours = 0;                     // workers searching one of its tasks

    noeudPartage(const position& racine, int prof, int niv, const listeCoups& coups, std::int16_t alpha,
                 std::int16_t beta, bool lignes)
        : p(racine), profondeur(prof), niveau(niv), iterationFinie(ceFil.iterationFinie), lignesVoulues(lignes),
          limiteNoeuds(0), taches(static_cast<std::size_t>(coups.nb)),
          scores(racine.trait != NOIR, alpha, beta, coups.coups[0]), bout(coups.nb)
    {
    }
};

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

// The nodes a run of second searches handed out at once adds up to, at
// least (while there are more): some tenths of a millisecond.
constexpr std::uint64_t LOT_REPRISES = 50000;

// What a worker is handed, copied under the split's lock: task i's search,
// or the second search of its child reprise k (k -1: the task's search).
constexpr int PLANIFIER = -2;  // travail::k of the work that plans a task's second searches

struct travail {
    int i = -1;
    int k = -1;
    int kFin = -1;           // second searches k .. kFin - 1, one after the other
    bool entiere = false;    // the whole task again, from its exact start
    bool exact = false;      // searched from the one-thread search's start
    std::int16_t alpha = 0, beta = 0;
    std::uint32_t depart = 0;
    std::uint64_t base = 0;
    std::uint64_t limite = 0;
    int version = 0;
};

// The calling thread's tasks, the one it searches and those it searches
// inside (a worker whose node split searches its own split's tasks), for
// its controls: each withdrawn when its version moves on.
struct tacheTenue {
    const std::atomic<int>* version;
    int vue;
};
constexpr int MAX_TENUES = LONGUEUR_LIGNE + 1;
thread_local tacheTenue tenues[MAX_TENUES];
thread_local int nbTenues = 0;
thread_local std::uint64_t limiteFil = 0;
thread_local bool limiteAtteinteFil = false;
thread_local bool exactFil = true;  // the thread's search is from the one-thread search's start

bool tacheRetiree()
{
    for (int j = 0; j < nbTenues; ++j)
        if (tenues[j].version->load(std::memory_order_relaxed) != tenues[j].vue) return true;
    return false;
}

}  // namespace

std::atomic<int> recherche::ouvriersInactifs{0};

bool recherche::controleDeTache()
{
    ceFil.prochainControle = controleSuivant(ceFil.noeuds, limiteFil);
    if (tacheRetiree()) return true;
    if (limiteFil != 0 && ceFil.noeuds >= limiteFil) return limiteAtteinteFil = true;
    return false;
}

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
// scores, its start the exact one when every task before it is verified;
// when none is left, the earliest second search of a verified task that
// needs its line (their starts are exact). False when there is nothing.
// Under r.verrou.
bool prendreTache(noeudPartage& r, travail& w)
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
            while (t.reprisesDonnees < static_cast<int>(t.reprises.size()) && noeuds < LOT_REPRISES) {
                reprise& rp = t.reprises[static_cast<std::size_t>(t.reprisesDonnees++)];
                rp.etat = etatTache::prise;
                noeuds += rp.cible.noeud->noeuds;
            }
            w = travail{i, k, t.reprisesDonnees, false, true, 0, 0, 0, 0, 0, version};
            return true;
        }
    }
    return false;
}

// The second searches that give verified task t its line and tie-break
// from its exact start (planifierRevues); none when its children were not
// recorded (its node is a finished game), where the whole task is searched
// again. Reads only what t's verification fixed.
std::vector<reprise> planifier(const tachePartage& t)
{
    std::vector<noeudARevoir> revues;
    planifierRevues(t.enfants, t.score, t.depart, revues);
    std::vector<reprise> reprises;
    reprises.reserve(revues.size());
    for (const noeudARevoir& n : revues) reprises.push_back(reprise{n, etatTache::libre, {}});
    return reprises;
}

// The line and tie-break of task t once its second searches are done. Reads
// only what they and t's verification fixed.
ligneRecherche regler(const noeudPartage& r, const tachePartage& t)
{
    const position q = entrerCoup(r.p, t.c);
    std::size_t k = 0;
    ligneRecherche l = t.ligne;
    refaireChoix(t.enfants, t.score, q.trait != NOIR, t.alpha, t.beta, r.niveau + 1,
                 [&]() -> const ligneRecherche& { return t.reprises[k++].ligne; }, l);
    assert(k == t.reprises.size() && l.valeur == t.score);
    l.coups[r.niveau] = t.c;
    return l;
}

// Frees a settled task's records, which nothing reads any more: no plan
// nor merge of its second searches runs then. Under r.verrou.
void oublierReleves(tachePartage& t)
{
    std::vector<enfantTache>().swap(t.enfants);
    std::vector<reprise>().swap(t.reprises);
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
            t.version.fetch_add(1, std::memory_order_relaxed);
            t.etat = etatTache::libre;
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
        t.blancsAvant = s.blancs;
        t.noirsAvant = s.noirs;
        // A score worse than the best before it never becomes the node's best
        // (the bests only get better), so its line and tie-break are never
        // looked at: it needs no second search; nor does any task of a split
        // whose own tie-breaks do not count.
        const bool pire = s.blanc ? t.score < s.blancs : t.score > s.noirs;
        if (t.departExact || pire || !r.lignesVoulues) {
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
            retirerApres(r, i);
            travailNouveau = true;
        }
        if (r.scores.blancs != blancs || r.scores.noirs != noirs) oublierPires(r);
    }
    if (r.verifiees == r.bout) {
        bool toutes = true;
        for (int i = 0; i < r.bout; ++i) toutes = toutes && r.taches[static_cast<std::size_t>(i)].reglee;
        r.fini = r.fini || toutes;
    }
    if (travailNouveau || r.fini) annoncer();
    r.signal.notify_all();
}

// The calling thread's state for a piece of work of split r: the task it
// searches inside kept aside, put back when it goes.
struct etatDeTravail {
    etatFil avant = ceFil;
    std::uint64_t limiteAvant = limiteFil;
    bool atteinteAvant = limiteAtteinteFil, exactAvant = exactFil;

    etatDeTravail(const noeudPartage& r, const travail& w, const std::atomic<int>& version)
    {
        assert(nbTenues < MAX_TENUES);
        tenues[nbTenues++] = tacheTenue{&version, w.version};
        limiteFil = w.limite;
        limiteAtteinteFil = false;
        exactFil = r.lignesVoulues && w.exact;  // its tie-breaks count only if the split's do
        partir(r, w.base, w.depart);
    }
    ~etatDeTravail()
    {
        ceFil = avant;
        --nbTenues;
        limiteFil = limiteAvant;
        limiteAtteinteFil = atteinteAvant;
        exactFil = exactAvant;
    }
    etatDeTravail(const etatDeTravail&) = delete;
    etatDeTravail& operator=(const etatDeTravail&) = delete;

    // A search from node count base and generator state depart.
    static void partir(const noeudPartage& r, std::uint64_t base, std::uint32_t depart)
    {
        ceFil = etatFil{base, controleSuivant(base, limiteFil), depart, false, r.iterationFinie, true,
                        limiteFil == 0 && r.limiteNoeuds == 0};
    }
};

// A worker leaving split r when it goes, under r.verrou: the split's thread
// waits for the last one before the split ends.
struct sortieDeTravail {
    noeudPartage& r;
    explicit sortieDeTravail(noeudPartage& n) : r(n) {}
    ~sortieDeTravail()
    {
        if (--r.enCours == 0) r.signal.notify_all();
    }
    sortieDeTravail(const sortieDeTravail&) = delete;
    sortieDeTravail& operator=(const sortieDeTravail&) = delete;
};

// Gives up split r at a stop request, or when a task it searches inside
// was withdrawn. Under r.verrou.
void abandonner(noeudPartage& r)
{
    r.fini = r.abandon = true;
    r.signal.notify_all();
    annoncer();
}

// Searches the run of second searches w of split r (see executer).
void executerReprises(noeudPartage& r, const travail& w, std::unique_lock<std::mutex>& verrou)
{
    tachePartage& t = r.taches[static_cast<std::size_t>(w.i)];
    struct cible {
        position q;
        int somme, niveau;
        std::int16_t alpha, beta;
        std::uint32_t depart;
        std::uint64_t noeuds;
        std::uint32_t tirages;
    };
    std::vector<cible> cibles;
    const position racine = entrerCoup(r.p, t.c);
    for (int k = w.k; k < w.kFin; ++k) {  // the nodes at the ends of their paths
        const noeudARevoir& n = t.reprises[static_cast<std::size_t>(k)].cible;
        position q = racine;
        for (int j = 0; j < n.longueur; ++j) q = entrerCoup(q, n.chemin[j]);
        cibles.push_back(cible{q, n.noeud->somme, r.niveau + 1 + n.longueur, n.noeud->alpha, n.noeud->beta,
                               n.depart, n.noeud->noeuds, n.noeud->tirages});
    }
    ++r.enCours;
    verrou.unlock();

    std::vector<ligneRecherche> lignes(cibles.size());
    bool arrete = false, retiree = false;
    {
        const etatDeTravail garde(r, w, t.version);
        for (std::size_t j = 0; j < cibles.size() && !arrete; ++j) {
            const cible& c = cibles[j];
            etatDeTravail::partir(r, 0, c.depart);
            chercherNoeud(c.q, c.somme, r.profondeur, c.niveau, c.alpha, c.beta, lignes[j]);
            arrete = ceFil.interrompue;
            assert(arrete || (ceFil.noeuds == c.noeuds && distanceAlea(c.depart, ceFil.alea) == c.tirages));
        }
        retiree = tacheRetiree();
    }

    verrou.lock();
    const sortieDeTravail sortie(r);
    if (retiree || t.version.load(std::memory_order_relaxed) != w.version) return;  // withdrawn meanwhile
    if (arrete) return abandonner(r);
    for (int k = w.k; k < w.kFin; ++k) {
        t.reprises[static_cast<std::size_t>(k)].ligne = lignes[static_cast<std::size_t>(k - w.k)];
        t.reprises[static_cast<std::size_t>(k)].etat = etatTache::faite;
    }
    t.reprisesFaites += w.kFin - w.k;
    if (t.reprisesFaites == static_cast<int>(t.reprises.size())) {  // the last: the line, outside the lock
        verrou.unlock();
        const ligneRecherche l = regler(r, t);
        verrou.lock();
        if (t.version.load(std::memory_order_relaxed) != w.version) return;
        t.ligne = l;
        t.reglee = true;
        oublierReleves(t);
    }
    avancer(r);
}

// Plans the second searches of task i of split r (w), outside its lock.
void executerPlan(noeudPartage& r, const travail& w, std::unique_lock<std::mutex>& verrou)
{
    tachePartage& t = r.taches[static_cast<std::size_t>(w.i)];
    ++r.enCours;
    verrou.unlock();
    std::vector<reprise> reprises = planifier(t);
    verrou.lock();
    const sortieDeTravail sortie(r);
    if (t.version.load(std::memory_order_relaxed) != w.version) return;  // withdrawn meanwhile
    t.aPlanifier = t.planification = false;
    t.reprises = std::move(reprises);
    t.reprisesFaites = t.reprisesDonnees = 0;
    if (t.reprises.empty()) {
        assert(t.enfants.empty());
        t.etat = etatTache::libre;
    }
    annoncer();
}

// Searches work w of split r, taken under r's lock, which verrou holds on
// entry and on return; the thread's own state, that of the task it may be
// searching itself, is put back after.
void executer(noeudPartage& r, const travail& w, std::unique_lock<std::mutex>& verrou)
{
    if (w.k == PLANIFIER) return executerPlan(r, w, verrou);
    if (w.k >= 0) return executerReprises(r, w, verrou);
    tachePartage& t = r.taches[static_cast<std::size_t>(w.i)];
    const position q = entrerCoup(r.p, t.c);
    ++r.enCours;
    verrou.unlock();

    std::vector<enfantTache> enfants;
    ligneRecherche l{};
    bool arrete, atteinte, retiree;
    etatFil apres;
    {
        const etatDeTravail garde(r, w, t.version);
        if (w.entiere)
            chercherNoeud(q, t.somme, r.profondeur, r.niveau + 1, w.alpha, w.beta, l);
        else
        {
            std::size_t place = PLACE_RELEVES;
            chercherNoeudReleve(q, t.somme, r.profondeur, r.niveau + 1, w.alpha, w.beta, l, enfants, place);
        }
        l.coups[r.niveau] = t.c;
        retiree = tacheRetiree();
        arrete = ceFil.interrompue && !limiteAtteinteFil;
        atteinte = limiteAtteinteFil;
        apres = ceFil;
    }

    verrou.lock();
    const sortieDeTravail sortie(r);
    if (retiree || t.version.load(std::memory_order_relaxed) != w.version) return;  // withdrawn meanwhile
    if (arrete) return abandonner(r);
    const std::uint64_t noeuds = apres.noeuds - w.base;
    const std::uint32_t tirages = distanceAlea(w.depart, apres.alea);
    if (w.entiere) {
        assert(noeuds == t.noeuds && tirages == t.tirages);
        t.ligne = l;
        t.etat = etatTache::faite;
        t.reglee = true;
    } else {
        t.ligne = l;
        t.noeuds = noeuds;
        t.tirages = tirages;
        t.fin = apres.alea;
        t.limiteAtteinte = atteinte;
        t.enfants = std::move(enfants);
        t.etat = etatTache::faite;
    }
    avancer(r);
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
            executer(*r, w, verrou);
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
    auto r = std::make_unique<noeudPartage>(p, profondeur, niveau, coups, alpha, beta, exactFil);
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
                executer(*r, w, verrou);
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
    choix meilleur(p.trait != NOIR, alpha, beta, coups.coups[0]);
    for (int i = 0; i < r->bout; ++i) {
        const tachePartage& t = r->taches[static_cast<std::size_t>(i)];
        assert(t.reglee);
        if (meilleur.retenir(t.ligne.valeur, t.ligne.alea, t.c, i)) break;
    }
    if (enfants) {
        enfants->clear();
        for (int i = 0; i < r->bout; ++i) {
            const tachePartage& t = r->taches[static_cast<std::size_t>(i)];
            enfants->push_back(enfantTache{t.c, t.somme, t.alpha, t.beta, t.score, t.noeuds, t.tirages, {}});
        }
    }
    ceFil.alea = r->departSuivant;
    ceFil.noeuds = r->noeudsSuivant;
    meilleur.rendre(niveau, r->taches[static_cast<std::size_t>(meilleur.indice)].ligne, sortie);
}
