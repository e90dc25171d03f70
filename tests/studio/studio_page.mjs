// Drives the built Studio in headless Chromium (Debian's chromium through
// playwright-core), the way a user does: files chosen, fields filled,
// buttons pressed, downloads saved.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');
// Where the web build put the site, and where the host build put veltrane.
export const siteDir = process.env.VELTRANE_STUDIO_SITE || join(root, 'build/web/site');
export const binDir = process.env.VELTRANE_BIN || join(root, 'build/bin');
export const outDir = process.env.VELTRANE_STUDIO_OUT || join(root, 'build/host/studio');

const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// A browser with a fresh profile; `locale` sets the language the page sees.
export async function launch({ locale = 'en-US' } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'veltrane-studio-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.VELTRANE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
    acceptDownloads: true,
    locale,
    viewport: { width: 1100, height: 900 },
  });
  const problems = [];
  context.on('page', (page) => page.on('pageerror', (error) => problems.push(error.message)));
  return {
    context,
    problems,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// What every browser test file sets up: a scratch folder `work`, one
// browser for its tests (there once they run) and, after them, the check
// that no page threw. open(options) is openStudio in that browser.
export function browserSuite(name) {
  const suite = {
    browser: null,
    work: tempDir(name),
    open: (options) => openStudio(suite.browser, options),
    // Writes `bytes` as `fileName` in the scratch folder: its path.
    file(fileName, bytes) {
      const path = join(suite.work, fileName);
      writeFileSync(path, bytes);
      return path;
    },
    // The whole page as the screenshot `shot`.png, for the README.
    async screenshot(page, shot) {
      const folder = join(outDir, 'screenshots');
      mkdirSync(folder, { recursive: true });
      await page.screenshot({ path: join(folder, `${shot}.png`), fullPage: true });
    },
  };
  before(async () => {
    suite.browser = await launch();
  });
  after(async () => {
    assert.deepEqual(suite.browser.problems, [], 'the page threw');
    await suite.browser.close();
  });
  return suite;
}

// A new tab on the Studio, with nothing kept from earlier visits; `cores`,
// when given, is the number of cores the page is told the machine has.
export async function openStudio(browser, { cores } = {}) {
  const page = await browser.context.newPage();
  if (cores !== undefined)
    await page.addInitScript((n) => Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => n }), cores);
  await page.goto(pathToFileURL(join(siteDir, 'index.html')).href);
  await page.waitForSelector('body[data-ready=yes]');
  await page.evaluate(() => {
    localStorage.clear();
    // The files kept from another test go too; the deletion waits for
    // this page's connection, which the reload closes.
    indexedDB.deleteDatabase('veltrane-studio');
  });
  await page.reload();
  await page.waitForSelector('body[data-ready=yes]');
  return page;
}

// Waits until the preview shows the last change made and the checks of the
// saver and the pictures have answered.
export async function settled(page) {
  await page.waitForFunction(() => {
    const d = document.body.dataset;
    return d.planAsked && d.planAsked === d.planShown && d.saverCheck !== 'running' && d.pictureCheck !== 'running' &&
      d.picturesPrepared !== 'no';
  }, null, { polling: 50 });
}

// Fills the form. files: {saver, data, numbered: [{path, extension}]}.
export async function fillForm(page, settings) {
  const { saver, data, numbered = [] } = settings;
  if (saver) await page.setInputFiles('#saver-input', saver);
  if (data) await page.setInputFiles('#data-input', data);
  if (numbered.length) await page.setInputFiles('#numbered-input', numbered.map((n) => n.path));
  for (let i = 0; i < numbered.length; ++i) {
    if (numbered[i].extension === undefined) continue;
    await page.locator('#numbered-list .extension').nth(i).fill(numbered[i].extension);
  }
  if (settings.name !== undefined) await page.fill('#display-name', settings.name);
  if (settings.installerName !== undefined) await page.fill('#installer-name', settings.installerName);
  if (['firstNumber', 'level', 'compression'].some((key) => settings[key] !== undefined)) await openAdvanced(page);
  if (settings.firstNumber !== undefined) await page.fill('#first-number', String(settings.firstNumber));
  if (settings.level !== undefined) await page.selectOption('#level', String(settings.level));
  if (settings.compression !== undefined) await page.selectOption('#compression', settings.compression);
  await settled(page);
}

// Opens the advanced settings, where the first number, the level and the
// entries' compression are.
export async function openAdvanced(page) {
  if (!(await page.locator('#advanced[open]').count())) await page.click('#advanced summary');
}

// Presses Build, waits for the installer and downloads it: its bytes.
export async function buildAndDownload(page) {
  await page.click('#build');
  // The installer offered, or the sentence saying why not.
  await page.waitForSelector('#download-installer, #build-status.error', { timeout: 600000 });
  if (await page.locator('#build-status.error').count())
    throw new Error(`the page did not build the installer: ${await page.textContent('#build-status')}`);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-installer')]);
  return readFileSync(await download.path());
}

// The arguments of `veltrane pack` with the same settings, writing `output`.
function packArguments(settings, output) {
  const args = ['pack', '-q', '-o', output, '--name', settings.name];
  if (settings.firstNumber !== undefined) args.push('--first-number', String(settings.firstNumber));
  if (settings.level !== undefined) args.push('--level', String(settings.level));
  if (settings.jobs !== undefined) args.push('--jobs', String(settings.jobs));
  if (settings.compression === 'stored') args.push('--stored');
  if (settings.compression === 'compressed') args.push('--compressed');
  args.push(settings.saver);
  if (settings.data) args.push(settings.data);
  for (const n of settings.numbered || []) {
    if (n.extension !== undefined) args.push('--ext', n.extension);
    args.push(n.path);
  }
  return args;
}

// `veltrane pack` with the same settings: its bytes. run(program, args)
// runs the tool (by default straight from this process).
export function packWithTool(settings, work, run = (program, args) => execFileSync(program, args, { stdio: ['ignore', 'ignore', 'inherit'] })) {
  const output = join(work, `tool-${Math.random().toString(36).slice(2)}.exe`);
  run(join(binDir, 'veltrane'), packArguments(settings, output));
  const bytes = readFileSync(output);
  rmSync(output);
  return bytes;
}

export function veltrane(...args) {
  return execFileSync(join(binDir, 'veltrane'), args, { encoding: 'utf8' });
}

// Deterministic test data: `size` bytes of text-like data that compresses,
// from a seed.
export function sampleData(size, seed) {
  const words = ['Riff', 'Koralle', 'Welle', 'Sand', 'Fisch', 'Meer', 'blau', 'tief', 'Licht', 'Qualle'];
  const out = Buffer.alloc(size);
  let state = seed >>> 0 || 1;
  let at = 0;
  while (at < size) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    const word = `${words[state % words.length]}${state % 7 === 0 ? `${state % 1000}` : ''} `;
    at += out.write(word, at, 'latin1');
  }
  return out;
}

export function tempDir(name) {
  return mkdtempSync(join(tmpdir(), `veltrane-studio-${name}-`));
}
