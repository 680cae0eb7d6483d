// Every march of this build in one table: the reference marches, which define the words, and the
// fast ones, which must write the same words. Selection, flyover-capture's --march, the tests and
// the benchmarks all read it, so a new march is its own file, its row in render/march_table.cpp
// and its line in render/CMakeLists.txt under its processor's gate.
#pragma once

#include <span>
#include <string_view>

#include "render/march.h"

// Whether a march is a form of the definition or a fast march held to its words.
enum class MarchKind { kReference, kFast };

// One march: its name (the word flyover-capture's --march takes), what it is in a few words, its
// kind, its function, the rays it marches side by side and whether this processor runs it.
struct MarchEntry {
    const char* name;
    const char* what;
    MarchKind kind;
    MarchFn march;
    int lanes;
    bool (*runsHere)();
};

// This build's marches: the reference ones first, then the fast ones from the narrowest.
std::span<const MarchEntry> Marches();

// This build's march named `name`, or null when it has none of that name.
const MarchEntry* FindMarch(std::string_view name);

// The widest fast march this processor runs (the first of the widest, in table order).
MarchFn SelectMarch();
