// filtresp-printout: see a printout without a printer.
#include "frontends/printout/viewer.h"

int main(int argc, char** argv, char** envp) { return frontends::printout::run_viewer(argc, argv, envp); }
