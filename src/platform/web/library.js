// JavaScript helpers the program links in. SDL's audio and timers call these runtime
// functions from their inline JavaScript, which the linker cannot see; depending on them
// here keeps them in the output.
mergeInto(LibraryManager.library, {
  bp_web_runtime_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  bp_web_runtime_deps: function () {},
});
