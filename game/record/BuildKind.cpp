/*
 * Hands out the build setting as text, "native" when none is set.
 */
#include "game/record/BuildKind.h"

#ifndef RIDGERUN_BUILD_KIND
#define RIDGERUN_BUILD_KIND "native"
#endif

const char* buildKind() {
    return RIDGERUN_BUILD_KIND;
}
