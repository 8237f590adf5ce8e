#pragma once
// The coefficient entry form. Returns after F10 with the fields on the screen; F5 ends
// the program from inside it.

void coeff_box();
void switch_line();
