// Packing speed of the Studio against the native tool: the same files at
// the same level, packed by `veltrane pack` as a process and through the
// page in headless Chromium (from pressing Build to the download being
// offered, reading the files and checking the result included on both
// sides). Both sides run twice: on one core (`--jobs 1`; the page told the
// machine has one core, so it packs in one worker) and with their defaults
// (one job, one worker per core). The runs take turns, so that both sides
// share whatever else the machine is doing; each page builds once before it
// is timed (its workers start while the form is filled in; the first build
// is shown apart). Each run is timed twice: by the clock, and by the CPU time of the
// processes doing the work (the tool's process; every process of the
// browser), which a busy machine does not inflate, and by the peak memory
// of the processes doing the work (the tool's; the browser's renderer,
// where the page and its workers run). Prints the median and the best of
// the runs and checks that every side made the same bytes.
//   node pack_speed.mjs --corpus DIR [--level 6] [--runs 5]
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import {
  buildAndDownload, fillForm, launch, openStudio, packWithTool, tempDir,
} from '../../tests/studio/studio_page.mjs';

const options = { level: '6', runs: '5' };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) options[argv[i].replace(/^--/, '')] = argv[i + 1];
if (!options.corpus) {
  console.error('usage: pack_speed.mjs --corpus DIR [--level N] [--runs N]');
  process.exit(1);
}
const level = Number(options.level);
const runs = Number(options.runs);

// The corpus as an installer's files: the sample saver, a data file, and
// every other file numbered, in name order.
const names = readdirSync(options.corpus).filter((n) => n !== 'SOURCES').sort();
const saverName = names.find((n) => n.endsWith('.scr'));
const rest = names.filter((n) => n !== saverName);
const dataName = rest.includes('words.txt') ? 'words.txt' : rest[0];
const settings = {
  saver: join(options.corpus, saverName),
  data: join(options.corpus, dataName),
  numbered: rest.filter((n) => n !== dataName).map((n) => ({ path: join(options.corpus, n) })),
  name: 'Benchmark',
  level,
};
const files = [settings.saver, settings.data, ...settings.numbered.map((n) => n.path)];
const bytes = files.reduce((sum, f) => sum + statSync(f).size, 0);
const work = tempDir('bench');

// CPU seconds (user and system) spent so far by this script's child
// processes: those it waited for (the tool's runs) and those still running
// (the browser's), the script's own time left out.
function childrenCpuSeconds() {
  const stats = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // The fields after the command's name: state, ppid, ..., utime (14),
      // stime, cutime, cstime (17).
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ').map(Number);
      stats.set(Number(name), { parent: fields[1], own: fields[11] + fields[12], waited: fields[13] + fields[14] });
    } catch (e) {
      // the process ended meanwhile
    }
  }
  let ticks = stats.get(process.pid).waited;
  const below = [process.pid];
  while (below.length) {
    const parent = below.pop();
    for (const [pid, stat] of stats) {
      if (stat.parent !== parent) continue;
      ticks += stat.own + stat.waited;
      below.push(pid);
    }
  }
  return ticks / 100;
}

// The browser's renderer processes: the page and its workers run there.
function renderers() {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (readFileSync(`/proc/${name}/cmdline`, 'utf8').includes('--type=renderer')) found.push(name);
    } catch (e) {
      // ended meanwhile
    }
  }
  return found;
}

// The largest peak resident memory (bytes) of the renderers since
// resetPeaks(); the kernel keeps the peak (VmHWM) and resets it on request.
function resetPeaks() {
  for (const pid of renderers()) {
    try {
      writeFileSync(`/proc/${pid}/clear_refs`, '5');
    } catch (e) {
      // ended meanwhile
    }
  }
}
function rendererPeak() {
  let peak = 0;
  for (const pid of renderers()) {
    try {
      const kb = Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
      peak = Math.max(peak, kb * 1024);
    } catch (e) {
      // ended meanwhile
    }
  }
  return peak;
}

// Runs `work`: its clock and CPU seconds, and what it returned.
async function timed(work) {
  const cpu = childrenCpuSeconds();
  const start = process.hrtime.bigint();
  const result = await work();
  return { ...result, seconds: Number(process.hrtime.bigint() - start) / 1e9, cpu: childrenCpuSeconds() - cpu };
}

// The tool runs in a session of its own, as the browser does: where the
// kernel shares the processor among sessions (autogroups), both sides then
// get the same share of a busy machine.
function timeNative(jobs) {
  const peakFile = join(work, 'peak');
  const run = (program, args) => execFileSync('setsid', ['--wait', '/usr/bin/time', '-f', '%M', '-o', peakFile, program, ...args],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  return timed(async () => {
    const made = packWithTool({ ...settings, jobs }, work, run);
    const peak = Number(readFileSync(peakFile, 'utf8').trim().split('\n').pop()) * 1024;
    rmSync(peakFile);
    return { made, peak };
  });
}

// Presses Build in the page and waits, without polling, until the page
// offers the new installer or says why not.
async function timeStudio(page) {
  // A tab in the background has its timers slowed down: the page timed is
  // the one in front.
  await page.bringToFront();
  resetPeaks();
  const run = await timed(async () => {
    await page.evaluate(() => new Promise((resolve) => {
      const before = document.getElementById('download-installer')?.getAttribute('href');
      const done = () => {
        const link = document.getElementById('download-installer');
        return (link && link.getAttribute('href') !== before) || document.querySelector('#build-status.error');
      };
      const observer = new MutationObserver(() => {
        if (!done()) return;
        observer.disconnect();
        resolve();
      });
      observer.observe(document.body, { subtree: true, childList: true, attributes: true });
      document.getElementById('build').click();
    }));
    return {};
  });
  if (await page.locator('#build-status.error').count())
    throw new Error(`the page did not build the installer: ${await page.textContent('#build-status')}`);
  // The page replaces a worker that grew large after the build; the next
  // run, of either side, starts when the new ones are ready, as it would
  // for a person, who takes a while before building again.
  await page.evaluate(() => Promise.all(builders.cores.map((core) => core.call('limits'))));
  return { ...run, peak: rendererPeak() };
}

const cores = cpus().length;
const browser = await launch();
const sides = [
  { name: 'veltrane pack --jobs 1', time: () => timeNative(1) },
  { name: `veltrane pack (${cores} jobs)`, time: () => timeNative(undefined) },
  { name: 'Studio, 1 worker', page: await openStudio(browser, { cores: 1 }) },
  { name: `Studio (${cores} workers)`, page: await openStudio(browser) },
];
for (const side of sides) {
  side.seconds = [];
  side.cpu = [];
  side.peak = [];
  if (!side.page) continue;
  await fillForm(side.page, settings);
  side.first = (await timeStudio(side.page)).seconds;
  side.time = () => timeStudio(side.page);
}
const loads = [];
for (let i = 0; i < runs; ++i) {
  loads.push(loadavg()[0]);
  for (const side of sides) {
    const { seconds, cpu, made, peak } = await side.time();
    side.seconds.push(seconds);
    side.cpu.push(cpu);
    side.peak.push(peak);
    if (made) side.made = made;
  }
}
for (const side of sides) if (side.page) side.made = await buildAndDownload(side.page);
await browser.close();

const mb = bytes / 1e6;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const best = (values) => Math.min(...values);
console.log(`corpus: ${files.length} files, ${mb.toFixed(2)} MB, level ${level}, ${runs} runs, ${cores} cores`);
console.log(`load average (1 min) before each round: ${loads.map((l) => l.toFixed(2)).join(' ')}`);
for (const side of sides) {
  const m = median(side.seconds);
  const b = best(side.seconds);
  const first = side.first !== undefined ? `  (first build ${side.first.toFixed(3)} s)` : '';
  console.log(`${side.name.padEnd(28)} clock median ${m.toFixed(3)} s  best ${b.toFixed(3)} s  ${(mb / b).toFixed(1)} MB/s`
    + `  CPU median ${median(side.cpu).toFixed(2)} s  peak memory ${(Math.max(...side.peak) / 1e6).toFixed(0)} MB${first}`);
}
const [native1, nativeAll, studio1, studioAll] = sides;
const ratio = (studio, native, pick, what = 'seconds') => (pick(native[what]) / pick(studio[what])).toFixed(2);
console.log('Studio / veltrane pack speed (at least 0.5 wanted against the default):');
console.log(`  one core each, by clock:  median ${ratio(studio1, native1, median)}  best ${ratio(studio1, native1, best)}`);
console.log(`  one core each, by CPU:    median ${ratio(studio1, native1, median, 'cpu')}  best ${ratio(studio1, native1, best, 'cpu')}`);
console.log(`  defaults, by clock:       median ${ratio(studioAll, nativeAll, median)}  best ${ratio(studioAll, nativeAll, best)}`);
console.log(`  1 worker / tool default:  median ${ratio(studio1, nativeAll, median)}  best ${ratio(studio1, nativeAll, best)}`);
const allowed = 3 * bytes + 200e6;
const studioPeak = Math.max(...studioAll.peak, ...studio1.peak);
console.log(`Studio's renderer at its peak: ${(studioPeak / 1e6).toFixed(0)} MB, ${(studioPeak / bytes).toFixed(1)} times the input`
  + ` (at most 3 times the input + 200 MB = ${(allowed / 1e6).toFixed(0)} MB wanted): ${studioPeak <= allowed ? 'met' : 'NOT met'}`);
const clock = median(studioAll.seconds) / median(nativeAll.seconds);
console.log(`Studio / veltrane pack wall time with their defaults: ${clock.toFixed(2)} (at most 1.25 wanted): ${clock <= 1.25 ? 'met' : 'NOT met'}`);
const same = sides.every((side) => side.made.equals(native1.made));
console.log(`same installer bytes on every side: ${same ? 'yes' : 'NO'}`);
if (!same) process.exit(1);
