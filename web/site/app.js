// The record inspector: loads the module, then wires the template, records and fields
// parts. Everything runs in the page; nothing is sent anywhere.
import { call, load } from './library.js';
import { decodeRecords, startRecords } from './records.js';
import { updateTemplate } from './layout.js';
import { startFields } from './fields.js';

const $ = (id) => document.getElementById(id);

function showTemplate() {
  try {
    updateTemplate();
    decodeRecords();
  } catch (e) {
    $('template-status').textContent = e.message;
    $('template-status').classList.add('error');
  }
}

async function main() {
  try {
    await load();
  } catch (e) {
    $('module-status').textContent = `The library could not be loaded: ${e.message ?? e}`;
    return;
  }
  $('module-status').textContent = `TALLOW11 ${call('version')}, running in this page.`;
  $('template').addEventListener('input', showTemplate);
  let width = window.innerWidth;
  window.addEventListener('resize', () => {
    if (window.innerWidth !== width) {
      width = window.innerWidth;
      updateTemplate();
    }
  });
  startRecords();
  startFields();
  showTemplate();
  document.body.dataset.ready = 'true';
}

main();
