# cmake -DINPUT=font.ttf -DOUTPUT=bytes.cpp -P embed_font.cmake
# Writes the font file's bytes as the definition of quillframe_text::JOST_MEDIUM.
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "embed_font: ${INPUT} is missing; run scripts/setup --deps-only")
endif()
file(SIZE "${INPUT}" size)
if(size EQUAL 0)
  message(FATAL_ERROR "embed_font: ${INPUT} is empty; run scripts/setup --deps-only")
endif()
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from the editor font file at build time; do not edit.\n"
  "#include \"quillframe-text/face.h\"\n\n"
  "namespace quillframe_text {\nnamespace {\nconst unsigned char kBytes[${size}] = {\n${bytes}};\n}  // namespace\n\n"
  "const std::span<const unsigned char> JOST_MEDIUM{kBytes, sizeof kBytes};\n\n}  // namespace quillframe_text\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
