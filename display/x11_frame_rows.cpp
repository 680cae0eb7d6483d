// A frame's rows on a window's monitors: one pixmap each, tiled down its block by the server.
#include "display/x11_frame_rows.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace {

// `bytes` in a segment that the server has attached, marked for removal at once (it goes when
// the last of the two detaches); null when refused.
std::uint32_t* AttachSegment(Display* display, XShmSegmentInfo& shm, std::size_t bytes,
                             bool& refused) {
    shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shm.shmid < 0) {
        return nullptr;
    }
    void* address = shmat(shm.shmid, nullptr, 0);
    shmctl(shm.shmid, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) {
        return nullptr;
    }
    shm.shmaddr = static_cast<char*>(address);
    // NOTE: the server makes no pixmap of a segment that it attached read-only.
    shm.readOnly = False;
    refused = false;
    XShmAttach(display, &shm);
    XSync(display, False);
    if (refused) {
        shmdt(address);
        return nullptr;
    }
    return static_cast<std::uint32_t*>(address);
}

}  // namespace

bool MakeFrameRows(FrameRows& rows, Display* display, Window window, Visual* visual, int depth,
                   const FrameBand* bands, int count, bool tryShared, bool& refused) {
    rows.display = display;
    rows.bandCount = count;
    std::size_t words = 0;
    std::size_t rowCount = 0;
    for (int i = 0; i < count; ++i) {
        rows.bands[i] = bands[i];
        rows.firstWord[i] = words;
        words += static_cast<std::size_t>(bands[i].shown.width) * bands[i].rows;
        rowCount += static_cast<std::size_t>(bands[i].rows);
    }
    // Held like the words, by plain pointers that ReleaseFrameRows frees, so that the X
    // resources they name stay reachable for as long as the module runs.
    rows.pixmaps = static_cast<Pixmap*>(std::calloc(rowCount + 1, sizeof(Pixmap)));
    rows.fills = static_cast<GC*>(std::calloc(rowCount + 1, sizeof(GC)));
    if (rows.pixmaps == nullptr || rows.fills == nullptr) {
        ReleaseFrameRows(rows);
        return false;
    }
    // Never empty, so that every band has an address.
    const std::size_t bytes = (words + 1) * sizeof(std::uint32_t);
    if (tryShared) {
        rows.words = AttachSegment(display, rows.shm, bytes, refused);
        // NOTE: a server on another machine, or one kept from this process's memory, refuses
        // the segment; plain requests serve from then on.
        rows.shared = rows.words != nullptr;
    }
    if (rows.words == nullptr) {
        rows.words = static_cast<std::uint32_t*>(std::malloc(bytes));
        if (rows.words == nullptr) {
            ReleaseFrameRows(rows);
            return false;
        }
    }
    for (int i = 0; i < count; ++i) {
        const FrameBand& band = bands[i];
        const auto width = static_cast<unsigned>(band.shown.width);
        std::uint32_t* first = rows.words + rows.firstWord[i];
        if (!rows.shared) {
            rows.images[i] =
                XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                             reinterpret_cast<char*>(first), width,
                             static_cast<unsigned>(band.rows), 32, band.shown.width * 4);
            if (rows.images[i] == nullptr) {
                ReleaseFrameRows(rows);
                return false;
            }
            // The words are in this machine's byte order; Xlib converts for a server of the
            // other order.
            rows.images[i]->byte_order = LSBFirst;
        }
        XGCValues values{};
        values.fill_style = FillTiled;
        values.ts_x_origin = band.shown.x;
        for (std::int32_t j = 0; j < band.rows; ++j) {
            char* row = reinterpret_cast<char*>(first + static_cast<std::size_t>(j) * width);
            values.tile = rows.shared ? XShmCreatePixmap(display, window, row, &rows.shm, width, 1,
                                                         static_cast<unsigned>(depth))
                                      : XCreatePixmap(display, window, width, 1,
                                                      static_cast<unsigned>(depth));
            rows.pixmaps[rows.rowCount] = values.tile;
            rows.fills[rows.rowCount] =
                XCreateGC(display, window, GCFillStyle | GCTile | GCTileStipXOrigin, &values);
            ++rows.rowCount;
        }
    }
    return true;
}

void ReleaseFrameRows(FrameRows& rows) {
    for (std::size_t i = 0; i < rows.rowCount; ++i) {
        XFreeGC(rows.display, rows.fills[i]);
        XFreePixmap(rows.display, rows.pixmaps[i]);
    }
    std::free(rows.fills);
    std::free(rows.pixmaps);
    for (int i = 0; i < rows.bandCount; ++i) {
        if (rows.images[i] != nullptr) {
            rows.images[i]->data = nullptr;  // the rows' memory, not XDestroyImage's to free
            XDestroyImage(rows.images[i]);
        }
    }
    if (rows.shared) {
        XShmDetach(rows.display, &rows.shm);
        XSync(rows.display, False);
        shmdt(rows.shm.shmaddr);
    } else {
        std::free(rows.words);
    }
    Display* display = rows.display;
    rows = FrameRows{};
    rows.display = display;
}

void DrawFrameRows(FrameRows& rows, Window window, GC copy, const std::uint32_t* frame,
                   std::int32_t frameWidth, std::int32_t frameHeight) {
    std::size_t next = 0;  // the first row of the band in pixmaps and fills
    for (int i = 0; i < rows.bandCount; ++i) {
        const FrameBand& band = rows.bands[i];
        BlitBand(frame, frameWidth, frameHeight, band, rows.words + rows.firstWord[i],
                 band.shown.width);
        const auto width = static_cast<unsigned>(band.shown.width);
        for (std::int32_t j = 0; j < band.rows; ++j) {
            if (!rows.shared) {
                XPutImage(rows.display, rows.pixmaps[next + j], copy, rows.images[i], 0, j, 0, 0,
                          width, 1);
            }
            const std::int32_t top = BandRowTop(band, j);
            XFillRectangle(rows.display, window, rows.fills[next + j], band.shown.x, top, width,
                           static_cast<unsigned>(BandRowTop(band, j + 1) - top));
        }
        next += static_cast<std::size_t>(band.rows);
    }
    if (rows.shared) {
        // The server reads the segment while it fills: the next frame waits until it has.
        XSync(rows.display, False);
    } else {
        XFlush(rows.display);
    }
}
