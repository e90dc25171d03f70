// Veltrane Studio: the pictures of a slide show as the saver shows them.
// The browser decodes each picture as stored; the orientation the saver
// turns it by is read from the file by the project's code (the worker's
// sniffPicture), and every frame of the preview is laid out by the saver's
// own rules (the worker's slideFrame and showOrder). A picture here is
// {file, orientation, exifOffset} as sniffPicture told them.
'use strict';

// The size a picture of width x height pixels shows in after turning it by
// `orientation` (1 ... 8): sides swapped for 5 ... 8.
function shownSize(orientation, width, height) {
  return orientation >= 5 && orientation <= 8 ? { width: height, height: width } : { width, height };
}

// The canvas transforms that take a stored picture of width x height to
// its shown orientation, as [a, b, c, d, e, f].
function orientationTransform(orientation, width, height) {
  switch (orientation) {
    case 2: return [-1, 0, 0, 1, width, 0]; // mirrored left to right
    case 3: return [-1, 0, 0, -1, width, height]; // turned by 180 degrees
    case 4: return [1, 0, 0, -1, 0, height]; // mirrored top to bottom
    case 5: return [0, 1, 1, 0, 0, 0]; // mirrored along the diagonal
    case 6: return [0, 1, -1, 0, height, 0]; // turned 90 degrees clockwise
    case 7: return [0, -1, -1, 0, height, width]; // mirrored along the other diagonal
    case 8: return [0, -1, 1, 0, 0, width]; // turned 90 degrees anticlockwise
    default: return [1, 0, 0, 1, 0, 0];
  }
}

// Draws the stored `bitmap` turned by `orientation` into the rectangle
// {x, y, width, height} of `context`.
function drawOriented(context, bitmap, orientation, rect) {
  const shown = shownSize(orientation, bitmap.width, bitmap.height);
  context.save();
  context.translate(rect.x, rect.y);
  context.scale(rect.width / shown.width, rect.height / shown.height);
  context.transform(...orientationTransform(orientation, bitmap.width, bitmap.height));
  context.imageSmoothingQuality = 'high';
  context.drawImage(bitmap, 0, 0);
  context.restore();
}

// The picture decoded as stored, or null where the browser cannot decode
// it. The browser turns a JPEG by its EXIF data on its own; it is given the
// file with that data's segment renamed, so that the saver's reading of the
// orientation is the only one applied.
async function decodeStored(picture) {
  const { file, exifOffset } = picture;
  const blob = exifOffset >= 0 ? new Blob([file.slice(0, exifOffset), 'Veln', file.slice(exifOffset + 4)]) : file;
  try {
    return await createImageBitmap(blob);
  } catch (e) {
    return null;
  }
}

// The box a thumbnail fits in, in CSS pixels (studio.css).
const THUMBNAIL = { width: 96, height: 72 };

// What the page shows of a picture: {width, height} as the saver shows it
// and a thumbnail canvas; null where the browser cannot decode it.
async function lookAtPicture(picture) {
  const { orientation } = picture;
  const bitmap = await decodeStored(picture);
  if (!bitmap) return null;
  const shown = shownSize(orientation, bitmap.width, bitmap.height);
  const scale = Math.min(THUMBNAIL.width / shown.width, THUMBNAIL.height / shown.height);
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, Math.round(shown.width * scale));
  canvas.height = Math.max(1, Math.round(shown.height * scale));
  drawOriented(canvas.getContext('2d'), bitmap, orientation, { x: 0, y: 0, width: canvas.width, height: canvas.height });
  bitmap.close();
  return { width: shown.width, height: shown.height, thumbnail: canvas };
}

// A fingerprint of a file's bytes: the same picture added twice has the
// same one, whatever its name.
async function fingerprint(file) {
  const digest = await crypto.subtle.digest('SHA-256', await file.arrayBuffer());
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// ---------------------------------------------------------------- the show

// The caption's lines as the saver wraps them: words kept whole where they
// fit between the band's edges, a longer word broken.
function wrapCaption(context, text, width) {
  const lines = [];
  for (const paragraph of text.split('\n')) {
    let line = '';
    for (const word of paragraph.split(' ')) {
      const tried = line ? `${line} ${word}` : word;
      if (context.measureText(tried).width <= width || !line) {
        line = tried;
      } else {
        lines.push(line);
        line = word;
      }
      while (context.measureText(line).width > width && line.length > 1) {
        let cut = line.length - 1;
        while (cut > 1 && context.measureText(line.slice(0, cut)).width > width) --cut;
        lines.push(line.slice(0, cut));
        line = line.slice(cut);
      }
    }
    lines.push(line);
  }
  return lines;
}

// Plays a slide show on `canvas` (its width x height is the screen the
// saver would fill) as the saver plays it: pictures in the saver's order,
// each placed by the saver's fit, its caption at the bottom in white with a
// dark shadow, changing after the set seconds with a cross-fade or a cut.
// show: {pictures: [{file, orientation, exifOffset, caption}], seconds,
// order, fit, background, transition}. ask(op, args) asks the worker. The canvas'
// dataset tells what it shows (for the page's tests): data-picture (the
// index among show.pictures) and data-rect (where the picture lies).
class ShowPlayer {
  constructor(canvas, ask) {
    this.canvas = canvas;
    this.ask = ask;
    this.serial = 0;
  }

  stop() {
    ++this.serial;
    clearTimeout(this.timer);
    for (const key of ['playing', 'picture', 'rect', 'caption']) delete this.canvas.dataset[key];
  }

  async play(show) {
    this.stop();
    const serial = this.serial;
    const alive = () => serial === this.serial;
    this.canvas.dataset.playing = 'yes';
    const { order } = await this.ask('showOrder', {
      order: show.order, count: show.pictures.length, seed: Math.floor(Math.random() * 2 ** 32),
    });
    if (!alive() || !order || order.length === 0) return;
    let next = 0;
    let shown = null; // the frame on the canvas
    const step = async () => {
      // The next picture that decodes, as the saver passes over the others.
      for (let tried = 0; tried < order.length && alive(); ++tried) {
        const index = order[next];
        next = (next + 1) % order.length;
        const frame = await this.compose(show, index);
        if (!alive() || !frame) continue;
        await this.change(shown, frame, show, alive);
        if (!alive()) return;
        shown = frame;
        this.canvas.dataset.picture = String(index);
        this.canvas.dataset.rect = JSON.stringify(frame.rect);
        this.canvas.dataset.caption = JSON.stringify(frame.caption);
        // The saver stays on its one picture where there is only one.
        if (order.length > 1) this.timer = setTimeout(step, show.seconds * 1000);
        return;
      }
    };
    await step();
  }

  // Shows `frame` after `from`: at once for a cut (and the first picture),
  // else over the saver's fade steps.
  async change(from, frame, show, alive) {
    const context = this.canvas.getContext('2d');
    if (!from || show.transition !== 'fade') {
      context.drawImage(frame.canvas, 0, 0);
      return;
    }
    for (let i = 1; i <= frame.fadeSteps && alive(); ++i) {
      context.globalAlpha = 1;
      context.drawImage(from.canvas, 0, 0);
      context.globalAlpha = Math.floor((i * 255) / frame.fadeSteps) / 255;
      context.drawImage(frame.canvas, 0, 0);
      await new Promise((resolve) => {
        this.timer = setTimeout(resolve, frame.fadeStepMillis);
      });
    }
    context.globalAlpha = 1;
  }

  // The frame that shows picture `index` of the show: {canvas, rect,
  // caption lines, fade timing}, or null where it does not decode.
  async compose(show, index) {
    const picture = show.pictures[index];
    const bitmap = await decodeStored(picture);
    if (!bitmap) return null;
    const { width, height } = this.canvas;
    const size = shownSize(picture.orientation, bitmap.width, bitmap.height);
    const request = {
      fit: show.fit, pictureWidth: size.width, pictureHeight: size.height, screenWidth: width, screenHeight: height, captionHeight: 0,
    };
    let layout = await this.ask('slideFrame', request);
    const frame = new OffscreenCanvas(width, height);
    const context = frame.getContext('2d');
    let lines = [];
    if (picture.caption) {
      context.font = `${layout.text.lineHeight}px Tahoma, Verdana, "DejaVu Sans", sans-serif`;
      lines = wrapCaption(context, picture.caption, layout.text.right - layout.text.left);
      layout = await this.ask('slideFrame', { ...request, captionHeight: lines.length * layout.text.lineHeight });
    }
    if (!layout.ok) {
      bitmap.close();
      return null;
    }
    context.fillStyle = show.background;
    context.fillRect(0, 0, width, height);
    drawOriented(context, bitmap, picture.orientation, layout.picture);
    bitmap.close();
    const text = layout.text;
    context.font = `${text.lineHeight}px Tahoma, Verdana, "DejaVu Sans", sans-serif`;
    context.textAlign = 'center';
    context.textBaseline = 'top';
    const centre = (text.left + text.right) / 2;
    lines.forEach((line, i) => {
      const y = text.top + i * text.lineHeight;
      context.fillStyle = '#000';
      context.fillText(line, centre + 2, y + 2);
      context.fillStyle = '#fff';
      context.fillText(line, centre, y);
    });
    return {
      canvas: frame, rect: layout.picture, caption: { lines, top: text.top }, fadeSteps: layout.fadeSteps, fadeStepMillis: layout.fadeStepMillis,
    };
  }
}
