#pragma once

// What kind of build this is ("native", or "web" for a WebAssembly build): the build setting
// RIDGERUN_BUILD_KIND. Physics is bit-identical only between builds of one kind, so a recording names it.
const char* buildKind();
