// The browser backend's JavaScript side (an emscripten --js-library): it reaches the canvas, the
// Escape state, the steering and the page through the host object that web/flight-worker.js sets
// up.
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
  // The steering keys the page holds down while it has the focus: its host's steerKeysDown(), a
  // SteerKey mask (display/display.h); none where the host does not steer.
  FlyoverSteerKeysDown: function () {
    const host = globalThis.flyoverHost;
    return host.steerKeysDown ? host.steerKeysDown() >>> 0 : 0;
  },
  FlyoverSteerAxis: function (axis) {
    return globalThis.flyoverHost.steerAxes[axis];
  },
  FlyoverReportMode: function (mode) {
    globalThis.flyoverHost.reportMode(mode);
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
