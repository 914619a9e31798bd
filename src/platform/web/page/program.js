/*
 * What the page's modules share about the program: whether it runs and has
 * ended, and the Emscripten module object once kqm.js has it.  The timings are
 * what the tests and the benchmark read.
 */
export const program = {
  running: false,      /* the program has started and not ended */
  finished: false,     /* the program has ended */
  adventure: 'adventure',
  identity: 'adventure',   /* the name and a digest of the compiled world */
  layout: '',              /* what its saved games hold, as the program names it */
  module: null,
};

export const stats = { firstFrame: 0, frames: 0, lastDraw: 0 };   /* times from the page's start */

/* Resumes the program after a wait from an event of the page.  When it then ends,
   Emscripten's exit unwinds by throwing ExitStatus, which only says the program
   is over (Module.onExit has been told): it is not an error of the page. */
export function wakeProgram(wake, value) {
  try {
    wake(value);
  } catch (e) {
    if (!(e && e.name === 'ExitStatus')) throw e;
  }
}
