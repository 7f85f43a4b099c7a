// releve.cpp: the recording search of a split task's node and the plan of
// its second searches (releve.hpp).
#include "releve.hpp"

#include <atomic>
#include <cassert>

#include "alea.hpp"
#include "jouer.hpp"
#include "materiel.hpp"
#include "partage.hpp"
#include "recherche.hpp"
#include "regles.hpp"

using namespace recherche;

namespace {

std::atomic<int> plisSousRetenu{4};

// Walks the records depth first, x being the generator's state where the current child's search
// began. It is passed by value, so planning inside a child leaves the caller's x alone and the
// jump after the child covers its whole subtree. With children scored 10, 20, 10 that drew 5, 2
// and 3 times under a node scored 10, the first starts at x and the third 7 draws further.
void planifier(const std::vector<enfantTache>& enfants, std::int16_t score, std::uint32_t x, coup* chemin,
               int longueur, std::vector<noeudARevoir>& revues)
{
    for (const enfantTache& e : enfants) {
        if (e.score == score) {
            assert(longueur < PLIS_RETENUS);  // records go no deeper
            // Where assert is compiled out, this still keeps the write below inside chemin.
            if (longueur >= PLIS_RETENUS) return;
            chemin[longueur] = e.c;
            if (!e.enfants.empty()) {
                planifier(e.enfants, e.score, x, chemin, longueur + 1, revues);
            } else {
                noeudARevoir n;
                for (int j = 0; j <= longueur; ++j) n.chemin[j] = chemin[j];
                n.longueur = longueur + 1;
                n.noeud = &e;
                n.depart = x;
                revues.push_back(n);
            }
        }
        x = sauterLoin(x, e.tirages);  // a node draws nothing itself: its children's draws are its own
    }
}

}  // namespace

// At least 2, since the recursion asserts that the child's niveau + 1 is below profondeur.
void recherche::reglerPlisSousRetenu(int plis) { plisSousRetenu = plis < 2 ? 2 : plis; }

void recherche::chercherNoeudReleve(position p, int somme, int profondeur, int niveau, std::int16_t alpha,
                                    std::int16_t beta, ligneRecherche& sortie, std::vector<enfantTache>& enfants,
                                    std::size_t& place, int plis)
{
    assert(niveau + 1 < profondeur);
    enfants.clear();
    sortie.fin = niveau;
    if (compterNoeud()) return;
    listeCoups coups;
    chercherCoups(&p, 0, coups);
    const char fin = resultat(p);
    // Past this line the list holds at least one move, which coups.coups[0] below relies on.
    if (fin >= 'A' && fin <= 'Z') return finirPartie(fin, niveau, sortie);
    if (partager(profondeur, niveau, coups.nb))
        return chercherNoeudPartage(p, somme, profondeur, niveau, alpha, beta, coups, sortie, &enfants);
    enfants.reserve(static_cast<std::size_t>(coups.nb));
    choix meilleur(p.trait != NOIR, alpha, beta, coups.coups[0]);
    ligneRecherche lignes[2];  // meilleur.indice says which holds the best line so far
    for (const coup c : coups) {
        // The buffer not holding the best line, so a new search never overwrites it: 0 at first
        // (indice is -1), then 1 while the best is in 0.
        const int libre = meilleur.indice == 0 ? 1 : 0;
        ligneRecherche& v = lignes[libre];
        enfantTache e{c, materielApres(p, somme, c), meilleur.alphaEnfant(), meilleur.betaEnfant(), 0, 0, 0, {}};
        const std::uint64_t noeuds = ceFil.noeuds;
        const std::uint32_t depart = ceFil.alea;
        // With profondeur 8 and the threshold at 4, children are recorded from niveau 3 up the
        // tree, not from niveau 4.
        if (plis > 1 && place > 0 && profondeur - (niveau + 1) >= plisSousRetenu.load(std::memory_order_relaxed))
            chercherNoeudReleve(entrerCoup(p, c), e.somme, profondeur, niveau + 1, e.alpha, e.beta, v, e.enfants,
                                place, plis - 1);
        else
            chercherNoeud(entrerCoup(p, c), e.somme, profondeur, niveau + 1, e.alpha, e.beta, v);
        // The child cut short is not recorded and sortie gets no line, so the caller must test
        // interrompue before using either.
        if (ceFil.interrompue) return;
        e.score = v.valeur;
        e.noeuds = ceFil.noeuds - noeuds;
        e.tirages = distanceAlea(depart, ceFil.alea);
        enfants.push_back(std::move(e));
        // Shared by the whole recursion; the test keeps the unsigned count from wrapping below 0.
        if (place > 0) --place;
        if (meilleur.retenir(v.valeur, v.alea, c, libre)) break;
    }
    assert(meilleur.indice >= 0);
    const std::int16_t score = meilleur.blanc ? meilleur.blancs : meilleur.noirs;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    for (enfantTache& e : enfants)
        if (e.score != score) std::vector<enfantTache>().swap(e.enfants);  // never looked at again
    meilleur.rendre(niveau, lignes[meilleur.indice], sortie);
}

// Appends to revues without emptying it; each entry points into enfants, which must stay alive and
// unmoved while the entries are used.
void recherche::planifierRevues(const std::vector<enfantTache>& enfants, std::int16_t score, std::uint32_t depart,
                                std::vector<noeudARevoir>& revues)
{
    coup chemin[PLIS_RETENUS];
    planifier(enfants, score, depart, chemin, 0, revues);
}
