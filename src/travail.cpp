// travail.cpp: a worker's piece of work in a split node (travail.hpp):
// the first search of a task, with its records, the whole task again, a
// run of second searches and the merge of their lines, or their plan; and
// the controls of the tasks the calling thread holds.
#include "travail.hpp"

#include <cassert>

#include "alea.hpp"
#include "controle.hpp"
#include "jouer.hpp"
#include "partage.hpp"

using namespace recherche;

namespace {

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
    for (const noeudARevoir& n : revues) reprises.push_back(reprise{n, {}});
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

// Searches the run of second searches w of split r (see executerTravail).
issueTravail executerReprises(noeudPartage& r, const travail& w, std::unique_lock<std::mutex>& verrou)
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
    if (retiree || t.version.load(std::memory_order_relaxed) != w.version) return issueTravail::retiree;  // withdrawn meanwhile
    if (arrete) return issueTravail::arret;
    bool auMax = false;
    for (int k = w.k; k < w.kFin; ++k) {
        t.reprises[static_cast<std::size_t>(k)].ligne = lignes[static_cast<std::size_t>(k - w.k)];
        auMax = auMax || lignes[static_cast<std::size_t>(k - w.k)].alea == ALEA_MAX;
    }
    t.reprisesFaites += w.kFin - w.k;
    if (auMax) {
        // Every node on that line's path takes its tie-break, the greatest a
        // draw gives, and keeps it: no later node to search again can win
        // at any of them, and those not handed out are left as losers.
        for (int k = t.reprisesDonnees; k < static_cast<int>(t.reprises.size()); ++k)
            t.reprises[static_cast<std::size_t>(k)].ligne.alea = -32768;
        t.reprisesFaites += static_cast<int>(t.reprises.size()) - t.reprisesDonnees;
        t.reprisesDonnees = static_cast<int>(t.reprises.size());
    }
    if (t.reprisesFaites == static_cast<int>(t.reprises.size())) {  // the last: the line, outside the lock
        verrou.unlock();
        const ligneRecherche l = regler(r, t);
        verrou.lock();
        if (t.version.load(std::memory_order_relaxed) != w.version) return issueTravail::retiree;
        t.ligne = l;
        t.reglee = true;
        oublierReleves(t);
    }
    return issueTravail::faite;
}

// Plans the second searches of task i of split r (w), outside its lock.
issueTravail executerPlan(noeudPartage& r, const travail& w, std::unique_lock<std::mutex>& verrou)
{
    tachePartage& t = r.taches[static_cast<std::size_t>(w.i)];
    ++r.enCours;
    verrou.unlock();
    std::vector<reprise> reprises = planifier(t);
    verrou.lock();
    const sortieDeTravail sortie(r);
    if (t.version.load(std::memory_order_relaxed) != w.version) return issueTravail::retiree;  // withdrawn meanwhile
    t.aPlanifier = t.planification = false;
    t.reprises = std::move(reprises);
    t.reprisesFaites = t.reprisesDonnees = 0;
    if (t.reprises.empty()) {
        assert(t.enfants.empty());
        t.etat = etatTache::libre;
    }
    return issueTravail::planifiee;
}

}  // namespace

bool recherche::tacheRetiree()
{
    for (int j = 0; j < nbTenues; ++j)
        if (tenues[j].version->load(std::memory_order_relaxed) != tenues[j].vue) return true;
    return false;
}

bool recherche::rechercheExacte() { return exactFil; }

bool recherche::controleDeTache()
{
    ceFil.prochainControle = controleSuivant(ceFil.noeuds, limiteFil);
    if (tacheRetiree()) return true;
    if (limiteFil != 0 && ceFil.noeuds >= limiteFil) return limiteAtteinteFil = true;
    return false;
}

// Frees a settled task's records, which nothing reads any more: no plan
// nor merge of its second searches runs then. Under r.verrou.
void recherche::oublierReleves(tachePartage& t)
{
    std::vector<enfantTache>().swap(t.enfants);
    std::vector<reprise>().swap(t.reprises);
}

issueTravail recherche::executerTravail(noeudPartage& r, const travail& w, std::unique_lock<std::mutex>& verrou)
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
        std::size_t place = PLACE_RELEVES;
        if (w.entiere)
            chercherNoeud(q, t.somme, r.profondeur, r.niveau + 1, w.alpha, w.beta, l);
        else
            chercherNoeudReleve(q, t.somme, r.profondeur, r.niveau + 1, w.alpha, w.beta, l, enfants, place);
        l.coups[r.niveau] = t.c;
        retiree = tacheRetiree();
        arrete = ceFil.interrompue && !limiteAtteinteFil;
        atteinte = limiteAtteinteFil;
        apres = ceFil;
    }

    verrou.lock();
    const sortieDeTravail sortie(r);
    if (retiree || t.version.load(std::memory_order_relaxed) != w.version) return issueTravail::retiree;  // withdrawn meanwhile
    if (arrete) return issueTravail::arret;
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
    return issueTravail::faite;
}
