// sortie.hpp: the output channel (lines to the interface, entries in the log)
// and the text dump of a position.
#pragma once

#include <string>
#include <vector>

#include "orvanelle.hpp"

// Name of the log file, created in the working directory.
inline constexpr const char* NOM_JOURNAL = "orvanelle32.log";

// Opens the log (emptied if it exists); says once on stderr when it cannot.
void ouvrirJournal();

// Closes the log.
void fermerJournal();

// Writes prefixe, texte and suffixe into the log as one entry; a null texte
// writes nothing. Flushes the log when vider is not 0. The first write that
// fails is reported once on stderr; later entries are still tried.
void journal(const char* prefixe, const char* texte, const char* suffixe, int vider);

// Writes a received line into the log with "-> " (the line brings its line
// feed), after whatever line is being sent: a line sent is logged before any
// line that answers it.
void journalRecu(const std::string& ligne);

// Sends one line to the interface and copies it into the log with "<- ".
void envoi(const std::string& texte);

// Sends several lines in one write, each copied into the log in order:
// nothing another thread sends can come between them.
void envoiLignes(const std::vector<std::string>& textes);

// Writes a text to standard output in one write, without logging it.
void ecrireEcran(const std::string& texte);

// Returns the text picture of a position.
std::string textePosition(const position& p);

// Writes the picture of a position to standard output (ecran not 0) or the log.
void afficherPosition(const position& p, int ecran);
