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
// options: createImageBitmap's, such as a size to scale to while decoding.
async function decodeStored(picture, options = {}) {
  const { file, exifOffset } = picture;
  const blob = exifOffset >= 0 ? new Blob([file.slice(0, exifOffset), 'Veln', file.slice(exifOffset + 4)]) : file;
  try {
    return await createImageBitmap(blob, options);
  } catch (e) {
    return null;
  }
}

// Runs the calls of `work` one after the other: a folder of photos added at
// once is decoded (or read) one picture at a time, never all of them in
// memory together.
function oneAtATime(work) {
  let last = Promise.resolve();
  return (...args) => {
    const turn = last.then(() => work(...args));
    last = turn.catch(() => {});
    return turn;
  };
}

// The box a thumbnail fits in, in CSS pixels (studio.css).
const THUMBNAIL = { width: 96, height: 72 };

// What the page shows of a picture: {thumbnail}, a canvas of it turned as
// the saver turns it; null where the browser cannot decode it. The browser
// scales the picture while it decodes it, to twice the thumbnail's larger
// side in its stored height (whichever side that shows as), so that no
// full-size bitmap of a 12-megapixel photo is kept.
const lookAtPicture = oneAtATime(async (picture) => {
  const { orientation } = picture;
  const bitmap = await decodeStored(picture, {
    resizeHeight: 2 * Math.max(THUMBNAIL.width, THUMBNAIL.height),
    resizeQuality: 'high',
  });
  if (!bitmap) return null;
  const shown = shownSize(orientation, bitmap.width, bitmap.height);
  const scale = Math.min(THUMBNAIL.width / shown.width, THUMBNAIL.height / shown.height);
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, Math.round(shown.width * scale));
  canvas.height = Math.max(1, Math.round(shown.height * scale));
  drawOriented(canvas.getContext('2d'), bitmap, orientation, { x: 0, y: 0, width: canvas.width, height: canvas.height });
  bitmap.close();
  return { thumbnail: canvas };
});

// A fingerprint of a file's bytes: the same picture added twice has the
// same one, whatever its name.
const fingerprint = oneAtATime(async (file) => {
  const digest = await crypto.subtle.digest('SHA-256', await file.arrayBuffer());
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
});

// ---------------------------------------------------------------- the show

// The caption's lines as the saver wraps them: words kept whole where they
// fit in `width`, a longer word broken.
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

const CAPTION_FONT = 'Tahoma, Verdana, "DejaVu Sans", sans-serif';

// The next frame the browser paints.
const nextPaint = () => new Promise((resolve) => requestAnimationFrame(resolve));

// Plays a slide show on `canvas` (its width x height is the screen the
// saver would fill) as the saver plays it: pictures in the saver's order,
// each placed by the saver's fit with its caption on the saver's band, the
// change to the next drawn by the saver's transitions and, with motion
// "pan-zoom", each picture moved by the saver's pan and zoom from the start
// of its change in to the end of its change out, the caption still (all in
// the worker, on the project's code). show: {pictures: [{file, orientation,
// exifOffset, caption}], seconds, order, fit, background, transition,
// motion}. ask(op, args) asks the worker. The canvas' dataset tells what it
// shows (for the page's tests): data-picture (the index among
// show.pictures), data-rect (where the picture lies, in the enlarged frame
// when it moves), data-caption (its lines and band) and, while it moves,
// data-motion-start (the clock's time its change in began), data-view (the
// part of the enlarged frame shown), data-view-at (the clock's time of
// that view) and data-view-turn (the moving picture's turn, from 0). The
// clock is performance.now(), or `frozenAt` while that is a number: the
// show then stands still at that moment.
class ShowPlayer {
  constructor(canvas, ask) {
    this.canvas = canvas;
    this.ask = ask;
    this.serial = 0;
    this.frozenAt = null;
    this.turn = 0; // of the coming frame, as the worker numbers moving ones
  }

  now() {
    return typeof this.frozenAt === 'number' ? this.frozenAt : performance.now();
  }

  stop() {
    ++this.serial;
    clearTimeout(this.timer);
    for (const key of ['playing', 'picture', 'rect', 'caption', 'motionStart', 'view', 'viewAt', 'viewTurn']) delete this.canvas.dataset[key];
  }

  async play(show) {
    this.stop();
    const serial = this.serial;
    const alive = () => serial === this.serial;
    this.canvas.dataset.playing = 'yes';
    const { width, height } = this.canvas;
    const [{ order }] = await Promise.all([
      this.ask('showOrder', { order: show.order, count: show.pictures.length, seed: Math.floor(Math.random() * 2 ** 32) }),
      this.ask('showSteps', { width, height }),
    ]);
    if (!alive() || !order || order.length === 0) return;
    const moving = show.motion === 'pan-zoom';
    let next = 0;
    let first = true;
    // When the change in of the picture on the canvas began: its motion's start.
    let shownStart = null;
    for (;;) {
      // The next picture that decodes, as the saver passes over the others.
      let frame = null;
      let index = 0;
      for (let tried = 0; tried < order.length && !frame; ++tried) {
        index = order[next];
        next = (next + 1) % order.length;
        frame = await this.compose(show, index, moving);
        if (!alive()) return;
      }
      if (!frame) return;
      let answer = await this.ask('showNext', frame.next);
      // A worker started afresh (the page replaces one whose memory grew
      // large) has no screen yet: it gets one, and the change starts there.
      if (!answer.ok) {
        await this.ask('showSteps', { width, height });
        answer = await this.ask('showNext', frame.next);
      }
      const { turn } = answer;
      const start = this.now();
      this.turn = turn;
      if (moving) this.canvas.dataset.motionStart = String(start);
      const transition = first ? 'cut' : show.transition;
      for (;;) {
        const now = this.now();
        const progress = frame.millis > 0 && transition !== 'cut' ? Math.min(1, (now - start) / frame.millis) : 1;
        await this.draw(show, { transition, progress }, now, shownStart, start);
        if (!alive()) return;
        if (progress >= 1) break;
        await nextPaint();
      }
      first = false;
      shownStart = start;
      this.canvas.dataset.picture = String(index);
      this.canvas.dataset.rect = JSON.stringify(frame.rect);
      this.canvas.dataset.caption = JSON.stringify(frame.caption);
      // A picture's time runs from when it is wholly on the screen; the
      // saver stays on its one picture where there is only one.
      if (moving) {
        const due = this.now() + show.seconds * 1000;
        while (order.length === 1 || this.now() < due) {
          await nextPaint();
          if (!alive()) return;
          await this.draw(show, { transition: 'cut', progress: 1 }, this.now(), null, start);
          if (!alive()) return;
        }
      } else {
        if (order.length === 1) return;
        await new Promise((resolve) => { this.timer = setTimeout(resolve, show.seconds * 1000); });
        if (!alive()) return;
      }
    }
  }

  // Draws a step of the show at the clock's time `now`: the change's step
  // and, with motion, the pictures where their motion is then (leavingStart
  // and comingStart: when each one's change in began; null: not moving).
  async draw(show, change, now, leavingStart, comingStart) {
    const { width, height } = this.canvas;
    const { pixels, view } = await this.ask('showStep', {
      ...change,
      seconds: show.seconds,
      showTransition: show.transition,
      leavingMillis: leavingStart === null ? null : now - leavingStart,
      comingMillis: now - comingStart,
    });
    this.canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
    if (view) {
      this.canvas.dataset.view = JSON.stringify(view);
      this.canvas.dataset.viewAt = String(now);
      this.canvas.dataset.viewTurn = String(this.turn);
    }
  }

  // The frame that shows picture `index` of the show: its pixels and its
  // caption's band for the worker, where the picture and the caption lie;
  // null where the picture does not decode.
  async compose(show, index, moving) {
    const picture = show.pictures[index];
    const bitmap = await decodeStored(picture);
    if (!bitmap) return null;
    const { width, height } = this.canvas;
    const size = shownSize(picture.orientation, bitmap.width, bitmap.height);
    const request = {
      fit: show.fit, transition: show.transition, motion: moving ? 'pan-zoom' : 'none', pictureWidth: size.width, pictureHeight: size.height,
      screenWidth: width, screenHeight: height, captionWidth: 0, captionHeight: 0,
    };
    let layout = await this.ask('slideFrame', request);
    if (!layout.ok) {
      bitmap.close();
      return null;
    }
    const frame = new OffscreenCanvas(layout.frameWidth, layout.frameHeight);
    const context = frame.getContext('2d');
    const font = `${layout.caption.lineHeight}px ${CAPTION_FONT}`;
    let lines = [];
    if (picture.caption) {
      context.font = font;
      lines = wrapCaption(context, picture.caption, layout.caption.wrapWidth);
      const textWidth = Math.ceil(Math.max(...lines.map((line) => context.measureText(line).width)));
      layout = await this.ask('slideFrame', { ...request, captionWidth: textWidth, captionHeight: lines.length * layout.caption.lineHeight });
    }
    context.fillStyle = show.background;
    context.fillRect(0, 0, frame.width, frame.height);
    drawOriented(context, bitmap, picture.orientation, layout.picture);
    bitmap.close();
    // The caption's coverage: white text on black, in its band.
    const band = layout.caption;
    const coverage = new OffscreenCanvas(Math.max(1, band.width), Math.max(1, band.height));
    const text = coverage.getContext('2d');
    text.fillStyle = '#000';
    text.fillRect(0, 0, coverage.width, coverage.height);
    text.fillStyle = '#fff';
    text.font = font;
    text.textAlign = 'center';
    text.textBaseline = 'top';
    lines.forEach((line, i) => text.fillText(line, band.width / 2, band.pad + i * band.lineHeight));
    const shown = lines.length > 0;
    return {
      rect: layout.picture,
      caption: { lines, band: shown ? { left: band.left, top: band.top, width: band.width, height: band.height } : null },
      millis: layout.transitionMillis,
      next: {
        pixels: context.getImageData(0, 0, frame.width, frame.height).data.buffer,
        moving,
        coverage: shown ? text.getImageData(0, 0, coverage.width, coverage.height).data.buffer : new ArrayBuffer(0),
        left: band.left,
        top: band.top,
        width: shown ? band.width : 0,
        height: shown ? band.height : 0,
      },
    };
  }
}
