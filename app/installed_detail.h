// Where the Debian package installs the shipped detail image, which the Linux programs read when
// no other is given.
#pragma once

// A string literal, so that the programs' help texts are put together from it.
#define FLYOVER_INSTALLED_DETAIL "/usr/share/flyover/pic.raw"
