// uci.cpp: the UCI front end: the dispatcher of a session whose first command
// is "uci", on the same game, rules, search and log as the xboard one.
//
// The position lives in enCours.courante as under xboard; "go" hands it to the
// search with the limits it names, and the search answers "bestmove". A
// command that changes the position first stops a running search, which then
// still sends its "bestmove": each "go" gets exactly one.
#include "uci.hpp"

#include <cctype>
#include <vector>

#include "entree.hpp"
#include "partie.hpp"
#include "recherche.hpp"
#include "sortie.hpp"
#include "temps.hpp"

namespace {

// The clock of a search that no time limits: some thirty years.
constexpr float TEMPS_ILLIMITE = 1e9f;

// The depth of a "go" that names none (but an infinite one), as "new" sets it
// under xboard: the budget only decides between iterations, and the next one
// can take many times the last, so a clock alone would not keep a search short.
constexpr int PROFONDEUR_PAR_DEFAUT = 5;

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

// Returns the words of a line; any run of blanks separates two.
std::vector<std::string> mots(const std::string& ligne)
{
    std::vector<std::string> r;
    std::string mot;
    for (char c : ligne) {
        if (c == ' ' || c == '\t') {
            if (!mot.empty()) r.push_back(mot);
            mot.clear();
        } else {
            mot += c;
        }
    }
    if (!mot.empty()) r.push_back(mot);
    return r;
}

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

// Sets the time control, the engine's clock and the depth for a "go": the
// side to move's clock shared over the moves to go as under xboard, a fixed
// time per move as "st" gives one, a depth bounded as "sd" bounds it, else
// the depth "new" sets.
void reglerGo(const limitesGo& l)
{
    const int tempsDuTrait = l.temps[enCours.courante.trait == NOIR ? 1 : 0];
    if (l.tempsFixe >= 0) {
        cad = cadence{l.tempsFixe / 1000, 0, 1};
        synchroniser(static_cast<float>(l.tempsFixe) / 1000.0f);
    } else if (tempsDuTrait >= 0) {
        cad = cadence{0, 0, l.parPeriode > 0 ? l.parPeriode : 0};
        synchroniser(static_cast<float>(tempsDuTrait) / 1000.0f);
    } else {
        cad = cadence{0, 0, 0};
        synchroniser(TEMPS_ILLIMITE);
    }
    if (l.profondeur > 0)
        prof_max = borneProfondeur(l.profondeur);
    else
        prof_max = l.infinie ? LONGUEUR_LIGNE : PROFONDEUR_PAR_DEFAUT;
}

}  // namespace

void traiterUci(const std::string& mot, std::string& reste, int* continuer)
{
    if (mot == "uci") {
        envoiLignes({"id name Orvanelle 0.4.2.0.2", "id author the Orvanelle developers", "uciok"});
    } else if (mot == "isready") {
        envoi("readyok");
    } else if (mot == "ucinewgame") {
        gardeJeu garde = arreterRecherche(true);
        enCours.courante = lireFEN(FEN_DEPART);
        initHistorique(enCours.courante);
    } else if (mot == "position") {
        gardeJeu garde = arreterRecherche(true);
        positionner(reste);
    } else if (mot == "go") {
        gardeJeu garde = arreterRecherche(true);
        const limitesGo l = lireGo(reste);
        reglerGo(l);
        demarrerRecherche(std::move(garde), butRecherche::uci, l.infinie);
    } else if (mot == "stop") {
        jouerMaintenant();
    } else if (mot == "quit") {
        gardeJeu garde = arreterRecherche();  // without its move
        quitter(continuer);
    } else if (mot == "setoption") {
        envoi("info string no options to set");
    } else if (mot == "ponderhit") {
        envoi("info string no pondering");
    } else if (mot == "debug" || mot == "register") {
        // nothing to register, nothing more to say
    } else {
        envoi("info string unknown command " + mot);
    }
}
