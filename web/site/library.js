// The WebAssembly module, loaded once, and its functions as the page calls them: a
// function that fails gives back an Error, which is thrown here.
let module = null;

// Loads the module (tallow11.js defines createTallow11); resolves when it is ready.
export async function load() {
  module = await globalThis.createTallow11();
  return module;
}

// Calls the module's function `name`; throws the Error it gives back.
export function call(name, ...args) {
  const result = module[name](...args);
  if (result instanceof Error) throw result;
  return result;
}
