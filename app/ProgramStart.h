#pragma once

#include <functional>

class TFrmain;

// The editor program from its command line to the end of its event loop: --help and --version
// answer without a display; otherwise the main window is made, shown maximised, the command
// line's options are carried out and the event loop runs. beforeLoop, when given, gets the
// main window just before the loop starts (the documentation's picture scenes use it).
// Returns the program's exit code; an error that escapes the loop is shown in the standard
// error box.
int RunProgram(int argc, char* argv[], const std::function<void(TFrmain&)>& beforeLoop = {});
