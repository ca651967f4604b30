#pragma once

class LXover;
class TfmXover418Form;

// The bulk copies between the editor and the model, step by step in the order the unit's
// state is laid out: mixer, gains, delays, equalisers, polarity, mute, crossovers, stored
// marks, limiters. Each step is a call to the page that owns the controls; a page ends its
// step at the first control that is missing, so a copy never fails on a part of the editor
// that is not there.
//
// The apply steps set each control and run its handler, as the operator's change would; the
// caller brackets them with the editor's loading mark so that nothing is sent.
class EditorCopy {
  public:

    EditorCopy(TfmXover418Form& editor, LXover& model) : form(editor), xover(model) {}

    // Editor → model, all ten steps.
    void collect();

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
    void collectEqualisers(int firstChannel, int lastChannel);
    void collectCrossovers();
    void collectStoredMarks();
    void applyEqualiserBand(int firstChannel, int lastChannel, int band);

    TfmXover418Form& form;
    LXover& xover;
};
