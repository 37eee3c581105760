// Runs inside the program's JavaScript before anything else: the pixel ratio SDL sizes the canvas with.
// SDL makes the canvas's backing store its CSS size times this ratio (for a window that asks for high
// density) and maps touches and clicks back through the CSS size, so the game sees points and draws
// pixels. The device's own ratio, unless that would give more pixels than the budget: a big screen at
// density 3 would cost nine times the fill for little a player sees.
var ridgerunPixelBudget = 2560 * 1440;
function ridgerunPixelRatio() {
  var device = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1;
  var canvas = Module['canvas'];
  var rect = canvas && canvas.getBoundingClientRect();
  var area = rect ? rect.width * rect.height : 0;
  if (!(area > 0)) {
    return device;
  }
  return Math.max(1, Math.min(device, Math.sqrt(ridgerunPixelBudget / area)));
}
Module['ridgerunPixelRatio'] = ridgerunPixelRatio;
// emscripten's html5 library reads devicePixelRatio here; this replaces it before the program's imports
// are gathered.
_emscripten_get_device_pixel_ratio = ridgerunPixelRatio;
