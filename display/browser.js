// The browser backend's JavaScript side (an emscripten --js-library): it reaches the canvas, the
// Escape state and the page through the host object that web/flight-worker.js sets up.
mergeInto(LibraryManager.library, {
  FlyoverOpenCanvas: function (width, height) {
    return globalThis.flyoverHost.openCanvas(width, height);
  },
  FlyoverPutImage: function (rgba) {
    globalThis.flyoverHost.putImage(HEAPU8.subarray(rgba, rgba + globalThis.flyoverHost.imageBytes));
  },
  FlyoverQuitRequested: function () {
    return globalThis.flyoverHost.quitRequested();
  },
  FlyoverNow: function () {
    return performance.now();
  },
  FlyoverReportFrame: function (tick, presentedImage, presentedElapsedMs, renderMs) {
    globalThis.flyoverHost.reportFrame(tick >>> 0, presentedImage >>> 0, presentedElapsedMs, renderMs);
  },
  FlyoverReportEnded: function () {
    globalThis.flyoverHost.reportEnded();
  },
});
