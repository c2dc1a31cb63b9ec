// The WebAssembly module against the native tool, over generated inputs: the field and
// text functions line by line, the template queries and layout, records packed,
// unpacked (damaged ones too) and edited: the same bytes and the same messages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const site = resolve(process.env.TALLOW_WEB_SITE ?? 'build/web');
const cli = resolve(process.env.TALLOW_CLI ?? 'build/cli/tallow');
const require = createRequire(import.meta.url);
const tallow = await require(join(site, 'tallow11.js'))();
const work = mkdtempSync(join(tmpdir(), 'tallow-web-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

// A small deterministic generator, so that a failure can be run again.
let seed = 27;
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
const pick = (items) => items[Math.floor(random() * items.length)];
const int = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));

// Runs the tool; its standard output as bytes. A failing run throws unless `allow` is set.
function run(args, { input, allow = false } = {}) {
  const r = spawnSync(cli, args, { input, maxBuffer: 1 << 28 });
  if (r.status !== 0 && !allow) throw new Error(`tallow ${args.join(' ')}: ${r.stderr}`);
  return { out: r.stdout, err: r.stderr.toString(), status: r.status };
}

// The module's result, an Error thrown.
function call(name, ...args) {
  const r = tallow[name](...args);
  if (r instanceof Error) throw r;
  return r;
}

const enc = new TextEncoder();
const bytes = (s) => (typeof s === 'string' ? enc.encode(s) : s);

// Lines of bytes from an alphabet rich in delimiters, spaces, letters and high bytes (no
// newline): the inputs of the field and text commands.
function lines(count) {
  const alphabet = [',', ',', '::', ':', ' ', ' ', 'a', 'B', 'c', 'x', 'Y', '1', '\t', '\0', '\xe9', '\xff', 'hello', 'WORLD'];
  const out = [];
  for (let i = 0; i < count; i++) {
    let s = '';
    for (let n = int(0, 14); n > 0; n--) s += pick(alphabet);
    out.push(Buffer.from(s, 'latin1'));
  }
  return out;
}

// Splits the tool's output into its lines (each result ends with a newline).
function outputLines(out) {
  const parts = [];
  let start = 0;
  for (let i = 0; i < out.length; i++) if (out[i] === 10) { parts.push(out.subarray(start, i)); start = i + 1; }
  return parts;
}

const asBuffer = (v) => (v instanceof Uint8Array ? Buffer.from(v) : Buffer.from(String(v)));

test('field and text functions give the bytes the tool gives, line by line', () => {
  const input = lines(400);
  const file = join(work, 'lines.txt');
  writeFileSync(file, Buffer.concat(input.flatMap((l) => [l, Buffer.from('\n')])));
  const cases = [
    [['field', 'get', '-d', ',', '-n', '2'], (l) => call('field', l, bytes(','), 2)],
    [['field', 'get', '-d', '::', '-n', '3'], (l) => call('field', l, bytes('::'), 3)],
    [['field', 'count', '-d', ','], (l) => call('countFields', l, bytes(','))],
    [['field', 'dlms', '-d', ':'], (l) => call('countDelimiters', l, bytes(':'))],
    [['field', 'finddlm', '-d', ',', '-n', '2'], (l) => call('findDelimiter', l, bytes(','), 2)],
    [['field', 'tell', '-d', ',', '-p', '4'], (l) => call('tellField', l, bytes(','), 4)],
    [['field', 'find', '-d', ',', '-m', 'prefix', '-i', 'hel'], (l) => call('findField', l, bytes(','), 1, bytes('hel'), 2 + 4)],
    [['field', 'find', '-d', ',', '-m', 'contains', '-s', '2', 'a'], (l) => call('findField', l, bytes(','), 2, bytes('a'), 3)],
    [['field', 'put', '-d', ',', '-n', '4', 'NEW'], (l) => call('putField', l, bytes(','), 4, bytes('NEW'))],
    [['field', 'insert', '-d', ',', '-n', '2', 'IN'], (l) => call('insertField', l, bytes(','), 2, bytes('IN'))],
    [['field', 'remove', '-d', ',', '-n', '1'], (l) => call('removeField', l, bytes(','), 1)],
    [['field', 'replace', '-d', ',', '-r', ' | '], (l) => call('replaceDelimiters', l, bytes(','), bytes(' | '))],
    [['text', 'trim'], (l) => call('trim', l)],
    [['text', 'proper'], (l) => call('proper', l)],
    [['text', 'reverse'], (l) => call('reverse', l)],
    [['text', 'ljust', '-w', '12', '-f', '*'], (l) => call('ljustify', l, 12, bytes('*'))],
    [['text', 'rjust', '-w', '9'], (l) => call('rjustify', l, 9, bytes(' '))],
    [['text', 'cjust', '-w', '15', '-f', '.'], (l) => call('cjustify', l, 15, bytes('.'))],
    [['text', 'stripout', ', '], (l) => call('stripOut', l, bytes(', '))],
    [['text', 'leaveonly', 'abcB1'], (l) => call('leaveOnly', l, bytes('abcB1'))],
    [['text', 'translate', 'abc,', 'xyz;'], (l) => call('translate', l, bytes('abc,'), bytes('xyz;'))],
  ];
  for (const [args, f] of cases) {
    const expected = outputLines(run([...args, file]).out);
    assert.equal(expected.length, input.length, args.join(' '));
    input.forEach((line, i) => {
      assert.deepEqual(asBuffer(f(line)), expected[i], `${args.join(' ')} on line ${i + 1}: ${JSON.stringify(line.toString('latin1'))}`);
    });
  }
});

test('field lists give what field get gives, and the same refusals', () => {
  const input = Buffer.concat(lines(200).flatMap((l) => [l, Buffer.from('\n')]));
  for (const [d, list] of [[',', '1,3'], [',', '2-'], ['::', '-2'], [',', 'L'], [',', 'L3-L'], [',', '2-L2'], ['', '1'],
                           [' ', '3,1'], [',', '1,3-4,L']]) {
    const expected = run(['field', 'get', '-d', d, '-n', list], { input }).out;
    const got = call('fieldGet', input, bytes(d), bytes(list));
    assert.deepEqual(Buffer.from(got.text), expected, `-d '${d}' -n '${list}'`);
    assert.equal(got.error, '');
  }
  // a last line without its newline is a line too
  assert.deepEqual(Buffer.from(call('fieldGet', bytes('a,b\nc,d'), bytes(','), bytes('2')).text),
                   run(['field', 'get', '-d', ',', '-n', '2'], { input: 'a,b\nc,d' }).out);
  for (const list of ['0', '4-2', '', '1,,2', 'x']) {
    const r = run(['field', 'get', '-d', ',', '-n', list, '--text', 'a'], { allow: true });
    assert.equal(r.status, 2);
    assert.equal(call('fieldGet', bytes('a'), bytes(','), bytes(list)).error, r.err.replace(/^tallow: /, '').trim(), list);
  }
});

// Templates the record tests use, and values for an item of each type.
const TEMPLATES = ['%&!#@$*10$', '%$*5$', 'R3A2%&', '%$*3A2$', 'A3$,#', '@@$', '!', 'R2$*4%'];

function valueOf(type) {
  switch (type[0] === '$' && type.length > 1 ? '$*' : type) {
  case '%': return int(-32768, 32767);
  case '&': return int(-2147483648, 2147483647);
  case '!': return pick([0, -0.5, 1.5, 3.4e38, 1e-40, 0.1, 16777217, random() * 1e6 - 5e5, Math.fround(random()), 'nan', 'inf']);
  case '#': return pick([0, 1e-310, 1.7976931348623157e308, 0.30000000000000004, 1e22, 5e-324, random() * 1e9, -random(), '-inf']);
  case '@': return pick(['0', '12.3456', '-0.0001', '922337203685477.5807', '-922337203685477.5808', String(int(-1e6, 1e6)) + '.5']);
  case '$*': {
    const width = Number(type.slice(2));
    return pick(['', 'a', 'hello world', 'Zürich', '  x  '].filter((v) => enc.encode(v).length <= width).concat(['']));
  }
  default: return pick(['', 'alpha', 'a,b', 'Zürich', 'tab\there', '"quoted" \\ back', 'x'.repeat(int(0, 300)), '\u0001\u001f\b\f\r\n\u007f',
                        '€ 😀', ...['ff00fe', 'c080', 'c1bf', 'eda080', 'edbfbf', 'ed9fbf', 'f4908080', 'f48fbfbf', 'e282', 'e282ac',
                                    'f09f9880', 'f0808080', 'e08080', 'e0a080', 'f5', '80', 'c3', '7f01'].map((hex) => ({ hex }))]);
  }
}

function typesOf(tmpl) {
  return call('describeTemplate', bytes(tmpl), 100000).rows.map((r) => r.type);
}

// A stream packed by the tool from generated JSON lines, with the lines.
function packedStream(tmpl, rows) {
  const types = typesOf(tmpl);
  const jsonl = [];
  for (let i = 0; i < rows; i++) jsonl.push(JSON.stringify(types.map(valueOf)));
  const text = jsonl.join('\n') + '\n';
  return { jsonl, stream: run(['record', 'pack', '-t', tmpl, '--jsonl'], { input: text }).out };
}

test('template queries and layout are those of template info and template layout', () => {
  for (const tmpl of [...TEMPLATES, 'R2 %', 'X12%', '%R5', 'Q%', 'r3a2%', '$*', 'A0$', '', 'R0%%', '%5']) {
    const view = call('describeTemplate', bytes(tmpl), 100000);
    const queries = call('templateQueries', bytes(tmpl), 100000);
    const ran = run(['template', 'info', '--', tmpl], { allow: true });
    assert.ok(ran.status === 0 || ran.status === 1, ran.err);  // 1: a template that stops early, warned
    const info = ran.out.toString();
    assert.match(info, new RegExp(`items +${queries.items}\\n`), tmpl);
    assert.match(info, new RegExp(`pieces +${queries.pieces}\\n`), tmpl);
    assert.equal(view.items, queries.items);
    const itemRows = [...info.matchAll(/^ +(\d+) +(\S+) +(\d+) +(\d+) +(\d+)$/gm)];
    assert.equal(itemRows.length, queries.items, tmpl);
    for (const [, n, type, piece, first, size] of itemRows) {
      assert.equal(queries.types[n - 1], type, `${tmpl} item ${n}`);
      assert.equal(view.rows[n - 1].piece, Number(piece), `${tmpl} item ${n}`);
      assert.equal(queries.pieceFirst[piece - 1], Number(first));
      assert.equal(queries.pieceSize[piece - 1], Number(size));
    }
    // the host record's rows: offset, size, type, items (a slot's strings as m-n), piece
    const layout = run(['template', 'layout', '--', tmpl], { allow: true }).out.toString();
    const host = layout.split('\nhost record: ')[1].split('\n\n')[0];
    const fields = [...host.matchAll(/^ +(\d+) +(\d+) +(\S+) +(\d+)(?:-(\d+))? +(\d+)/gm)];
    const items = fields.flatMap(([, offset, size, type, first, last, piece]) => {
      const out = [];
      for (let n = Number(first); n <= Number(last ?? first); n++) out.push({ n, offset: Number(offset), size: Number(size), type, piece: Number(piece) });
      return out;
    });
    assert.equal(items.length, view.rows.length, tmpl);
    items.forEach((it, i) => {
      const r = view.rows[i];
      assert.deepEqual([r.number, r.hostOffset, r.hostSize, r.type, r.piece], [it.n, it.offset, it.size, it.type, it.piece], `${tmpl} item ${it.n}`);
    });
    const stop = layout.match(/the template stops at position (\d+)/);
    assert.equal(view.status === 'valid', stop === null, tmpl);
    if (stop) assert.match(view.status, new RegExp(`^stops at position ${stop[1]}: `), tmpl);
  }
});

test('records are packed to the bytes record pack makes', () => {
  for (const tmpl of TEMPLATES) {
    const { jsonl, stream } = packedStream(tmpl, 60);
    const parts = jsonl.map((line) => {
      const record = call('packJson', bytes(tmpl), line);
      return Buffer.concat([Buffer.from([record.length & 255, record.length >> 8]), Buffer.from(record)]);
    });
    assert.deepEqual(Buffer.concat(parts), stream, tmpl);
  }
  // a value that does not fit is refused with the tool's words
  for (const [tmpl, line] of [['%', '[70000]'], ['$*2', '["abc"]'], ['%$', '[1]'], ['@', '["1.23456"]'], ['!', '[1e39]']]) {
    const r = run(['record', 'pack', '-t', tmpl, '--jsonl'], { input: line + '\n', allow: true });
    assert.equal(r.status, 2);
    assert.throws(() => call('packJson', bytes(tmpl), line), (e) => {
      assert.equal(`standard input line 1: ${e.message}`, r.err.replace(/^tallow: /, '').trim());
      return true;
    });
  }
});

// The module's decode of a file as the lines record unpack --jsonl writes.
function decodedLines(tmpl, file, kind = 'auto') {
  const d = call('decode', bytes(tmpl), file, kind);
  return { d, rows: d.lines.split('\n').slice(0, -1).map((l) => l.split('\x1e')) };
}

test('streams are decoded to the lines record unpack --jsonl writes', () => {
  for (const tmpl of TEMPLATES) {
    const { stream } = packedStream(tmpl, 80);
    const expected = run(['record', 'unpack', '-t', tmpl, '--jsonl'], { input: stream }).out.toString().split('\n').slice(0, -1);
    const { d, rows } = decodedLines(tmpl, stream);
    assert.equal(d.stream, true, tmpl);
    assert.deepEqual(rows.map((r) => `[${r[3].split('\x1f').join(',')}]`), expected, tmpl);
    assert.ok(rows.every((r) => r[1] === 'ok'));
  }
  // one record alone is found to be a single record
  const record = run(['record', 'pack', '-t', '%$*5$', '7', 'AB', 'hello']).out;
  const { d, rows } = decodedLines('%$*5$', record);
  assert.equal(d.stream, false);
  assert.equal(rows[0][3], ['7', '"AB   "', '"hello"'].join('\x1f'));
});

test('damaged records carry the offset and meaning the tool reports', () => {
  const tmpl = '%$';
  const good = run(['record', 'pack', '-t', tmpl, '--rows', '-d', ','], { input: '1,alpha\n2,beta\n' }).out;
  const damaged = [
    Buffer.concat([good, Buffer.from([4, 0, 3, 0, 9, 0])]),  // the string's length runs past the record
    Buffer.concat([good, Buffer.from([1, 0, 7])]),           // the record ends inside its first number
    Buffer.concat([good, Buffer.from([9, 0, 1, 2])]),        // the stream ends inside the record
    Buffer.concat([good, Buffer.from([5])]),                 // ... inside its length word
  ];
  for (const file of damaged) {
    const r = run(['record', 'unpack', '-t', tmpl, '--jsonl'], { input: file, allow: true });
    assert.equal(r.status, 1);
    const [, number, offset, message] = r.err.match(/^tallow: record (\d+) at byte (\d+): (.*)\n$/);
    const { d, rows } = decodedLines(tmpl, file, 'stream');
    const row = rows[number - 1];
    assert.deepEqual([row[0], row[1], row[2]], [offset, 'damaged', message]);
    assert.equal(d.damaged, 1);
    assert.deepEqual(rows.slice(0, number - 1).map((x) => `[${x[3].split('\x1f').join(',')}]`),
                     r.out.toString().split('\n').slice(0, -1));
  }
});

test('an edited value gives the record record set makes, and its refusals', () => {
  const file = join(work, 'rec.bin'), out = join(work, 'out.bin');
  let checked = 0;
  for (const tmpl of TEMPLATES) {
    const types = typesOf(tmpl);
    const { stream } = packedStream(tmpl, 12);
    let at = 0;
    while (at < stream.length) {
      const length = stream[at] | (stream[at + 1] << 8);
      const record = stream.subarray(at + 2, at + 2 + length);
      at += 2 + length;
      const item = int(1, types.length);
      let value = valueOf(types[item - 1]);
      if (typeof value === 'object') value = 'plain';
      writeFileSync(file, record);
      const text = typeof value === 'string' && !/^(nan|-?inf)$/.test(value) && !'!#'.includes(types[item - 1]) ? value : String(value);
      // the page's form of the value: JSON, and for some the tool's own text
      const json = types[item - 1].startsWith('$') || types[item - 1] === '@' ? JSON.stringify(text)
        : /inf|nan/.test(text) ? pick([JSON.stringify(text), text]) : text;
      const r = run(['record', 'set', '-t', tmpl, '-n', String(item), '-o', out, '--', text, file], { allow: true });
      if (r.status === 0) {
        assert.deepEqual(Buffer.from(call('setItem', bytes(tmpl), record, item, json)), readFileSync(out), `${tmpl} item ${item} = ${text}`);
        checked++;
      } else {
        assert.throws(() => call('setItem', bytes(tmpl), record, item, json), (e) => e.message === r.err.replace(/^tallow: /, '').trim());
      }
    }
  }
  assert.ok(checked > 50);
  // refusals in the tool's words: a number out of range, a string too wide, an item the
  // record does not reach
  const record = run(['record', 'pack', '-t', '%$*3', '1', 'ab']).out;
  writeFileSync(file, record);
  for (const [tmpl, item, text, json] of [['%$*3', 1, '70000', '70000'], ['%$*3', 2, 'abcd', '"abcd"'], ['%$*3%', 3, '5', '5']]) {
    const r = run(['record', 'set', '-t', tmpl, '-n', String(item), '-o', out, '--', text, file], { allow: true });
    assert.notEqual(r.status, 0);
    assert.throws(() => call('setItem', bytes(tmpl), record, item, json), (e) => {
      assert.equal(e.message, r.err.replace(/^tallow: /, '').trim());
      return true;
    });
  }
});
