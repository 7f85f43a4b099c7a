// recherche.cpp: move generation for a whole position, the material
// evaluation, the alpha-beta search with its tie-break random generator, and
// the search thread that plays the engine's move or analyses.
//
// One search runs at a time. The dispatcher starts it with demarrerRecherche
// and, before any command that changes the game, stops it with
// arreterRecherche: the search polls a flag at every node and gives up at
// once, playing nothing. The thread reads its inputs and plays its move under
// verrouPartie, so it never moves in a position that is no longer current.
#include "recherche.hpp"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <thread>

#include "generateur.hpp"
#include "partie.hpp"
#include "regles.hpp"
#include "sortie.hpp"
#include "temps.hpp"

namespace {

// ---- control of the running search (main thread, and the flags it sets)

std::thread filRecherche;
std::atomic<int> arretDemande{0};  // give up now, playing nothing
std::atomic<int> coupImmediat{0};  // play the last finished iteration's move now
std::atomic<int> enRecherche{0};   // a search has been started and has not yet ended
std::mutex verrouSignal;           // with signalRecherche: wakes a search waiting for the flags above
std::condition_variable signalRecherche;
bool echecFilSignale = false;      // the failed thread start has been reported
thread_local int verrousDetenus = 0;  // game locks the calling thread holds through a guard

// ---- the state of one search, touched only by the thread that runs it

struct etatRecherche {
    butRecherche but = butRecherche::jouer;
    bool infinie = false;           // a UCI search that waits for "stop"
    std::uint64_t noeuds = 0;       // alphabeta calls
    bool interrompue = false;       // the current iteration was cut short
    bool iterationFinie = false;    // an iteration has finished: "move now" and the clock limit apply
    bool limiteHorloge = false;     // the engine's clock limits the search
    instant debutLimite{};          // when the search began
    float limite = 0.0f;            // seconds after which a running iteration stops
    bool surFilPrincipal = false;   // runs on the dispatcher's thread: stops for waiting input
    bool arreteParEntree = false;   // it did stop for waiting input
};
etatRecherche etat;

constexpr std::uint64_t PERIODE_HORLOGE = 4096;  // nodes between clock readings

// True when a line waits on standard input (which is unbuffered).
bool entreeEnAttente()
{
    pollfd f{STDIN_FILENO, POLLIN, 0};
    return ::poll(&f, 1, 0) > 0;
}

// True when the search must give up the iteration it is in.
inline bool doitArreter()
{
    if (etat.interrompue) return true;
    if (arretDemande.load(std::memory_order_relaxed)) return etat.interrompue = true;
    if (etat.iterationFinie) {
        if (coupImmediat.load(std::memory_order_relaxed)) return etat.interrompue = true;
        if (etat.limiteHorloge && etat.noeuds % PERIODE_HORLOGE == 0 &&
            ecart(etat.debutLimite, lireHorloge()) >= etat.limite)
            return etat.interrompue = true;
    }
    if (etat.surFilPrincipal && (etat.but == butRecherche::analyser || etat.infinie) &&
        etat.noeuds % PERIODE_HORLOGE == 0 && entreeEnAttente()) {
        etat.arreteParEntree = true;
        return etat.interrompue = true;
    }
    return false;
}

// ---- the tie-break generator

std::uint32_t etatAlea = 1;

// Material values, the one table they come from: White pawn, knight,
// bishop, rook, queen, then Black's.
constexpr std::int16_t VALEURS[10] = {100, 300, 325, 500, 900, -100, -300, -325, -500, -900};

// The value of a square holding code v, at the index of v's low byte (kings,
// empty squares and the border: 0): a White piece of code p takes
// VALEURS[p - 1], a Black one VALEURS[4 - p]. Read without a branch, so
// that the values a move trades cancel where they can.
constexpr std::array<std::int16_t, 256> VALEUR_CASE = [] {
    std::array<std::int16_t, 256> t{};
    for (int v = -DAME; v <= DAME; ++v)
        if (v != 0) t[static_cast<std::uint8_t>(v)] = VALEURS[v > 0 ? v - 1 : 4 - v];
    return t;
}();

// True when the root writes a thinking line for each move it searches: while
// thinking lines are wanted, in the search for an engine move.
inline bool reflexionParCoup()
{
    return etat.but == butRecherche::jouer && verb.load(std::memory_order_relaxed);
}

// Writes the thinking line of one root move.
void ecrireReflexion(int profondeur, std::int16_t score, coup c, std::int16_t meilleurBlanc,
                     std::int16_t meilleurNoir)
{
    char ligne[96];
    std::snprintf(ligne, sizeof ligne, "%d %4d 0 0 %s %6d %6d\n", profondeur, score,
                  texteCases(c).c_str(), meilleurBlanc, meilleurNoir);
    ecrireEcran(ligne);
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

namespace {

// compterFeuilles on a position of its own, which the caller's entrerCoup
// builds in place and the generation fills.
std::uint64_t feuillesSous(position p, int profondeur)
{
    if (profondeur == 1) return static_cast<std::uint64_t>(compterCoups(&p));
    listeCoups coups;
    chercherCoups(&p, 0, coups);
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
inline int valeurCase(int v) { return v >= -128 && v <= 127 ? VALEUR_CASE[static_cast<std::uint8_t>(v)] : 0; }

// valeurCase of a well-formed board's code (a piece, empty, the border),
// without the test of range.
inline int valeurCellule(int v)
{
    assert(v == HORS || (v >= -ROI && v <= ROI));
    return VALEUR_CASE[static_cast<std::uint8_t>(v)];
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
// somme, without making the move: each cell the move writes (as making it
// writes them) trades the value it held for the one it takes. piece and
// prise are the codes of c's from- and to-squares.
inline int materielApres(const position& p, int somme, coup c, std::int16_t piece, std::int16_t prise)
{
    assert(c.xDep != c.xArr || c.yDep != c.yArr);  // distinct cells, as ecrituresCoup's before needs
    ecrituresCoup(p, c, piece, prise, [&](int, int, std::int16_t avant, std::int16_t apres) {
        somme += valeurCellule(apres) - valeurCellule(avant);
    });
    return somme;
}

inline int materielApres(const position& p, int somme, coup c)
{
    return materielApres(p, somme, c, p.echiquier[c.xDep][c.yDep], p.echiquier[c.xArr][c.yArr]);
}

}  // namespace

// Returns the material balance from White's side, kept inside the scores no
// finished game has (a set-up with more material than that counts as that).
std::int16_t evalStat(const position& p) { return scoreStatique(materiel(p)); }

// ---------------------------------------------------------------- search

namespace {

// Counts a node of the search; true when the search must give up.
inline bool compterNoeud()
{
    ++etat.noeuds;
    return doitArreter();
}

// A line as the search builds it: its score and tie-break (those of the
// position at its end), and its moves, the one played at ply n in coups[n],
// from the ply of the node that holds it up to fin, exclusive. A node's line
// is its move followed by its best child's line, at the plies below, so a
// line is never shifted and no position travels with it.
struct ligneRecherche {
    std::int16_t valeur;
    std::int16_t alea;
    int fin;
    coup coups[LONGUEUR_LIGNE];
};

// The leaf rule: a position at the leaf ply scores its material alone, as a
// static score, and draws one tie-break number; nothing is generated there,
// so a mate or stalemate at that ply counts as material.
struct feuille {
    std::int16_t valeur;
    std::int16_t alea;
};
inline feuille noterFeuille(int somme) { return feuille{scoreStatique(somme), tirerAlea()}; }

// Writes the score of a finished game into sortie, from its result letter,
// and draws its tie-break: a mate at ply niveau scores SCORE_MAT less
// niveau for the side that mates, any draw 0.
void finirPartie(char fin, int niveau, ligneRecherche& sortie)
{
    sortie.alea = tirerAlea();
    if (fin == 'B')
        sortie.valeur = static_cast<std::int16_t>(SCORE_MAT - niveau);
    else if (fin == 'N')
        sortie.valeur = static_cast<std::int16_t>(niveau - SCORE_MAT);
    else
        sortie.valeur = 0;
}

// The best move of a node so far, as its moves are searched: the bests for
// White and for Black (a node changes only its own side's), the tie-break
// and the move, and which of the node's child lines holds the best line.
struct choix {
    bool blanc;  // White to move: the node maximises
    std::int16_t alpha;
    std::int16_t beta;
    std::int16_t blancs = -SCORE_MAT;
    std::int16_t noirs = SCORE_MAT;
    std::int16_t alea = -32768;
    coup c;
    int indice = -1;

    choix(bool b, std::int16_t a, std::int16_t be, coup premier) : blanc(b), alpha(a), beta(be), c(premier) {}

    // Takes a searched move into account, prendre() noting it when it
    // becomes the best; true when the node cuts off.
    template <class F>
    bool examiner(std::int16_t score, std::int16_t tirage, F prendre)
    {
        if (blanc ? score > blancs : score < noirs) {
            (blanc ? blancs : noirs) = score;
            alea = tirage;
            prendre();
            return blanc ? blancs > beta : noirs < alpha;
        }
        if (score == (blanc ? blancs : noirs) && tirage > alea) {
            alea = tirage;
            prendre();
        }
        return false;
    }

    // examiner for move m, whose line is the child line libre.
    bool retenir(std::int16_t score, std::int16_t tirage, coup m, int libre)
    {
        return examiner(score, tirage, [&] {
            c = m;
            indice = libre;
        });
    }

    // Gives the node's score and tie-break, and puts its best move in front
    // of the line already in sortie, at ply niveau.
    void rendre(int niveau, ligneRecherche& sortie) const
    {
        sortie.valeur = blanc ? blancs : noirs;
        sortie.alea = alea;
        sortie.coups[niveau] = c;
    }
};

// The nodes above the leaves count the moves that take nothing in runs,
// unless told otherwise.
std::atomic<bool> calmesComptes{true};

// The moves of a node above the leaves scored one by one as the generator
// writes them, piece by piece (see chercherAuDessusDesFeuilles); returns
// how many were scored, -1 when the search must give up.
int feuillesEcrites(position& p, int somme, int niveau, choix& meilleur)
{
    generateur::parcours coups(&p);
    int vus = 0;
    while (coups.suivante())
        for (const coup* m = coups.debut(); m != coups.fin(); ++m) {
            const coup c = *m;
            ++vus;
            if (compterNoeud()) return -1;
            const feuille f = noterFeuille(materielApres(p, somme, c));
            assert(f.valeur == evalStat(entrerCoup(p, c)));
            if (niveau == 0 && reflexionParCoup())
                ecrireReflexion(niveau + 1, f.valeur, c, meilleur.blancs, meilleur.noirs);
            if (meilleur.retenir(f.valeur, f.alea, c, 0)) return vus;
        }
    return vus;
}

// The same by the elements of generateur::profil: a move that takes
// nothing leaves the node's material, so a run of them is scored without
// its moves, and only the best, if it is one of them, is written at the
// end. Below the root only (the root's thinking lines name each move).
int feuillesComptees(position& p, int somme, choix& meilleur)
{
    generateur::profil pieces(&p);
    if (!pieces.rapide()) return feuillesEcrites(p, somme, 1, meilleur);
    const std::int16_t calme = scoreStatique(somme);
    int vus = 0;
    int caseMeilleure = -1, rangMeilleur = 0;  // the best, when it takes nothing: its piece's cell, its rank there
    while (pieces.suivante()) {
        int rang = 0;  // of the next move among its piece's
        for (const generateur::element* e = pieces.debut(); e != pieces.fin(); ++e) {
            if (e->nombre == 0) {
                ++vus;
                if (compterNoeud()) return -1;
                const feuille f = noterFeuille(materielApres(p, somme, e->c, pieces.piece(), e->prise));
                assert(f.valeur == evalStat(entrerCoup(p, e->c)));
                const bool coupe = meilleur.examiner(f.valeur, f.alea, [&] {
                    meilleur.c = e->c;
                    meilleur.indice = 0;
                    caseMeilleure = -1;
                });
                ++rang;
                if (coupe) return vus;
                continue;
            }
            for (int i = 0; i < e->nombre; ++i, ++rang) {
                ++vus;
                if (compterNoeud()) return -1;
                const bool coupe = meilleur.examiner(calme, tirerAlea(), [&] {
                    meilleur.indice = 0;
                    caseMeilleure = pieces.cellule();
                    rangMeilleur = rang;
                });
                if (coupe) {
                    meilleur.c = pieces.coupNumero(caseMeilleure, rangMeilleur);
                    return vus;
                }
            }
        }
    }
    if (caseMeilleure >= 0) meilleur.c = pieces.coupNumero(caseMeilleure, rangMeilleur);
    return vus;
}

// A node whose children are leaves (see chercherNoeud): each move is scored
// as the generator hands it over, from this node's material and the move,
// without making it; the moves after a cut-off are never generated. The
// fifty-move draw needs no move; mate and stalemate are known once the
// generator has handed none. In builds with assertions, the runs of
// feuillesComptees are checked against the written road at every node.
ORVANELLE_APLATIR void chercherAuDessusDesFeuilles(position& p, int somme, int niveau, std::int16_t alpha,
                                                   std::int16_t beta, ligneRecherche& sortie)
{
    if (cinquanteCoups(p)) return finirPartie('C', niveau, sortie);
    choix meilleur(p.trait != NOIR, alpha, beta, coup{});
    int vus;
    if (niveau > 0 && calmesComptes.load(std::memory_order_relaxed)) {
#ifndef NDEBUG
        const std::uint32_t alea = etatAlea;
        const std::uint64_t noeuds = etat.noeuds;
        choix ecrit = meilleur;
        const int vusEcrits = feuillesEcrites(p, somme, niveau, ecrit);
        const std::uint32_t aleaEcrit = etatAlea;
        const std::uint64_t noeudsEcrits = etat.noeuds;
        etatAlea = alea;
        etat.noeuds = noeuds;
#endif
        vus = feuillesComptees(p, somme, meilleur);
        assert(vus < 0 || vusEcrits < 0 ||
               (vus == vusEcrits && etatAlea == aleaEcrit && etat.noeuds == noeudsEcrits &&
                meilleur.blancs == ecrit.blancs && meilleur.noirs == ecrit.noirs && meilleur.alea == ecrit.alea &&
                meilleur.c == ecrit.c));
    } else {
        vus = feuillesEcrites(p, somme, niveau, meilleur);
    }
    if (vus < 0) return;
    if (vus == 0) {
        p.nbPossibles = 0;
        return finirPartie(resultat(p), niveau, sortie);
    }
    assert(meilleur.indice == 0);
    sortie.fin = niveau + 1;
    meilleur.rendre(niveau, sortie);
}

}  // namespace

void reglerCalmesComptes(bool actif) { calmesComptes.store(actif, std::memory_order_relaxed); }

namespace {

// One node of the search, its line written into sortie (see alphabeta); somme
// is p's material, carried down from the root move by move. The node
// generates into its own position p, passed by value so that the parent's
// entrerCoup builds it in place. Each node keeps two child lines and fills
// the one that is not the best so far, so a child's line is copied once,
// when the node returns it.
void chercherNoeud(position p, int somme, int profondeur, int niveau, std::int16_t alpha, std::int16_t beta,
                   ligneRecherche& sortie)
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

    if (niveau + 1 == profondeur) return chercherAuDessusDesFeuilles(p, somme, niveau, alpha, beta, sortie);

    listeCoups coups;
    chercherCoups(&p, 0, coups);
    const char fin = resultat(p);
    if (fin >= 'A' && fin <= 'Z') return finirPartie(fin, niveau, sortie);

    choix meilleur(p.trait != NOIR, alpha, beta, coups.coups[0]);
    ligneRecherche enfants[2];  // meilleur.indice says which holds the best line so far
    for (const coup c : coups) {
        const int libre = meilleur.indice == 0 ? 1 : 0;
        ligneRecherche& v = enfants[libre];
        const int apres = materielApres(p, somme, c);
        if (meilleur.blanc)
            chercherNoeud(entrerCoup(p, c), apres, profondeur, niveau + 1,
                          alpha > meilleur.blancs ? alpha : meilleur.blancs, beta, v);
        else
            chercherNoeud(entrerCoup(p, c), apres, profondeur, niveau + 1, alpha,
                          beta < meilleur.noirs ? beta : meilleur.noirs, v);
        if (etat.interrompue) return;
        if (niveau == 0 && reflexionParCoup())
            ecrireReflexion(profondeur, v.valeur, c, meilleur.blancs, meilleur.noirs);
        if (meilleur.retenir(v.valeur, v.alea, c, libre)) break;
    }
    // Scores below the root stay strictly inside the window, so the first
    // move always becomes the best.
    assert(meilleur.indice >= 0);
    if (meilleur.indice < 0) return;
    const ligneRecherche& l = enfants[meilleur.indice];
    for (int i = niveau + 1; i < l.fin; ++i) sortie.coups[i] = l.coups[i];
    sortie.fin = l.fin;
    meilleur.rendre(niveau, sortie);
}

}  // namespace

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
    chercherNoeud(p, materiel(p), profondeur, niveau, alpha, beta, l);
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

// Clears enRecherche when the search thread's body ends, whichever way.
struct finDeRecherche {
    ~finDeRecherche() { enRecherche = 0; }
};

// Waits until the dispatcher asks for the move or for the end: what an
// infinite search does once its iterations are done.
void attendreSignal()
{
    std::unique_lock<std::mutex> verrou(verrouSignal);
    signalRecherche.wait(verrou, [] { return coupImmediat.load() || arretDemande.load(); });
}

// Writes the analysis line of a finished iteration: depth, score, centiseconds
// since the analysis began, alphabeta calls so far, then the line's moves.
void ecrireAnalyse(int profondeur, const variante& v, instant debut)
{
    const long centiemes = static_cast<long>(ecart(debut, lireHorloge()) * 100.0f);
    char tete[96];
    std::snprintf(tete, sizeof tete, "%d %d %ld %llu", profondeur, v.pos.valeur, centiemes,
                  static_cast<unsigned long long>(etat.noeuds));
    ecrireEcran(tete + texteLigne(v.ligne, v.longueur) + "\n");
}

// Returns a score from White's side as UCI gives it from the side to move's:
// "cp S", or "mate N" with N in moves, negative when the side to move is mated.
std::string scoreUci(int valeur, int trait)
{
    const int pourLeTrait = valeur * trait;
    const int distance = SCORE_MAT - (pourLeTrait < 0 ? -pourLeTrait : pourLeTrait);
    if (distance > LONGUEUR_LIGNE) return "cp " + std::to_string(pourLeTrait);
    const int coups = (distance + 1) / 2;
    return "mate " + std::to_string(pourLeTrait > 0 ? coups : -coups);
}

// Sends the UCI line of a finished iteration: depth, score, alphabeta calls,
// milliseconds since the search began, calls per second, the line's moves.
void envoyerInfoUci(int profondeur, const variante& v, int trait, instant debut)
{
    const long long ms = static_cast<long long>(ecart(debut, lireHorloge()) * 1000.0f);
    const unsigned long long noeuds = etat.noeuds;
    const unsigned long long nps = ms > 0 ? noeuds * 1000ull / static_cast<unsigned long long>(ms) : noeuds;
    std::string ligne = "info depth " + std::to_string(profondeur) + " score " + scoreUci(v.pos.valeur, trait) +
                        " nodes " + std::to_string(noeuds) + " time " + std::to_string(ms) + " nps " +
                        std::to_string(nps) + " pv";
    envoi(ligne + texteLigne(v.ligne, v.longueur));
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

// Sends the UCI answer to "go": the first move of the last finished
// iteration; the first legal move when the search gave none (the rules end
// the game there, a fifty-move position say, but the interface asks for a
// move); "0000" when there is no legal move.
void envoyerMeilleurCoupUci(const position& racine, int trouvee)
{
    coup c{};
    if (trouvee && mvprov.longueur > 0)
        c = mvprov.ligne[0];
    else if (!premierCoupLegal(racine, c))
        return envoi("bestmove 0000");
    envoi("bestmove " + texteCoup(c));
}

}  // namespace

// Between iterations only the budget is looked at, so the last iteration may
// run past it; but an iteration still running when the engine's own clock is
// about to run out, or when the interface asks for the move now, stops, and
// the move of the previous one is played. An analysis runs iterations 1 to 20
// and writes one line for each, while thinking lines are wanted. A UCI search
// plays nothing on the game: it sends its line after each iteration and its
// move as "bestmove"; an infinite one waits for "stop" before it does.
void rechercher(position* p)
{
    finDeRecherche fin;
    const instant debut = lireHorloge();
    const butRecherche but = etat.but;
    const bool analyse = but == butRecherche::analyser;
    const bool uci = but == butRecherche::uci;
    const bool attendre = analyse || (uci && etat.infinie);
    position racine;
    float budget;
    float reserve;
    bool terminee;
    {
        std::lock_guard<std::mutex> garde(verrouPartie);
        racine = *p;
        budget = allouer(cad, enCours.temps);
        reserve = enCours.temps;
        const bool avecTrait = racine.trait == BLANC || racine.trait == NOIR;
        if (!avecTrait && !uci) return;  // no side to move: nothing to play
        listeCoups bloc;
        position essai = racine;
        if (avecTrait) chercherCoups(&essai, 0, bloc);
        if (uci) {
            terminee = essai.nbPossibles == 0;
        } else {
            const std::string ligne = ligneFinDePartie(essai, positionsJouees());
            terminee = !ligne.empty();
            if (terminee && !analyse && !arretDemande.load()) envoi(ligne);  // say so, play nothing
        }
    }
    if (terminee) {
        if (!uci) return;
        if (etat.infinie) attendreSignal();
        if (!arretDemande.load()) envoi("bestmove 0000");
        return;
    }

    // the rest of etat was reset when the search was started
    etat.debutLimite = debut;
    etat.limite = reserve - (0.1f + 0.1f * reserve);
    etat.limiteHorloge = !attendre;

    int trouvee = 0;
    for (int i = 1;; ++i) {
        int profondeurMax = LONGUEUR_LIGNE;
        if (!analyse) {
            std::lock_guard<std::mutex> garde(verrouPartie);
            profondeurMax = borneProfondeur(prof_max);
        }
        if (i > profondeurMax) break;
        etat.iterationFinie = trouvee != 0 && !analyse;
        variante v = alphabeta(racine, i, 0, -SCORE_MAT, SCORE_MAT);
        if (etat.interrompue) break;
        mvprov = v;
        trouvee = 1;
        if (analyse) {
            if (verb.load()) ecrireAnalyse(i, v, debut);
            continue;
        }
        if (uci) envoyerInfoUci(i, v, racine.trait, debut);
        if (coupImmediat.load()) break;
        if (attendre) continue;
        std::lock_guard<std::mutex> garde(verrouPartie);
        if (alarme(debut, budget)) break;
    }
    if (analyse) return;
    if (uci) {
        if (attendre && !etat.interrompue && !etat.surFilPrincipal) attendreSignal();
        if (!arretDemande.load()) envoyerMeilleurCoupUci(racine, trouvee);
        return;
    }

    std::lock_guard<std::mutex> garde(verrouPartie);
    if (arretDemande.load() || !trouvee || mvprov.longueur == 0) return;
    if (etat.interrompue || coupImmediat.load()) alarme(debut, budget);
    const coup c = mvprov.ligne[0];
    *p = entrerCoup(*p, c);
    noterPosition(*p);
    position apres = *p;
    listeCoups coups;
    chercherCoups(&apres, 0, coups);
    const std::string ligne = ligneFinDePartie(apres, positionsJouees());
    afficherPosition(*p, 0);
    if (ligne.empty())
        envoi("move " + texteCoup(c));
    else
        envoiLignes({"move " + texteCoup(c), ligne});  // the result leaves with the move
}

// ---------------------------------------------------------------- control

gardeLecture::gardeLecture() : verrou_(verrouPartie) { ++verrousDetenus; }
gardeLecture::~gardeLecture() { --verrousDetenus; }
gardeJeu::gardeJeu() : verrou_(verrouPartie) { ++verrousDetenus; }
gardeJeu::~gardeJeu()
{
    if (verrou_.owns_lock()) --verrousDetenus;
}

gardeLecture lirePartie()
{
    assert(verrousDetenus == 0);  // the game lock is not recursive
    return gardeLecture();
}

namespace {

// Raises a flag the search polls and wakes it if it waits for one.
void signaler(std::atomic<int>& drapeau)
{
    std::lock_guard<std::mutex> verrou(verrouSignal);
    drapeau = 1;
    signalRecherche.notify_all();
}

}  // namespace

gardeJeu arreterRecherche(bool avecCoup)
{
    assert(verrousDetenus == 0);  // the thread may wait for the lock to end
    if (filRecherche.joinable()) {
        signaler(avecCoup ? coupImmediat : arretDemande);
        filRecherche.join();
    }
    arretDemande = 0;
    coupImmediat = 0;
    return gardeJeu();
}

void demarrerRecherche(gardeJeu&& garde, butRecherche but, bool infinie)
{
    etat = etatRecherche{};
    etat.but = but;
    etat.infinie = infinie;
    arretDemande = 0;
    coupImmediat = 0;
    enRecherche = 1;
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
        etat.surFilPrincipal = true;
    }
    garde.verrou_.unlock();
    --verrousDetenus;
    if (!lance) rechercher(&enCours.courante);
}

void jouerMaintenant()
{
    if (enRecherche.load() && etat.but != butRecherche::analyser) signaler(coupImmediat);
}

bool rechercheEnCours() { return enRecherche.load() != 0; }

bool analyseAReprendre()
{
    return !enRecherche.load() && etat.surFilPrincipal && etat.arreteParEntree;
}

std::uint64_t noeudsRecherche() { return etat.noeuds; }

void remettreNoeuds() { etat = etatRecherche{}; }

// ---------------------------------------------------------------- random

void semerAlea(std::uint32_t graine) { etatAlea = graine; }

// The classic linear congruential sequence (the one the C standard gives as
// its example).
std::int16_t tirerAlea()
{
    etatAlea = etatAlea * 1103515245u + 12345u;
    return static_cast<std::int16_t>((etatAlea / 65536u) % 32768u);
}
