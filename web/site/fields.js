// The fields part: `tallow field get` on the lines typed in, live.
import { call } from './library.js';
import { text, utf8 } from './bytes.js';

const $ = (id) => document.getElementById(id);

// Recomputes #fields-out from the lines, the delimiter and the list.
export function updateFields() {
  const status = $('fields-status');
  try {
    const delimiter = $('escapes').checked ? call('decodeEscapes', $('delimiter').value) : utf8($('delimiter').value);
    const result = call('fieldGet', utf8($('lines').value), delimiter, utf8($('field-list').value));
    $('fields-out').textContent = text(result.text);
    status.textContent = result.error;
    status.classList.toggle('error', result.error !== '');
  } catch (e) {
    $('fields-out').textContent = '';
    status.textContent = e.message;
    status.classList.add('error');
  }
}

// Wires the controls of the part.
export function startFields() {
  for (const id of ['lines', 'delimiter', 'field-list', 'escapes']) $(id).addEventListener('input', updateFields);
  updateFields();
}
