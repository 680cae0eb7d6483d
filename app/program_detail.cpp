// The programs' own detail files, found where they are installed or beside the program.
#include "app/program_detail.h"

#include <cstring>

#include "display/program_folder.h"
#include "terrain/detail_image.h"

namespace {

#ifdef __linux__
// Where the Debian package puts the shipped terrain.
constexpr char kInstalledDetail[] = "/usr/share/flyover/pic.raw";
#endif

}  // namespace

void FindProgramDetail(ProgramDetail& own) {
    own.count = 0;
#ifdef __linux__
    own.paths[own.count++] = kInstalledDetail;
#endif
    const std::size_t folder =
        ProgramFolder(own.beside, sizeof own.beside - sizeof kDetailFileName);
    if (folder != 0) {
        std::memcpy(own.beside + folder, kDetailFileName, sizeof kDetailFileName);
        own.paths[own.count++] = own.beside;
    }
}
