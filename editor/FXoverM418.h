#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

class LXover;
class QTabWidget;

// The editor window of one unit. Created once at start-up; closing only hides it.
// This first version holds the window's marks and its pages; the controls follow.
class TfmXover418Form : public QWidget {
    Q_OBJECT
  public:
    explicit TfmXover418Form(QWidget* parent = nullptr);

    // Ends a load from the model: the editor may send again.
    void FinishLoad();
    // The page on show (0 "Gains" .. 11 "Global").
    int currentPage() const;
    void selectPage(int page);
    // Starts the meter requests of the "Limiters" page.
    void startMeters() { metersRequested = true; }
    bool metersRunning() const { return metersRequested; }

    // The model of the unit (owned by the device overview window).
    void setModel(LXover* model) { xover = model; }

    // Channel names: a name that is empty once trimmed changes nothing; otherwise the text
    // is stored for the channel (input A 0, input B 1, outputs 0..5 as channels 2..7).
    void SetInputAName(const QString& text);
    void SetInputBName(const QString& text);
    void SetOutputName(int output, const QString& text);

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
    void setChannelName(int channel, const QString& text);

    LXover* xover = nullptr;
    bool metersRequested = false;
    QTabWidget* pageControl = nullptr;
    std::vector<uint8_t> meters;
};
