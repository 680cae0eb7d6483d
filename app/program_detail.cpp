#include "app/program_detail.h"

#include <cstring>

#include "display/program_folder.h"
#include "terrain/detail_image.h"

namespace {

#ifdef __linux__
// Where the Debian package puts the shipped terrain.
constexpr char kInstalledDetail[] = "/usr/share/flyover/pic.raw";
#endif

// Room for the longest path the programs look up beside themselves.
constexpr std::size_t kPathRoom = 4096;

}  // namespace

bool ReadProgramDetail(DetailImage& image) {
#ifdef __linux__
    if (ReadDetailCopy(kInstalledDetail, image)) {
        return true;
    }
#endif
    char path[kPathRoom];
    const std::size_t folder = ProgramFolder(path, sizeof path - sizeof kDetailFileName);
    if (folder == 0) {
        return false;
    }
    std::memcpy(path + folder, kDetailFileName, sizeof kDetailFileName);
    return ReadDetailCopy(path, image);
}
