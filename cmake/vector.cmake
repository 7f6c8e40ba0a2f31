# BRONTALUNE_VECTOR=OFF compiles every AVX2 form out (orvane-dsp/vector.h):
# the build then runs the plain forms only, as on a processor family without
# the vector unit. The tests of the code with vector forms, the golden
# renders among them:
#   ctest -R '^(orvane-dsp|orvane-fx|brontalune-engine|brontalune-engine_alloc|brontalune-presets)$'
option(BRONTALUNE_VECTOR "Compile the AVX2 forms of the DSP code" ON)
if(NOT BRONTALUNE_VECTOR)
  add_compile_definitions(ORVANE_DSP_NO_VECTOR)
endif()
