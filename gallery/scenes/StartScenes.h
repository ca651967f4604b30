#pragma once

class TFrmain;

// Pictures for the documentation, asked for by environment variables: with
// ZENDRIO_START_SCENE set to "first-start" the screen is saved as the program first shows it;
// with "focus" (and --connect on the command line) the editor's "Limiters" page is saved once
// the keyboard has moved to Output 3's threshold and stepped it with Page Down and Down; with
// "marker-focus" (and --connect) the "Out 1" page once the keyboard has chosen band 3's marker
// on the plot and moved it six steps right and three dB up; with "editing" (and --connect) the
// "Out 1" page linked with Out 2, A/B on B, a gain change undone and the Edit menu open. The
// picture goes to the file ZENDRIO_START_SCENE_FILE; the program then ends (exit code 2 when
// the unit was not reached within 15 s or the picture not saved). Returns whether a scene was
// asked for.
bool runStartScene(TFrmain& main);
