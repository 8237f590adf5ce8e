#pragma once
// The key overview over the form; puts back everything it covers.

void help();
