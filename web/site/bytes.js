// Bytes for the page: text as UTF-8 and back, hex both ways.
const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

// The UTF-8 bytes of `text`.
export function utf8(text) {
  return encoder.encode(text);
}

// `bytes` read as UTF-8 (a byte that is not part of UTF-8 text shows as U+FFFD).
export function text(bytes) {
  return decoder.decode(bytes);
}

// The bytes written in `hex`: pairs of hex digits, spaces, commas and "0x" allowed
// between them. Throws an Error naming what is wrong.
export function fromHex(hex) {
  const digits = hex.replace(/0x/gi, '').replace(/[\s,]+/g, '');
  if (/[^0-9a-f]/i.test(digits)) throw new Error('only hex digits, spaces and commas, please');
  if (digits.length % 2 !== 0) throw new Error(`${digits.length} hex digits: one is missing a partner`);
  const bytes = new Uint8Array(digits.length / 2);
  for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(digits.substr(2 * i, 2), 16);
  return bytes;
}

// A byte as two lower-case hex digits.
export function hexByte(b) {
  return b.toString(16).padStart(2, '0');
}

// A new array of `parts` (Uint8Arrays) back to back.
export function concat(...parts) {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}
