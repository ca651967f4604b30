#include "LimitersEditor.h"

#include "FXoverM418.h"

LimitersEditor::LimitersEditor(TfmXover418Form& form, QWidget* page)
    : QObject(&form), form(form), page(page) {}

void LimitersEditor::UpdateMeters(const std::vector<uint8_t>& bytes) {
    meters = bytes;
}
