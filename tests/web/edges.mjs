// The width of glyph edges in a box of a PNG (worked out by the browser's own decoder): along every row,
// each climb of at least 80 brightness levels from the ground to a glyph counts, its width being the
// pixels between 10 % and 90 % of the climb. Gives the number of edges, their median and mean width.
export function glyphEdges(page, png, box) {
  return page.evaluate(async ({ data, box }) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = box.width;
    canvas.height = box.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, box.x, box.y, box.width, box.height, 0, 0, box.width, box.height);
    const pixels = context.getImageData(0, 0, box.width, box.height).data;
    const widths = [];
    for (let y = 0; y < box.height; ++y) {
      const row = [];
      for (let x = 0; x < box.width; ++x) {
        const i = (y * box.width + x) * 4;
        row.push(0.299 * pixels[i] + 0.587 * pixels[i + 1] + 0.114 * pixels[i + 2]);
      }
      // Monotonic climbs of at least 80 levels: a glyph's edge against the label's dark ground.
      for (let x = 0; x < row.length - 1;) {
        let end = x;
        while (end + 1 < row.length && row[end + 1] > row[end]) {
          ++end;
        }
        const low = row[x], high = row[end];
        if (high - low >= 80) {
          const from = low + 0.1 * (high - low), to = low + 0.9 * (high - low);
          let first = x, last = end;
          while (row[first] < from) {
            ++first;
          }
          while (row[last] > to) {
            --last;
          }
          widths.push(Math.max(1, last - first + 1));
        }
        x = Math.max(end, x + 1);
      }
    }
    widths.sort((a, b) => a - b);
    return { edges: widths.length, median: widths[Math.floor(widths.length / 2)] || NaN,
      mean: widths.reduce((s, w) => s + w, 0) / (widths.length || 1) };
  }, { data: png, box });
}
