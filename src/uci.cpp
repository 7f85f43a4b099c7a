// uci.cpp: the UCI front end: the table of the commands of a session whose
// first command is "uci", on the same game, rules, search and log as the
// xboard one, and the reports of its searches (info lines and bestmove).
//
// The position lives in enCours.courante as under xboard; "go" hands it to the
// search with the limits it names, and the search answers "bestmove". A
// command that changes the position first stops a running search, which then
// still sends its "bestmove": each "go" gets exactly one.
#include "uci.hpp"

#include <cctype>
#include <vector>

#include "partie.hpp"
#include "protocole.hpp"
#include "recherche.hpp"
#include "sortie.hpp"
#include "temps.hpp"

namespace {

// The clock of a search that no time limits: some thirty years.
constexpr float TEMPS_ILLIMITE = 1e9f;

// Returns a word in lower case.
std::string minuscules(std::string mot)
{
    for (char& c : mot) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return mot;
}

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

// ---- what the searches report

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

// Sends the line of a finished iteration: depth, score, alphabeta calls,
// milliseconds since the search began, calls per second, the line's moves.
void envoyerInfo(const iterationFinie& i)
{
    const long long ms = static_cast<long long>(i.secondes * 1000.0f);
    const unsigned long long noeuds = i.noeuds;
    const unsigned long long nps = ms > 0 ? noeuds * 1000ull / static_cast<unsigned long long>(ms) : noeuds;
    std::string ligne = "info depth " + std::to_string(i.profondeur) + " score " +
                        scoreUci(i.ligne.pos.valeur, i.trait) + " nodes " + std::to_string(noeuds) + " time " +
                        std::to_string(ms) + " nps " + std::to_string(nps) + " pv";
    envoi(ligne + texteLigne(i.ligne.ligne, i.ligne.longueur));
}

// Sends the answer to "go": the move found, "0000" when there is none.
void envoyerMeilleurCoup(bool trouve, coup c) { envoi(trouve ? "bestmove " + texteCoup(c) : "bestmove 0000"); }

// The answer to "go" when the game is over at the root.
void envoyerAucunCoup(char) { envoi("bestmove 0000"); }

// ---- "position" and "go"

// "position startpos|fen FEN [moves m1 m2 ...]": the position read by the FEN
// reader, then each move made while it is legal where it is played; the
// first that is not stops the list, and an info line says which.
void positionner(const std::string& reste)
{
    const std::vector<std::string> m = mots(reste);
    const std::string genre = m.empty() ? "" : m[0];
    std::string fen;
    std::size_t i = 1;
    if (genre == "startpos") {
        fen = FEN_DEPART;
    } else if (genre == "fen") {
        for (; i < m.size() && m[i] != "moves"; ++i) fen += (fen.empty() ? "" : " ") + m[i];
    } else {
        envoi("info string position needs startpos or fen, not \"" + genre + "\"");
        return;
    }
    position p = convFEN(fen.c_str());
    initHistorique(p);
    if (i < m.size() && m[i] == "moves") ++i;
    for (; i < m.size(); ++i) {
        coup c;
        if (!coupNomme(p, m[i], c)) {
            envoi("info string illegal move " + m[i] + " ignored, with the moves after it");
            break;
        }
        p = entrerCoup(p, c);
        p.possibles = nullptr;
        p.nbPossibles = 0;
        noterPosition(p);
    }
    enCours.courante = p;
}

// The limits of a "go", as read from its words.
struct limitesGo {
    int temps[2] = {-1, -1};  // wtime, btime: milliseconds, -1 when not given
    int parPeriode = 0;       // movestogo
    int tempsFixe = -1;       // movetime
    int profondeur = -1;      // depth
    bool infinie = false;
};

// Reads the words of a "go"; words it does not use are passed over.
limitesGo lireGo(const std::string& reste)
{
    limitesGo l;
    const std::vector<std::string> m = mots(reste);
    for (std::size_t i = 0; i < m.size(); ++i) {
        const std::string suivant = i + 1 < m.size() ? m[i + 1] : "";
        if (m[i] == "wtime") l.temps[0] = lireEntier(suivant);
        else if (m[i] == "btime") l.temps[1] = lireEntier(suivant);
        else if (m[i] == "movestogo") l.parPeriode = lireEntier(suivant);
        else if (m[i] == "movetime") l.tempsFixe = lireEntier(suivant);
        else if (m[i] == "depth") l.profondeur = lireEntier(suivant);
        else if (m[i] == "infinite") l.infinie = true;
    }
    return l;
}

// The search of a "go": the side to move's clock shared over the moves to go
// as under xboard, a fixed time per move as "st" gives one, a depth bounded as
// "sd" bounds it, else the depth "new" sets under xboard (the budget only
// decides between iterations, and the next one can take many times the last,
// so a clock alone would not keep a search short); an infinite one searches
// to depth 20 and waits for "stop".
demandeRecherche demandeGo(const limitesGo& l)
{
    const int tempsDuTrait = l.temps[enCours.courante.trait == NOIR ? 1 : 0];
    cadence c{0, 0, 0};
    float temps = TEMPS_ILLIMITE;
    if (l.tempsFixe >= 0) {
        c = cadence{l.tempsFixe / 1000, 0, 1};
        temps = static_cast<float>(l.tempsFixe) / 1000.0f;
    } else if (tempsDuTrait >= 0) {
        c = cadence{0, 0, l.parPeriode > 0 ? l.parPeriode : 0};
        temps = static_cast<float>(tempsDuTrait) / 1000.0f;
    }
    const int profondeur = l.profondeur > 0 ? borneProfondeur(l.profondeur)
                                            : (l.infinie ? LONGUEUR_LIGNE : PROFONDEUR_DEFAUT);
    const limitesRecherche limites = l.infinie ? limitesRecherche{profondeur, SANS_LIMITE, SANS_LIMITE, true}
                                               : limitesRecherche{profondeur, allouer(c, temps), finDIteration(temps), false};
    return demandeRecherche{butRecherche::proposer, limites,
                            {nullptr, envoyerInfo, nullptr, envoyerMeilleurCoup, envoyerAucunCoup}};
}

// ---- the commands, in the order of the table below

void cmdUci(contexte&) { envoiLignes({std::string("id name ") + NOM_VERSION, "id author the Orvanelle developers", "uciok"}); }

void cmdIsready(contexte&) { envoi("readyok"); }

void cmdUcinewgame(contexte&)
{
    enCours.courante = convFENSansJournal(FEN_DEPART);
    initHistorique(enCours.courante);
}

void cmdPosition(contexte& c) { positionner(c.reste); }

void cmdGo(contexte& c) { demarrerRecherche(std::move(*c.garde), demandeGo(lireGo(c.reste))); }

void cmdStop(contexte&) { jouerMaintenant(); }

// A search still running is stopped without its move.
void cmdQuit(contexte& c)
{
    gardeJeu garde = arreterRecherche();
    quitter(c.continuer);
}

void cmdSetoption(contexte&) { envoi("info string no options to set"); }

void cmdPonderhit(contexte&) { envoi("info string no pondering"); }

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
    {"quit", genreCommande::libre, cmdQuit},
    {"setoption", genreCommande::libre, cmdSetoption},
    {"ponderhit", genreCommande::libre, cmdPonderhit},
    {"debug", genreCommande::libre, cmdRien},
    {"register", genreCommande::libre, cmdRien},
};

// Any other word.
void inconnu(const std::string& mot, contexte&) { envoi("info string unknown command " + mot); }

constexpr frontal UCI{COMMANDES, nullptr, inconnu, nullptr, nullptr, true};

}  // namespace

const frontal& frontalUci() { return UCI; }
