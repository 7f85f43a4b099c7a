// fil.cpp: the search thread: its start and its stop, the game lock's two
// guards, and the search that runs on the calling thread when no thread can
// be started.
//
// Lock order: verrouPartie first, then the locks of the output channel. A
// thread is joined only by a caller that holds no game lock (asserted), since
// the search takes that lock to play its move.
#include "fil.hpp"

#include <cassert>
#include <cstdio>
#include <exception>
#include <thread>

#include "plateforme.hpp"
#include "recherche.hpp"

namespace {

std::thread filRecherche;
bool echecFilSignale = false;         // the failed thread start has been reported
thread_local int verrousDetenus = 0;  // game locks the calling thread holds through a guard

// The last search that ran on the command loop's thread (no thread could be
// started) stopped for a waiting line.
bool arreteeParEntree = false;

// The stop test of a search on the command loop's thread that could run on
// without end (an analysis, a search that waits for its end): a waiting line
// stops it, so that the loop can read that line.
bool arretPourEntree()
{
    if (!entreeDisponible()) return false;
    arreteeParEntree = true;
    return true;
}

}  // namespace

gardePartie::gardePartie() : verrou_(verrouPartie) { ++verrousDetenus; }
gardePartie::~gardePartie() { --verrousDetenus; }
gardeJeu::gardeJeu() : verrou_(verrouPartie) { ++verrousDetenus; }
gardeJeu::~gardeJeu()
{
    if (verrou_.owns_lock()) --verrousDetenus;
}

gardePartie verrouillerPartie()
{
    assert(verrousDetenus == 0);  // the game lock is not recursive
    return gardePartie();
}

gardeJeu arreterRecherche(bool avecCoup)
{
    assert(verrousDetenus == 0);  // the thread may wait for the lock to end
    if (filRecherche.joinable()) {
        demanderArret(avecCoup);
        filRecherche.join();
    }
    oublierArret();
    return gardeJeu();
}

// A search on the calling thread cannot wait for an end that only a later
// line could bring: it gives its move once its iterations are done.
void demarrerRecherche(gardeJeu&& garde, const demandeRecherche& demande)
{
    assert(garde.tenue());
    arreteeParEntree = false;
    preparerRecherche(demande, nullptr);
    bool lance = false;
    try {
        // the thread waits for the lock, given up below
        filRecherche = std::thread(rechercher, &enCours.courante);
        lance = true;
    } catch (const std::exception& e) {
        if (!echecFilSignale) {
            echecFilSignale = true;
            std::fprintf(stderr, "orvanelle: cannot start the search thread (%s); searching on the main thread\n",
                         e.what());
        }
    }
    if (!lance) {
        demandeRecherche ici = demande;
        ici.limites.attendreFin = false;
        ici.limites.attenteSiFinie = 0.0f;
        const bool sansFin = demande.but == butRecherche::analyser || demande.limites.attendreFin;
        preparerRecherche(ici, sansFin ? arretPourEntree : nullptr);
    }
    garde.verrou_.unlock();
    --verrousDetenus;
    if (!lance) rechercher(&enCours.courante);
}

void jouerMaintenant() { demanderCoupImmediat(); }

bool rechercheAReprendre() { return !rechercheEnCours() && arreteeParEntree; }
