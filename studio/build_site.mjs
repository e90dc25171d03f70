// Assembles the Studio into one folder that works from any static host and
// from file://: the page, its style and script, and core.js, which carries
// the source of the page's worker (the zip library, the WebAssembly module
// with its glue, the worker's own code) as one string, so the page can start
// the worker from a blob URL where file:// allows no worker script.
//   node build_site.mjs --core veltrane_core.js --zip fflate.js --site site/ --out DIR
import { copyFileSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
for (const key of ['core', 'zip', 'site', 'out']) {
  if (!args[key]) {
    console.error(`build_site: --${key} missing`);
    process.exit(1);
  }
}

mkdirSync(args.out, { recursive: true });
const workerParts = [
  readFileSync(args.zip, 'utf8'),
  readFileSync(args.core, 'utf8'),
  readFileSync(join(args.site, 'worker.js'), 'utf8'),
];
const workerSource = workerParts.join('\n;\n');
writeFileSync(
  join(args.out, 'core.js'),
  '// The source of the Studio\'s worker: zip library, WebAssembly module, worker code.\n' +
    `var VELTRANE_WORKER_SOURCE = ${JSON.stringify(workerSource)};\n`,
);
for (const name of readdirSync(args.site)) {
  if (name === 'worker.js') continue;
  copyFileSync(join(args.site, name), join(args.out, name));
}
copyFileSync(join(dirname(dirname(args.zip)), 'LICENSE'), join(args.out, 'fflate-LICENSE.txt'));
