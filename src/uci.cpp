// uci.cpp: the UCI front end: the table of the commands of a session whose
// first command is "uci", the table of its options, and the reports of its
// searches (info lines and bestmove).
//
// The position lives in enCours.courante as under xboard; "go" hands it to the
// search with the limits it names, and the search answers "bestmove". A
// command that changes the position, or ends the engine, first stops a
// running search, which then still sends its "bestmove": each "go" gets
// exactly one. Words are separated by any run of spaces and tabs.
#include "uci.hpp"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "parallele.hpp"
#include "partie.hpp"
#include "protocole.hpp"
#include "recherche.hpp"
#include "regles.hpp"
#include "sortie.hpp"
#include "temps.hpp"

namespace {

// ---- the options

// The options' values, set to OPTIONS' defaults as the engine starts
// (reinitialiserUci).
struct reglagesUci {
    int surcout;     // Move Overhead: milliseconds kept back for the interface, per move
    bool reflexion;  // Ponder: the interface may send "go ponder"
};
reglagesUci reglages;

// One option as "uci" lists it and "setoption" sets it: a spin (a whole
// number from min to max) or a check (true or false, 1 or 0 here).
struct optionUci {
    const char* nom;
    const char* type;
    int defaut;
    int min;
    int max;
    void (*regler)(int valeur);
};

constexpr optionUci OPTIONS[] = {
    {"Move Overhead", "spin", 100, 0, 5000, [](int v) { reglages.surcout = v; }},
    {"Ponder", "check", 0, 0, 1, [](int v) { reglages.reflexion = v != 0; }},
    {"Threads", "spin", 1, 1, FILS_MAX, [](int v) { reglerFils(v); }},
};

// Returns the line "uci" lists an option with.
std::string ligneOption(const optionUci& o)
{
    std::string l = std::string("option name ") + o.nom + " type " + o.type + " default ";
    if (std::string(o.type) == "check") return l + (o.defaut ? "true" : "false");
    return l + std::to_string(o.defaut) + " min " + std::to_string(o.min) + " max " + std::to_string(o.max);
}

// Returns a word in lower case.
std::string minuscules(std::string mot)
{
    for (char& c : mot) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return mot;
}

// Returns the words from index debut to fin (excluded) joined by single spaces.
std::string joindre(const std::vector<std::string>& m, std::size_t debut, std::size_t fin)
{
    std::string t;
    for (std::size_t i = debut; i < fin && i < m.size(); ++i) t += (t.empty() ? "" : " ") + m[i];
    return t;
}

// ---- the interface's own time per move
//
// An interface charges a move more than the search takes: the pipes, its own
// work between the engine's "bestmove" and the clock it stops. The clocks it
// sends on two successive moves of the engine tell how much: the clock before
// the first, plus its increment, less the clock before the second, is what
// the interface charged; less the time from "go" (or "ponderhit") to
// "bestmove", it is the interface's own share. Its running mean is kept back
// with the Move Overhead on every move.

// A move on the engine's clock, as it was asked for and answered.
struct coupSurHorloge {
    bool horloge = false;    // its "go" gave the side to move's clock
    bool anticipe = false;   // pondering, no ponderhit yet: not the interface's clock
    bool fini = false;       // its bestmove was sent as the move played
    int cote = 0;            // 0 White, 1 Black
    int temps = 0;           // the clock and increment it was given, milliseconds
    int increment = 0;
    instant debut{};         // when the clock began to run for it: "go" or "ponderhit"
    instant fin{};           // when its bestmove was sent
};

constexpr int DELAI_MAX = 1000;  // milliseconds: a larger share is a pause, not the interface's way

struct suiviInterface {
    coupSurHorloge dernier{};  // the move the engine is on, or last was
    double delai = 0.0;        // milliseconds, the running mean of the interface's share
    bool mesure = false;       // delai holds a measure
};
std::mutex verrouSuivi;  // the search thread notes its bestmove, the main thread its go
suiviInterface suivi;

// Takes the measure a new "go" on a clock gives, and notes that move.
void noterGo(int cote, int temps, int increment, bool anticipe)
{
    std::lock_guard<std::mutex> verrou(verrouSuivi);
    const coupSurHorloge& a = suivi.dernier;
    if (a.horloge && a.fini && temps >= 0 && a.cote == cote) {
        const double facture = static_cast<double>(a.temps) + a.increment - temps;  // a new period gives < 0
        const double pris = 1000.0 * ecart(a.debut, a.fin);
        if (facture >= 0.0) {
            const double part = std::clamp(facture - pris, 0.0, static_cast<double>(DELAI_MAX));
            suivi.delai = suivi.mesure ? suivi.delai + (part - suivi.delai) / 4.0 : part;
            suivi.mesure = true;
        }
    }
    suivi.dernier = coupSurHorloge{temps >= 0, anticipe, false, cote, temps, increment, lireHorloge(), {}};
}

// ponderhit: the interface's clock runs from now.
void noterFinAnticipation()
{
    std::lock_guard<std::mutex> verrou(verrouSuivi);
    if (!suivi.dernier.anticipe) return;
    suivi.dernier.anticipe = false;
    suivi.dernier.debut = lireHorloge();
}

// The bestmove is sent: the move is over, unless it was a ponder stopped
// before ponderhit (the interface plays no such move).
void noterMeilleurCoup()
{
    std::lock_guard<std::mutex> verrou(verrouSuivi);
    suivi.dernier.fini = !suivi.dernier.anticipe;
    suivi.dernier.fin = lireHorloge();
}

// Milliseconds kept back on a move: the Move Overhead and the interface's
// own share.
int margeParCoup()
{
    std::lock_guard<std::mutex> verrou(verrouSuivi);
    return reglages.surcout + static_cast<int>(suivi.delai + 0.5);
}

// ---- what the searches report

// Returns a score from White's side as UCI gives it from the side to move's:
// "cp S", or "mate N" with N in moves, negative when the side to move is mated.
std::string scoreUci(int valeur, int trait)
{
    const int pourLeTrait = valeur * trait;
    if (!estScoreDeMat(pourLeTrait)) return "cp " + std::to_string(pourLeTrait);
    return "mate " + std::to_string(coupsAvantMat(pourLeTrait));
}

// Sends the line of a finished iteration (or, at the end, the whole
// search's totals with that iteration's depth and line): depth, score,
// alphabeta calls, milliseconds since the search began, calls per second
// (from microseconds), the line's moves.
void envoyerInfo(const iterationFinie& i)
{
    const double secondes = i.secondes;
    const long long ms = static_cast<long long>(secondes * 1000.0);
    const unsigned long long noeuds = i.noeuds;
    const long long micro = static_cast<long long>(secondes * 1e6);
    const unsigned long long nps = micro > 0 ? static_cast<unsigned long long>(noeuds * 1e6 / micro) : noeuds;
    std::string ligne = "info depth " + std::to_string(i.profondeur) + " score " +
                        scoreUci(i.ligne.pos.valeur, i.trait) + " nodes " + std::to_string(noeuds) + " time " +
                        std::to_string(ms) + " nps " + std::to_string(nps) + " pv";
    envoi(ligne + texteLigne(i.ligne.ligne, i.ligne.longueur));
}

// Sends the answer to "go": the move found, with the reply the line expects
// when it has one; "(none)" when there is no move, as interfaces expect it
// (some take the null move "0000" for an illegal one).
void envoyerMeilleurCoup(const coup* ligne, int longueur)
{
    noterMeilleurCoup();
    if (longueur == 0) return envoi("bestmove (none)");
    std::string t = "bestmove " + texteCoup(ligne[0]);
    if (longueur >= 2) t += " ponder " + texteCoup(ligne[1]);
    envoi(t);
}

// The answer to "go" when the game is over at the root: the score of the
// position (mated, or drawn), then "bestmove (none)".
void envoyerAucunCoup(char issue)
{
    const bool mat = issue == 'B' || issue == 'N';
    envoiLignes({std::string("info depth 0 score ") + (mat ? "mate 0" : "cp 0"), "bestmove (none)"});
}

// Seconds "go" waits to answer "bestmove (none)" when the game is over at the
// root, unless "stop" or another command comes. GNOME Chess asks for the
// engine's move after the person's move has ended the game, and takes an
// answer that comes before it has ended the game on its side for an
// illegal move ("The computer player is confused"): 4 of 8 games answered
// at once, 1 of 12 half a second later.
constexpr float ATTENTE_SI_FINIE = 0.5f;

// ---- "position"

// Returns the legal move of p whose text is mot (its promotion letter in
// either case), or false.
bool coupNomme(position p, const std::string& mot, coup& c)
{
    listeCoups bloc;
    chercherCoups(&p, 0, bloc);
    const std::string texte = minuscules(mot);
    for (int i = 0; i < p.nbPossibles; ++i)
        if (texteCoup(p.possibles[i]) == texte) {
            c = p.possibles[i];
            return true;
        }
    return false;
}

// Returns why a FEN text cannot be played from, or "" when it can: eight
// ranks of eight squares, a side to move, one king of each colour, no pawn on
// the first or last rank, and the side not to move not in check. The other
// fields are read leniently, as under xboard.
std::string defautDeFen(const std::string& fen)
{
    const std::vector<std::string> champs = mots(fen);
    if (champs.size() < 2) return "no side to move";
    int rangee = 0, rois[2] = {0, 0};
    std::string ligne;
    for (std::size_t i = 0; i <= champs[0].size(); ++i) {
        const char c = i < champs[0].size() ? champs[0][i] : '/';
        if (c != '/') {
            ligne += c;
            continue;
        }
        int cases = 0;
        for (const char x : ligne) {
            if (x >= '1' && x <= '8') cases += x - '0';
            else if (std::string("pnbrqkPNBRQK").find(x) != std::string::npos) ++cases;
            else return std::string("no piece '") + x + "'";
            if (x == 'K') ++rois[0];
            if (x == 'k') ++rois[1];
            if ((x == 'p' || x == 'P') && (rangee == 0 || rangee == 7)) return "a pawn on the first or last rank";
        }
        if (cases != 8) return "rank " + std::to_string(8 - rangee) + " of " + std::to_string(cases) + " squares";
        ++rangee;
        ligne.clear();
    }
    if (rangee != 8) return std::to_string(rangee) + " ranks";
    if (champs[1] != "w" && champs[1] != "b") return "side to move '" + champs[1] + "'";
    if (rois[0] != 1 || rois[1] != 1) return "not one king of each colour";
    const position p = convFENSansJournal(fen.c_str());
    const caseEchiquier roi = trouverPiece(p, static_cast<std::int16_t>(-p.trait * ROI));
    if (verifierCase(p, &roi, p.trait)) return "the side not to move is in check";
    return "";
}

// "position startpos|fen FEN [moves m1 m2 ...]": the position read by the FEN
// reader, then each move made while it is legal where it is played; the
// first that is not stops the list, and an info line says which. A FEN that
// cannot be played from leaves the position as it was; words where "moves"
// should be are passed over; an info line says so.
void positionner(const std::string& reste)
{
    const std::vector<std::string> m = mots(reste);
    const std::string genre = m.empty() ? "" : m[0];
    std::size_t i = 1;
    std::string fen;
    if (genre == "startpos") {
        fen = FEN_DEPART;
    } else if (genre == "fen") {
        while (i < m.size() && m[i] != "moves" && i <= 6) fen += (fen.empty() ? "" : " ") + m[i++];
        const std::string defaut = defautDeFen(fen);
        if (!defaut.empty())
            return envoi("info string fen \"" + fen + "\" cannot be played from (" + defaut +
                         "): the position stays as it was");
    } else {
        envoi("info string position needs startpos or fen, not \"" + genre + "\"");
        return;
    }
    std::size_t debutCoups = i;
    while (debutCoups < m.size() && m[debutCoups] != "moves") ++debutCoups;
    if (debutCoups > i) envoi("info string \"" + joindre(m, i, debutCoups) + "\" passed over: no \"moves\" before it");
    position p = convFEN(fen.c_str());
    initHistorique(p);
    for (std::size_t k = debutCoups + 1; k < m.size(); ++k) {
        coup c;
        if (!coupNomme(p, m[k], c)) {
            envoi("info string illegal move " + m[k] + " ignored, with the moves after it");
            break;
        }
        p = entrerCoup(p, c);
        p.possibles = nullptr;
        p.nbPossibles = 0;
        noterPosition(p);
    }
    enCours.courante = p;
}

// ---- "go"

// The words of a "go".
struct motsGo {
    int temps[2] = {-1, -1};      // wtime, btime: milliseconds, -1 when not given
    int increment[2] = {0, 0};    // winc, binc
    int parPeriode = 0;           // movestogo
    int tempsFixe = -1;           // movetime
    int profondeur = 0;           // depth
    long long noeuds = 0;         // nodes
    int mat = 0;                  // mate
    bool infinie = false;
    bool anticipee = false;       // ponder
    std::vector<std::string> racine;  // searchmoves
};

// Reads the words of a "go"; words it does not know are passed over. Every
// number is bounded as it is read, before any arithmetic: from 0 to the
// largest int (times, counts), and a depth or a mate to the deepest the
// engine searches (a mate in more moves than that cannot be found).
motsGo lireGo(const std::string& reste)
{
    static const std::vector<std::string> CLES = {"wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes",
                                                  "mate", "movetime", "infinite", "ponder", "searchmoves"};
    motsGo g;
    const std::vector<std::string> m = mots(reste);
    for (std::size_t i = 0; i < m.size(); ++i) {
        const std::string suivant = i + 1 < m.size() ? m[i + 1] : "";
        const int n = std::max(0, lireEntier(suivant));
        const int plis = std::min(n, LONGUEUR_LIGNE);
        if (m[i] == "wtime") g.temps[0] = n;
        else if (m[i] == "btime") g.temps[1] = n;
        else if (m[i] == "winc") g.increment[0] = n;
        else if (m[i] == "binc") g.increment[1] = n;
        else if (m[i] == "movestogo") g.parPeriode = n;
        else if (m[i] == "movetime") g.tempsFixe = n;
        else if (m[i] == "depth") g.profondeur = plis;
        else if (m[i] == "nodes") g.noeuds = n;
        else if (m[i] == "mate") g.mat = plis;
        else if (m[i] == "infinite") g.infinie = true;
        else if (m[i] == "ponder") g.anticipee = true;
        else if (m[i] == "searchmoves")
            while (i + 1 < m.size() && std::find(CLES.begin(), CLES.end(), m[i + 1]) == CLES.end())
                g.racine.push_back(m[++i]);
    }
    return g;
}

// The search of a "go". A clock (wtime/btime) or "movetime" limits it in time
// and not in depth (to the deepest the engine searches): on a clock (less
// the Move Overhead and the interface's own share for the moves to come), no
// iteration starts past the soft limit or when it would likely end past the
// hard one, and one root move is given after depth 1; with "movetime" the
// search goes on up to the time less the Move Overhead. "depth" bounds it, alone exactly; "nodes" ends it at that count
// and "mate" once such a mate is found (alone, it searches as deep as that
// mate needs); "infinite" to the deepest, then waits for "stop"; "ponder" as
// an infinite search until ponderhit brings the rest. A "go" with none of
// them searches to the depth "new" sets under xboard.
demandeRecherche demandeGo(const motsGo& g)
{
    const int cote = enCours.courante.trait == NOIR ? 1 : 0;
    limitesRecherche l{};
    const bool horloge = g.temps[cote] >= 0;
    if (g.tempsFixe >= 0) {
        l.limite = l.budget = static_cast<float>(std::max(0, g.tempsFixe - reglages.surcout)) / 1000.0f;
    } else if (horloge) {
        const tempsDuCoup t = tempsSurHorloge(g.temps[cote], g.increment[cote], g.parPeriode, margeParCoup());
        l.budget = t.souple;
        l.limite = t.dur;
        l.prevoir = true;
        l.seulCoupImmediat = true;
    }
    l.noeuds = static_cast<std::uint64_t>(g.noeuds);
    l.attenteSiFinie = ATTENTE_SI_FINIE;
    l.mat = g.mat;
    const bool limitee = g.tempsFixe >= 0 || horloge || g.noeuds > 0 || g.infinie || g.anticipee;
    if (g.profondeur > 0)
        l.profondeur = borneProfondeur(g.profondeur);
    else if (g.mat > 0 && !limitee)
        l.profondeur = borneProfondeur(2 * g.mat);  // a mate in n stands n moves deep
    else if (!limitee)
        l.profondeur = PROFONDEUR_DEFAUT;
    demandeRecherche d{};
    d.but = butRecherche::proposer;
    d.rapport = rapportRecherche{.iteration = envoyerInfo,
                                 .coupPropose = envoyerMeilleurCoup,
                                 .partieFinie = envoyerAucunCoup,
                                 .bilan = envoyerInfo};
    for (const std::string& t : g.racine) {
        coup c;
        if (coupNomme(enCours.courante, t, c)) d.racine.push_back(c);
    }
    if (!g.racine.empty() && d.racine.empty()) envoi("info string no legal move among searchmoves: all searched");
    if (g.infinie) {
        l.budget = l.limite = SANS_LIMITE;
        l.prevoir = false;
        l.attendreFin = true;
    }
    d.limites = l;
    if (g.anticipee) {
        d.anticipee = true;
        d.apresAnticipation = l;
        d.limites.budget = d.limites.limite = SANS_LIMITE;
        d.limites.prevoir = false;
        d.limites.attendreFin = true;
    }
    return d;
}

// ---- the commands, in the order of the table below

void cmdUci(contexte&)
{
    std::vector<std::string> lignes = {std::string("id name ") + NOM_VERSION, "id author the Orvanelle developers"};
    for (const optionUci& o : OPTIONS) lignes.push_back(ligneOption(o));
    lignes.push_back("uciok");
    envoiLignes(lignes);
}

void cmdIsready(contexte&) { envoi("readyok"); }

void cmdUcinewgame(contexte&)
{
    enCours.courante = convFENSansJournal(FEN_DEPART);
    initHistorique(enCours.courante);
}

void cmdPosition(contexte& c) { positionner(c.reste); }

void cmdGo(contexte& c)
{
    const motsGo g = lireGo(c.reste);
    const int cote = enCours.courante.trait == NOIR ? 1 : 0;
    noterGo(cote, g.temps[cote], g.increment[cote], g.anticipee);
    demarrerRecherche(std::move(*c.garde), demandeGo(g));
}

void cmdStop(contexte&) { jouerMaintenant(); }

void cmdPonderhit(contexte&)
{
    noterFinAnticipation();
    finirAnticipation();
}

void cmdQuit(contexte& c) { quitter(c.continuer); }

// "setoption name NAME [value VALUE]": the name's words up to "value", in
// any letter case. A value that is no whole number in the option's range
// (trailing text, a fraction, none at all) gets an info line, and the option
// keeps its value.
void cmdSetoption(contexte& c)
{
    const std::vector<std::string> m = mots(c.reste);
    const auto valeur = std::find(m.begin(), m.end(), "value");
    const std::size_t finNom = static_cast<std::size_t>(valeur - m.begin());
    const std::string nom = m.empty() || m[0] != "name" ? "" : joindre(m, 1, finNom);
    const std::string texte = valeur == m.end() ? "" : joindre(m, finNom + 1, m.size());
    for (const optionUci& o : OPTIONS) {
        if (minuscules(nom) != minuscules(o.nom)) continue;
        const std::string v = minuscules(texte);
        if (std::string(o.type) == "check") {
            if (v != "true" && v != "false") return envoi("info string " + std::string(o.nom) + " wants true or false");
            return o.regler(v == "true");
        }
        const int n = lireEntier(texte);
        if (!estEntier(texte) || n < o.min || n > o.max)
            return envoi("info string " + std::string(o.nom) + " wants a whole number from " + std::to_string(o.min) +
                         " to " + std::to_string(o.max) + ", not \"" + texte + "\": it keeps its value");
        return o.regler(n);
    }
    envoi("info string no option \"" + nom + "\"");
}

// "debug", "register": nothing to register, nothing more to say.
void cmdRien(contexte&) {}

// The command words in the order they are tried.
constexpr commande COMMANDES[] = {
    {"uci", genreCommande::libre, cmdUci},
    {"isready", genreCommande::libre, cmdIsready},
    {"ucinewgame", genreCommande::jeu, cmdUcinewgame},
    {"position", genreCommande::jeu, cmdPosition},
    {"go", genreCommande::jeu, cmdGo},
    {"stop", genreCommande::libre, cmdStop},
    {"ponderhit", genreCommande::libre, cmdPonderhit},
    {"quit", genreCommande::jeu, cmdQuit},
    {"setoption", genreCommande::aCote, cmdSetoption},
    {"debug", genreCommande::libre, cmdRien},
    {"register", genreCommande::libre, cmdRien},
};

// Any other word.
void inconnu(const std::string& mot, contexte&) { envoi("info string unknown command " + mot); }

constexpr frontal UCI{COMMANDES, nullptr, inconnu, nullptr, nullptr, true};

}  // namespace

const frontal& frontalUci() { return UCI; }

void reinitialiserUci()
{
    for (const optionUci& o : OPTIONS) o.regler(o.defaut);
    std::lock_guard<std::mutex> verrou(verrouSuivi);
    suivi = suiviInterface{};
}
