// The template part: the layout query's rows in table#layout, its stop in
// #template-status, and the drawing of the host record and the record string.
import { call } from './library.js';
import { utf8 } from './bytes.js';

const $ = (id) => document.getElementById(id);
const SVG = 'http://www.w3.org/2000/svg';

// Rows kept in the table, and items drawn: a template may describe 65535 items.
export const TABLE_LIMIT = 5000;
const DRAW_LIMIT = 400;

// The template as typed, as bytes.
export function templateBytes() {
  return utf8($('template').value);
}

// Shows the template typed in: its status, summary, table rows and picture. Returns the
// view the module gave.
export function updateTemplate() {
  const view = call('describeTemplate', templateBytes(), TABLE_LIMIT);
  $('template-status').textContent = view.status;
  $('template-status').classList.toggle('error', view.status !== 'valid');
  const shown = view.items > view.rows.length ? ` (the first ${view.rows.length} are listed)` : '';
  $('template-summary').textContent =
    `${view.items} ${view.items === 1 ? 'item' : 'items'} in ${view.pieces} ${view.pieces === 1 ? 'piece' : 'pieces'}${shown}; ` +
    `host record ${view.hostRecordSize} bytes, empty record string ${view.recordSize} bytes.`;
  fillTable(view.rows);
  drawPicture(view.rows.slice(0, DRAW_LIMIT), view.hostRecordSize, view.items);
  return view;
}

function fillTable(rows) {
  const body = document.createElement('tbody');
  for (const r of rows) {
    const tr = body.insertRow();
    for (const v of [r.number, r.type, r.hostOffset, r.hostSize, r.piece, r.recordOffset, r.recordSize])
      tr.insertCell().textContent = String(v);
    if (r.type === '$') tr.title = `string ${r.slotString + 1} behind the slot at ${r.hostOffset}`;
  }
  $('layout').tBodies[0].replaceWith(body);
}

// An SVG element `name` with `attributes`, appended to `parent`.
function el(parent, name, attributes = {}, text = null) {
  const node = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attributes)) node.setAttribute(k, String(v));
  if (text !== null) node.textContent = text;
  parent.appendChild(node);
  return node;
}

// Lays boxes out in lines no wider than `width`; each box {w, ...} gets x and line.
function flow(boxes, width) {
  let x = 0, line = 0;
  for (const b of boxes) {
    if (x > 0 && x + b.w > width) {
      x = 0;
      line++;
    }
    b.x = x;
    b.line = line;
    x += b.w;
  }
  return line + 1;
}

const BOX_H = 34, LINE_H = 56, BYTE_W = 12, MIN_W = 40;

// Draws one band (a title, then boxes in lines, a bracket under each piece's run on each
// line); returns the height it took.
function band(svg, top, title, boxes, width) {
  el(svg, 'text', { x: 0, y: top + 14, class: 'band-title' }, title);
  const lines = flow(boxes, width);
  const group = el(svg, 'g', { transform: `translate(0 ${top + 22})` });
  let piece = null, pieceGroup = null;
  for (const b of boxes) {
    if (b.piece !== piece) {
      piece = b.piece;
      pieceGroup = el(group, 'g', { class: `piece ${piece % 2 ? 'odd' : 'even'}`, 'data-piece': piece });
    }
    const y = b.line * LINE_H;
    const item = el(pieceGroup, 'g', { class: `item${b.variable ? ' variable' : ''}`, 'data-item': b.label });
    el(item, 'rect', { x: b.x + 1, y, width: b.w - 2, height: BOX_H, rx: 3 });
    el(item, 'text', { x: b.x + b.w / 2, y: y + 14, 'text-anchor': 'middle' }, b.label);
    el(item, 'text', { x: b.x + b.w / 2, y: y + 28, 'text-anchor': 'middle', class: 'size' }, b.size);
  }
  // brackets: one per run of a piece's boxes on one line
  for (let i = 0; i < boxes.length;) {
    let j = i;
    while (j + 1 < boxes.length && boxes[j + 1].piece === boxes[i].piece && boxes[j + 1].line === boxes[i].line) j++;
    const y = boxes[i].line * LINE_H + BOX_H + 4, x0 = boxes[i].x + 3, x1 = boxes[j].x + boxes[j].w - 3;
    el(group, 'path', { d: `M${x0} ${y - 3}V${y}H${x1}V${y - 3}`, class: 'bracket' });
    el(group, 'text', { x: (x0 + x1) / 2, y: y + 11, 'text-anchor': 'middle', class: 'piece-label' }, `piece ${boxes[i].piece}`);
    i = j + 1;
  }
  return 22 + lines * LINE_H;
}

function drawPicture(rows, hostSize, items) {
  const svg = $('layout-picture');
  svg.replaceChildren();
  const width = Math.max(240, svg.parentElement.clientWidth - 4);
  // host record: one box per field; the strings behind one slot share its box
  const host = [];
  for (const r of rows) {
    const last = host[host.length - 1];
    if (r.type === '$' && r.slotString > 0 && last) {
      last.label = `${last.first}-${r.number} $`;
      continue;
    }
    host.push({ first: r.number, label: `${r.number} ${r.type}`, size: `@${r.hostOffset} ${r.hostSize}B`, piece: r.piece,
                w: Math.max(MIN_W, Math.min(r.hostSize, 16) * BYTE_W) });
  }
  const record = rows.map((r) => ({ label: `${r.number} ${r.type}`, size: r.recordSize === '2' || !r.recordSize.startsWith('2+') ? `${r.recordSize}B` : `${r.recordSize}`,
                                    piece: r.piece, variable: r.recordSize.startsWith('2+'),
                                    w: Math.max(MIN_W + 8, (r.recordSize.startsWith('2+') ? 5 : Number(r.recordSize)) * BYTE_W) }));
  let top = 0;
  const more = items > rows.length ? ` (the first ${rows.length} items)` : '';
  top += band(svg, top, `host record, ${hostSize} bytes${more}`, host, width);
  top += 8;
  top += band(svg, top, `record string${more}`, record, width);
  svg.setAttribute('viewBox', `0 0 ${width} ${top}`);
  svg.setAttribute('width', width);
  svg.setAttribute('height', top);
}
