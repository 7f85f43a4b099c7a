// recherche.cpp: the search: the move list of a position, the static
// evaluation, the nodes of alpha-beta down to the frontier nodes (whose own
// paths are frontiere.cpp's), and the deepening of one search with its
// reports. Its limits and stop requests are controle's, the material it
// scores materiel.hpp's, its tie-breaks alea's.
//
// One search runs at a time, on the thread fil starts for it. Before any
// command that changes the game, fil asks it to stop: the search looks at
// its stop requests at every node and gives up at once, playing nothing
// (or, asked for its move, giving the move of its last finished iteration).
// It reads the game and plays its move under verrouPartie, so it never moves
// in a position that is no longer current.
#include "recherche.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "frontiere.hpp"
#include "materiel.hpp"
#include "noeud.hpp"
#include "parallele.hpp"
#include "partage.hpp"
#include "partie.hpp"
#include "regles.hpp"
#include "sortie.hpp"
#include "temps.hpp"

using namespace recherche;

namespace {

// Keeps in a root list only the moves the search was restricted to, in their
// order.
void restreindreRacine(position& p, listeCoups& coups)
{
    int n = 0;
    for (int i = 0; i < coups.nb; ++i)
        if (racineAutorisee(coups.coups[i])) coups.coups[n++] = coups.coups[i];
    coups.nb = n;
    p.nbPossibles = static_cast<std::int16_t>(n);
}

}  // namespace

// ---------------------------------------------------------------- generation

// The printed form is sixteen moves a line, each followed by a space.
void chercherCoups(position* p, int affiche, listeCoups& liste)
{
    p->possibles = liste.coups;
    p->nbPossibles = 0;
    genererTout(p);
    liste.nb = p->nbPossibles;
    if (affiche && p->nbPossibles > 0) ecrireEcran(texteListe(p->possibles, p->nbPossibles));
}

bool estLegal(const position& p, coup c)
{
    position q = p;
    listeCoups coups;
    chercherCoups(&q, 0, coups);
    for (const coup m : coups)
        if (m == c) return true;
    return false;
}

// ---------------------------------------------------------------- evaluation

// Returns the material balance from White's side, kept inside the scores no
// finished game has (a set-up with more material than that counts as that).
std::int16_t evalStat(const position& p) { return scoreStatique(materiel(p)); }

// ---------------------------------------------------------------- search

namespace {

// Plays c on p itself, runs f there and takes c back, every field of p put
// back as it was (a frontier node rewrites the view of the moves).
template <class F>
void essayerCoup(position& p, coup c, F&& f)
{
#ifndef NDEBUG
    const position copie = p;
#endif
    struct ecriture {
        std::int16_t* cellule;
        std::int16_t avant;
    };
    ecriture ecritures[4];
    int n = 0;
    const std::int16_t trait = p.trait, enPassant = p.enPassant, roque = p.roque;
    const float coups = p.coups;
    coup* const possibles = p.possibles;
    const std::int16_t nbPossibles = p.nbPossibles, valeur = p.valeur, alea = p.alea;
    jouerEnPlace(p, c, [&](int x, int y, std::int16_t avant) {
        assert(n < 4);
        ecritures[n++] = ecriture{&p.echiquier[x][y], avant};
    });
    f();
    while (n > 0) {
        --n;
        *ecritures[n].cellule = ecritures[n].avant;
    }
    p.trait = trait;
    p.enPassant = enPassant;
    p.coups = coups;
    p.roque = roque;
    p.possibles = possibles;
    p.nbPossibles = nbPossibles;
    p.valeur = valeur;
    p.alea = alea;
    assert(std::memcmp(copie.echiquier, p.echiquier, sizeof p.echiquier) == 0 && copie.trait == p.trait &&
           copie.enPassant == p.enPassant && copie.coups == p.coups && copie.roque == p.roque &&
           copie.possibles == p.possibles && copie.nbPossibles == p.nbPossibles && copie.valeur == p.valeur &&
           copie.alea == p.alea);
}

}  // namespace

// One node of the search, its line written into sortie (see alphabeta); somme
// is p's material, carried down from the root move by move. The node
// generates into its own position p, passed by value so that the parent's
// entrerCoup builds it in place; a child that is a frontier node reads its moves
// on the parent's board instead, the move made there and taken back
// (essayerCoup). Each node keeps two child lines and fills the one that is
// not the best so far, so a child's line is copied once, when the node
// returns it.
void recherche::chercherNoeud(position p, int somme, int profondeur, int niveau, std::int16_t alpha,
                              std::int16_t beta, ligneRecherche& sortie)
{
    assert(somme == materiel(p));
    sortie.fin = niveau;
    if (compterNoeud()) return;
    if (niveau == profondeur) {
        const feuille f = noterFeuille(somme);
        sortie.valeur = f.valeur;
        sortie.alea = f.alea;
        return;
    }

    if (niveau + 1 == profondeur) return chercherFrontiere(p, somme, niveau, alpha, beta, sortie);

    listeCoups coups;
    chercherCoups(&p, 0, coups);
    const char fin = resultat(p);
    if (fin >= 'A' && fin <= 'Z') return finirPartie(fin, niveau, sortie);
    if (niveau == 0 && !etat.demande.racine.empty()) restreindreRacine(p, coups);
    if (partager(profondeur, niveau, coups.nb))
        return chercherNoeudPartage(p, somme, profondeur, niveau, alpha, beta, coups, sortie);

    choix meilleur(p.trait != NOIR, alpha, beta, coups.coups[0]);
    ligneRecherche enfants[2];  // meilleur.indice says which holds the best line so far
    const bool enfantsAuDessus = niveau + 2 == profondeur;
    for (const coup c : coups) {
        const int libre = meilleur.indice == 0 ? 1 : 0;
        ligneRecherche& v = enfants[libre];
        const int apres = materielApres(p, somme, c);
        const std::int16_t a = meilleur.alphaEnfant(), b = meilleur.betaEnfant();
        if (enfantsAuDessus)
            essayerCoup(p, c, [&] {
                v.fin = niveau + 1;  // as chercherNoeud would leave it
                if (!compterNoeud()) chercherFrontiere(p, apres, niveau + 1, a, b, v);
            });
        else
            chercherNoeud(entrerCoup(p, c), apres, profondeur, niveau + 1, a, b, v);
        if (ceFil.interrompue) return;
        if (niveau == 0 && etat.demande.rapport.coupRacine)
            etat.demande.rapport.coupRacine(profondeur, v.valeur, c, meilleur.blancs, meilleur.noirs);
        if (meilleur.retenir(v.valeur, v.alea, c, libre)) break;
    }
    // Scores below the root stay strictly inside the window, so the first
    // move always becomes the best.
    assert(meilleur.indice >= 0);
    if (meilleur.indice < 0) return;
    meilleur.rendre(niveau, enfants[meilleur.indice], sortie);
}

// Moves are tried in list order; a move replaces the best only on a strictly
// better score, or on an equal score with a strictly greater tie-break; a node
// cuts off once its best passes the bound strictly and returns that best.
// Leaves and finished games draw one tie-break number each; a finished game
// returns an empty line. The line's end position is made once, here, by
// playing its moves from p.
variante alphabeta(const position& p, int profondeur, int niveau, std::int16_t alpha,
                   std::int16_t beta)
{
    assert(profondeur >= 1 && profondeur <= LONGUEUR_LIGNE);
    assert(niveau >= 0 && niveau <= profondeur);
    ligneRecherche l{};  // an interrupted search leaves its score unset
    ceFil = etatFil{etat.noeuds, etat.prochainControle, etatAlea, etat.interrompue, etat.iterationFinie, false,
                    nombreOuvriers() > 0};
    chercherNoeud(p, materiel(p), profondeur, niveau, alpha, beta, l);
    etat.noeuds = ceFil.noeuds;
    etat.prochainControle = ceFil.prochainControle;
    etat.interrompue = ceFil.interrompue;
    etatAlea = ceFil.alea;
    variante v;
    v.pos = p;
    v.longueur = static_cast<std::int16_t>(l.fin - niveau);
    for (int i = 0; i < v.longueur; ++i) {
        v.ligne[i] = l.coups[niveau + i];
        v.pos = entrerCoup(v.pos, v.ligne[i]);
    }
    v.pos.possibles = nullptr;
    v.pos.nbPossibles = 0;
    v.pos.valeur = l.valeur;
    v.pos.alea = l.alea;
    return v;
}

int borneProfondeur(int profondeur)
{
    if (profondeur < 1) return 1;
    if (profondeur > LONGUEUR_LIGNE) return LONGUEUR_LIGNE;
    return profondeur;
}

namespace {

// Marks the search over (finirRecherche) when its body ends, whichever way.
struct finDeRecherche {
    ~finDeRecherche() { finirRecherche(); }
};

// True when a score (White's side) is a mate for the side to move trait in at
// most n moves (n 0: never).
bool matTrouve(int valeur, int trait, int n)
{
    const int pourLeTrait = valeur * trait;
    return n > 0 && pourLeTrait > 0 && estScoreDeMat(pourLeTrait) && coupsAvantMat(pourLeTrait) <= n;
}

// Returns how many times longer than the last iteration the next one likely
// takes, from the alphabeta calls of the last three (noeuds[0] the last's):
// the growth of two plies before, from a depth of the same parity, since the
// growth from an odd depth to an even one and from an even one to an odd
// differ much; the last growth while the counts before are too small to
// tell, and a guess while all are. The counts, unlike times, are the same
// whatever the load.
float croissance(const std::array<std::uint64_t, 3>& noeuds)
{
    constexpr float SUPPOSEE = 16.0f, MIN = 3.0f, MAX = 64.0f;
    constexpr std::uint64_t MESURABLE = 1000;
    float f = 0.0f;
    if (noeuds[2] >= MESURABLE) f = static_cast<float>(noeuds[1]) / static_cast<float>(noeuds[2]);
    else if (noeuds[1] >= MESURABLE) f = static_cast<float>(noeuds[0]) / static_cast<float>(noeuds[1]);
    if (f == 0.0f) return SUPPOSEE;
    return std::clamp(f, MIN, MAX);
}

// Returns the number of root moves the search looks at in p: its legal
// moves, those the search was restricted to when it was.
int coupsARechercher(position p)
{
    listeCoups bloc;
    chercherCoups(&p, 0, bloc);
    if (etat.demande.racine.empty()) return p.nbPossibles;
    int n = 0;
    for (int i = 0; i < p.nbPossibles; ++i) n += racineAutorisee(p.possibles[i]) ? 1 : 0;
    return n;
}

// Returns the first legal move of p, if it has one.
bool premierCoupLegal(position p, coup& c)
{
    listeCoups bloc;
    chercherCoups(&p, 0, bloc);
    if (p.nbPossibles == 0) return false;
    c = p.possibles[0];
    return true;
}

// Returns the result letter of the root when the search has nothing to
// search there, else '*': for the engine's move and an analysis, the end of
// the game as the engine announces it (mate, stalemate, fifty moves,
// repetition, dead position); for a move to propose, no legal move at all
// (the interface asks for a move as long as there is one).
char issueALaRacine(const position& racine, butRecherche but)
{
    const bool avecTrait = racine.trait == BLANC || racine.trait == NOIR;
    listeCoups bloc;
    position essai = racine;
    if (avecTrait) chercherCoups(&essai, 0, bloc);
    if (but == butRecherche::proposer) {
        if (essai.nbPossibles != 0) return '*';
        essai.coups = 0.0f;  // mate or stalemate, whatever the fifty-move counter says
        return resultat(essai);
    }
    return issueDePartie(essai, positionsJouees());
}

}  // namespace

// Between iterations only the budget is looked at, so the last iteration may
// run past it; but an iteration still running at the time limit, or when
// the interface asks for the move now, stops, and the move of the previous
// one is played. With prevoir, no iteration starts that would likely end past
// the time limit, and one running past the budget that would (begun while
// pondering) stops. A node count, a mate found, or with seulCoupImmediat a
// root with one move to search, may also end the search. A
// search that proposes its move plays nothing on the game; one that waits for
// its end waits for "move now", a stop or ponderhit once its iterations are
// done; an analysis never plays. A search that charges the engine's clock
// does so once: after the iteration that spends its budget, or as it plays
// its move when it stopped inside an iteration or on "move now".
void rechercher(position* p)
{
    finDeRecherche fin;
    const instant debut = lireHorloge();
    const demandeRecherche d = etat.demande;
    const rapportRecherche& r = d.rapport;
    const bool jouer = d.but == butRecherche::jouer;
    compterDepuis(debut);  // the limits, also those ponderhit brings
    position racine;
    char issue;
    {
        std::lock_guard<std::mutex> garde(verrouPartie);
        racine = *p;
        if (racine.trait != BLANC && racine.trait != NOIR && d.but != butRecherche::proposer) {
            finirRecherche();  // no side to move: nothing to play
            return;
        }
        issue = issueALaRacine(racine, d.but);
        if (issue != '*' && !attendFin() && !(d.limites.attenteSiFinie > 0.0f)) {  // say so, play nothing
            if (!arretDemande.load() && r.partieFinie) r.partieFinie(issue);
            finirRecherche();
            return;
        }
    }
    if (issue != '*') {
        if (attendFin())
            attendreSignal();
        else
            attendreArretAuPlus(d.limites.attenteSiFinie);
        std::lock_guard<std::mutex> garde(verrouPartie);
        if (!arretDemande.load() && r.partieFinie) r.partieFinie(issue);
        finirRecherche();
        return;
    }

    etat.seulCoup = coupsARechercher(racine) == 1;
    variante mvprov{};               // the best line of the last finished iteration
    int trouvee = 0;                 // the depth of the last finished iteration, 0: none yet
    bool chargee = false;            // the engine's clock has been charged with this search's time
    std::uint64_t noeudsRapportes = 0;  // the count its report gave
    float finPrecedente = 0.0f;                // the last iteration's end
    std::array<std::uint64_t, 3> parIteration{};  // the last three iterations' calls, the last first
    for (int i = 1;; ++i) {
        if (i > lireLimites().limites.profondeur) break;
        etat.iterationFinie = trouvee != 0;
        const std::uint64_t noeudsAvant = etat.noeuds;
        variante v = alphabeta(racine, i, 0, -SCORE_MAT, SCORE_MAT);
        if (etat.interrompue) break;
        mvprov = v;
        trouvee = i;
        noeudsRapportes = etat.noeuds;
        const instant maintenant = lireHorloge();
        const float fini = ecart(debut, maintenant);
        if (r.iteration) r.iteration(iterationFinie{i, v, racine.trait, etat.noeuds, fini});
        if (coupImmediat.load()) break;
        const limitesEnCours l = lireLimites();  // ponderhit may have come meanwhile
        const float duree = fini - finPrecedente;
        parIteration = {etat.noeuds - noeudsAvant, parIteration[0], parIteration[1]};
        const float facteur = croissance(parIteration);
        finPrecedente = fini;
        etat.finPrevue = fini + duree * facteur;  // of the next iteration
        if (l.limites.noeuds != 0 && etat.noeuds >= l.limites.noeuds) break;
        if (matTrouve(v.pos.valeur, racine.trait, l.limites.mat)) break;
        if (etat.seulCoup && l.limites.seulCoupImmediat) break;
        if (l.limites.budget == SANS_LIMITE) continue;
        if (l.limites.chargerHorloge) {
            std::lock_guard<std::mutex> garde(verrouPartie);
            if (alarme(l.debut, l.limites.budget)) {
                chargee = true;
                break;
            }
        } else {
            const float ecoule = ecart(l.debut, maintenant);
            if (ecoule >= l.limites.budget) break;
            if (l.limites.prevoir && etat.finPrevue > l.limites.limite) break;
        }
    }
    if (d.but == butRecherche::analyser) return;
    if (!jouer) {
        if (attendFin() && !etat.interrompue) attendreSignal();
        if (arretDemande.load()) return;
        // the first legal move when the search found none (the rules end the
        // game there, a fifty-move position say, but the interface asks for a move)
        coup c{};
        if (r.coupPropose == nullptr) return;
        if (trouvee && mvprov.longueur > 0) {
            if (r.bilan && etat.noeuds != noeudsRapportes)
                r.bilan(iterationFinie{trouvee, mvprov, racine.trait, etat.noeuds, ecart(debut, lireHorloge())});
            r.coupPropose(mvprov.ligne, mvprov.longueur);
        } else
            r.coupPropose(&c, premierCoupLegal(racine, c) ? 1 : 0);
        return;
    }

    // over from here on, under the lock its move is sent under: a "go" that
    // waits for the lock finds no search that still owes a move
    std::lock_guard<std::mutex> garde(verrouPartie);
    finirRecherche();
    if (arretDemande.load() || !trouvee || mvprov.longueur == 0) return;
    // a search stopped inside an iteration or on "move now" charges the clock
    // once its budget is spent, and always when it ran to its time limit
    const limitesEnCours l = lireLimites();
    if (l.limites.chargerHorloge && !chargee && (etat.interrompue || coupImmediat.load()))
        alarme(l.debut, etat.interrompue ? std::min(l.limites.budget, l.limites.limite) : l.limites.budget);
    const coup c = mvprov.ligne[0];
    *p = entrerCoup(*p, c);
    noterPosition(*p);
    position apres = *p;
    listeCoups coups;
    chercherCoups(&apres, 0, coups);
    const char apresCoup = issueDePartie(apres, positionsJouees());
    afficherPosition(*p, 0);
    if (r.coupJoue) r.coupJoue(c, apresCoup);
}
