// The monkey run (--monkey MINUTES): random input from MonkeyStream through the headless runner's
// own script player for that many minutes of game time, relaunching the app whenever it ends,
// while it watches for faults:
//   - the scene stack grows past --monkey-max-nodes nodes, or resident memory past
//     --monkey-max-rss MiB;
//   - the game's clock stands still through an event in the foreground (the screen froze), or
//     no scene runs;
//   - the save file does not read back, or disagrees with the values the game holds (checked
//     before every relaunch and at the end).
// A fault ends the run with one "florimbo: monkey: ..." line on stderr and exit code 3. Either
// way stdout gets one line of figures, key=value:
//   monkey: start=.. seed=.. result=ok|fault events=.. launches=.. game_seconds=.. max_nodes=..
//           max_nodes_scene=.. rss_mib_first_minute=.. max_rss_mib=.. end_rss_mib=.. scenes=A,B,..
// With --monkey-log FILE every event goes to FILE as script lines as it is made (so a crash
// leaves it whole up to the crash); FILE's first lines say how to replay it with --script.
#pragma once

#include <functional>

#include "options.h"
#include "script.h"

namespace app {

// `play` runs one script command exactly as --script does. Answers the exit code: 0, 3 on a
// fault, 4 when there is no screen to start from.
int runMonkey(const Options& o, const std::function<void(const ScriptCommand&)>& play);

}  // namespace app
