# cmake -DFRONTEND_DIR=… -DOUTPUT=… -P GenerateEmbeddedTree.cmake
# Writes a C++ source that pulls every file of FRONTEND_DIR into the executable with the
# assembler's .incbin (fast to build, unlike byte-array literals) and lists them as
# entries named "frontend/<relative path>".
file(GLOB_RECURSE files RELATIVE ${FRONTEND_DIR} ${FRONTEND_DIR}/*)
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "${FRONTEND_DIR} is empty: nothing to embed")
endif()

set(assembly "")
set(declarations "")
set(entries "")
set(index 0)
foreach(file IN LISTS files)
  set(symbol "keldran_embedded_${index}")
  set(path "${FRONTEND_DIR}/${file}")
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "\"" "\\\"" path "${path}")
  string(APPEND assembly
    "    \".global ${symbol}\\n.hidden ${symbol}\\n.balign 16\\n${symbol}:\\n\"\n"
    "    \".incbin \\\"${path}\\\"\\n.global ${symbol}_end\\n.hidden ${symbol}_end\\n${symbol}_end:\\n\"\n")
  string(APPEND declarations
    "extern \"C\" const char ${symbol}[];\nextern \"C\" const char ${symbol}_end[];\n")
  string(REPLACE "\"" "\\\"" name "frontend/${file}")
  string(APPEND entries "    {\"${name}\", ${symbol}, ${symbol}_end},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT}.tmp
"// Generated from frontend/ by GenerateEmbeddedTree.cmake.
#include \"assets/embedded_files.h\"

__asm__(\".section .rodata\\n\"
${assembly}    \".previous\\n\");

${declarations}
namespace keldran::assets {

namespace {

struct Range {
  const char* name;
  const char* begin;
  const char* end;
};

const Range kRanges[] = {
${entries}};

}  // namespace

std::vector<EmbeddedFile> embeddedFiles() {
  std::vector<EmbeddedFile> files;
  for (const auto& range : kRanges) {
    files.push_back({range.name, std::string_view(range.begin, static_cast<std::size_t>(range.end - range.begin))});
  }
  return files;
}

}  // namespace keldran::assets
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
