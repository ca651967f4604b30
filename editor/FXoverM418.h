#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

class QTabWidget;

// The editor window of one unit. Created once at start-up; closing only hides it.
// This first version holds the window's marks and its pages; the controls follow.
class TfmXover418Form : public QWidget {
    Q_OBJECT
public:
    explicit TfmXover418Form(QWidget* parent = nullptr);

    // Ends a load from the model: the editor may send again.
    void FinishLoad();
    // The unit's level, limit and clip indicators from a meter reply.
    void UpdateMeters(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& lastMeters() const { return meters; }

    // True until the window is shown or a load from the model finishes; nothing is sent
    // while it is set.
    bool firstFillPending = true;
    bool suppressSend = false;
    int grabbedBand = -1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* pageControl = nullptr;
    std::vector<uint8_t> meters;
};
