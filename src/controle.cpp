// controle.cpp: the control of the running search: its state, the limits in
// force (which ponderhit changes while it runs), the stop requests of the
// thread that controls it and the waits of a search that has finished its
// iterations; the periodic look at the clock and the node count.
#include "controle.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "noeud.hpp"
#include "parallele.hpp"
#include "partage.hpp"

using namespace recherche;

std::atomic<int> recherche::arretDemande{0};
std::atomic<int> recherche::coupImmediat{0};
etatRecherche recherche::etat;
ORVANELLE_FIL_LOCAL constinit etatFil recherche::ceFil ORVANELLE_TLS_LOCAL{};

namespace {

std::atomic<int> enRecherche{0};   // a search has started and still owes its move (cleared under the game lock)
std::mutex verrouSignal;           // with signalRecherche: wakes a search waiting for the requests above
std::condition_variable signalRecherche;

std::mutex verrouLimites;
limitesEnCours enCoursLimites;

constexpr std::uint64_t PERIODE_CONTROLE = 4096;  // nodes between two looks at the clock

// Sets the calling thread's count of the next control (controleSuivant).
void planifierControle(std::uint64_t limiteNoeuds)
{
    ceFil.prochainControle = controleSuivant(ceFil.noeuds, limiteNoeuds);
}

}  // namespace

// The count of the next control after noeuds: PERIODE_CONTROLE nodes on, or
// the node count limit when that comes first.
std::uint64_t recherche::controleSuivant(std::uint64_t noeuds, std::uint64_t limiteNoeuds)
{
    const std::uint64_t prochain = noeuds + PERIODE_CONTROLE;
    return limiteNoeuds != 0 && prochain > limiteNoeuds && noeuds < limiteNoeuds ? limiteNoeuds : prochain;
}

std::uint64_t recherche::limiteDeNoeuds() { return lireLimites().limites.noeuds; }

limitesEnCours recherche::lireLimites()
{
    std::lock_guard<std::mutex> verrou(verrouLimites);
    return enCoursLimites;
}

// Looked at every PERIODE_CONTROLE nodes and at the node count limit: true
// once an iteration has finished and its time limit has passed or the count
// has been reached; with prevoir, the soft limit has
// passed and the running iteration would likely end past the time limit, so
// that waiting for it would only throw that time away; the root has one move
// and the limits want it at once; or the outside says so.
bool recherche::controlePeriodique()
{
    if (ceFil.tache) return controleDeTache();
    const limitesEnCours l = lireLimites();
    planifierControle(l.limites.noeuds);
    if (ceFil.iterationFinie) {
        if (l.limites.noeuds != 0 && ceFil.noeuds >= l.limites.noeuds) return true;
        if (etat.seulCoup && l.limites.seulCoupImmediat) return true;
        if (l.limites.limite != SANS_LIMITE) {
            const float ecoule = ecart(l.debut, lireHorloge());
            if (ecoule >= l.limites.limite) return true;
            if (l.limites.prevoir && ecoule >= l.limites.budget && etat.finPrevue > l.limites.limite) return true;
        }
    }
    return etat.arretExterieur != nullptr && etat.arretExterieur();
}

bool recherche::attendFin()
{
    std::lock_guard<std::mutex> verrou(verrouLimites);
    return enCoursLimites.limites.attendreFin;
}

void recherche::attendreSignal()
{
    std::unique_lock<std::mutex> verrou(verrouSignal);
    signalRecherche.wait(verrou, [] { return coupImmediat.load() || arretDemande.load() || !attendFin(); });
}

void recherche::attendreArretAuPlus(float secondes)
{
    std::unique_lock<std::mutex> verrou(verrouSignal);
    signalRecherche.wait_for(verrou, std::chrono::duration<float>(secondes),
                             [] { return coupImmediat.load() || arretDemande.load(); });
}

void recherche::compterDepuis(instant debut)
{
    std::lock_guard<std::mutex> verrou(verrouLimites);
    enCoursLimites.debut = debut;
}

void recherche::finirRecherche() { enRecherche = 0; }

void preparerRecherche(const demandeRecherche& demande, bool (*arretExterieur)())
{
    preparerFils();
    etat = etatRecherche{};
    etat.demande = demande;
    etat.arretExterieur = arretExterieur;
    etat.prochainControle = controleSuivant(0, demande.limites.noeuds);
    {
        std::lock_guard<std::mutex> verrou(verrouLimites);
        enCoursLimites = limitesEnCours{demande.limites, lireHorloge(), demande.anticipee, demande.apresAnticipation};
    }
    arretDemande = 0;
    coupImmediat = 0;
    enRecherche = 1;
}

void finirAnticipation()
{
    {
        std::lock_guard<std::mutex> verrou(verrouLimites);
        if (!enCoursLimites.anticipee) return;
        enCoursLimites.limites = enCoursLimites.apres;  // counted from the search's start
        enCoursLimites.anticipee = false;
    }
    std::lock_guard<std::mutex> verrou(verrouSignal);
    signalRecherche.notify_all();
}

void demanderArret(bool avecCoup)
{
    std::lock_guard<std::mutex> verrou(verrouSignal);
    (avecCoup ? coupImmediat : arretDemande) = 1;
    signalRecherche.notify_all();
}

void oublierArret()
{
    arretDemande = 0;
    coupImmediat = 0;
}

void demanderCoupImmediat()
{
    if (enRecherche.load() && etat.demande.but != butRecherche::analyser) demanderArret(true);
}

void reglerProfondeurDuCoup(int profondeur)
{
    std::lock_guard<std::mutex> verrou(verrouLimites);
    if (enRecherche.load() && etat.demande.but == butRecherche::jouer) enCoursLimites.limites.profondeur = profondeur;
}

bool rechercheEnCours() { return enRecherche.load() != 0; }

std::uint64_t noeudsRecherche() { return etat.noeuds; }

void reinitialiserRecherche()
{
    etat = etatRecherche{};
    etat.prochainControle = controleSuivant(0, 0);
    {
        std::lock_guard<std::mutex> verrou(verrouLimites);
        enCoursLimites = limitesEnCours{};
    }
    oublierArret();
}
