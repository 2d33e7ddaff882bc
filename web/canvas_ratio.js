// The canvas holds at most two pixels a CSS pixel. SDL sizes the canvas by this function. At a
// phone's 2.6 or 3 the frame would shade 1.7 to 2.3 times the pixels for little a player sees at
// arm's length, and the phone's GPU pays for every one (as does the browser's software renderer,
// where the frame took 1.35 times the reference's at 2.625 and 0.84 times at 2).
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function() {
    var device = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(device, 2.0);
  },
});
