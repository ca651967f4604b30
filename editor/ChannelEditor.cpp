#include "ChannelEditor.h"

#include "FXoverM418.h"

ChannelEditor::ChannelEditor(TfmXover418Form& form, QWidget* page, int channel)
    : QObject(&form), form(form), page(page), channel(channel) {}

void ChannelEditor::RedrawChannel() {}
