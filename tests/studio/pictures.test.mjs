// The Studio for a person with a folder of photos: thumbnails turned as the
// saver turns them, reordering by mouse and keys, a picture added twice,
// the show played in the page, the work kept across a reload, the
// installer's name, small screens and what assistive technology reads.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import {
  binDir, browserSuite, buildAndDownload, fillForm, launch, openStudio, settled, veltrane,
} from './studio_page.mjs';

const suite = browserSuite('pictures');
const { file } = suite;

// A JPEG of width x height drawn by the browser, its left half red and its
// right half blue, with an EXIF orientation tag when `orientation` is given.
async function photo(page, width, height, orientation) {
  const bytes = Buffer.from(await page.evaluate(async ([w, h]) => {
    const canvas = new OffscreenCanvas(w, h);
    const context = canvas.getContext('2d');
    context.fillStyle = '#ff0000';
    context.fillRect(0, 0, w / 2, h);
    context.fillStyle = '#0000ff';
    context.fillRect(w / 2, 0, w / 2, h);
    return Array.from(new Uint8Array(await (await canvas.convertToBlob({ type: 'image/jpeg', quality: 1 })).arrayBuffer()));
  }, [width, height]));
  if (!orientation) return bytes;
  // APP1 "Exif": a little-endian TIFF header and IFD0 with the one tag.
  const tiff = Buffer.alloc(26);
  tiff.write('II*\0', 0, 'latin1');
  tiff.writeUInt32LE(8, 4);
  tiff.writeUInt16LE(1, 8);
  tiff.writeUInt16LE(0x0112, 10);
  tiff.writeUInt16LE(3, 12);
  tiff.writeUInt32LE(1, 14);
  tiff.writeUInt16LE(orientation, 18);
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const segment = Buffer.alloc(4);
  segment.writeUInt16BE(0xffe1, 0);
  segment.writeUInt16BE(body.length + 2, 2);
  return Buffer.concat([bytes.subarray(0, 2), segment, body, bytes.subarray(2)]);
}

async function picturesPage(options) {
  const page = await suite.open(options);
  await page.check('#source-pictures');
  return page;
}

// The file names of the list, in order.
const rowNames = (page) => page.locator('#numbered-list .file-line').evaluateAll((lines) => lines.map((l) => l.textContent.split(',')[0]));

describe('the pictures', () => {
  test('show as thumbnails turned as the saver turns them, with their sizes', async () => {
    const page = await picturesPage();
    const orientations = [0, 3, 6, 8];
    const paths = [];
    for (const o of orientations) paths.push(file(`turned-${o}.jpg`, await photo(page, 80, 40, o)));
    await page.setInputFiles('#numbered-input', paths);
    await settled(page);
    const looks = await page.locator('#numbered-list canvas').evaluateAll((canvases) => canvases.map((canvas) => {
      const context = canvas.getContext('2d');
      const colour = (x, y) => {
        const [r, , b] = context.getImageData(x, y, 1, 1).data;
        return r > 128 && b < 128 ? 'red' : b > 128 && r < 128 ? 'blue' : 'other';
      };
      return {
        width: canvas.width,
        height: canvas.height,
        label: canvas.getAttribute('aria-label'),
        // Left and right of the middle row, top and bottom of the middle column.
        left: colour(2, canvas.height >> 1),
        right: colour(canvas.width - 3, canvas.height >> 1),
        top: colour(canvas.width >> 1, 2),
        bottom: colour(canvas.width >> 1, canvas.height - 3),
      };
    }));
    assert.equal(looks.length, orientations.length);
    // As stored: red left; turned by 180 degrees: blue left; 6 (turned
    // clockwise): the stored left side on top; 8: the stored right side on top.
    // Each fills the thumbnail's box of 96 x 72.
    assert.deepEqual(looks.map((l) => [l.width, l.height]), [[96, 48], [96, 48], [36, 72], [36, 72]]);
    assert.deepEqual(looks.map((l) => [l.left, l.right]).slice(0, 2), [['red', 'blue'], ['blue', 'red']]);
    assert.deepEqual(looks.map((l) => [l.top, l.bottom]).slice(2), [['red', 'blue'], ['blue', 'red']]);
    assert.equal(looks[0].label, 'Picture turned-0.jpg');
    // Sizes as Windows shows them.
    assert.match(await page.locator('#numbered-list .file-line').first().textContent(), /^turned-0\.jpg, \d+ bytes$/);
    await page.setInputFiles('#numbered-input', file('large.jpg', Buffer.concat([await photo(page, 8, 8), Buffer.alloc(3 * 1024 * 1024 + 400 * 1024)])));
    await settled(page);
    assert.match(await page.locator('#numbered-list .file-line').last().textContent(), /^large\.jpg, 3\.4 MB$/);
    await page.selectOption('#language', 'de');
    assert.match(await page.locator('#numbered-list .file-line').last().textContent(), /^large\.jpg, 3,4 MB$/);
    await page.close();
  });

  test('are reordered by dragging and by the arrow keys on a row\'s handle', async () => {
    const page = await picturesPage();
    const names = ['a.jpg', 'b.jpg', 'c.jpg', 'd.jpg'];
    const paths = [];
    for (let i = 0; i < names.length; ++i) paths.push(file(names[i], await photo(page, 8 + 2 * i, 8)));
    await page.setInputFiles('#numbered-input', paths);
    await settled(page);
    await page.dragAndDrop('#numbered-list li:nth-child(3) .handle', '#numbered-list li:nth-child(1)');
    await settled(page);
    assert.deepEqual(await rowNames(page), ['c.jpg', 'a.jpg', 'b.jpg', 'd.jpg']);

    await page.focus('#numbered-list li:nth-child(1) .handle');
    await page.keyboard.press('ArrowDown');
    await settled(page);
    assert.deepEqual(await rowNames(page), ['a.jpg', 'c.jpg', 'b.jpg', 'd.jpg']);
    // Focus stays on the moved row's handle: the keys go on moving it.
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Move c.jpg');
    await page.keyboard.press('End');
    await settled(page);
    assert.deepEqual(await rowNames(page), ['a.jpg', 'b.jpg', 'd.jpg', 'c.jpg']);
    assert.match(await page.textContent('#reorder-status'), /c\.jpg is now number 4 of 4/);
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowUp');
    await settled(page);
    assert.deepEqual(await rowNames(page), ['c.jpg', 'a.jpg', 'b.jpg', 'd.jpg']);
    // The targets follow the order.
    assert.match(await page.locator('#preview-targets li').nth(2).textContent(), /FILE0000\.JPG.*c\.jpg/);
    await page.close();
  });

  test('the same picture added twice is pointed out, under any name', async () => {
    const page = await picturesPage();
    const bytes = await photo(page, 12, 12);
    await page.setInputFiles('#numbered-input', [file('beach.jpg', bytes), file('other.jpg', await photo(page, 14, 12))]);
    await page.setInputFiles('#numbered-input', file('beach copy.jpg', bytes));
    await settled(page);
    const messages = page.locator('#numbered-list .message');
    assert.equal(await messages.nth(0).textContent(), '');
    assert.equal(await messages.nth(1).textContent(), '');
    assert.match(await messages.nth(2).getAttribute('class'), /warning/);
    assert.match(await messages.nth(2).textContent(), /same picture as number 1 \(beach\.jpg\)/);
    assert.match(await page.textContent('#warnings'), /beach copy\.jpg: This is the same picture/);
    await page.click('#numbered-list button[aria-label="Remove beach copy.jpg"]');
    await settled(page);
    assert.equal(await page.locator('#numbered-list .message.warning').count(), 0);
    await page.close();
  });
});

describe('the show in the page', () => {
  test('places each picture, its caption and its turn as the saver does, at the chosen screen size', async () => {
    const page = await picturesPage();
    await page.setInputFiles('#numbered-input', [
      file('wide.jpg', await photo(page, 1600, 800)),
      file('turned.jpg', await photo(page, 1600, 800, 6)),
    ]);
    await settled(page);
    await page.fill('#numbered-list .caption >> nth=0', 'Am Strand von Rimini');
    await page.fill('#slide-seconds', '1');
    await settled(page);
    const shows = async (index) => {
      await page.waitForFunction((i) => document.getElementById('show-canvas').dataset.picture === String(i), index);
      const d = await page.evaluate(() => ({ ...document.getElementById('show-canvas').dataset }));
      return { rect: JSON.parse(d.rect), caption: JSON.parse(d.caption) };
    };
    // The colour at a point of the canvas.
    const colour = (x, y) => page.evaluate(([px, py]) => {
      const [r, g, b] = document.getElementById('show-canvas').getContext('2d').getImageData(px, py, 1, 1).data;
      return r > 150 && b < 100 ? 'red' : b > 150 && r < 100 ? 'blue' : r < 60 && g < 60 && b < 60 ? 'dark' : 'other';
    }, [x, y]);
    await page.click('#show-play');
    // 1600 x 800 on 1920 x 1080, whole picture: as wide as the screen; the
    // caption one line (36 pixels) high on a band padded by 18, a line
    // above the bottom.
    const first = await shows(0);
    assert.deepEqual(first.rect, { x: 0, y: 60, width: 1920, height: 960 });
    assert.deepEqual(first.caption.lines, ['Am Strand von Rimini']);
    assert.equal(first.caption.band.top, 1080 - 36 - 72);
    assert.equal(first.caption.band.height, 72);
    assert.equal(first.caption.band.left, Math.floor((1920 - first.caption.band.width) / 2));
    assert.deepEqual([await colour(100, 500), await colour(1800, 500), await colour(100, 30)], ['red', 'blue', 'dark']);
    await suite.screenshot(page, 'show');
    // Turned upright it stands 800 x 1600: as high as the screen, red on top.
    assert.deepEqual((await shows(1)).rect, { x: 690, y: 0, width: 540, height: 1080 });
    assert.deepEqual([await colour(960, 100), await colour(960, 1000)], ['red', 'blue']);

    // On a 1024 x 768 screen, with a cut.
    await page.selectOption('#slide-transition', 'cut');
    await page.selectOption('#preview-screen', '1024x768');
    await page.click('#show-play');
    const small = await shows(0);
    assert.deepEqual(small.rect, { x: 0, y: 128, width: 1024, height: 512 });
    assert.equal(small.caption.band.top, 768 - 25 - (25 + 24));
    await page.click('#show-full');
    assert.ok(await page.locator('#show-frame.full-window').isVisible());
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#show-frame.full-window').count(), 0);
    await page.click('#show-stop');
    assert.ok(await page.locator('#show-frame').isHidden());
    await page.close();
  });
  test('with pan and zoom moves each picture as the saver does, under a caption that stays', async () => {
    const page = await picturesPage();
    await page.setInputFiles('#numbered-input', [
      file('first.jpg', await photo(page, 1600, 800)),
      file('second.jpg', await photo(page, 1600, 800)),
    ]);
    await settled(page);
    await page.fill('#numbered-list .caption >> nth=0', 'Am Strand von Rimini');
    await page.fill('#numbered-list .caption >> nth=1', 'Am Strand von Rimini');
    await page.fill('#slide-seconds', '5');
    await page.selectOption('#slide-transition', 'fade');
    await page.selectOption('#slide-motion', 'pan-zoom');
    await settled(page);
    await page.click('#show-play');
    await page.waitForFunction(() => document.getElementById('show-canvas').dataset.picture === '0');
    const shown = await page.evaluate(() => ({ ...document.getElementById('show-canvas').dataset }));
    // The picture lies in the frame enlarged by 1.15 that the view moves over.
    assert.deepEqual(JSON.parse(shown.rect), { x: 0, y: 69, width: 2208, height: 1104 });
    const band = JSON.parse(shown.caption).band;
    // The show stopped `elapsed` milliseconds after the change in of the
    // picture that takes `turn` began at `start`: the view the page drew
    // then, the one the saver's geometry gives for that moment, and the
    // canvas at a point of the picture and in the caption's band.
    const at = (start, elapsed, turn) => page.evaluate(async ([since, millis, pictureTurn, captionPoint]) => {
      const canvas = document.getElementById('show-canvas');
      const moment = since + millis;
      player.current.frozenAt = moment;
      // A step drawn before the clock stopped (the first one drew at the
      // start) does not count.
      delete canvas.dataset.viewAt;
      while (canvas.dataset.viewAt !== String(moment) || canvas.dataset.viewTurn !== String(pictureTurn))
        await new Promise((resolve) => requestAnimationFrame(resolve));
      const context = canvas.getContext('2d');
      const rgb = ([x, y]) => context.getImageData(x, y, 1, 1).data;
      const colour = (point) => {
        const [r, g, b] = rgb(point);
        return r > 150 && b < 100 ? 'red' : b > 150 && r < 100 ? 'blue' : 'other';
      };
      const seen = {
        drawn: JSON.parse(canvas.dataset.view),
        picture: colour([920, 500]),
        // The band darkens the red picture it lies on; just above it, red.
        caption: [rgb(captionPoint)[0], rgb([captionPoint[0], captionPoint[1] - 6])[0]],
        shows: canvas.dataset.picture,
      };
      const expected = await serviceCore().call('panZoomView', {
        elapsedMillis: millis, seconds: 5, transition: 'fade', turn: pictureTurn, screenWidth: 1920, screenHeight: 1080,
      });
      return { ...seen, expected: expected.view };
    }, [start, elapsed, turn, [band.left + 3, band.top + 3]]);

    // The first picture (turn 0) zooms in from the whole frame towards the
    // bottom right: each later view smaller and further right.
    const first = Number(shown.motionStart);
    const seen = [];
    for (const elapsed of [0, 2000, 4500]) seen.push({ elapsed, ...(await at(first, elapsed, 0)) });
    assert.deepEqual(seen[0].drawn, { x: 0, y: 0, width: 2208, height: 1242 });
    for (let i = 1; i < seen.length; ++i) {
      assert.ok(seen[i].drawn.width < seen[i - 1].drawn.width, `zooms in by ${seen[i].elapsed} ms`);
      assert.ok(seen[i].drawn.x > seen[i - 1].drawn.x, `pans by ${seen[i].elapsed} ms`);
    }
    // Long after its time the change to the second picture (turn 1) begins:
    // at its start the fade shows all of the first, moved to its end (the
    // red half ends at 888 on the screen, not at 960: the point is blue);
    // the second zooms out from the view the first ended with.
    const second = first + 10 * 60 * 1000;
    for (const elapsed of [0, 400, 1800]) seen.push({ elapsed, ...(await at(second, elapsed, 1)) });
    const [, , , changing, halfway, after] = seen;
    assert.equal(seen[0].picture, 'red');
    assert.equal(changing.picture, 'blue');
    assert.equal(changing.shows, '0');
    const rounded = (rect) => Object.fromEntries(Object.entries(rect).map(([key, v]) => [key, Math.round(v * 1000) / 1000]));
    assert.deepEqual(rounded(changing.drawn), { x: 72, y: 40.5, width: 1920, height: 1080 });
    assert.ok(halfway.drawn.width > changing.drawn.width, 'zooms out');
    assert.equal(after.shows, '1');
    for (const { elapsed, drawn, expected } of seen) assert.deepEqual(drawn, expected, `at ${elapsed} ms`);
    // The captions' band stays where it was, over the moving pictures (in
    // the middle of the change neither caption shows).
    for (const { elapsed, caption: [inBand, above] } of seen.filter((s) => s !== halfway)) assert.ok(inBand < above / 2, `caption at ${elapsed} ms: ${inBand} under ${above}`);
    await page.click('#show-stop');
    await page.close();
  });
});

test('the saver\'s transitions and motion go into the show\'s settings', async () => {
  const page = await picturesPage();
  await page.setInputFiles('#numbered-input', file('wipe.jpg', await photo(page, 16, 12)));
  await page.fill('#display-name', 'Wischen');
  await page.selectOption('#slide-transition', 'wipe');
  await page.selectOption('#slide-motion', 'pan-zoom');
  await settled(page);
  const installer = file('Wischen.exe', await buildAndDownload(page));
  const out = join(suite.work, 'wischen-out');
  veltrane('extract', installer, '-d', out);
  const settings = readFileSync(join(out, 'Wischen', 'Wischen.DAT'), 'utf8');
  assert.match(settings, /\ntransition = wipe\n/);
  assert.match(settings, /\nmotion = pan-zoom\n/);
  await page.close();
});

describe('the work is kept', () => {
  test('as a project file that the page opens again', async () => {
    const page = await picturesPage();
    const folder = join(suite.work, 'projekt');
    mkdirSync(folder, { recursive: true });
    const names = ['strand.jpg', 'berg.jpg', 'see.jpg'];
    const paths = [];
    for (let i = 0; i < names.length; ++i) {
      paths.push(join(folder, names[i]));
      writeFileSync(paths[i], await photo(page, 20 + 4 * i, 16));
    }
    await page.setInputFiles('#numbered-input', paths);
    await settled(page);
    await page.fill('#numbered-list .caption >> nth=1', 'Auf dem Berg');
    await page.focus('#numbered-list li:nth-child(3) .handle');
    await page.keyboard.press('Home');
    await page.fill('#display-name', 'Ferien 2026');
    await page.fill('#slide-seconds', '9');
    await page.selectOption('#slide-transition', 'slide');
    await settled(page);
    const fromPage = await buildAndDownload(page);
    const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#project-save')]);
    assert.equal(saved.suggestedFilename(), 'Ferien 2026.veltrane.txt');
    const project = join(folder, saved.suggestedFilename());
    writeFileSync(project, readFileSync(await saved.path()));
    const text = readFileSync(project, 'utf8');
    assert.match(text, /picture = see\.jpg\npicture = strand\.jpg\npicture = berg\.jpg\ncaption = Auf dem Berg/);
    assert.match(text, /\ntransition = slide\n/);
    assert.match(await page.textContent('#project-status'), /Ferien 2026\.veltrane\.txt is saved/);
    await page.close();

    // Opened in a fresh page: the settings come back, and the files take
    // their places in whatever order they are added.
    const again = await suite.open();
    await again.setInputFiles('#project-input', project);
    await again.waitForFunction(() => /Add its files/.test(document.getElementById('project-status').textContent));
    assert.ok(await again.isChecked('#source-pictures'));
    assert.equal(await again.inputValue('#display-name'), 'Ferien 2026');
    assert.equal(await again.inputValue('#slide-transition'), 'slide');
    await again.setInputFiles('#numbered-input', [...paths].reverse());
    await settled(again);
    assert.deepEqual(await rowNames(again), ['see.jpg', 'strand.jpg', 'berg.jpg']);
    assert.deepEqual(await again.locator('#numbered-list .caption').evaluateAll((c) => c.map((i) => i.value)), ['', '', 'Auf dem Berg']);
    assert.match(await again.textContent('#project-status'), /all its files/);
    assert.ok((await buildAndDownload(again)).equals(fromPage), 'the reopened project builds another installer');
    await again.close();
  });

  test('across a reload: the mode, the pictures in their order and their captions', async () => {
    const page = await picturesPage();
    await page.setInputFiles('#numbered-input', [file('one.jpg', await photo(page, 10, 10)), file('two.jpg', await photo(page, 12, 10))]);
    await settled(page);
    await page.fill('#numbered-list .caption >> nth=1', 'Zwei');
    await page.focus('#numbered-list li:nth-child(2) .handle');
    await page.keyboard.press('ArrowUp');
    await page.fill('#display-name', 'Behalten');
    await settled(page);
    await page.waitForFunction(() => document.body.dataset.kept === document.body.dataset.keepAsked);
    // Leaving asks first; the reload goes ahead when the user agrees.
    const asked = [];
    page.on('dialog', (dialog) => {
      asked.push(dialog.type());
      dialog.accept();
    });
    await page.reload();
    await page.waitForSelector('body[data-ready=yes]');
    await settled(page);
    assert.deepEqual(asked, ['beforeunload']);
    assert.ok(await page.isChecked('#source-pictures'));
    assert.deepEqual(await rowNames(page), ['two.jpg', 'one.jpg']);
    assert.deepEqual(await page.locator('#numbered-list .caption').evaluateAll((c) => c.map((i) => i.value)), ['Zwei', '']);
    assert.equal(await page.locator('#numbered-list canvas').count(), 2);
    assert.equal(await page.inputValue('#display-name'), 'Behalten');
    assert.equal(await page.inputValue('#installer-name'), 'Behalten.exe');
    await page.close();
  });

  test('leaving without building asks first; after building it does not', async () => {
    const page = await suite.open();
    await fillForm(page, { saver: join(binDir, 'veltrane-sample.scr') });
    await page.click('#display-name');
    await page.keyboard.type('Fragen');
    await settled(page);
    const asked = [];
    page.on('dialog', (dialog) => {
      asked.push(dialog.type());
      dialog.dismiss();
    });
    await page.close({ runBeforeUnload: true });
    await page.waitForFunction(() => true).then(() => new Promise((resolve) => {
      const check = () => (asked.length ? resolve() : setTimeout(check, 20));
      check();
    }));
    assert.deepEqual(asked, ['beforeunload']);
    assert.ok(!page.isClosed(), 'the page stays when the user says so');

    await buildAndDownload(page);
    const closed = page.waitForEvent('close');
    await page.close({ runBeforeUnload: true });
    await closed;
    assert.deepEqual(asked, ['beforeunload']);
  });
});

test('the installer\'s name comes from the display name, until the user gives one', async () => {
  const page = await suite.open();
  await fillForm(page, { saver: join(binDir, 'veltrane-sample.scr') });
  const cases = [
    ['Urlaub in Rom', 'Urlaub in Rom.exe'],
    ['Urlaub: Rom/Neapel?', 'Urlaub RomNeapel.exe'],
    ['  Sea.World  2024 ', 'Sea World 2024.exe'],
    ['Grüße aus Köln', 'Grüße aus Köln.exe'],
    ['Tokyo 東京', 'Tokyo.exe'],
    ['CON', 'Bildschirmschoner.exe'],
    ['...', 'Bildschirmschoner.exe'],
  ];
  for (const [name, expected] of cases) {
    await page.fill('#display-name', name);
    await settled(page);
    assert.equal(await page.inputValue('#installer-name'), expected, name);
  }
  assert.match(await page.textContent('#installer-name-info'), /renamed .*“Urlaub \(1\)\.exe”.*installs under the new name/);
  await page.fill('#installer-name', 'Eigen.exe');
  await page.fill('#display-name', 'Anders');
  await settled(page);
  assert.equal(await page.inputValue('#installer-name'), 'Eigen.exe');
  assert.match(await page.locator('#preview-targets code').first().textContent(), /\\EIGEN\.SCR$/);
  // Emptied, it follows the display name again.
  await page.fill('#installer-name', '');
  await settled(page);
  assert.equal(await page.inputValue('#installer-name'), 'Anders.exe');
  await page.close();
});

describe('any screen', () => {
  // At 375 px and at 200% zoom (a 1280 px window shows 640 CSS pixels)
  // nothing scrolls sideways, in either view, with long names.
  for (const screen of [{ what: '375 px wide', width: 375, scale: 1 }, { what: '200% zoom', width: 640, scale: 2 }]) {
    test(`nothing scrolls sideways at ${screen.what}`, async () => {
      const page = await picturesPage();
      await page.setViewportSize({ width: screen.width, height: 800 });
      const long = 'Sonnenuntergang-am-Strand-von-Rimini-mit-der-ganzen-Familie-2024.jpg';
      await page.setInputFiles('#numbered-input', [file(long, await photo(page, 30, 20)), file('b.jpg', await photo(page, 20, 30))]);
      await page.fill('#display-name', 'Ein ziemlich langer Name');
      await settled(page);
      await page.click('#show-play');
      await page.click('#advanced summary');
      const overflow = () => page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
      assert.equal(await overflow(), 0, 'pictures');
      if (screen.width === 375) await suite.screenshot(page, 'phone');
      await page.check('#source-program');
      await page.setInputFiles('#numbered-input', file(long.replace('.jpg', '.wav'), Buffer.alloc(100, 1)));
      await settled(page);
      assert.equal(await overflow(), 0, 'program');
      await page.click('#tab-open');
      const installer = join(suite.work, `Ein ziemlich langer Name ${screen.width}.exe`);
      veltrane('pack', '-q', '-o', installer, '--name', 'Lang', join(binDir, 'veltrane-sample.scr'), file('data.dat', Buffer.alloc(50, 2)),
        file(long, Buffer.alloc(60, 3)));
      await page.setInputFiles('#open-input', installer);
      await page.waitForSelector('#open-verdict[data-state]');
      assert.equal(await overflow(), 0, 'open');
      await page.close();
    });
  }
});

describe('what assistive technology reads', () => {
  test('the empty form says nothing is wrong, and no "None" either', async () => {
    const page = await suite.open();
    await settled(page);
    assert.equal(await page.locator('.message.error, .message.warning').count(), 0);
    assert.equal(await page.textContent('#warnings'), '');
    assert.equal(await page.locator('[aria-invalid]').count(), 0);
    await page.close();
  });

  test('each row\'s controls are named after its file; an error marks its field and describes it', async () => {
    const page = await picturesPage();
    await page.setInputFiles('#numbered-input', [file('meer.jpg', await photo(page, 10, 10)), file('berg.jpg', await photo(page, 12, 10))]);
    await settled(page);
    const tree = await page.locator('#numbered-list').ariaSnapshot();
    for (const name of ['Move meer.jpg', 'Move meer.jpg down', 'Remove meer.jpg', 'Move berg.jpg up', 'Remove berg.jpg'])
      assert.match(tree, new RegExp(`button "${name.replace('.', '\\.')}"`), name);
    assert.match(tree, /img "Picture berg\.jpg"/);
    assert.match(tree, /textbox "Caption of meer\.jpg"/);

    // Build with no name: the name field is marked, its error read with it,
    // and focus is there.
    await page.click('#build');
    await page.waitForSelector('#build-status.error');
    assert.equal(await page.getAttribute('#display-name', 'aria-invalid'), 'true');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'display-name');
    assert.match(await page.locator('#display-name').ariaSnapshot(), /textbox "Display name"/);
    const description = await page.evaluate(() => document.getElementById('display-name').getAttribute('aria-describedby').split(' ')
      .map((id) => document.getElementById(id).textContent).join(' '));
    assert.match(description, /Enter the display name/);

    // Built: focus on the download, and what to do next is said.
    await page.fill('#display-name', 'Berge');
    await settled(page);
    assert.equal(await page.getAttribute('#display-name', 'aria-invalid'), null);
    await page.click('#build');
    await page.waitForSelector('#download-installer');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'download-installer');
    assert.match(await page.textContent('#next-list'), /Berge\.exe.*More info.*Run anyway/s);
    assert.match(await page.textContent('.preview'), /speaks German.*administrator rights/);
    await suite.screenshot(page, 'pictures');
    await page.close();
  });

  test('in German, every word of the flow is German', async () => {
    const german = await launch({ locale: 'de-DE' });
    try {
      const page = await openStudio(german);
      await page.check('#source-pictures');
      await page.setInputFiles('#numbered-input', [file('x.jpg', await photo(page, 10, 10)), file('y.jpg', await photo(page, 10, 10))]);
      await page.fill('#display-name', 'Berge');
      await settled(page);
      const text = await page.locator('#view-make').innerText();
      for (const english of ['Move', 'Remove', 'Picture', 'same picture', 'Advanced', 'Watch', 'installer', 'bytes'])
        assert.ok(!text.includes(english), english);
      assert.match(text, /dasselbe Bild wie Nummer 1/);
      assert.match(text, /spricht Deutsch.*Administratorrechten/);
      const tree = await page.locator('#numbered-list').ariaSnapshot();
      assert.match(tree, /button "x\.jpg entfernen"/);
    } finally {
      await german.close();
    }
  });
});
