# Writes OUTPUT, a C++ source defining `std::string_view NAMESPACE::FUNCTION()` that returns
# the bytes of INPUT as one raw string.
file(READ ${INPUT} text)
file(WRITE ${OUTPUT}.tmp
"#include <string_view>\n\nnamespace ${NAMESPACE} {\n\n"
"std::string_view ${FUNCTION}() {\n  static constexpr std::string_view text = R\"keldran_text(${text})keldran_text\";\n"
"  return text;\n}\n\n}  // namespace ${NAMESPACE}\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
