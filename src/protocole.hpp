// protocole.hpp: what the two front ends (xboard and UCI) and the command
// loop are built from: a front end is a table of commands, each with the
// kind of guard it runs under, a word for the words no row names; the
// cutting of a word off a line, the number readers and the engine's end.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "fil.hpp"

// What a command needs around it:
// - libre: nothing (it only answers, or signals the search itself);
// - aCote: the game lock, beside a running search (settings the search reads
//   when it starts, the board read for a listing);
// - jeu: the running search stopped first, then the game lock (the command
//   changes the game);
// - pilote: nothing from executer: the command manages the search itself and
//   takes the guard it needs when it needs one (whether a search still owes
//   its move decides what it does).
enum class genreCommande { libre, aCote, jeu, pilote };

// The command being handled: the rest of its line, the loop's running flag,
// and for a game command the guard it runs under (null for the others), from
// which it may start a search.
struct contexte {
    std::string& reste;
    int* continuer;
    gardeJeu* garde;
};

// One command word, its kind and what it does.
struct commande {
    const char* mot;
    genreCommande genre;
    void (*agir)(contexte& c);
};

// A front end: its commands in the order they are tried, and what it does
// with the rest.
struct frontal {
    std::span<const commande> commandes;
    // Takes every word before the table when it returns true (edit mode); null
    // for none. Runs under no guard and, as a pilote command, takes the one
    // it needs.
    bool (*intercepter)(const std::string& mot, contexte& c);
    // A word that no row names (move input): runs under no guard and, as a
    // pilote command, takes the one it needs.
    void (*sinon)(const std::string& mot, contexte& c);
    // Runs after each game command, under its guard, unless the engine ends
    // or the command started a search: the search the game now calls for (an
    // analysis); null for none.
    void (*apresJeu)(gardeJeu&& garde);
    // Runs after each line the loop has handled, unless the engine ends: a
    // search that stopped for that line starts again; null for none.
    void (*apresLigne)();
    // A search stopped for a game command first gives its move (UCI's
    // "bestmove", owed for each "go").
    bool arretAvecCoup;
};

// Runs one command word of a front end: its row inside what its kind needs,
// or the front end's own handling of other words.
void executer(const frontal& f, const std::string& mot, std::string& reste, int* continuer);

// Cuts the first word off texte: returns the word (up to the first space,
// line feed or the end) and leaves in texte the rest after that one
// delimiter, up to the next line feed.
std::string extrait(std::string& texte);

// Returns the leading decimal integer of a word (0 when it has none),
// bounded to the range of an int.
int lireEntier(const std::string& mot);

// True when a word is a decimal integer and nothing else: after any leading
// white space, an optional sign, then digits to its end.
bool estEntier(const std::string& mot);

// Returns the leading decimal integer of a word written out in full, however
// long: "0" when it has none.
std::string texteEntier(const std::string& mot);

// Returns the leading decimal number of a word, fraction allowed (0 when none).
float lireDecimal(const std::string& mot);

// Returns the words of a line; any run of spaces and tabs separates two.
std::vector<std::string> mots(const std::string& ligne);

// Ends the engine: the stop note goes into the log and the command loop ends
// after this line. The search must have been stopped.
void quitter(int* continuer);
