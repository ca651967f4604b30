#pragma once

#include <QObject>

#include <cstdint>
#include <vector>

class QWidget;
class TfmXover418Form;

// The "Limiters" page: each output's limiter settings, and the meters of the unit.
class LimitersEditor : public QObject {
  public:
    LimitersEditor(TfmXover418Form& form, QWidget* page);

    // Shows a meter reply of the unit on the LED bars.
    void UpdateMeters(const std::vector<uint8_t>& bytes);
    // The last meter reply shown.
    const std::vector<uint8_t>& lastMeters() const { return meters; }

  private:
    TfmXover418Form& form;
    QWidget* page;
    std::vector<uint8_t> meters;
};
