// The resource numbers of the Windows screensaver's settings dialog, shared by its template in
// the screensaver's resources (app/flyover_scr.rc) and the code that runs it; plain macros, as
// the resource compiler reads them too.
#pragma once

#define FLYOVER_SETTINGS_DIALOG 100
#define FLYOVER_SETTINGS_FIT 101
#define FLYOVER_SETTINGS_DETAIL 102
#define FLYOVER_SETTINGS_BROWSE 103
#define FLYOVER_SETTINGS_TERRAIN 104
#define FLYOVER_SETTINGS_PALETTE 105
