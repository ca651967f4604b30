#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;
class QGroupBox;

// The channel-name dialog: eight name boxes (input A, input B, outputs 1 to 6) filled
// from the model when shown; "Modify" hands each non-empty trimmed name on.
class TChannelMod : public QDialog {
    Q_OBJECT
  public:
    // Reads the model's name of channel 0..7 (GetChannelName of the model).
    using NameSource = std::function<QString(int channel)>;
    // Applies a non-empty name to channel 0..7: the editor puts it on all labels of that
    // channel and stores it in the model (SetChannelName); nothing goes to the unit.
    using NameSink = std::function<void(int channel, const QString& name)>;

    TChannelMod(NameSource source, NameSink sink, QWidget* parent = nullptr);
    ~TChannelMod() override;

    // "Modify": each box's trimmed text, in channel order; an empty name changes nothing.
    void btnmodifyClick();
    // The name box of channel 0..7 (edinputA, edinputB, edoput1 .. edoput6).
    QLineEdit* nameEdit(int channel) const { return m_edits.at(static_cast<size_t>(channel)); }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    NameSource m_source;
    NameSink m_sink;
    std::array<QLineEdit*, 8> m_edits{};
    QGroupBox* groupBox = nullptr;
    QPushButton* btnmodify = nullptr; // "Modify"
    QPushButton* btnexit = nullptr;   // "Exit"
};
