// recherche.cpp: move generation for a whole position, perft, the material
// evaluation, the alpha-beta search with its tie-break random generator, and
// the deepening of one search with its limits, stop requests and reports.
//
// One search runs at a time, on the thread fil starts for it. Before any
// command that changes the game, fil asks it to stop: the search looks at
// its stop requests at every node and gives up at once, playing nothing
// (or, asked for its move, giving the move of its last finished iteration).
// It reads the game and plays its move under verrouPartie, so it never moves
// in a position that is no longer current.
#include "recherche.hpp"

#include <atomic>
#include <cassert>
#include <condition_variable>

#include "liste.hpp"
#include "partie.hpp"
#include "plateforme.hpp"
#include "regles.hpp"
#include "sortie.hpp"
#include "temps.hpp"

namespace {

// ---- the stop requests (set by the thread that controls the search)

std::atomic<int> arretDemande{0};  // give up now, playing nothing
std::atomic<int> coupImmediat{0};  // give the last finished iteration's move now
std::atomic<int> enRecherche{0};   // a search has started and still owes its move (cleared under the game lock)
std::mutex verrouSignal;           // with signalRecherche: wakes a search waiting for the requests above
std::condition_variable signalRecherche;

// ---- the state of one search, touched only by the thread that runs it

// The limits in force and the time they count from: ponderhit changes both
// while the search runs (under verrouLimites).
struct limitesEnCours {
    limitesRecherche limites{};
    instant debut{};
    bool anticipee = false;      // pondering: no limit of time yet, and a wait at the end
    limitesRecherche apres{};    // the limits ponderhit brings
};
std::mutex verrouLimites;
limitesEnCours enCoursLimites;

struct etatRecherche {
    demandeRecherche demande{};
    bool (*arretExterieur)() = nullptr;  // asked at each control whether to stop
    std::uint64_t noeuds = 0;            // alphabeta calls
    std::uint64_t prochainControle = 0;  // the count at which the next control comes
    bool interrompue = false;            // the current iteration was cut short
    bool iterationFinie = false;         // an iteration has finished: "move now" and the limits apply
    instant debut{};                     // when the search began
};
etatRecherche etat;

constexpr std::uint64_t PERIODE_CONTROLE = 4096;  // nodes between two looks at the clock

// Returns the limits in force and when they began.
limitesEnCours lireLimites()
{
    std::lock_guard<std::mutex> verrou(verrouLimites);
    return enCoursLimites;
}

// True when the search must stop, looked at every PERIODE_CONTROLE nodes and
// at the node count limit: once an iteration has finished, its time limit has
// passed or the count has been reached; or the outside says so.
bool controlePeriodique()
{
    const limitesEnCours l = lireLimites();
    etat.prochainControle = etat.noeuds + PERIODE_CONTROLE;
    if (l.limites.noeuds != 0 && etat.prochainControle > l.limites.noeuds && etat.noeuds < l.limites.noeuds)
        etat.prochainControle = l.limites.noeuds;
    if (etat.iterationFinie) {
        if (l.limites.noeuds != 0 && etat.noeuds >= l.limites.noeuds) return true;
        if (l.limites.limite != SANS_LIMITE && ecart(l.debut, lireHorloge()) >= l.limites.limite) return true;
    }
    return etat.arretExterieur != nullptr && etat.arretExterieur();
}

// True when the search must give up the iteration it is in.
inline bool doitArreter()
{
    if (etat.interrompue) return true;
    if (arretDemande.load(std::memory_order_relaxed)) return etat.interrompue = true;
    if (etat.iterationFinie && coupImmediat.load(std::memory_order_relaxed)) return etat.interrompue = true;
    if (etat.noeuds >= etat.prochainControle && controlePeriodique()) return etat.interrompue = true;
    return false;
}

// Keeps in a root list only the moves the search was restricted to, in their
// order.
void restreindreRacine(position& p, listeCoups& coups)
{
    int n = 0;
    for (int i = 0; i < coups.nb; ++i)
        for (const coup& c : etat.demande.racine)
            if (c == coups.coups[i]) {
                coups.coups[n++] = coups.coups[i];
                break;
            }
    coups.nb = n;
    p.nbPossibles = static_cast<std::int16_t>(n);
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
    ++etat.noeuds;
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
    if (niveau == 0 && !etat.demande.racine.empty() && fin == '*') restreindreRacine(p, coups);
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
            if (niveau == 0 && etat.demande.rapport.coupRacine)
                etat.demande.rapport.coupRacine(profondeur, f.valeur, c, meilleurBlanc, meilleurNoir);
            if (retenir(f.valeur, f.alea, c, 0)) break;
        }
        assert(meilleur == 0);
        sortie.pos = entrerCoup(p, meilleurCoup);
        sortie.longueur = 0;
        rendre();
        return;
    }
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
        if (etat.interrompue) {
            sortie.pos = p;
            return;
        }
        if (niveau == 0 && etat.demande.rapport.coupRacine)
            etat.demande.rapport.coupRacine(profondeur, v.pos.valeur, c, meilleurBlanc, meilleurNoir);
        if (retenir(v.pos.valeur, v.pos.alea, c, libre)) break;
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

// Moves are tried in list order; a move replaces the best only on a strictly
// better score, or on an equal score with a strictly greater tie-break; a node
// cuts off once its best passes the bound strictly and returns that best.
// Leaves and finished games draw one tie-break number each; a finished game
// returns an empty line.
variante alphabeta(const position& p, int profondeur, int niveau, std::int16_t alpha,
                   std::int16_t beta)
{
    assert(profondeur >= 1 && profondeur <= LONGUEUR_LIGNE);
    variante v;
    chercherNoeud(p, materiel(p), profondeur, niveau, alpha, beta, v);
    return v;
}

int borneProfondeur(int profondeur)
{
    if (profondeur < 1) return 1;
    if (profondeur > LONGUEUR_LIGNE) return LONGUEUR_LIGNE;
    return profondeur;
}

namespace {

// Clears enRecherche when the search's body ends, whichever way.
struct finDeRecherche {
    ~finDeRecherche() { enRecherche = 0; }
};

// True while the search must wait, once its iterations are done, for "move
// now", a stop or (pondering) ponderhit.
bool attendFin()
{
    std::lock_guard<std::mutex> verrou(verrouLimites);
    return enCoursLimites.limites.attendreFin;
}

// Waits until "move now" or a stop is asked for, or until ponderhit ends the
// wait: what a search that waits for its end does once its iterations are
// done.
void attendreSignal()
{
    std::unique_lock<std::mutex> verrou(verrouSignal);
    signalRecherche.wait(verrou, [] { return coupImmediat.load() || arretDemande.load() || !attendFin(); });
}

// True when a score (White's side) is a mate for the side to move trait in at
// most n moves (n 0: never).
bool matTrouve(int valeur, int trait, int n)
{
    const int distance = SCORE_MAT - valeur * trait;  // plies to the mate
    return n > 0 && distance <= LONGUEUR_LIGNE && (distance + 1) / 2 <= n;
}

// Returns how many times longer than iteration i took the next one likely
// takes, from the last two iterations' times (a guess while they are too
// short to tell).
float croissance(float duree, float dureePrecedente)
{
    constexpr float SUPPOSEE = 8.0f, MIN = 3.0f, MAX = 12.0f, MESURABLE = 0.002f;
    if (duree < MESURABLE || dureePrecedente < MESURABLE) return SUPPOSEE;
    const float f = duree / dureePrecedente;
    return f < MIN ? MIN : f > MAX ? MAX : f;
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
// the time limit. A node count or a mate found may also end the search. A
// search that proposes its move plays nothing on the game; one that waits for
// its end waits for "move now", a stop or ponderhit once its iterations are
// done; an analysis never plays.
void rechercher(position* p)
{
    finDeRecherche fin;
    const instant debut = lireHorloge();
    const demandeRecherche d = etat.demande;
    const rapportRecherche& r = d.rapport;
    const bool jouer = d.but == butRecherche::jouer;
    {
        std::lock_guard<std::mutex> verrou(verrouLimites);
        if (!enCoursLimites.anticipee) enCoursLimites.debut = debut;
    }
    position racine;
    char issue;
    {
        std::lock_guard<std::mutex> garde(verrouPartie);
        racine = *p;
        if (racine.trait != BLANC && racine.trait != NOIR && d.but != butRecherche::proposer) {
            enRecherche = 0;  // no side to move: nothing to play
            return;
        }
        issue = issueALaRacine(racine, d.but);
        if (issue != '*' && !attendFin()) {  // say so, play nothing
            if (!arretDemande.load() && r.partieFinie) r.partieFinie(issue);
            enRecherche = 0;
            return;
        }
    }
    if (issue != '*') {
        attendreSignal();
        std::lock_guard<std::mutex> garde(verrouPartie);
        if (!arretDemande.load() && r.partieFinie) r.partieFinie(issue);
        return;
    }

    etat.debut = debut;  // the rest of etat was reset when the search was prepared
    int trouvee = 0;
    float finPrecedente = 0.0f, dureePrecedente = 0.0f;  // the last iteration's end and time
    for (int i = 1;; ++i) {
        int profondeurMax = lireLimites().limites.profondeur;
        if (profondeurMax == 0) {
            std::lock_guard<std::mutex> garde(verrouPartie);
            profondeurMax = borneProfondeur(prof_max);
        }
        if (i > profondeurMax) break;
        etat.iterationFinie = trouvee != 0;
        variante v = alphabeta(racine, i, 0, -SCORE_MAT, SCORE_MAT);
        if (etat.interrompue) break;
        mvprov = v;
        trouvee = 1;
        const instant maintenant = lireHorloge();
        const float fini = ecart(debut, maintenant);
        if (r.iteration) r.iteration(iterationFinie{i, v, racine.trait, etat.noeuds, fini});
        if (coupImmediat.load()) break;
        const limitesEnCours l = lireLimites();  // ponderhit may have come meanwhile
        const float duree = fini - finPrecedente;
        const float facteur = croissance(duree, dureePrecedente);
        finPrecedente = fini;
        dureePrecedente = duree;
        if (l.limites.noeuds != 0 && etat.noeuds >= l.limites.noeuds) break;
        if (matTrouve(v.pos.valeur, racine.trait, l.limites.mat)) break;
        if (l.limites.budget == SANS_LIMITE) continue;
        if (l.limites.chargerHorloge) {
            std::lock_guard<std::mutex> garde(verrouPartie);
            if (alarme(l.debut, l.limites.budget)) break;
        } else {
            const float ecoule = ecart(l.debut, maintenant);
            if (ecoule >= l.limites.budget) break;
            if (l.limites.prevoir && ecoule + duree * facteur > l.limites.limite) break;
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
        if (trouvee && mvprov.longueur > 0)
            r.coupPropose(mvprov.ligne, mvprov.longueur);
        else
            r.coupPropose(&c, premierCoupLegal(racine, c) ? 1 : 0);
        return;
    }

    // over from here on, under the lock its move is sent under: a "go" that
    // waits for the lock finds no search that still owes a move
    std::lock_guard<std::mutex> garde(verrouPartie);
    enRecherche = 0;
    if (arretDemande.load() || !trouvee || mvprov.longueur == 0) return;
    const limitesEnCours l = lireLimites();
    if ((etat.interrompue || coupImmediat.load()) && l.limites.chargerHorloge) alarme(l.debut, l.limites.budget);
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

// ---------------------------------------------------------------- control

void preparerRecherche(const demandeRecherche& demande, bool (*arretExterieur)())
{
    etat = etatRecherche{};
    etat.demande = demande;
    etat.arretExterieur = arretExterieur;
    etat.prochainControle = PERIODE_CONTROLE;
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
        enCoursLimites.limites = enCoursLimites.apres;
        enCoursLimites.debut = lireHorloge();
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

bool rechercheEnCours() { return enRecherche.load() != 0; }

std::uint64_t noeudsRecherche() { return etat.noeuds; }

void reinitialiserRecherche()
{
    etat = etatRecherche{};
    etat.prochainControle = PERIODE_CONTROLE;
    {
        std::lock_guard<std::mutex> verrou(verrouLimites);
        enCoursLimites = limitesEnCours{};
    }
    oublierArret();
}

// ---------------------------------------------------------------- random

void semerAlea(std::uint32_t graine) { etatAlea = graine; }

// The classic linear congruential sequence (the one the C standard gives as
// its example).
std::int16_t tirerAlea()
{
    etatAlea = etatAlea * 1103515245u + 12345u;
    return static_cast<std::int16_t>((etatAlea / 65536u) % 32768u);
}
