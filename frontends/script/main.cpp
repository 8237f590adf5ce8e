/*
 * Passes filtresp::main to run_script_main and exits with its result.
 */
#include "frontends/script/script_main.h"
#include "program/filtresp.h"

int main(int argc, char** argv, char** envp) {
    return frontends::script::run_script_main(argc, argv, envp, filtresp::main);
}
