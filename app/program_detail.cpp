#include "app/program_detail.h"

#include <string>

#include "display/program_folder.h"
#include "terrain/detail_image.h"

namespace {

#ifdef __linux__
// Where the Debian package puts the shipped terrain.
constexpr char kInstalledDetail[] = "/usr/share/flyover/pic.raw";
#endif

}  // namespace

bool ReadProgramDetail(DetailImage& image) {
#ifdef __linux__
    if (ReadDetailCopy(kInstalledDetail, image)) {
        return true;
    }
#endif
    const std::string folder = ProgramFolder();
    return !folder.empty() && ReadDetailCopy((folder + kDetailFileName).c_str(), image);
}
