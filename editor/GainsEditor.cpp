#include "GainsEditor.h"

#include "FXoverM418.h"

GainsEditor::GainsEditor(TfmXover418Form& form, QWidget* page)
    : QObject(&form), form(form), page(page) {}
