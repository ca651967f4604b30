#include "PresetStrip.h"

#include "FXoverM418.h"

PresetStrip::PresetStrip(TfmXover418Form& form, QWidget* page)
    : QObject(&form), form(form), page(page) {}
