#pragma once
// The whole of filtresp-script's main, with the program as a parameter so that a test
// can run a small program of its own through exactly the same front end.
//   filtresp-script (--keys "KEYS" | --key-file FILE) [--dump-dir DIR] [--text-pictures]
// Exit status: the program's own; 2 for a bad command line, key script or machine
// setting (nothing has run then); 3 when the script ran out of keys while the program
// waited for one.
namespace script {

inline constexpr int usage_status = 2;

int run_script_main(int argc, char** argv, char** envp, int (*program)());

}  // namespace script
