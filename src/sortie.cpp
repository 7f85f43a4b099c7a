// sortie.cpp: the output channel (lines to the interface, entries in the log)
// and the text dump of a position.
//
// Both threads write here. Each stdout text goes out in one write() and each
// log entry in one formatted write, under a lock, so lines never interleave.
#include "sortie.hpp"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "plateforme.hpp"

namespace {

std::mutex verrouEcran;    // standard output
std::mutex verrouJournal;  // the log file
bool echecSignale = false;  // a failed log write has been reported (under verrouJournal)

// Returns the character that pictures one square.
char caractereCase(std::int16_t valeur, int colonne, int rangee)
{
    static constexpr char lettres[7] = {'?', 'P', 'C', 'F', 'T', 'D', 'R'};
    if (valeur == 0) return (colonne + rangee) % 2 ? '.' : ':';
    if (valeur == HORS) return '$';
    if (valeur >= 1 && valeur <= 6) return lettres[valeur];
    if (valeur <= -1 && valeur >= -6) return static_cast<char>(lettres[-valeur] - 'A' + 'a');
    return '?';
}

}  // namespace

void ouvrirJournal()
{
    fjournal = std::fopen(NOM_JOURNAL, "w+b");  // binary: no CR added before a line feed on Windows
    if (fjournal == nullptr)
        std::fprintf(stderr, "orvanelle: cannot open the log file %s; playing without it\n",
                     NOM_JOURNAL);
}

void fermerJournal()
{
    std::lock_guard<std::mutex> garde(verrouJournal);
    if (fjournal != nullptr) std::fclose(fjournal);
    fjournal = nullptr;
}

void journal(const char* prefixe, const char* texte, const char* suffixe, int vider)
{
    if (texte == nullptr) return;
    std::lock_guard<std::mutex> garde(verrouJournal);
    if (fjournal == nullptr) return;
    bool ecrit = std::fprintf(fjournal, "%s%s%s", prefixe, texte, suffixe) >= 0;
    if (vider && std::fflush(fjournal) != 0) ecrit = false;
    if (!ecrit && !echecSignale) {
        echecSignale = true;
        std::fprintf(stderr, "orvanelle: cannot write the log file %s (%s); the log is incomplete\n",
                     NOM_JOURNAL, std::strerror(errno));
    }
}

// Under the stdout lock, which a line sent holds until it is logged.
void journalRecu(const std::string& ligne)
{
    std::lock_guard<std::mutex> garde(verrouEcran);
    journal("-> ", ligne.c_str(), "", 1);
}

void envoi(const std::string& texte) { envoiLignes({texte}); }

// The stdout lock is held across the log entries too, so the log lists sent
// lines in the order the interface received them.
void envoiLignes(const std::vector<std::string>& textes)
{
    std::string tout;
    for (const std::string& t : textes) {
        tout += t;
        tout += '\n';
    }
    std::lock_guard<std::mutex> garde(verrouEcran);
    ecrireSortie(tout.data(), tout.size());
    for (const std::string& t : textes) journal("<- ", t.c_str(), "\n", 1);
}

void ecrireEcran(const std::string& texte)
{
    std::lock_guard<std::mutex> garde(verrouEcran);
    ecrireSortie(texte.data(), texte.size());
}

// The board from rank 8 down, then the side to move, the en-passant file, the
// move counter and the castling bits.
std::string textePosition(const position& p)
{
    static constexpr const char* tete = "** @== A B C D E F G H ==@\n";
    static constexpr const char* cadre = "** |                     |\n";
    std::string t;
    t.reserve(512);
    t += tete;
    t += cadre;
    for (int rangee = 8; rangee >= 1; --rangee) {
        char chiffre = static_cast<char>('0' + rangee);
        t += "** ";
        t += chiffre;
        t += "   ";
        for (int colonne = 1; colonne <= 8; ++colonne) {
            if (colonne > 1) t += ' ';
            t += caractereCase(p.echiquier[colonne][rangee], colonne, rangee);
        }
        t += "   ";
        t += chiffre;
        t += '\n';
    }
    t += cadre;
    char valeurs[192];
    std::snprintf(valeurs, sizeof valeurs,
                  "** @== A B C D E F G H ==@\n** Trait %d\n** En passant %d\n** Coups %.1f\n"
                  "** Roque %d\n",
                  p.trait, p.enPassant, static_cast<double>(p.coups), p.roque);
    t += valeurs;
    return t;
}

void afficherPosition(const position& p, int ecran)
{
    std::string t = textePosition(p);
    if (ecran)
        ecrireEcran(t);
    else
        journal("", t.c_str(), "", 1);
}
