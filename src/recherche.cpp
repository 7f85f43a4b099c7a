// recherche.cpp: move generation for a whole position, the material
// evaluation, the alpha-beta search, the search thread that plays the
// engine's move, and the tie-break random generator.
//
// One search runs at a time. The main thread starts it with demarrerRecherche
// and, before any command that changes the game, stops it with
// arreterRecherche: the search polls a flag at every node and gives up at
// once, playing nothing. The thread reads its inputs and plays its move under
// verrouPartie, so it never moves in a position that is no longer current.
#include "recherche.hpp"

#include <atomic>
#include <cassert>
#include <thread>

#include "liste.hpp"
#include "partie.hpp"
#include "regles.hpp"
#include "sortie.hpp"
#include "temps.hpp"

variante mvprov{};
int prof_max = 0;

namespace {

// ---- control of the running search

std::thread filRecherche;
std::atomic<int> arretDemande{0};  // set by the main thread: give up now
std::atomic<int> enRecherche{0};   // a search has been started and has not yet ended

// Search-thread state, touched only by the thread that runs alphabeta.
std::uint64_t noeuds = 0;       // alphabeta calls
bool interrompue = false;       // the current iteration was cut short
bool limiteActive = false;      // whether limite below applies
instant debutLimite{};          // when the search began
float limite = 0.0f;            // seconds after which a running iteration stops

constexpr std::uint64_t PERIODE_HORLOGE = 4096;  // nodes between clock readings

// True when the search must give up the iteration it is in.
inline bool doitArreter()
{
    if (interrompue) return true;
    if (arretDemande.load(std::memory_order_relaxed)) return interrompue = true;
    if (limiteActive && noeuds % PERIODE_HORLOGE == 0 && ecart(debutLimite, lireHorloge()) >= limite)
        return interrompue = true;
    return false;
}

// ---- the tie-break generator

std::uint32_t etatAlea = 1;

// Material values, the one table they come from: White pawn, knight,
// bishop, rook, queen, then Black's.
constexpr std::int16_t VALEURS[10] = {100, 300, 325, 500, 900, -100, -300, -325, -500, -900};

// The value of a square holding code v, at index v + 6 (kings and empty: 0):
// a White piece of code p takes VALEURS[p - 1], a Black one VALEURS[4 - p].
constexpr std::array<std::int16_t, 13> VALEUR_CASE = [] {
    std::array<std::int16_t, 13> t{};
    for (int v = -DAME; v <= DAME; ++v)
        if (v != 0) t[static_cast<std::size_t>(v + ROI)] = VALEURS[v > 0 ? v - 1 : 4 - v];
    return t;
}();

// Writes the thinking line of one root move.
void ecrireReflexion(int profondeur, std::int16_t score, coup c, std::int16_t meilleurBlanc,
                     std::int16_t meilleurNoir)
{
    char ligne[96];
    std::snprintf(ligne, sizeof ligne, "%d %4d 0 0 %c%c%c%c %6d %6d\n", profondeur, score,
                  'a' + c.xDep - 1, '0' + c.yDep, 'a' + c.xArr - 1, '0' + c.yArr, meilleurBlanc,
                  meilleurNoir);
    ecrireEcran(ligne);
}

// Returns the line of a result that the rules or the game's history see in
// the current position p (moves generated), or an empty text. The caller
// holds verrouPartie.
std::string ligneFinDePartie(const position& p)
{
    std::string ligne = ligneResultat(resultat(p));
    if (ligne.empty() && repetitionTriple()) ligne = ligneResultat('R');
    if (ligne.empty() && materielInsuffisant(p)) ligne = ligneResultat('M');
    return ligne;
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
    if (affiche && p->nbPossibles > 0) {
        std::string texte;
        for (int i = 0; i < p->nbPossibles; ++i) {
            const coup& c = p->possibles[i];
            char mot[16];
            std::snprintf(mot, sizeof mot, "%c%d%c%d ", 'a' + c.xDep - 1, c.yDep, 'a' + c.xArr - 1,
                          c.yArr);
            texte += mot;
            if ((i + 1) % 16 == 0 || i == p->nbPossibles - 1) texte += '\n';
        }
        ecrireEcran(texte);
    }
}

namespace {

// compterFeuilles on a position of its own, which the caller's entrerCoup
// builds in place and the generation fills.
std::uint64_t feuillesSous(position p, int profondeur)
{
    listeCoups coups;
    chercherCoups(&p, 0, coups);
    if (profondeur == 1) return static_cast<std::uint64_t>(coups.nb);
    std::uint64_t total = 0;
    for (const coup c : coups) total += feuillesSous(entrerCoup(p, c), profondeur - 1);
    return total;
}

}  // namespace

std::uint64_t compterFeuilles(const position& p, int profondeur)
{
    if (profondeur <= 0) return 1;
    return feuillesSous(p, profondeur);
}

// ---------------------------------------------------------------- evaluation

namespace {

// The material of a square holding code v: the piece's value, positive for
// White and negative for Black; kings, empty squares and any other code 0.
inline int valeurCase(int v)
{
    const unsigned i = static_cast<unsigned>(v + ROI);
    return i <= 2u * ROI ? VALEUR_CASE[i] : 0;
}

// Returns the material balance of p, unbounded: the plain sum over files
// 1..8 and ranks 1..8.
int materiel(const position& p)
{
    int somme = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) somme += valeurCase(p.echiquier[x][y]);
    return somme;
}

// Returns a material balance as a static score, kept inside the scores no
// finished game has.
inline std::int16_t scoreStatique(int somme)
{
    if (somme > SCORE_STATIQUE_MAX) return SCORE_STATIQUE_MAX;
    if (somme < -SCORE_STATIQUE_MAX) return -SCORE_STATIQUE_MAX;
    return static_cast<std::int16_t>(somme);
}

// Returns the material of the position c leads to from p, whose material is
// somme, without making the move: what it takes, what a promotion makes of
// the pawn, and the cells castling sets.
inline int materielApres(const position& p, int somme, coup c)
{
    const auto& b = p.echiquier;
    somme -= valeurCase(b[c.xArr][c.yArr]);
    switch (c.nature) {
        case PRISE_EN_PASSANT:
            if (p.enPassant != 0) somme -= valeurCase(b[p.enPassant][(p.trait + 9) / 2]);
            break;
        case CAVALIER:
        case FOU:
        case TOUR:
        case DAME:
            somme += valeurCase(c.nature * p.trait) - valeurCase(b[c.xDep][c.yDep]);
            break;
        case PETIT_ROQUE_BLANC:
        case GRAND_ROQUE_BLANC:
        case PETIT_ROQUE_NOIR:
        case GRAND_ROQUE_NOIR: {
            // the king's own cells are counted above; the corner empties and
            // the square beside the king's target takes the rook
            const bool blanc = c.nature <= GRAND_ROQUE_BLANC;
            const bool petit = c.nature == PETIT_ROQUE_BLANC || c.nature == PETIT_ROQUE_NOIR;
            const int y = blanc ? 1 : 8, coin = petit ? 8 : 1, arrivee = petit ? 6 : 4;
            somme -= valeurCase(b[coin][y]) + valeurCase(b[arrivee][y]);
            somme += valeurCase(blanc ? TOUR : -TOUR);
            break;
        }
        default:
            break;
    }
    return somme;
}

}  // namespace

// Returns the material balance from White's side, kept inside the scores no
// finished game has (a set-up with more material than that counts as that).
std::int16_t evalStat(const position& p) { return scoreStatique(materiel(p)); }

// ---------------------------------------------------------------- search

namespace {

// Copies a line: its end position, its length and the moves it holds.
inline void copierVariante(variante& vers, const variante& depuis)
{
    vers.pos = depuis.pos;
    vers.longueur = depuis.longueur;
    for (int i = 0; i < depuis.longueur; ++i) vers.ligne[i] = depuis.ligne[i];
}

// Counts a node of the search; true when the search must give up.
inline bool compterNoeud()
{
    ++noeuds;
    return doitArreter();
}

// The leaf rule: a position at the leaf ply scores its material alone, as a
// static score, and draws one tie-break number; nothing is generated there,
// so a mate or stalemate at that ply counts as material.
struct feuille {
    std::int16_t valeur;
    std::int16_t alea;
};
inline feuille noterFeuille(int somme) { return feuille{scoreStatique(somme), tirerAlea()}; }

// One node of the search, its line written into sortie (see alphabeta); somme
// is p's material, carried down from the root move by move. The node
// generates into its own position p, passed by value so that the parent's
// entrerCoup builds it in place. Each node keeps two child lines and fills
// the one that is not the best so far, so a child's line is copied once,
// when the node returns it.
void chercherNoeud(position p, int somme, int profondeur, int niveau, std::int16_t alpha, std::int16_t beta,
                   variante& sortie)
{
    assert(somme == materiel(p));
    sortie.longueur = 0;
    if (compterNoeud()) {
        sortie.pos = p;
        return;
    }
    if (niveau == profondeur) {
        const feuille f = noterFeuille(somme);
        sortie.pos = p;
        sortie.pos.valeur = f.valeur;
        sortie.pos.alea = f.alea;
        return;
    }

    listeCoups coups;
    chercherCoups(&p, 0, coups);
    const char fin = resultat(p);
    if (fin >= 'A' && fin <= 'Z') {
        sortie.pos = p;
        sortie.pos.alea = tirerAlea();
        if (fin == 'B')
            sortie.pos.valeur = static_cast<std::int16_t>(SCORE_MAT - niveau);
        else if (fin == 'N')
            sortie.pos.valeur = static_cast<std::int16_t>(niveau - SCORE_MAT);
        else
            sortie.pos.valeur = 0;
        return;
    }

    std::int16_t meilleurBlanc = -SCORE_MAT;
    std::int16_t meilleurNoir = SCORE_MAT;
    std::int16_t meilleurAlea = -32768;
    coup meilleurCoup = coups.coups[0];
    variante enfants[2];
    int meilleur = -1;  // which of enfants holds the best line so far
    const bool blanc = p.trait != NOIR;

    // Takes a searched move into account; true when the node cuts off.
    auto retenir = [&](std::int16_t score, std::int16_t alea, coup c, int libre) {
        if (blanc ? score > meilleurBlanc : score < meilleurNoir) {
            (blanc ? meilleurBlanc : meilleurNoir) = score;
            meilleurAlea = alea;
            meilleurCoup = c;
            meilleur = libre;
            return blanc ? meilleurBlanc > beta : meilleurNoir < alpha;
        }
        if (score == (blanc ? meilleurBlanc : meilleurNoir) && alea > meilleurAlea) {
            meilleurAlea = alea;
            meilleurCoup = c;
            meilleur = libre;
        }
        return false;
    };

    // Gives the node's best line: the best child's, its score and tie-break,
    // with the best move in front.
    auto rendre = [&] {
        sortie.pos.valeur = blanc ? meilleurBlanc : meilleurNoir;
        sortie.pos.alea = meilleurAlea;
        ajouterCoup(&sortie, meilleurCoup);
    };

    if (niveau + 1 == profondeur) {
        // The children are leaves: each is scored from this node's material
        // and the move; only the best is made, once, for the line's end.
        for (const coup c : coups) {
            if (compterNoeud()) {
                sortie.pos = p;
                return;
            }
            const feuille f = noterFeuille(materielApres(p, somme, c));
            assert(f.valeur == evalStat(entrerCoup(p, c)));
            if (niveau == 0 && verb.load(std::memory_order_relaxed))
                ecrireReflexion(profondeur, f.valeur, c, meilleurBlanc, meilleurNoir);
            if (retenir(f.valeur, f.alea, c, 0)) break;
        }
        assert(meilleur == 0);
        sortie.pos = entrerCoup(p, meilleurCoup);
        sortie.longueur = 0;
        rendre();
        return;
    } else {
        for (const coup c : coups) {
            const int libre = meilleur == 0 ? 1 : 0;
            variante& v = enfants[libre];
            const int apres = materielApres(p, somme, c);
            if (blanc)
                chercherNoeud(entrerCoup(p, c), apres, profondeur, niveau + 1,
                              alpha > meilleurBlanc ? alpha : meilleurBlanc, beta, v);
            else
                chercherNoeud(entrerCoup(p, c), apres, profondeur, niveau + 1, alpha,
                              beta < meilleurNoir ? beta : meilleurNoir, v);
            if (interrompue) {
                sortie.pos = p;
                return;
            }
            if (niveau == 0 && verb.load(std::memory_order_relaxed))
                ecrireReflexion(profondeur, v.pos.valeur, c, meilleurBlanc, meilleurNoir);
            if (retenir(v.pos.valeur, v.pos.alea, c, libre)) break;
        }
    }
    // Scores below the root stay strictly inside the window, so the first
    // move always becomes the best.
    assert(meilleur >= 0);
    if (meilleur < 0) {
        sortie.pos = p;
        return;
    }
    copierVariante(sortie, enfants[meilleur]);
    rendre();
}

}  // namespace

// Searches p to depth profondeur; niveau is the node's ply from the root.
// White maximises, Black minimises; moves are tried in list order, a move
// replaces the best only on a strictly better score, or on an equal score with
// a strictly greater tie-break; a node cuts off once its best passes the bound
// strictly and returns that best. Leaves and finished games draw one
// tie-break number each; a finished game returns an empty line.
variante alphabeta(const position& p, int profondeur, int niveau, std::int16_t alpha,
                   std::int16_t beta)
{
    assert(profondeur >= 1 && profondeur <= LONGUEUR_LIGNE);
    variante v;
    chercherNoeud(p, materiel(p), profondeur, niveau, alpha, beta, v);
    return v;
}

// Returns the coordinate text of a move, with the promotion letter.
std::string texteCoup(coup c)
{
    std::string t;
    t += static_cast<char>('a' + c.xDep - 1);
    t += static_cast<char>('0' + c.yDep);
    t += static_cast<char>('a' + c.xArr - 1);
    t += static_cast<char>('0' + c.yArr);
    switch (c.nature) {
        case DAME: t += 'q'; break;
        case TOUR: t += 'r'; break;
        case FOU: t += 'b'; break;
        case CAVALIER: t += 'n'; break;
        default: break;
    }
    return t;
}

// Returns the line announcing a result letter, or an empty text for '*'.
std::string ligneResultat(char lettre)
{
    switch (lettre) {
        case 'B': return "1-0 {White mates}";
        case 'N': return "0-1 {Black mates}";
        case 'C': return "1/2-1/2 {50 move rule}";
        case 'M': return "1/2-1/2 {Insufficient material}";
        case 'P': return "1/2-1/2 {Stalemate}";
        case 'R': return "1/2-1/2 {Draw by repetition}";
        default: return "";
    }
}

// Returns the deepest iteration the search runs for a requested depth: 1..20.
int borneProfondeur(int profondeur)
{
    if (profondeur < 1) return 1;
    if (profondeur > LONGUEUR_LIGNE) return LONGUEUR_LIGNE;
    return profondeur;
}

// The search thread's body: deepens the search on the position at p (the
// game's current one) from depth 1 while the budget lasts, plays the first
// move of the last finished iteration, sends it and any result line.
//
// Between iterations only the budget is looked at, so the last iteration may
// run past it; but an iteration still running when the engine's own clock is
// about to run out stops, and the move of the previous one is played.
void rechercher(position* p)
{
    const instant debut = lireHorloge();
    position racine;
    float budget;
    float reserve;
    std::string fin;
    {
        std::lock_guard<std::mutex> garde(verrouPartie);
        racine = *p;
        budget = allouer(cad, enCours.temps);
        reserve = enCours.temps;
        if (racine.trait != BLANC && racine.trait != NOIR) {
            enRecherche = 0;  // no side to move: nothing to play
            return;
        }
        listeCoups bloc;
        position essai = racine;
        chercherCoups(&essai, 0, bloc);
        fin = ligneFinDePartie(essai);
        if (!fin.empty()) {  // the game is already over: say so, play nothing
            if (!arretDemande.load()) envoi(fin);
            enRecherche = 0;
            return;
        }
    }

    noeuds = 0;
    interrompue = false;
    limiteActive = false;
    debutLimite = debut;
    limite = reserve - (0.1f + 0.1f * reserve);

    int trouvee = 0;
    for (int i = 1;; ++i) {
        int profondeurMax;
        {
            std::lock_guard<std::mutex> garde(verrouPartie);
            profondeurMax = borneProfondeur(prof_max);
        }
        if (i > profondeurMax) break;
        limiteActive = trouvee != 0;
        variante v = alphabeta(racine, i, 0, -SCORE_MAT, SCORE_MAT);
        if (interrompue) break;
        mvprov = v;
        trouvee = 1;
        std::lock_guard<std::mutex> garde(verrouPartie);
        if (alarme(debut, budget)) break;
    }

    std::lock_guard<std::mutex> garde(verrouPartie);
    if (arretDemande.load() || !trouvee || mvprov.longueur == 0) {
        enRecherche = 0;
        return;
    }
    if (interrompue) alarme(debut, budget);
    const coup c = mvprov.ligne[0];
    *p = entrerCoup(*p, c);
    noterPosition(*p);
    afficherPosition(*p, 0);
    envoi("move " + texteCoup(c));
    position apres = *p;
    listeCoups coups;
    chercherCoups(&apres, 0, coups);
    fin = ligneFinDePartie(apres);
    if (!fin.empty()) envoi(fin);
    enRecherche = 0;
}

// ---------------------------------------------------------------- control

// Starts a search thread on enCours.courante. The caller holds no lock and
// has stopped any earlier search.
void demarrerRecherche()
{
    arreterRecherche();
    arretDemande = 0;
    enRecherche = 1;
    filRecherche = std::thread(rechercher, &enCours.courante);
}

// Stops a running search at once (it plays no move) and waits for its thread.
// The caller holds no lock.
void arreterRecherche()
{
    if (filRecherche.joinable()) {
        arretDemande = 1;
        filRecherche.join();
    }
    arretDemande = 0;
    enRecherche = 0;
}

// True while a search thread has not yet played or given up its move.
bool rechercheEnCours() { return enRecherche.load() != 0; }

// Number of alphabeta calls since the count was last reset.
std::uint64_t noeudsRecherche() { return noeuds; }
void remettreNoeuds()
{
    noeuds = 0;
    interrompue = false;
    limiteActive = false;
}

// ---------------------------------------------------------------- random

// Seeds the generator.
void semerAlea(std::uint32_t graine) { etatAlea = graine; }

// Returns the next value, 0..32767, from the classic linear congruential
// sequence (the one the C standard gives as its example).
std::int16_t tirerAlea()
{
    etatAlea = etatAlea * 1103515245u + 12345u;
    return static_cast<std::int16_t>((etatAlea / 65536u) % 32768u);
}
