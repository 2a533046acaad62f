#pragma once

#include "command_guards.h"
#include "harness_files.h"
#include "terrain/sculpt/brush.h"

// The harness's limits on the workspace's commands, put in front of them:
// - every file a line names (open, save, import, export and the maps it
//   writes beside, export-image, save-session, run, mask-save, mask-load) is
//   a plain file name, put into `files`; a line naming any other path is
//   refused, so nothing is read or written outside `files`;
// - new-terrain: sides above 128 are refused; export: export-size above 129
//   and more than 16 tiles are refused (at legitimate settings these take
//   seconds under the sanitizers, or write a file per tile);
// - apply shrinks the selected tool's long-running values (keep_run_small);
// - an input, whatever its length, spends at most two exports, tool runs and
//   smooths over 16 times 64 x 64 samples, and strokes and mask painting over
//   four million: the lines past an allowance are refused.
// What the commands refuse themselves is handed on to them unchanged.
void guard_workspace_commands(command_guards &guards, const harness_files &files, const terrainutil::brush &brush);
