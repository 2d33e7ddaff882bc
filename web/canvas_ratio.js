// The canvas's pixels a CSS pixel: the device's, at most the game's cap (app/canvas_ratio.h
// sets it before the canvas is made, and lowers it while play is slow). SDL sizes the canvas by
// emscripten_get_device_pixel_ratio, at its creation and at every resize. At a phone's 2.6 or 3
// the frame would shade 1.7 to 2.3 times the pixels for little a player sees at arm's length,
// and the phone's GPU pays for every one.
mergeInto(LibraryManager.library, {
  // The screen's own pixels a CSS pixel.
  pw_device_ratio: function() {
    return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
  },
  emscripten_get_device_pixel_ratio__deps: ['pw_device_ratio'],
  emscripten_get_device_pixel_ratio: function() {
    var device = _pw_device_ratio();
    return Module.pondRatioCap ? Math.min(device, Module.pondRatioCap) : device;
  },
  // A new cap: SDL sizes the canvas again on a resize, reading the ratio above.
  pw_cap_canvas_ratio: function(cap) {
    Module.pondRatioCap = cap;
    window.dispatchEvent(new Event('resize'));
  },
});
