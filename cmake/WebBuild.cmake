# The web build (emscripten): the authoring code the `veltrane` tool uses,
# compiled to WebAssembly for the Studio. Nothing of the stub's Win32 side,
# no tools, no host tests.
add_compile_options(-O3)
# WebAssembly SIMD, which every current browser runs: the adaptive model's
# exchange scan, written with SSE2 intrinsics for the host, is translated to
# it (the compressor and the decoder both update the model per symbol).
add_compile_options(-msimd128 -msse2)
add_link_options(-msimd128)
# size_t is 32 bits here; the code narrows only values it has limited to
# the format's 32-bit range.
add_compile_options(-Wno-shorten-64-to-32)
veltrane_tool_layers()
# Extracting into folders is the command line's business (the Studio hands
# out files and zips).
get_target_property(package_sources veltrane_package SOURCES)
list(FILTER package_sources EXCLUDE REGEX "output_folder\\.cpp$")
set_property(TARGET veltrane_package PROPERTY SOURCES ${package_sources})
add_subdirectory(studio)
