#pragma once
// The coefficient entry form. Returns after F10 with the fields on the screen; F5 ends
// the program from inside it.

// Where the fields stand on the screen, for the program and for whoever else reads the
// form back from its cells: ten cells a field, the coefficient of z^-k in row
// form_first_row + k, the numerator's field from column form_numerator_column, the
// denominator's from form_denominator_column.
inline constexpr int form_numerator_column = 27;
inline constexpr int form_denominator_column = 47;
inline constexpr int form_first_row = 8;
inline constexpr int form_field_cells = 10;

// A field's value from its ten cells: the text ends early at a cell that holds code 0
// (the form leaves code 0 where Backspace erased); a text that is not a number is 0.
double field_value(const char (&str)[form_field_cells]);

void coeff_box();
void switch_line();
