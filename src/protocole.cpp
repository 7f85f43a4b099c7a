// protocole.cpp: what the two front ends are built from: running a command
// word of a front end under the guard its kind needs, the cutting of a word
// off a line, the number readers, the splitting of a line into words, and the
// engine's end.
#include "protocole.hpp"

#include <cctype>
#include <climits>

#include "sortie.hpp"

namespace {

// Skips leading white space and reads an optional sign; returns the index of
// the first digit and sets negatif.
std::size_t debutNombre(const std::string& mot, bool& negatif)
{
    std::size_t i = 0;
    while (i < mot.size() && std::isspace(static_cast<unsigned char>(mot[i]))) ++i;
    negatif = false;
    if (i < mot.size() && (mot[i] == '+' || mot[i] == '-')) negatif = mot[i++] == '-';
    return i;
}

}  // namespace

// A game command's guard stays held until the command and what follows it
// are done, unless a search was started from it.
void executer(const frontal& f, const std::string& mot, std::string& reste, int* continuer)
{
    contexte c{reste, continuer, nullptr};
    if (f.intercepter != nullptr && f.intercepter(mot, c)) return;
    for (const commande& cmd : f.commandes) {
        if (mot != cmd.mot) continue;
        switch (cmd.genre) {
            case genreCommande::libre:
            case genreCommande::pilote:
                cmd.agir(c);
                break;
            case genreCommande::aCote: {
                gardePartie garde = verrouillerPartie();
                cmd.agir(c);
                break;
            }
            case genreCommande::jeu: {
                gardeJeu garde = arreterRecherche(f.arretAvecCoup);
                c.garde = &garde;
                cmd.agir(c);
                if (*continuer && garde.tenue() && f.apresJeu != nullptr) f.apresJeu(std::move(garde));
                break;
            }
        }
        return;
    }
    f.sinon(mot, c);
}

std::string extrait(std::string& texte)
{
    std::size_t fin = texte.find_first_of(" \n");
    if (fin == std::string::npos) {
        std::string mot = texte;
        texte.clear();
        return mot;
    }
    std::string mot = texte.substr(0, fin);
    std::size_t finReste = texte.find('\n', fin + 1);
    texte = texte.substr(fin + 1, finReste == std::string::npos ? std::string::npos : finReste - fin - 1);
    return mot;
}

int lireEntier(const std::string& mot)
{
    bool negatif;
    long long valeur = 0;
    for (std::size_t i = debutNombre(mot, negatif); i < mot.size() && estChiffre(mot[i]); ++i) {
        valeur = valeur * 10 + (mot[i] - '0');
        if (valeur > static_cast<long long>(INT_MAX) + 1) valeur = static_cast<long long>(INT_MAX) + 1;
    }
    if (negatif) valeur = -valeur;
    if (valeur > INT_MAX) return INT_MAX;
    return static_cast<int>(valeur);
}

bool estEntier(const std::string& mot)
{
    bool negatif;
    std::size_t i = debutNombre(mot, negatif);
    if (i == mot.size()) return false;
    for (; i < mot.size(); ++i)
        if (!estChiffre(mot[i])) return false;
    return true;
}

std::string texteEntier(const std::string& mot)
{
    bool negatif;
    std::size_t i = debutNombre(mot, negatif);
    std::string chiffres;
    for (; i < mot.size() && estChiffre(mot[i]); ++i)
        if (!chiffres.empty() || mot[i] != '0') chiffres += mot[i];
    if (chiffres.empty()) return "0";
    return negatif ? "-" + chiffres : chiffres;
}

float lireDecimal(const std::string& mot)
{
    bool negatif;
    std::size_t i = debutNombre(mot, negatif);
    double valeur = 0.0;
    for (; i < mot.size() && estChiffre(mot[i]); ++i) valeur = valeur * 10.0 + (mot[i] - '0');
    if (i < mot.size() && mot[i] == '.') {
        double poids = 0.1;
        for (++i; i < mot.size() && estChiffre(mot[i]); ++i, poids /= 10.0) valeur += (mot[i] - '0') * poids;
    }
    constexpr double MAXIMUM = 1e30;  // well inside a float
    if (valeur > MAXIMUM) valeur = MAXIMUM;
    return static_cast<float>(negatif ? -valeur : valeur);
}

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

void quitter(int* continuer)
{
    *continuer = 0;
    journal("** ", "Arrêt d'Orvanelle", "\n", 1);
}
