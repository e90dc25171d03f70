// Packs an installer through the Studio's page, as a user would, and saves
// the download: for the end-to-end cases that install it under Wine.
//   node pack_in_page.mjs --out OUT.exe --name NAME [--first-number N]
//        SAVER [DATA [[--ext EXT] FILE ...]]
import { writeFileSync } from 'node:fs';
import { buildAndDownload, fillForm, launch, openStudio } from './studio_page.mjs';

const settings = { numbered: [] };
let out;
let pendingExtension;
const files = [];
const args = process.argv.slice(2);
for (let i = 0; i < args.length; ++i) {
  const arg = args[i];
  if (arg === '--out') out = args[++i];
  else if (arg === '--name') settings.name = args[++i];
  else if (arg === '--first-number') settings.firstNumber = Number(args[++i]);
  else if (arg === '--installer-name') settings.installerName = args[++i];
  else if (arg === '--ext') pendingExtension = args[++i];
  else {
    files.push({ path: arg, extension: pendingExtension });
    pendingExtension = undefined;
  }
}
if (!out || !settings.name || files.length === 0) {
  console.error('usage: pack_in_page.mjs --out OUT.exe --name NAME [--first-number N] SAVER [DATA [[--ext EXT] FILE ...]]');
  process.exit(1);
}
settings.saver = files[0].path;
if (files[1]) settings.data = files[1].path;
settings.numbered = files.slice(2);

const browser = await launch();
try {
  const page = await openStudio(browser);
  await fillForm(page, settings);
  writeFileSync(out, await buildAndDownload(page));
  if (browser.problems.length) throw new Error(`the page threw: ${browser.problems.join('; ')}`);
} finally {
  await browser.close();
}
