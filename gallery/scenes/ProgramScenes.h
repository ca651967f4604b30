#pragma once

class TFrmain;

// Pictures of the connected program for the documentation, asked for by environment
// variables (ZENDRIO_SCREENSHOT, ZENDRIO_EDITOR_SCREENSHOTS, ZENDRIO_EQ_IMPORT_SCREENSHOT; see
// each scene in ProgramScenes.cpp and scripts/screenshot.sh). Each connects with the stored
// address and port, saves its pictures and ends the program (exit code 2 when the unit could
// not be reached or a picture not saved).
void runProgramScenes(TFrmain& main);
