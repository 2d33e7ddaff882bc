// The canvas's pixels a CSS pixel: the device's, at most the game's cap (2 to begin with; see
// app/canvas_ratio.h). SDL sizes the canvas by this function, at its creation and at every
// resize. At a phone's 2.6 or 3 the frame would shade 1.7 to 2.3 times the pixels for little a
// player sees at arm's length, and the phone's GPU pays for every one.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function() {
    var device = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(device, Module.pondRatioCap || 2.0);
  },
  // A lower cap: SDL sizes the canvas again on a resize, reading the ratio above.
  pw_cap_canvas_ratio: function(cap) {
    Module.pondRatioCap = cap;
    window.dispatchEvent(new Event('resize'));
  },
});
