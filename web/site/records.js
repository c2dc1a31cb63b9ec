// The records part: a file (or pasted hex) decoded with the template into table#records,
// the selected item's bytes marked in #hex, values edited through set_item, and the
// bytes with the changes saved by button#download.
import { call } from './library.js';
import { concat, fromHex, hexByte, utf8 } from './bytes.js';
import { TABLE_LIMIT, templateBytes } from './layout.js';

const $ = (id) => document.getElementById(id);
const PAGE = 1000;  // rows in the table at once

const state = {
  bytes: null,     // the file as it is now, changes included
  name: 'records.bin',
  edited: false,
  stream: false,
  rows: [],        // one line of the module's decode per record (see record_view.h)
  page: 0,
  types: [],       // the type text of each item, for the header
  selected: null,  // {record, item}
};

// The fields of one decoded line.
function parse(line) {
  const [offset, status, message, values] = line.split('\x1e');
  return { offset: Number(offset), status, message, values: values === '' ? [] : values.split('\x1f') };
}

// The bytes of record `index` (from 0), without its length word.
function recordBytes(index) {
  const { offset } = parse(state.rows[index]);
  if (!state.stream) return state.bytes;
  const length = state.bytes[offset] | (state.bytes[offset + 1] << 8);
  return state.bytes.subarray(offset + 2, offset + 2 + length);
}

// Decodes the file with the template; shows the status and the current page of rows.
export function decodeRecords() {
  if (state.bytes === null) return;
  const status = $('records-status');
  const t0 = performance.now();
  const decoded = call('decode', templateBytes(), state.bytes, $('record-kind').value);
  const rows = decoded.lines.split('\n');
  rows.pop();
  const ms = performance.now() - t0;
  if (decoded.error) {
    state.rows = [];
    status.textContent = `${state.name}: ${decoded.error}`;
    status.classList.add('error');
    render();
    return;
  }
  state.rows = rows;
  state.stream = decoded.stream;
  state.page = Math.min(state.page, Math.max(0, Math.ceil(rows.length / PAGE) - 1));
  const n = state.bytes.length;
  const what = decoded.stream
    ? `a stream of ${decoded.records} ${decoded.records === 1 ? 'record' : 'records'} (${n} bytes)`
    : `a single record of ${n} ${n === 1 ? 'byte' : 'bytes'}`;
  const damaged = decoded.damaged ? `; ${decoded.damaged} damaged` : '';
  const warned = rows.filter((l) => l.includes('\x1ewarning\x1e'));
  const warning = warned.length === 1 && rows.length === 1 ? ` ${parse(warned[0]).message}.`
    : warned.length ? ` ${warned.length} ${warned.length === 1 ? 'record does' : 'records do'} not fit the template exactly (⚠).` : '';
  const chosen = $('record-kind').value === 'auto' ? '' : ', as chosen';
  status.textContent = `${state.name}${state.edited ? ' (changed)' : ''}: ${what}${damaged}${chosen}.${warning}`;
  status.classList.toggle('error', decoded.damaged > 0);
  const timing = $('timing');
  timing.textContent = `Decoded ${decoded.records} ${decoded.records === 1 ? 'record' : 'records'} in ${ms.toFixed(1)} ms.`;
  timing.dataset.ms = String(ms);
  timing.dataset.records = String(decoded.records);
  $('download').disabled = false;
  render();
}

// Takes new file bytes and decodes them.
export function openBytes(bytes, name) {
  state.bytes = bytes;
  state.name = name;
  state.edited = false;
  state.page = 0;
  state.selected = null;
  $('hex').textContent = '';
  $('edit-status').textContent = '';
  decodeRecords();
}

// The header for the template's items and the rows of the current page.
function render() {
  const view = call('describeTemplate', templateBytes(), TABLE_LIMIT);
  state.types = view.rows.map((r) => r.type);
  const head = document.createElement('tr');
  const first = document.createElement('th');
  first.scope = 'col';
  first.textContent = 'Record';
  head.appendChild(first);
  const values = state.rows.length ? parse(state.rows[0]).values.length : 0;
  const columns = Math.max(values, ...state.rows.slice(0, 50).map((l) => parse(l).values.length));
  for (let i = 0; i < columns; i++) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = `${i + 1} ${state.types[i] ?? ''}`.trim();
    head.appendChild(th);
  }
  $('records').tHead.replaceChildren(head);

  const body = document.createElement('tbody');
  const start = state.page * PAGE, end = Math.min(state.rows.length, start + PAGE);
  for (let index = start; index < end; index++) {
    const row = parse(state.rows[index]);
    const tr = body.insertRow();
    tr.dataset.record = String(index);
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = state.stream ? `${index + 1} @${row.offset}` : '1';
    tr.appendChild(th);
    if (row.status === 'damaged') {
      tr.className = 'damaged';
      const td = tr.insertCell();
      td.colSpan = Math.max(1, columns);
      td.textContent = `byte ${row.offset}: ${row.message}`;
      continue;
    }
    if (row.status === 'warning') {
      tr.className = 'warning';
      th.title = row.message;
      th.textContent += ' ⚠';
    }
    row.values.forEach((v, i) => {
      const td = tr.insertCell();
      td.textContent = v;
      td.tabIndex = -1;  // one value at a time takes the focus from Tab: the selected one
      td.dataset.item = String(i + 1);
    });
  }
  $('records').tBodies[0].replaceWith(body);
  const pager = $('records-pager');
  pager.hidden = state.rows.length <= PAGE;
  $('records-range').textContent = `records ${start + 1}–${end} of ${state.rows.length}`;
  $('records-previous').disabled = state.page === 0;
  $('records-next').disabled = end >= state.rows.length;
  const selected = state.selected && cellOf(state.selected.record, state.selected.item);
  if (selected) select(selected, false);
  else {
    const first = body.querySelector('td[data-item]');
    if (first) first.tabIndex = 0;
  }
}

function cellOf(record, item) {
  return $('records').querySelector(`tbody tr[data-record="${record}"] td[data-item="${item}"]`);
}

// Marks the cell and shows its record's bytes with the item's bytes marked.
function select(td, focus = true) {
  for (const old of $('records').querySelectorAll('td.selected, td[tabindex="0"]')) {
    old.classList.remove('selected');
    old.tabIndex = -1;
  }
  td.classList.add('selected');
  td.tabIndex = 0;
  if (focus) td.focus();
  const record = Number(td.parentElement.dataset.record), item = Number(td.dataset.item);
  state.selected = { record, item };
  const bytes = recordBytes(record);
  const spans = call('itemSpans', templateBytes(), bytes).split(' ').filter((s) => s !== '').map(Number);
  const base = state.stream ? parse(state.rows[record]).offset : 0;
  const lengthWord = state.stream ? 2 : 0;
  let from = -1, to = -1;
  if (2 * item <= spans.length) {
    from = base + lengthWord + spans[2 * item - 2];
    to = from + spans[2 * item - 1];
  }
  showHex(state.bytes.subarray(base, base + lengthWord + bytes.length), base, from, to);
}

// Writes `bytes` (found at `base` in the file) into #hex, 16 a line, with the file's
// bytes from..to (not included) marked.
function showHex(bytes, base, from, to) {
  const pre = $('hex');
  pre.replaceChildren();
  for (let at = 0; at < bytes.length; at += 16) {
    pre.append(String(base + at).padStart(6, ' ') + '  ');
    const end = Math.min(at + 16, bytes.length);
    let ascii = '', mark = null;
    for (let i = at; i < end; i++) {
      const inside = (k) => base + k >= from && base + k < to;
      if (inside(i)) {
        if (!mark) {
          mark = document.createElement('mark');
          pre.append(mark);
        }
        mark.append(hexByte(bytes[i]));
      } else {
        pre.append(hexByte(bytes[i]));
      }
      if (i + 1 < end) {
        if (inside(i) && inside(i + 1)) mark.append(' ');
        else {
          mark = null;
          pre.append(' ');
        }
      }
      ascii += bytes[i] >= 0x20 && bytes[i] < 0x7f ? String.fromCharCode(bytes[i]) : '.';
    }
    pre.append(' '.repeat(3 * (16 - (end - at)) + 1) + ' ' + ascii + '\n');
  }
}

// Puts the cell into editing; Enter stores the value, Escape leaves it as it was.
function startEdit(td) {
  if (td.isContentEditable) return;
  td.dataset.before = td.textContent;
  td.contentEditable = 'true';
  td.classList.add('editing');
  td.focus();
  const range = document.createRange();
  range.selectNodeContents(td);
  const selection = getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
}

function stopEdit(td, restore) {
  td.contentEditable = 'false';
  td.classList.remove('editing');
  if (restore) td.textContent = td.dataset.before;
}

// Stores the edited value through set_item: the record and its length word are replaced
// in the file's bytes, and the file is decoded again.
function commit(td) {
  const record = Number(td.parentElement.dataset.record), item = Number(td.dataset.item);
  const status = $('edit-status');
  try {
    const changed = call('setItem', templateBytes(), recordBytes(record), item, td.textContent);
    if (state.stream) {
      if (changed.length > 65535) throw new Error('the record would be longer than a stream holds (65535 bytes)');
      const { offset } = parse(state.rows[record]);
      const length = state.bytes[offset] | (state.bytes[offset + 1] << 8);
      const word = new Uint8Array([changed.length & 0xff, changed.length >> 8]);
      state.bytes = concat(state.bytes.subarray(0, offset), word, changed, state.bytes.subarray(offset + 2 + length));
    } else {
      state.bytes = changed;
    }
    state.edited = true;
    stopEdit(td, false);
    status.textContent = `Record ${record + 1}, item ${item}: stored (the record is now ${changed.length} bytes).`;
    status.classList.remove('error');
    state.selected = { record, item };
    decodeRecords();
    const again = cellOf(record, item);
    if (again) select(again);
  } catch (e) {
    status.textContent = `Record ${record + 1}, item ${item}: ${e.message}`;
    status.classList.add('error');
  }
}

// Moves the focus from a cell by rows and columns.
function move(td, rows, columns) {
  const record = Number(td.parentElement.dataset.record) + rows, item = Number(td.dataset.item) + columns;
  const next = cellOf(record, item);
  if (next) select(next);
}

function onKey(event) {
  const td = event.target.closest('td[data-item]');
  if (!td) return;
  if (td.isContentEditable) {
    if (event.key === 'Enter') {
      event.preventDefault();
      commit(td);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      stopEdit(td, true);
      td.focus();
    }
    return;
  }
  const moves = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
  if (event.key === 'Enter' || event.key === 'F2') {
    event.preventDefault();
    startEdit(td);
  } else if (moves[event.key]) {
    event.preventDefault();
    move(td, ...moves[event.key]);
  }
}

function download() {
  const url = URL.createObjectURL(new Blob([state.bytes], { type: 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = state.name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// Wires the controls of the part.
export function startRecords() {
  $('record-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (!file) return;
    openBytes(new Uint8Array(await file.arrayBuffer()), file.name);
  });
  $('record-hex').addEventListener('input', (event) => {
    const hex = event.target.value.trim();
    if (hex === '') return;
    try {
      openBytes(fromHex(hex), 'record.bin');
    } catch (e) {
      $('records-status').textContent = `Hex: ${e.message}`;
      $('records-status').classList.add('error');
    }
  });
  $('record-kind').addEventListener('change', decodeRecords);
  const table = $('records');
  table.addEventListener('click', (event) => {
    const td = event.target.closest('td[data-item]');
    if (td && !td.isContentEditable) select(td);
  });
  table.addEventListener('dblclick', (event) => {
    const td = event.target.closest('td[data-item]');
    if (td) startEdit(td);
  });
  table.addEventListener('focusin', (event) => {
    const td = event.target.closest('td[data-item]');
    if (td && !td.classList.contains('selected') && !td.isContentEditable) select(td, false);
  });
  table.addEventListener('focusout', (event) => {
    const td = event.target.closest('td[data-item]');
    if (td && td.isContentEditable) stopEdit(td, true);
  });
  table.addEventListener('keydown', onKey);
  $('records-previous').addEventListener('click', () => { state.page--; render(); });
  $('records-next').addEventListener('click', () => { state.page++; render(); });
  $('download').addEventListener('click', download);
}
