// travail.hpp: a split node's records (its tasks, their second searches)
// and a worker's piece of work there (travail.cpp): partage.cpp hands the
// work out and verifies it, travail.cpp searches it with the thread's state
// put aside, and the controls of the tasks a thread holds.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "noeud.hpp"
#include "orvanelle.hpp"
#include "releve.hpp"

namespace recherche {

enum class etatTache : unsigned char { libre, prise, faite };

// The second search of a node below a task whose line is wanted (see
// planifierRevues), and its line once done.
struct reprise {
    noeudARevoir cible;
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
    int reprisesDonnees = 0;  // handed out in their order: the first ones; done when reprisesFaites says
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
    choix fusion;                        // the node's best over the settled tasks 0 .. fusionnees - 1, tie-breaks included
    int fusionnees = 0;
    int bout;                            // tasks from it on are not searched (a cut-off)
    std::uint32_t departSuivant = 0;     // the exact start state of task verifiees
    std::uint64_t noeudsSuivant = 0;     // the exact node count before it
    bool fini = false;                   // nothing more to hand out: all settled, or given up
    bool abandon = false;                // given up at a stop request, or its own task withdrawn
    int arretLimite = -1;                // the task inside which the node limit stops the iteration
    int enCours = 0;                     // workers searching one of its tasks
    std::vector<std::int16_t> prevus;    // at the root: its moves' scores two plies shallower, if known
    bool prevusFiables = true;           // every verified score so far was the one they gave

    noeudPartage(const position& racine, int prof, int niv, const listeCoups& coups, std::int16_t alpha,
                 std::int16_t beta, bool lignes)
        : p(racine), profondeur(prof), niveau(niv), iterationFinie(ceFil.iterationFinie), lignesVoulues(lignes),
          limiteNoeuds(0), taches(static_cast<std::size_t>(coups.nb)),
          scores(racine.trait != NOIR, alpha, beta, coups.coups[0]),
          fusion(racine.trait != NOIR, alpha, beta, coups.coups[0]), bout(coups.nb)
    {
    }
};

// The nodes a run of second searches handed out at once adds up to, at
// least (while there are more): some tenths of a millisecond.
constexpr std::uint64_t LOT_REPRISES = 50000;

// What a worker is handed, copied under the split's lock: task i's search
// (k -1), the plan of its second searches (k PLANIFIER), or the run of its
// second searches k .. kFin - 1.
constexpr int PLANIFIER = -2;

struct travail {
    int i = -1;
    int k = -1;
    int kFin = -1;
    bool entiere = false;    // the whole task again, from its exact start
    bool exact = false;      // searched from the one-thread search's start
    std::int16_t alpha = 0, beta = 0;
    std::uint32_t depart = 0;
    std::uint64_t base = 0;
    std::uint64_t limite = 0;
    int version = 0;
};

// How a piece of work ended: withdrawn meanwhile (or a task it was
// searched inside was), stopped by a stop request, done, or its second
// searches planned.
enum class issueTravail { retiree, arret, faite, planifiee };

// Searches work w of split r, taken under r's lock, which verrou holds on
// entry and on return, and records what it found; the thread's own state,
// that of the task it may be searching itself, is put back after. The
// caller, still under the lock, verifies (faite), gives the split up
// (arret) or tells the workers (planifiee).
issueTravail executerTravail(noeudPartage& r, const travail& w, std::unique_lock<std::mutex>& verrou);

// True when a task the calling thread holds was withdrawn.
bool tacheRetiree();

// True when the calling thread searches from the one-thread search's
// start: a split it makes wants its tie-breaks.
bool rechercheExacte();

// Frees a settled task's records, which nothing reads any more: no plan
// nor merge of its second searches runs then. Under its split's lock.
void oublierReleves(tachePartage& t);

}  // namespace recherche
