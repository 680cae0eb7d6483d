// Single-precision cosine and sine with results that are the same on every build.
#pragma once

// The cosine of `angle` (radians), evaluated in double precision and rounded once to single.
float CosF(float angle);

// The sine of `angle` (radians), evaluated in double precision and rounded once to single.
float SinF(float angle);
