// Veltrane Studio: the page. Everything that knows the installer format runs
// in a worker on the project's own code (worker_client.js); this script
// keeps the form, shows what the worker says in the user's language
// (texts.js), and never loses what the user entered.
'use strict';

// ---------------------------------------------------------------- state

const $ = (id) => document.getElementById(id);

const state = {
  mode: 'program', // or 'pictures': the slide-show saver and its settings
  // What the other mode holds while this one is shown: the program mode's
  // saver, data file and numbered files, or the pictures mode's pictures.
  // Each mode keeps its own list.
  other: { saver: null, data: null, numbered: [] },
  slideSaver: null, // File of the built-in slide-show saver
  saver: null, // {file, problem, readError}
  data: null, // {file}
  numbered: [], // {key, file, extension, picture?}: picture is the kind's check in the pictures mode
  plan: null,
  building: null,
  built: null, // {url, name, size, input}
  buildMessage: null, // {key, params, kind}
  opened: null, // {file, info, states: [], status}
  openMessage: null,
  // The installer's file name follows the display name until the user
  // types one of their own.
  installerNameByHand: false,
  touched: new Set(), // the fields the user has been in: their errors show
  attempted: false, // Build was pressed: every error shows
  dirty: false, // changed since the last installer was built
};
let nextKey = 1;

const SETTINGS = ['display-name', 'installer-name', 'first-number', 'level', 'compression',
  'slide-seconds', 'slide-order', 'slide-fit', 'slide-background', 'slide-transition', 'slide-motion',
  'slide-screen', 'slide-quality'];

function saveSettings() {
  try {
    const values = { installerNameByHand: state.installerNameByHand };
    for (const id of SETTINGS) values[id] = $(id).value;
    localStorage.setItem('veltrane-studio-settings', JSON.stringify(values));
  } catch (e) {
    // storage may be off; the form keeps the values anyway
  }
}

function restoreSettings() {
  try {
    const values = JSON.parse(localStorage.getItem('veltrane-studio-settings') || '{}');
    for (const id of SETTINGS) if (typeof values[id] === 'string') $(id).value = values[id];
    state.installerNameByHand = values.installerNameByHand === true;
  } catch (e) {
    // nothing saved, or storage off
  }
}

function defaultExtension(name) {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot);
}

// The ranges of the numbers, as the worker's core checks them; until it
// has said, no number passes (and none is called wrong).
let limits = null;

// The whole number in the field when it lies in `range`, else null.
function numberIn(id, range) {
  const text = $(id).value.trim();
  if (!range || !/^\d+$/.test(text)) return null;
  const n = Number(text);
  return n >= range.low && n <= range.high ? n : null;
}

function slideSeconds() {
  return numberIn('slide-seconds', limits && limits.seconds);
}

function firstNumber() {
  return numberIn('first-number', limits && limits.firstNumber);
}

// The inputs in their order; the saver's and the data file's first bytes,
// which the plan's checks read, come along once they are read.
function files() {
  const list = [];
  if (state.saver) list.push({ file: state.saver.file, extension: '', head: state.saver.head });
  if (state.data) list.push({ file: state.data.file, extension: '', head: state.data.head });
  for (const n of state.numbered)
    list.push({ ...(state.mode === 'pictures' ? { ...pictureEntry(n), caption: n.caption || '' } : { file: n.file, extension: n.extension }), contentDigest: n.fingerprint });
  return list;
}

function slideQuality() {
  const text = $('slide-quality').value.trim();
  if (!/^\d+$/.test(text)) return null;
  const n = Number(text);
  return n >= 1 && n <= 100 ? n : null;
}

// What packing does to the pictures, with the options `veltrane pack
// --slideshow --shrink WxH --quality N --fit FIT` gives it: no screen when
// screen-sized pictures are off.
function pictureOptions() {
  const on = $('slide-shrink').checked;
  const [width, height] = $('slide-screen').value.split('x').map(Number);
  return { screenWidth: on ? width : 0, screenHeight: on ? height : 0, fit: $('slide-fit').value, quality: slideQuality() ?? 90 };
}

// The file a picture is packed as: the scaled one where packing scales it.
function pictureEntry(row) {
  const prepared = row.prepared;
  if (prepared && prepared.file) return { file: prepared.file, extension: prepared.answer.extension };
  return { file: row.file, extension: row.extension };
}

// Each picture decoded and judged in a worker of its own, as the tool does
// it, for the options of the moment: row.prepared is {key, done, answer,
// file (the scaled picture, if any), promise}. Pictures already judged for
// these options are left as they are.
let pictureService = null;
function preparePictures() {
  if (state.mode !== 'pictures') return;
  const options = pictureOptions();
  const key = JSON.stringify(options);
  for (const row of state.numbered) {
    if (row.prepared && row.prepared.key === key) continue;
    const prepared = { key, done: false };
    row.prepared = prepared;
    prepared.promise = (async () => {
      try {
        if (!pictureService || pictureService.dead) pictureService = new Core();
        const answer = await pictureService.call('preparePicture', { file: row.file, options });
        if (answer.ok && answer.scaled) prepared.file = new File([answer.bytes], row.file.name);
        prepared.answer = answer;
      } catch (e) {
        prepared.answer = { ok: false, error: t('workerFailed') };
      }
      prepared.done = true;
      if (row.prepared === prepared) refreshPlan();
    })();
  }
}

function megabytes(bytes) {
  return new Intl.NumberFormat(language === 'de' ? 'de-DE' : 'en-US', { minimumFractionDigits: 1, maximumFractionDigits: 1 }).format(bytes / 1e6);
}

// The notes of the pictures' judgements, and the installer's size before
// and after: its pictures, which hardly compress, and the saver.
function pictureNotes(notes) {
  const keep = $('keep-refused').checked;
  let refused = 0;
  let pending = 0;
  let before = state.slideSaver ? state.slideSaver.size : 0;
  let after = before;
  let shrunk = 0;
  const size = (w, h) => `${w} × ${h}`;
  for (const row of state.numbered) {
    const prepared = row.prepared;
    before += row.file.size;
    if (!prepared || !prepared.done) {
      ++pending;
      continue;
    }
    const a = prepared.answer;
    const element = document.getElementById(`row-message-${row.key}`);
    after += a.ok ? a.size : row.file.size;
    if (!a.ok) {
      notes.push([element, 'error', t('readFailed', { d: a.error })]);
    } else if (a.refused && a.code !== 'pictureUnknown') {
      ++refused;
      const text = t(a.code, { size: size(a.width, a.height) });
      notes.push([element, keep ? 'warning' : 'error', keep ? `${text} ${t('pictureRefusedKept')}` : text]);
    } else if (a.code === 'pictureScaledToLimit') {
      notes.push([element, 'warning', t(a.code, { from: size(a.width, a.height), to: size(a.newWidth, a.newHeight) })]);
    } else if (a.code === 'pictureShrunk') {
      ++shrunk;
      notes.push([element, '', t(a.code, { from: size(a.width, a.height), to: size(a.newWidth, a.newHeight), before: megabytes(row.file.size), after: megabytes(a.size) })]);
    }
  }
  $('keep-refused-field').hidden = refused === 0 && !keep;
  setMessage($('slide-shrink-message'), '', '');
  if (slideQuality() === null) notes.push([$('slide-shrink-message'), 'error', t('qualityInvalid')]);
  const options = pictureOptions();
  let sizes = '';
  if (state.numbered.length && pending) sizes = t('shrinkWorking');
  else if (state.numbered.length && options.screenWidth && shrunk === 0)
    sizes = t('shrinkNone', { screen: size(options.screenWidth, options.screenHeight), before: megabytes(before) });
  else if (state.numbered.length && options.screenWidth)
    sizes = t('shrinkSizes', { before: megabytes(before), after: megabytes(after), n: shrunk, total: state.numbered.length });
  setMessage($('slide-sizes'), '', sizes);
  document.body.dataset.picturesPrepared = pending ? 'no' : 'yes';
}

// ---------------------------------------------------------------- rendering

function setMessage(element, kind, text) {
  element.textContent = text || '';
  element.className = `message${kind ? ` ${kind}` : ''}`;
}

function renderTexts() {
  document.documentElement.lang = language;
  for (const element of document.querySelectorAll('[data-t]')) element.textContent = t(element.dataset.t);
  $('language').value = language;
}

function fileLine(file) {
  return t('fileLine', { name: file.name, size: fileSize(file.size) });
}

// Where a file's messages go: the saver's and the data file's slots, or the
// numbered file's row.
function messageTargetOf(entry) {
  if (entry === 0) return $('saver-message');
  if (entry === 1 && state.data) return $('data-message');
  const index = entry - (state.data ? 2 : 1);
  const row = state.numbered[index];
  return row ? document.getElementById(`row-message-${row.key}`) : $('numbered-message');
}

function entryLabel(entry) {
  const all = files();
  return all[entry] ? all[entry].file.name : `#${entry + 1}`;
}

function renderNumbered() {
  const list = $('numbered-list');
  const focused = document.activeElement && document.activeElement.id;
  list.textContent = '';
  const pictures = state.mode === 'pictures';
  state.numbered.forEach((row, i) => {
    const name = row.file.name;
    const item = document.createElement('li');
    item.className = 'numbered-row';
    item.classList.toggle('with-caption', pictures);
    item.dataset.key = row.key;
    item.draggable = true;
    item.addEventListener('dragstart', (event) => {
      event.dataTransfer.setData(ROW_DRAG, String(row.key));
      event.dataTransfer.effectAllowed = 'move';
      item.classList.add('dragged');
    });
    item.addEventListener('dragend', () => item.classList.remove('dragged'));
    item.addEventListener('dragover', (event) => {
      if (!event.dataTransfer.types.includes(ROW_DRAG)) return;
      event.preventDefault();
      event.stopPropagation();
      event.dataTransfer.dropEffect = 'move';
    });
    item.addEventListener('drop', (event) => {
      if (!event.dataTransfer.types.includes(ROW_DRAG)) return;
      event.preventDefault();
      event.stopPropagation();
      const from = state.numbered.findIndex((r) => String(r.key) === event.dataTransfer.getData(ROW_DRAG));
      if (from >= 0) moveTo(from, i, null);
    });
    // The handle: dragged with the mouse, moved with the arrow keys.
    const handle = rowButton(`row-handle-${row.key}`, '⠿', t('reorder', { name }), false, () => {});
    handle.className = 'handle';
    handle.setAttribute('aria-describedby', 'reorder-hint');
    handle.addEventListener('keydown', (event) => {
      const to = { ArrowUp: i - 1, ArrowDown: i + 1, Home: 0, End: state.numbered.length - 1 }[event.key];
      if (to === undefined) return;
      event.preventDefault();
      moveTo(i, Math.max(0, Math.min(state.numbered.length - 1, to)), 'handle');
    });
    const thumbnail = document.createElement('span');
    thumbnail.className = 'thumbnail';
    if (row.look) {
      row.look.thumbnail.setAttribute('role', 'img');
      row.look.thumbnail.setAttribute('aria-label', t('thumbnailOf', { name }));
      thumbnail.append(row.look.thumbnail);
    }
    const label = document.createElement('span');
    label.className = 'row-name';
    const line = document.createElement('span');
    line.className = 'file-line';
    line.textContent = fileLine(row.file);
    const target = document.createElement('code');
    target.className = 'target-name';
    target.id = `row-target-${row.key}`;
    label.append(line, ' ', target);
    const extension = document.createElement('input');
    extension.type = 'text';
    extension.className = 'extension';
    extension.id = `row-extension-${row.key}`;
    extension.value = row.extension;
    extension.setAttribute('aria-label', t('extensionOf', { name }));
    extension.setAttribute('aria-describedby', `row-message-${row.key}`);
    extension.spellcheck = false;
    // A picture's extension follows from its kind, as `veltrane pack
    // --slideshow` gives it: nothing to enter.
    extension.hidden = pictures;
    extension.addEventListener('input', () => {
      row.extension = extension.value;
      changed();
    });
    const parts = [handle, thumbnail, label, extension];
    if (pictures) {
      const caption = document.createElement('input');
      caption.type = 'text';
      caption.className = 'caption';
      caption.id = `row-caption-${row.key}`;
      caption.value = row.caption || '';
      caption.placeholder = t('captionPlaceholder');
      caption.setAttribute('aria-label', t('captionOf', { name }));
      caption.setAttribute('aria-describedby', `row-message-${row.key}`);
      caption.addEventListener('input', () => {
        row.caption = caption.value;
        changed();
      });
      parts.push(caption);
    }
    const up = rowButton(`row-up-${row.key}`, '↑', t('moveUpOf', { name }), i === 0, () => move(i, -1));
    const down = rowButton(`row-down-${row.key}`, '↓', t('moveDownOf', { name }), i === state.numbered.length - 1, () => move(i, 1));
    const remove = rowButton(`row-remove-${row.key}`, '✕', t('removeOf', { name }), false, () => {
      state.numbered.splice(i, 1);
      renderNumbered();
      // Focus stays in the list: on the row that took this one's place.
      const after = state.numbered[Math.min(i, state.numbered.length - 1)];
      (after ? document.getElementById(`row-remove-${after.key}`) : $('numbered-input')).focus();
      changed();
    });
    const buttons = document.createElement('span');
    buttons.className = 'row-buttons';
    buttons.append(up, down, remove);
    const message = document.createElement('p');
    message.className = 'message';
    message.id = `row-message-${row.key}`;
    message.setAttribute('aria-live', 'polite');
    item.append(...parts, buttons, message);
    list.append(item);
  });
  if (focused && document.getElementById(focused)) document.getElementById(focused).focus();
}

// The type under which a dragged row carries its key.
const ROW_DRAG = 'application/x-veltrane-row';

function rowButton(id, symbol, label, disabled, action) {
  const button = document.createElement('button');
  button.type = 'button';
  button.id = id;
  button.textContent = symbol;
  button.title = label;
  button.setAttribute('aria-label', label);
  button.disabled = disabled;
  button.addEventListener('click', action);
  return button;
}

function move(index, step) {
  const to = index + step;
  if (to < 0 || to >= state.numbered.length) return;
  moveTo(index, to, step < 0 ? 'up' : 'down');
}

// Moves the row at `from` to `to`; focus goes to that row's `control`
// ('up', 'down', 'handle'), or its handle where that is disabled.
function moveTo(from, to, control) {
  if (from === to) return;
  const [row] = state.numbered.splice(from, 1);
  state.numbered.splice(to, 0, row);
  renderNumbered();
  if (control) {
    const button = document.getElementById(`row-${control}-${row.key}`);
    (button && !button.disabled ? button : document.getElementById(`row-handle-${row.key}`)).focus();
  }
  $('reorder-status').textContent = t('movedTo', { name: row.file.name, n: to + 1, count: state.numbered.length });
  changed();
}

function renderMode() {
  const pictures = state.mode === 'pictures';
  $('saver-slot').hidden = pictures;
  $('data-slot').hidden = pictures;
  $('slideshow-settings').hidden = !pictures;
  $('numbered-title').textContent = t(pictures ? 'picturesTitle' : 'numberedTitle');
  $('numbered-hint').textContent = t(pictures ? 'picturesHint' : 'numberedHint');
  $(pictures ? 'source-pictures' : 'source-program').checked = true;
}

function renderFiles() {
  renderMode();
  $('saver-file').textContent = state.saver ? fileLine(state.saver.file) : t('noFile');
  $('data-file').textContent = state.data ? fileLine(state.data.file) : t('noFile');
  $('data-remove').hidden = !state.data;
  renderNumbered();
}

// A diagnostic of the authoring core in the user's language.
function diagnosticText(d, plan) {
  const params = { ...d.params };
  if (d.index >= 0) params.target = (plan.targets[d.index] && plan.targets[d.index].path) || params.path || '';
  if (params.other !== undefined) params.other = entryLabel(Number(params.other));
  if (params.bytes !== undefined) params.n = number(Number(params.bytes));
  if (params.fault) params.fault = t(`nameFault:${params.fault}`, params);
  if (d.code === 'sameContent') {
    // Numbered as the list numbers its rows; said of pictures as pictures.
    params.n = Number(d.params.other) - (state.data ? 2 : 1) + 1;
    if (state.mode === 'pictures') return t('diag:samePicture', params);
  }
  return t(`diag:${d.code}`, params);
}

// Where a diagnostic is shown: next to the field or file it concerns. The
// names Windows cannot create come from the installer's file name.
function diagnosticPlace(d) {
  if (d.subject === 'installerName' || d.code === 'targetInvalid') return $('installer-name-message');
  if (d.subject === 'displayName') return $('display-name-message');
  if (d.subject === 'input') return messageTargetOf(d.index);
  return $('numbered-message');
}

// Shows the plan: the targets, the texts, and every error and warning next
// to what it concerns.
function renderPlan() {
  const plan = state.plan;
  for (const id of ['saver-message', 'data-message', 'numbered-message', 'display-name-message',
    'installer-name-message', 'first-number-message']) setMessage($(id), '', '');
  for (const row of state.numbered) {
    const m = document.getElementById(`row-message-${row.key}`);
    if (m) setMessage(m, '', '');
  }
  const notes = []; // [element, kind, text]
  const warnings = [];

  if (state.saver && state.saver.readError) notes.push([$('saver-message'), 'error', t('readFailed', { d: state.saver.readError })]);
  if (!state.data && state.numbered.length > 0) notes.push([$('numbered-message'), 'error', t('dataMissing')]);
  for (const row of state.numbered) {
    const element = document.getElementById(`row-message-${row.key}`);
    if (row.picture && row.picture.error) notes.push([element, 'error', t('readFailed', { d: row.picture.error })]);
    else if (row.picture && row.picture.done && !row.extension) notes.push([element, 'error', t('notPicture')]);
  }
  if (limits && firstNumber() === null) notes.push([$('first-number-message'), 'error', t('firstNumberInvalid', limits.firstNumber)]);
  if (state.mode === 'pictures') {
    for (const field of ['seconds', 'order', 'fit', 'background', 'transition', 'motion']) setMessage($(`slide-${field}-message`), '', '');
    if (limits && slideSeconds() === null) notes.push([$('slide-seconds-message'), 'error', t('secondsInvalid', limits.seconds)]);
    const refused = state.slideRefused;
    if (refused) notes.push([$(`slide-${refused.field}-message`), 'error', t('slideValueInvalid', { d: refused.value })]);
    if (state.numbered.length === 0 && state.attempted) notes.push([$('numbered-message'), 'error', t('noPictures')]);
    pictureNotes(notes);
  } else {
    delete document.body.dataset.picturesPrepared;
  }

  $('preview-targets').textContent = '';
  if (plan) {
    $('display-name-info').textContent = t('nameInfo', { n: plan.displayNameBytes, shown: plan.shownName });
    for (const d of plan.diagnostics) {
      // The display name is judged once the user has been at it.
      if (d.subject === 'displayName' && !(state.touched.has('display-name') || state.attempted)) continue;
      const text = diagnosticText(d, plan);
      notes.push([diagnosticPlace(d), d.severity === 'warning' ? 'warning' : 'error', text]);
      // The list of warnings names the file a warning is about.
      if (d.severity === 'warning') warnings.push({ code: d.code, text: d.subject === 'input' ? `${entryLabel(d.index)}: ${text}` : text });
    }
    const all = files();
    plan.targets.forEach((target, i) => {
      const item = document.createElement('li');
      const path = document.createElement('code');
      path.textContent = target.path || t('pathUnholdable');
      const source = document.createElement('span');
      source.className = 'source';
      source.textContent = ` ← ${all[i] ? fileLine(all[i].file) : ''}`;
      item.append(path, source);
      $('preview-targets').append(item);
    });
    state.numbered.forEach((row, i) => {
      const target = plan.targets[i + 2];
      const label = document.getElementById(`row-target-${row.key}`);
      if (label && target) label.textContent = target.path ? target.path.slice(target.path.lastIndexOf('\\') + 1) : '';
    });
    $('preview-caption').textContent = plan.caption;
    $('preview-confirmation').textContent = plan.confirmation;
    $('preview-finish').textContent = plan.finish;
  }
  // Several notes for one place are shown together.
  const byElement = new Map();
  for (const [element, kind, text] of notes) {
    if (!element) continue;
    const had = byElement.get(element);
    byElement.set(element, had ? { kind: had.kind === 'error' ? 'error' : kind, text: `${had.text} ${text}` } : { kind, text });
  }
  for (const [element, note] of byElement) setMessage(element, note.kind, note.text);

  const list = $('warnings');
  list.textContent = '';
  for (const w of warnings) {
    const item = document.createElement('li');
    item.dataset.code = w.code;
    item.textContent = w.text;
    list.append(item);
  }
  // "None" only says something once there is something to install.
  if (warnings.length === 0 && files().length > 0) {
    const item = document.createElement('li');
    item.className = 'none';
    item.textContent = t('noWarnings');
    list.append(item);
  }
  state.blocking = notes.some(([, kind]) => kind === 'error') || Boolean(plan && plan.diagnostics.some((d) => d.subject === 'displayName' && d.severity !== 'warning'));
  state.warningCount = warnings.length;
  markInvalid();
}

// Every field whose message says an error is marked invalid; the message
// is linked to it by aria-describedby.
function markInvalid() {
  for (const field of $('make-form').querySelectorAll('[aria-describedby]')) {
    const ids = field.getAttribute('aria-describedby').split(/\s+/);
    const invalid = ids.some((id) => document.getElementById(id)?.classList.contains('error'));
    if (invalid) field.setAttribute('aria-invalid', 'true');
    else field.removeAttribute('aria-invalid');
  }
  if ($('advanced').querySelector('[aria-invalid=true]')) $('advanced').open = true;
}

function renderBuild() {
  const message = state.buildMessage;
  const status = $('build-status');
  status.textContent = message ? t(message.key, message.params) : '';
  status.className = `status${message && message.kind ? ` ${message.kind}` : ''}`;
  const result = $('build-result');
  result.textContent = '';
  if (state.built) {
    const b = state.built;
    const text = document.createElement('span');
    text.textContent = t('built', {
      name: b.name,
      size: fileSize(b.size),
      input: fileSize(b.input),
      ratio: new Intl.NumberFormat(language === 'de' ? 'de-DE' : 'en-US', { maximumFractionDigits: 1 }).format((100 * b.size) / b.input),
    });
    const link = document.createElement('a');
    link.id = 'download-installer';
    link.href = b.url;
    link.download = b.name;
    link.className = 'button primary';
    link.textContent = t('downloadInstaller', { name: b.name });
    result.append(text, ' ', link);
  }
  $('next-steps').hidden = !state.built;
  const steps = $('next-list');
  steps.textContent = '';
  if (state.built)
    for (const [key, params] of [['nextShare', { name: state.built.name }], ['nextSmartScreen'], ['nextInstall']]) {
      const item = document.createElement('li');
      item.textContent = t(key, params);
      steps.append(item);
    }
}

// ---------------------------------------------------------------- plan

let planSerial = 0;
async function refreshPlan() {
  if (!state.building && files().length) builders.warm();
  const serial = ++planSerial;
  document.body.dataset.planAsked = String(serial);
  if (state.mode === 'pictures') {
    preparePictures();
    let made = null;
    try {
      made = await makeSlideShowFiles();
    } catch (e) {
      // shown as a failed plan below
    }
    // Only the latest call may set the files: an older one, made before the
    // user switched back to a program, would replace the user's saver.
    if (serial !== planSerial) return;
    state.slideRefused = made && made.refused;
    if (made && !made.refused) {
      if (!state.saver || state.saver.file !== made.saver.file) state.saver = made.saver;
      state.data = made.data;
    }
  }
  const request = {
    installerName: state.installerNameByHand ? $('installer-name').value : '',
    displayName: $('display-name').value,
    firstFileNumber: firstNumber() ?? 0,
    files: files().map((f, i) => ({ size: f.file.size, extension: f.extension, head: f.head, caption: f.caption, contentDigest: f.contentDigest })),
  };
  try {
    const plan = await serviceCore().call('plan', request);
    if (serial !== planSerial) return;
    state.plan = plan;
    // Not saved: made from the display name, it is made again.
    if (!state.installerNameByHand) $('installer-name').value = plan.installerName;
  } catch (e) {
    if (serial !== planSerial) return;
    state.plan = null;
  }
  renderPlan();
  document.body.dataset.planShown = String(serial);
}

// The user changed the work: it is kept, and the plan follows. Only a
// change of the user's is kept: what a page does on its own (checks
// answering, a restored visit) writes nothing back.
function changed() {
  state.dirty = true;
  saveSettings();
  keepSoon();
  refreshPlan();
}

let keepTimer = null;
let keepSerial = 0;
function keepSoon() {
  clearTimeout(keepTimer);
  const serial = ++keepSerial;
  document.body.dataset.keepAsked = String(serial);
  keepTimer = setTimeout(() => {
    const program = state.mode === 'program' ? state : state.other;
    const pictures = state.mode === 'pictures' ? state.numbered : state.other.numbered;
    keep.save({
      mode: state.mode,
      saver: program.saver && program.saver.file,
      data: program.data && program.data.file,
      numbered: program.numbered.map((row) => ({ file: row.file, extension: row.extension })),
      pictures: pictures.map((row) => ({ file: row.file, caption: row.caption || '' })),
    }).then(() => {
      document.body.dataset.kept = String(serial);
    });
  }, 300);
}

// Puts back the files kept from the last visit.
async function restoreWork() {
  const work = await keep.load();
  if (!work) return;
  const rows = (list, pictures) => list.map((kept) => makeRow(kept.file, pictures, kept));
  state.saver = work.saver ? { file: work.saver } : null;
  state.data = work.data ? { file: work.data } : null;
  state.numbered = rows(work.numbered || [], false);
  const pictures = rows(work.pictures || [], true);
  if (work.mode === 'pictures') {
    state.other = { saver: state.saver, data: state.data, numbered: state.numbered };
    state.saver = null;
    state.data = null;
    state.numbered = pictures;
    state.mode = 'pictures';
  } else {
    state.other = { saver: null, data: null, numbered: pictures };
  }
  if (state.saver) setSaver(state.saver.file, false);
  renderFiles();
}

// ---------------------------------------------------------------- files

// The first bytes of a file, for the plan's checks: a Uint8Array, or
// {error} when the file cannot be read. While any are being read, the
// page says so (data-saver-check), as the plan is not final before.
let headsReading = 0;
async function headOf(file) {
  headsReading += 1;
  document.body.dataset.saverCheck = 'running';
  try {
    return new Uint8Array(await file.slice(0, 4096).arrayBuffer());
  } catch (e) {
    return { error: String(e.message || e) };
  } finally {
    headsReading -= 1;
    if (headsReading === 0) delete document.body.dataset.saverCheck;
  }
}

async function setSaver(file, byUser = true) {
  state.saver = { file };
  renderFiles();
  if (byUser) changed();
  else refreshPlan();
  const head = await headOf(file);
  if (state.saver && state.saver.file === file) {
    if (head.error) state.saver.readError = head.error;
    else state.saver.head = head;
    refreshPlan();
  }
}

async function setData(file) {
  state.data = file ? { file } : null;
  renderFiles();
  changed();
  if (!file) return;
  const head = await headOf(file);
  if (state.data && state.data.file === file && !head.error) {
    state.data.head = head;
    refreshPlan();
  }
}

// A row of the list for `file`: a numbered file with the extension its
// name gives (or `kept`'s), or a picture, whose kind and look the checks
// find; both get the fingerprint by which the plan finds a file added twice.
function makeRow(file, picture, kept = {}) {
  const row = { key: nextKey++, file, extension: picture ? '' : kept.extension ?? defaultExtension(file.name), caption: kept.caption || '' };
  if (picture) checkPicture(row);
  fingerprint(file).then((print) => {
    row.fingerprint = print;
    refreshPlan();
  }, () => {
    // unreadable: the checks say so
  });
  return row;
}

function addNumbered(list) {
  if (state.wanted) {
    placeWanted(list);
    reportWanted();
  } else {
    for (const file of list) state.numbered.push(makeRow(file, state.mode === 'pictures'));
    renderFiles();
  }
  changed();
}

// Tells a picture's kind by its first bytes, in the worker, as the tool
// does: its extension then follows, and a file of no kind the slide show
// shows is marked. row.picture.check is the promise of the answer.
const pictureChecks = new Set();
function checkPicture(row) {
  const picture = { done: false };
  row.picture = picture;
  picture.check = (async () => {
    try {
      const answer = await serviceCore().call('sniffPicture', { file: row.file });
      if (answer.ok) {
        row.extension = answer.extension;
        picture.file = row.file;
        picture.orientation = answer.orientation;
        picture.exifOffset = answer.exifOffset;
        if (answer.extension) row.look = await lookAtPicture(picture);
      } else {
        picture.error = answer.error;
      }
    } catch (e) {
      picture.error = t('workerFailed');
    }
    picture.done = true;
  })();
  pictureChecks.add(picture.check);
  document.body.dataset.pictureCheck = 'running';
  picture.check.then(() => {
    pictureChecks.delete(picture.check);
    if (pictureChecks.size === 0) delete document.body.dataset.pictureCheck;
    renderNumbered();
    refreshPlan();
  });
}

// In the pictures mode the saver is the built-in slide show and the data
// file its settings, made anew from the form: {saver, data}, for the caller
// to use if the form is still in that mode, or {refused: {field, value}}
// where the slide show knows no such setting.
async function makeSlideShowFiles() {
  if (!state.slideSaver) {
    const answer = await serviceCore().call('sample', { which: 'slideshow' });
    state.slideSaver = new File([answer.bytes], 'veltrane-slideshow.scr');
  }
  const first = firstNumber() ?? 0;
  const settings = await serviceCore().call('slideSettings', {
    seconds: slideSeconds() ?? 6,
    order: $('slide-order').value,
    fit: $('slide-fit').value,
    background: $('slide-background').value,
    transition: $('slide-transition').value,
    motion: $('slide-motion').value,
    captions: state.numbered.map((row, i) => ({ number: first + i, text: row.caption || '' })),
    pictures: state.numbered.map((row, i) => ({ number: first + i, extension: pictureEntry(row).extension })),
  });
  if (!settings.ok) return { refused: settings };
  return { saver: { file: state.slideSaver }, data: { file: new File([settings.bytes], 'slideshow.txt') } };
}

function setMode(mode) {
  if (mode === state.mode) return;
  const other = state.other;
  state.other = { saver: state.saver, data: state.data, numbered: state.numbered };
  // The pictures mode's saver and data file are made anew from the form.
  state.saver = mode === 'pictures' ? null : other.saver;
  state.data = mode === 'pictures' ? null : other.data;
  state.numbered = other.numbered;
  state.mode = mode;
  renderFiles();
  changed();
}

async function useSample() {
  try {
    const answer = await serviceCore().call('sample', {});
    if (answer.ok) await setSaver(new File([answer.bytes], 'veltrane-sample.scr'));
  } catch (e) {
    setMessage($('saver-message'), 'error', t('workerFailed'));
  }
}

// ---------------------------------------------------------------- build

async function build(event) {
  event.preventDefault();
  if (state.building) return;
  state.attempted = true;
  // The last build's verdict goes at once: while the pictures are checked
  // and the plan is asked, it would read as this build's.
  state.buildMessage = { key: 'starting' };
  renderBuild();
  await Promise.all([...pictureChecks]);
  preparePictures();
  await Promise.all(state.numbered.map((row) => row.prepared && row.prepared.promise));
  await refreshPlan();
  if (state.mode === 'pictures' && state.numbered.length === 0) state.blocking = true;
  if (!state.saver) {
    setMessage($('saver-message'), 'error', t('saverMissing'));
    state.blocking = true;
  }
  // Until the core has given the ranges, no number is known good.
  if (!limits) state.blocking = true;
  if (state.blocking) {
    state.buildMessage = { key: 'fixFirst', kind: 'error' };
    renderBuild();
    // To the first field marked wrong, else to the first error.
    const first = document.querySelector('#make-form [aria-invalid=true]') || document.querySelector('.message.error');
    if (first) {
      first.closest('details')?.setAttribute('open', '');
      first.scrollIntoView({ block: 'center' });
      if (first.matches('input, select, button')) first.focus();
    }
    return;
  }
  if (state.built) URL.revokeObjectURL(state.built.url);
  state.built = null;
  const request = {
    displayName: $('display-name').value,
    firstFileNumber: firstNumber(),
    level: Number($('level').value),
    compression: $('compression').value,
    files: files(),
  };
  const name = $('installer-name').value;
  const input = request.files.reduce((sum, f) => sum + f.file.size, 0);
  const building = {};
  state.building = building;
  let keepWorkers = false;
  const progress = $('build-progress');
  progress.hidden = false;
  progress.value = 0;
  $('cancel').hidden = false;
  $('build').disabled = true;
  document.body.dataset.building = 'yes';
  state.buildMessage = { key: 'starting' };
  renderBuild();
  try {
    const result = await packInWorkers(request, (p) => {
      const fraction = p.total > 0 ? p.done / p.total : 0;
      const checking = p.phase === 'checking';
      progress.value = Math.round(checking ? 900 + 100 * fraction : 900 * fraction);
      state.buildMessage = { key: checking ? 'checking' : 'packing', params: { percent: Math.floor(100 * fraction) } };
      renderBuild();
    });
    keepWorkers = result.ok;
    if (result.ok) {
      const blob = new Blob([result.blob], { type: 'application/vnd.microsoft.portable-executable' });
      state.built = { url: URL.createObjectURL(blob), name, size: result.installerSize, input };
      state.buildMessage = warningsNote();
      state.dirty = false;
    } else {
      state.buildMessage = { key: 'buildFailed', params: { d: result.error }, kind: 'error' };
    }
  } catch (e) {
    state.buildMessage = e.message === 'cancelled' ? { key: 'cancelled' } : { key: 'workerFailed', kind: 'error' };
  } finally {
    if (state.building === building) {
      if (keepWorkers) builders.settle();
      else builders.end();
      state.building = null;
    }
    progress.hidden = true;
    $('cancel').hidden = true;
    $('build').disabled = false;
    delete document.body.dataset.building;
    renderBuild();
    // Focus was on Build or Cancel: it goes to the download, or back to
    // Build, never to the page.
    if (state.building === null) ($('download-installer') || $('build')).focus();
  }
}

function warningsNote() {
  return state.warningCount > 0 ? { key: 'warningsBefore', params: { n: state.warningCount }, kind: 'warning' } : null;
}

function cancelBuild() {
  if (!state.building) return;
  state.building = null;
  builders.end();
}

// ---------------------------------------------------------------- open

function saveBlob(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Opening runs on a worker of its own, so that a large file neither blocks
// the page nor the form's plan, and Cancel can end it.
let opener = null;
function openerCore() {
  if (!opener || opener.dead) opener = new Core();
  return opener;
}

const PAGE_SIZE = 100;

async function openInstaller(file) {
  state.opened = { file, info: null, page: 0, rows: [], states: null, faults: new Map(), force: false };
  $('open-file').textContent = fileLine(file);
  $('open-status').textContent = '';
  $('open-force').checked = false;
  renderOpened();
  const opened = state.opened;
  setOpenBusy('opening');
  let info;
  try {
    info = await openerCore().call('open', { file });
  } catch (e) {
    info = e.message === 'cancelled' ? { ok: false, cancelled: true } : { ok: false, error: t('workerFailed'), crashed: true };
  }
  if (state.opened !== opened) return;
  setOpenBusy(null);
  opened.info = info;
  if (info.ok && info.entryCount > 0) await showPage(0);
  else renderOpened();
}

// Shows the running work on the opened file with its Cancel, or none.
function setOpenBusy(key, percent) {
  $('open-cancel').hidden = !key;
  if (key) {
    $('open-status').textContent = t(key, { percent: percent ?? 0 });
    document.body.dataset.openBusy = key;
  } else {
    delete document.body.dataset.openBusy;
  }
}

function cancelOpen() {
  if (!opener) return;
  opener.terminate();
  opener = null;
  const opened = state.opened;
  // The worker held the file; it is gone with it.
  if (opened) {
    const info = opened.info;
    state.opened = { ...opened, info: info && info.ok ? { ...info, lost: true } : { ok: false, cancelled: true } };
  }
  setOpenBusy(null);
  $('open-status').textContent = t('openCancelled');
  renderOpened();
}

async function showPage(page) {
  const opened = state.opened;
  const answer = await askAboutOpened('entries', { start: page * PAGE_SIZE, count: PAGE_SIZE });
  if (!answer || !answer.ok) return;
  opened.page = page;
  opened.rows = answer.entries;
  renderOpened();
}

// A finding of the reader in the user's language.
function readingText(d) {
  const p = { ...d.params, index: d.index, entry: d.index + 1 };
  if (p.other !== undefined) p.other = Number(p.other) + 1;
  if (p.fault) p.why = t(`fault:${p.fault}`, p);
  return t(`read:${d.code}`, p);
}

function entryState(i, entry) {
  const opened = state.opened;
  const fault = opened.faults.get(i);
  if (fault) return { ok: false, text: readingText(fault) };
  if (entry && entry.fault) return { ok: false, text: t('fault:' + entry.fault) };
  if (entry && entry.overlaps >= 0) return { ok: false, text: t('fault:overlaps', { other: entry.overlaps + 1 }) };
  const s = opened.states && opened.states[i];
  if (s === 2) return { ok: false, text: t('damagedEntry') };
  // No entry of a file changed after packing is called intact.
  if (s === 1) return opened.info.trustworthy ? { ok: true, text: t('intact') } : { ok: null, text: t('expandsButUntrusted') };
  return null;
}

function renderOpened() {
  const opened = state.opened;
  const verdict = $('open-verdict');
  const details = $('open-details');
  details.hidden = true;
  verdict.className = 'verdict';
  if (!opened || !opened.info) {
    verdict.textContent = '';
    delete verdict.dataset.state;
    return;
  }
  const info = opened.info;
  const name = opened.file.name;
  if (!info.ok) {
    verdict.textContent = info.cancelled ? '' : info.error || '';
    if (info.cancelled) delete verdict.dataset.state;
    else verdict.dataset.state = 'none';
    if (!info.cancelled) verdict.classList.add('error');
    return;
  }
  const first = info.diagnostics[0];
  const display = info.displayName ?? '';
  const params = { name, display, count: number(info.entryCount || 0), n: number(info.totalInstalledSize || 0) };
  if (info.verdict === 'notInstaller') params.d = t(`reason:${first.params.reason}`);
  if (info.verdict === 'damaged' || info.verdict === 'changed')
    params.d = info.diagnostics.filter((d) => d.code !== 'checksumMismatch').map(readingText).join(' ');
  verdict.textContent = t(`verdict:${info.verdict}`, params);
  verdict.dataset.state = info.verdict === 'notInstaller' || info.verdict === 'bareStub' ? 'none' : info.verdict;
  if (info.verdict !== 'intact') verdict.classList.add('error');
  if (!info.entryCount || info.lost) return;

  details.hidden = false;
  // A file that cannot be vouched for gives its entries only when asked.
  const offered = info.trustworthy || opened.force;
  $('open-force-row').hidden = info.trustworthy;
  $('open-zip').disabled = !offered;
  const pages = Math.ceil(info.entryCount / PAGE_SIZE);
  $('open-pager').hidden = pages <= 1;
  $('open-page').textContent = t('pageOf', { from: number(opened.page * PAGE_SIZE + 1), to: number(Math.min(info.entryCount, (opened.page + 1) * PAGE_SIZE)), count: number(info.entryCount) });
  $('open-prev').disabled = opened.page === 0;
  $('open-next').disabled = opened.page >= pages - 1;
  const body = $('entries').tBodies[0];
  body.textContent = '';
  for (const entry of opened.rows) {
    const i = entry.index;
    const row = document.createElement('tr');
    row.dataset.index = String(i);
    const cells = [String(i + 1), entry.path, number(entry.installedSize), number(entry.storedLength), t(entry.compressed ? 'compressed' : 'stored')];
    for (const text of cells) {
      const cell = document.createElement('td');
      cell.textContent = text;
      row.append(cell);
    }
    const stateCell = document.createElement('td');
    stateCell.className = 'entry-state';
    const s = entryState(i, entry);
    if (s) {
      stateCell.textContent = s.ok === false ? t('damaged', { d: s.text }) : s.text;
      if (s.ok !== null) stateCell.classList.add(s.ok ? 'ok' : 'error');
    }
    const downloadCell = document.createElement('td');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'entry-download';
    button.textContent = t('download');
    button.disabled = !offered;
    button.setAttribute('aria-label', t('downloadEntry', { name: entry.path }));
    button.addEventListener('click', () => downloadEntry(entry, stateCell));
    downloadCell.append(button);
    row.append(stateCell, downloadCell);
    body.append(row);
  }
}

// Asks the opening worker about the opened installer: its answer, or a
// failure saying the worker stopped; null when another file was opened
// meanwhile or the work was cancelled.
async function askAboutOpened(op, args, onProgress) {
  const opened = state.opened;
  let answer;
  try {
    answer = await openerCore().call(op, args, onProgress);
  } catch (e) {
    if (e.message === 'cancelled') return null;
    answer = { ok: false, error: t('workerFailed') };
  }
  return state.opened === opened ? answer : null;
}

async function downloadEntry(entry, cell) {
  const opened = state.opened;
  cell.textContent = t('extracting');
  cell.className = 'entry-state';
  const answer = await askAboutOpened('extract', { index: entry.index });
  if (!answer) return;
  if (answer.ok) {
    if (!opened.states) opened.states = new Uint8Array(opened.info.entryCount);
    opened.states[entry.index] = 1;
    saveBlob(answer.bytes, entry.fileName);
  } else if (answer.diagnostic) {
    opened.faults.set(entry.index, answer.diagnostic);
  } else {
    $('open-status').textContent = t('openFailed', { d: answer.error });
  }
  renderOpened();
}

// The worker's answer about the opened installer, with Cancel while it
// works and the status line saying why where it failed; null then, and
// where another file was opened meanwhile.
async function statusAnswer(busy, op, args) {
  setOpenBusy(busy);
  const answer = await askAboutOpened(op, args, (p) => setOpenBusy(busy, Math.floor((100 * p.done) / Math.max(1, p.total))));
  if (answer) setOpenBusy(null);
  if (answer && !answer.ok) $('open-status').textContent = t('openFailed', { d: answer.error });
  return answer && answer.ok ? answer : null;
}

async function testOpened() {
  const opened = state.opened;
  const answer = await statusAnswer('testing', 'test', {});
  if (!answer) return;
  opened.states = new Uint8Array(answer.states);
  for (const d of answer.damaged) opened.faults.set(d.index, d);
  let bad = 0;
  for (const s of opened.states) if (s === 2) bad += 1;
  const count = opened.states.length;
  const key = !opened.info.trustworthy ? 'testedUntrusted' : 'tested';
  $('open-status').textContent = t(key, { bad: number(bad), count: number(count), zero: bad === 0 });
  renderOpened();
}

async function zipOpened() {
  const opened = state.opened;
  const answer = await statusAnswer('zipping', 'zip', { count: opened.info.entryCount });
  if (!answer) return;
  const dot = opened.file.name.lastIndexOf('.');
  const name = `${dot > 0 ? opened.file.name.slice(0, dot) : opened.file.name}.zip`;
  for (const f of answer.failed) if (f.diagnostic) opened.faults.set(f.index, f.diagnostic);
  $('open-status').textContent = t('zipped', { name, bad: answer.failed.length });
  saveBlob(answer.bytes, name);
  renderOpened();
}

// ---------------------------------------------------------------- project

function projectStatus(key, params, kind) {
  state.projectMessage = key ? { key, params, kind } : null;
  const status = $('project-status');
  status.textContent = key ? t(key, params) : '';
  status.className = `status${kind ? ` ${kind}` : ''}`;
}

// Saves the form as a project file that `veltrane pack -p` builds.
async function saveProject() {
  const pictures = state.mode === 'pictures';
  const installer = $('installer-name').value;
  const request = {
    name: $('display-name').value || null,
    output: installer || null,
    firstNumber: firstNumber() ?? 0,
    level: Number($('level').value),
    compression: $('compression').value,
    saver: !pictures && state.saver ? state.saver.file.name : null,
    data: !pictures && state.data ? state.data.file.name : null,
    files: pictures ? [] : state.numbered.map((row) => ({
      name: row.file.name, extension: row.extension === defaultExtension(row.file.name) ? null : row.extension,
    })),
    pictures: pictures ? state.numbered.map((row) => ({ name: row.file.name, caption: row.caption || null })) : [],
    show: pictures ? {
      seconds: String(slideSeconds() ?? 6),
      order: $('slide-order').value,
      fit: $('slide-fit').value,
      background: $('slide-background').value,
      transition: $('slide-transition').value,
      motion: $('slide-motion').value,
    } : null,
  };
  let answer;
  try {
    answer = await serviceCore().call('writeProject', request);
  } catch (e) {
    answer = { ok: false, error: t('workerFailed') };
  }
  if (!answer.ok) {
    projectStatus('projectNotSaved', { d: answer.error }, 'error');
    return;
  }
  const dot = installer.lastIndexOf('.');
  const name = `${dot > 0 ? installer.slice(0, dot) : installer || 'Projekt'}.veltrane.txt`;
  saveBlob(new TextEncoder().encode(answer.text), name);
  state.dirty = false;
  projectStatus('projectSaved', { name });
}

// Opens a project: its settings go into the form, and the files it names
// take their places as the user adds them (the page cannot reach files by
// their names).
async function openProject(file) {
  let project;
  try {
    project = await serviceCore().call('readProject', { file });
  } catch (e) {
    project = { ok: false, error: t('workerFailed') };
  }
  if (!project.ok) {
    projectStatus('projectNotRead', { d: project.error }, 'error');
    return;
  }
  const set = (id, value) => {
    if (value !== null && value !== undefined) $(id).value = String(value);
  };
  set('display-name', project.name);
  set('installer-name', project.output);
  state.installerNameByHand = project.output !== null;
  set('first-number', project.firstNumber ?? 0);
  set('level', project.level ?? 6);
  set('compression', project.compression ?? 'auto');
  const show = project.show;
  set('slide-seconds', show.seconds ?? 6);
  set('slide-order', show.order ?? 'packed');
  set('slide-fit', show.fit ?? 'fit');
  set('slide-background', show.background ?? '#000000');
  set('slide-transition', show.transition ?? 'fade');
  set('slide-motion', show.motion ?? 'none');
  setMode(project.slideShow ? 'pictures' : 'program');
  state.wanted = project.slideShow
    ? project.pictures.map((p) => ({ name: p.name, caption: p.caption || '' }))
    : project.files.map((f) => ({ name: f.name, extension: f.extension }));
  // What the list holds already goes where the project wants it.
  const had = state.numbered;
  state.numbered = [];
  placeWanted(had.map((row) => row.file), had);
  state.wantedOthers = [project.saver, project.data].filter(Boolean);
  reportWanted();
  changed();
}

// Puts `files` into the list: those the open project names in its order,
// with its captions and extensions; the others after them. `rows`, where
// given, are rows already made for the files.
function placeWanted(files, rows = []) {
  const wanted = state.wanted || [];
  files.forEach((file, i) => {
    const at = wanted.findIndex((w) => w.name === file.name && !w.row);
    const row = rows[i] || makeRow(file, state.mode === 'pictures');
    if (at >= 0) {
      wanted[at].row = row;
      if (wanted[at].caption !== undefined) row.caption = wanted[at].caption;
      if (wanted[at].extension) row.extension = wanted[at].extension;
    } else {
      state.numbered.push(row);
    }
  });
  const placed = wanted.filter((w) => w.row).map((w) => w.row);
  state.numbered = [...placed, ...state.numbered.filter((row) => !placed.includes(row))];
  renderFiles();
}

function reportWanted() {
  if (!state.wanted) return;
  const have = [state.saver, state.data].filter(Boolean).map((chosen) => chosen.file.name);
  const missing = [
    ...state.wanted.filter((w) => !w.row).map((w) => w.name),
    ...(state.wantedOthers || []).filter((name) => !have.includes(name)),
  ];
  if (missing.length) projectStatus('projectMissing', { names: missing.join(', ') });
  else projectStatus('projectComplete');
}

// ---------------------------------------------------------------- preview

const player = { current: null };

function previewScreen() {
  const [width, height] = $('preview-screen').value.split('x').map(Number);
  return { width, height };
}

async function playShow() {
  if (state.mode !== 'pictures') return;
  if (player.current) player.current.stop();
  await Promise.all([...pictureChecks]);
  const canvas = $('show-canvas');
  const { width, height } = previewScreen();
  canvas.width = width;
  canvas.height = height;
  const pictures = state.numbered
    .filter((row) => row.look)
    .map((row) => ({ ...row.picture, caption: row.caption || '' }));
  $('show-frame').hidden = false;
  $('show-stop').hidden = false;
  $('show-full').hidden = false;
  if (!player.current) player.current = new ShowPlayer(canvas, (op, args) => serviceCore().call(op, args));
  if (pictures.length === 0) {
    $('show-status').textContent = t('noPictures');
    return;
  }
  $('show-status').textContent = '';
  player.current.play({
    pictures,
    seconds: slideSeconds() ?? 6,
    order: $('slide-order').value,
    fit: $('slide-fit').value,
    background: $('slide-background').value,
    transition: $('slide-transition').value,
    motion: $('slide-motion').value,
  });
}

function stopShow() {
  if (player.current) player.current.stop();
  setFullWindow(false);
  $('show-frame').hidden = true;
  $('show-stop').hidden = true;
  $('show-full').hidden = true;
  $('show-play').focus();
}

function setFullWindow(on) {
  $('show-frame').classList.toggle('full-window', on);
  document.body.classList.toggle('showing', on);
  $('show-full').textContent = t(on ? 'showFrame' : 'showFull');
  if (on) $('show-frame').focus();
}

function wirePreview() {
  $('show-play').addEventListener('click', playShow);
  $('show-stop').addEventListener('click', stopShow);
  $('show-full').addEventListener('click', () => setFullWindow(!$('show-frame').classList.contains('full-window')));
  $('show-frame').addEventListener('click', () => setFullWindow(false));
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && $('show-frame').classList.contains('full-window')) {
      setFullWindow(false);
      $('show-full').focus();
    }
  });
  $('preview-screen').addEventListener('change', () => {
    if (player.current && $('show-canvas').dataset.playing) playShow();
  });
}

// ---------------------------------------------------------------- wiring

function showView(which) {
  for (const name of ['make', 'open']) {
    const selected = name === which;
    $(`tab-${name}`).setAttribute('aria-selected', String(selected));
    $(`tab-${name}`).tabIndex = selected ? 0 : -1;
    $(`view-${name}`).hidden = !selected;
  }
}

// What each slot does with the files chosen for it or dropped on it.
const TAKE_FILES = {
  saver: (list) => setSaver(list[0]),
  data: (list) => setData(list[0]),
  numbered: (list) => addNumbered(list),
  open: (list) => openInstaller(list[0]),
};

function takeFiles(slot, list) {
  const chosen = Array.from(list);
  if (chosen.length) TAKE_FILES[slot](chosen);
}

function wire() {
  $('language').addEventListener('change', () => {
    language = $('language').value;
    try {
      localStorage.setItem('veltrane-studio-language', language);
    } catch (e) {
      // not kept across visits then
    }
    renderAll();
  });
  $('tab-make').addEventListener('click', () => showView('make'));
  $('tab-open').addEventListener('click', () => showView('open'));
  for (const tab of document.querySelectorAll('[role=tab]'))
    tab.addEventListener('keydown', (event) => {
      if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
      const other = tab.id === 'tab-make' ? 'open' : 'make';
      showView(other);
      $(`tab-${other}`).focus();
    });
  for (const slot of Object.keys(TAKE_FILES))
    $(`${slot}-input`).addEventListener('change', (e) => {
      takeFiles(slot, e.target.files);
      // The same file chosen again is a change too.
      e.target.value = '';
    });
  $('sample-saver').addEventListener('click', useSample);
  $('project-save').addEventListener('click', saveProject);
  $('project-input').addEventListener('change', (e) => {
    if (e.target.files.length) openProject(e.target.files[0]);
    e.target.value = '';
  });
  $('data-remove').addEventListener('click', () => setData(null));
  $('source-program').addEventListener('change', () => setMode('program'));
  $('source-pictures').addEventListener('change', () => setMode('pictures'));
  // A name of the user's own stays; an emptied field follows the display
  // name again. This listener comes before the one that asks for the plan.
  $('installer-name').addEventListener('input', () => {
    state.installerNameByHand = $('installer-name').value.trim() !== '';
  });
  for (const id of SETTINGS)
    $(id).addEventListener('input', () => {
      state.touched.add(id);
      changed();
    });
  for (const id of SETTINGS) $(id).addEventListener('blur', () => {
    if (state.touched.has(id)) return;
    state.touched.add(id);
    renderPlan();
  });
  window.addEventListener('beforeunload', (event) => {
    if (!state.dirty || files().length === 0) return;
    event.preventDefault();
    event.returnValue = '';
  });
  for (const id of ['slide-shrink', 'keep-refused']) $(id).addEventListener('change', changed);
  wirePreview();
  $('make-form').addEventListener('submit', build);
  $('cancel').addEventListener('click', cancelBuild);
  $('open-test').addEventListener('click', testOpened);
  $('open-zip').addEventListener('click', zipOpened);
  $('open-cancel').addEventListener('click', cancelOpen);
  $('open-prev').addEventListener('click', () => showPage(state.opened.page - 1));
  $('open-next').addEventListener('click', () => showPage(state.opened.page + 1));
  $('open-force').addEventListener('change', () => {
    if (!state.opened) return;
    state.opened.force = $('open-force').checked;
    renderOpened();
  });

  // A file dropped anywhere else must not replace the page.
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => e.preventDefault());
  for (const zone of document.querySelectorAll('.drop')) {
    zone.addEventListener('dragover', (e) => {
      e.preventDefault();
      zone.classList.add('over');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('over'));
    zone.addEventListener('drop', (e) => {
      e.preventDefault();
      zone.classList.remove('over');
      takeFiles(zone.dataset.slot, e.dataTransfer.files);
    });
  }
}

function renderAll() {
  renderTexts();
  renderFiles();
  renderPlan();
  renderBuild();
  renderOpened();
  refreshPlan();
}

async function start() {
  language = chooseLanguage();
  restoreSettings();
  wire();
  try {
    if (typeof VELTRANE_WORKER_SOURCE !== 'string') throw new Error('core.js missing');
    serviceCore();
    // The ranges of the numbers, from the core that checks them.
    const answer = await serviceCore()
      .call('limits', {})
      .catch(() => null);
    if (answer && answer.ok) {
      limits = answer;
      for (const [id, range] of [['slide-seconds', limits.seconds], ['first-number', limits.firstNumber]]) {
        $(id).min = range.low;
        $(id).max = range.high;
      }
    }
    await restoreWork();
  } catch (e) {
    $('startup-error').textContent = t('startupFailed');
    $('startup-error').hidden = false;
  }
  renderAll();
  document.body.dataset.ready = 'yes';
}

start();
