#include "GlobalResponse.h"

#include "FXoverM418.h"

GlobalResponse::GlobalResponse(TfmXover418Form& form, QWidget* page)
    : QObject(&form), form(form), page(page) {}

void GlobalResponse::DrawGlobalCurve(int) {}
