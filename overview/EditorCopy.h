#pragma once

class LXover;
class TfmXover418Form;

// The load of the editor from the model, step by step in the order the unit's state is laid
// out: mixer, gains, delays, equalisers, limiters, polarity, mute, crossovers, bypass. The
// model is the editor's only source: nothing is ever copied back from the controls. Each step is a call to the page that owns the controls; a page ends its
// step at the first control that is missing, so a copy never fails on a part of the editor
// that is not there.
//
// The apply steps set each control and run its handler, as the operator's change would; the
// caller brackets them with the editor's loading mark so that nothing is sent.
class EditorCopy {
  public:

    EditorCopy(TfmXover418Form& editor, LXover& model) : form(editor), xover(model) {}

    // Model → editor, the steps between the loading mark and the preset display.
    void applyMixer();
    void applyGains();
    void applyDelays();
    void applyInputEqualisers();
    void applyLimiters();
    void applyOutputEqualisers();
    void applyPolarity();
    void applyMute();
    void applyCrossovers();
    void applyBypass();

  private:
    void applyEqualiserBand(int firstChannel, int lastChannel, int band);

    TfmXover418Form& form;
    LXover& xover;
};
