// maison.cpp: orvanelle-maison, a library that the GUI tools preload into
// xboard (LD_PRELOAD). xboard finds "~" through the user database
// (getpwuid), not $HOME, so it reads and writes the user's ~/.xboardrc
// whatever home a test gives it; with this library getpwuid answers for the
// calling user with $HOME as the home folder, so that a throw-away HOME is
// xboard's home too. When ORVANELLE_MAISON_SEUL is set (the tools set it
// for xboard) the library takes itself out of the environment at load, so
// that the programs xboard starts (the engines, polyglot) run without it;
// without it every program of the run inherits it, which is how a test
// makes a folder the user's home for all of them.
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

namespace {

using Getpwuid = passwd *(*)(uid_t);
using GetpwuidR = int (*)(uid_t, passwd *, char *, size_t, passwd **);

// The entry with $HOME as its home, when it is the calling user's.
void maisonDe(uid_t uid, passwd *entree) {
  const char *maison = std::getenv("HOME");
  if (entree != nullptr && maison != nullptr && *maison != '\0' && uid == getuid()) {
    entree->pw_dir = const_cast<char *>(maison);
  }
}

// Runs before the program's main: drops the preload for its children when
// it is meant for this program alone.
__attribute__((constructor)) void demarrer() {
  if (std::getenv("ORVANELLE_MAISON_SEUL") != nullptr) {
    unsetenv("LD_PRELOAD");
    unsetenv("ORVANELLE_MAISON_SEUL");
  }
}

}  // namespace

extern "C" passwd *getpwuid(uid_t uid) {
  static const auto reelle = reinterpret_cast<Getpwuid>(dlsym(RTLD_NEXT, "getpwuid"));
  passwd *entree = reelle != nullptr ? reelle(uid) : nullptr;
  maisonDe(uid, entree);
  return entree;
}

extern "C" int getpwuid_r(uid_t uid, passwd *place, char *tampon, size_t taille, passwd **resultat) {
  static const auto reelle = reinterpret_cast<GetpwuidR>(dlsym(RTLD_NEXT, "getpwuid_r"));
  if (reelle == nullptr) {
    *resultat = nullptr;
    return ENOSYS;
  }
  const int code = reelle(uid, place, tampon, taille, resultat);
  if (code == 0) {
    maisonDe(uid, *resultat);
  }
  return code;
}
