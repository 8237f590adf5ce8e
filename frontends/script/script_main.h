#pragma once
// The whole of filtresp-script's main, with the program as a parameter so that a test
// can run a small program of its own through exactly the same front end.
//   filtresp-script [TYPE-AHEAD] (--keys "KEYS" | --key-file FILE) [--dump-dir DIR] [--text-pictures]
//   filtresp-script TYPE-AHEAD --out DIR
// Exit status: the program's own; 2 for a bad command line, key script, coefficient
// file or machine setting (nothing has run then); 3 when the script ran out of keys
// while the program waited for one; 4 when a batch run did not reach both plots or
// could not write what it makes.
#include "frontends/common/command_line.h"

namespace frontends::script {

inline constexpr int usage_status = frontends::common::usage_status;

int run_script_main(int argc, char** argv, char** envp, int (*program)());

}  // namespace frontends::script
