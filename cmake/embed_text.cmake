# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DNAMESPACE=ns -DFUNCTION=name -P embed_text.cmake
# Writes a C++ source whose function returns FILE's text: raw string literals of under
# 64 KiB each (the length every compiler takes without a warning), joined once.
file(READ ${INPUT} text)
string(LENGTH "${text}" length)
set(out "// Made at build time from ${INPUT}; not to be edited.\n#include <string>\n\nnamespace ${NAMESPACE} {\n\n")
string(APPEND out "std::string ${FUNCTION}() {\n    return std::string()")
set(at 0)
while(at LESS length)
  string(SUBSTRING "${text}" ${at} 60000 part)
  string(APPEND out "\n        + R\"embedded(${part})embedded\"")
  math(EXPR at "${at} + 60000")
endwhile()
string(APPEND out ";\n}\n\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${OUTPUT}.new "${out}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
