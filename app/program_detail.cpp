// The programs' own detail files, found where they are installed or beside the program.
#include "app/program_detail.h"

#include <cstring>

#include "app/installed_detail.h"
#include "display/program_folder.h"
#include "terrain/detail_image.h"

void FindProgramDetail(ProgramDetail& own) {
    own.count = 0;
#ifdef __linux__
    own.paths[own.count++] = FLYOVER_INSTALLED_DETAIL;
#endif
    const std::size_t folder =
        ProgramFolder(own.beside, sizeof own.beside - sizeof kDetailFileName);
    if (folder != 0) {
        std::memcpy(own.beside + folder, kDetailFileName, sizeof kDetailFileName);
        own.paths[own.count++] = own.beside;
    }
}
