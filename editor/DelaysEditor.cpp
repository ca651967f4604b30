#include "DelaysEditor.h"

#include "FXoverM418.h"

DelaysEditor::DelaysEditor(TfmXover418Form& form, QWidget* page)
    : QObject(&form), form(form), page(page) {}
