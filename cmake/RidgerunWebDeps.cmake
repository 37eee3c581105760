# The web build links the libraries that scripts/build-web compiled for WebAssembly from Debian's source
# packages, under the same target names as the native packages' so the code's CMake stays one.
set(RIDGERUN_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for WebAssembly (scripts/build-web)")
if(NOT EXISTS "${RIDGERUN_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "RIDGERUN_WEB_DEPS (${RIDGERUN_WEB_DEPS}) holds no web libraries: run scripts/build-web")
endif()
set(web_include ${RIDGERUN_WEB_DEPS}/include)

function(ridgerun_web_library target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${RIDGERUN_WEB_DEPS}/lib/${file}
                                             INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
ridgerun_web_library(SDL2::SDL2 libSDL2.a ${web_include} ${web_include}/SDL2)
ridgerun_web_library(SDL2_image::SDL2_image libSDL2_image.a ${web_include})
ridgerun_web_library(SDL2_mixer::SDL2_mixer libSDL2_mixer.a ${web_include})
ridgerun_web_library(ridgerun_web_freetype libfreetype.a ${web_include}/freetype2)
ridgerun_web_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a ${web_include})
ridgerun_web_library(box2d::box2d libbox2d.a ${web_include})
ridgerun_web_library(SQLite::SQLite3 libsqlite3.a ${web_include})
ridgerun_web_library(PkgConfig::PLIST libplist-2.0.a ${web_include})
foreach(lib SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf)
  set_property(TARGET ${lib} APPEND PROPERTY INTERFACE_LINK_LIBRARIES SDL2::SDL2)
endforeach()
set_property(TARGET SDL2_ttf::SDL2_ttf APPEND PROPERTY INTERFACE_LINK_LIBRARIES ridgerun_web_freetype)

# Header-only or provided by emscripten itself.
foreach(target Threads::Threads PkgConfig::RAPIDJSON PkgConfig::GLESV2 PkgConfig::EGL)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
endforeach()
set_target_properties(PkgConfig::RAPIDJSON PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web_include})

# The game catches exceptions (JSON, file system); emscripten leaves them off by default.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
