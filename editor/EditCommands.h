// The editor's Edit commands around the undo recorder: the "Edit" menu and its keys (Ctrl+Z,
// Ctrl+Shift+Z, Ctrl+Y, Ctrl+B), the "A/B" switch beside the preset strip and the caption that
// shows which settings are active, the drags that make one step while a button or key is held,
// and on each channel page "Copy to…", "Link…" and the "Linked with Out 2" note. The links are
// kept per unit address in the user's configuration.
#pragma once

#include "EditActions.h"
#include "LinkStore.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class ChannelPartsDialog;
class EditRecorder;
class QLabel;
class QMenuBar;
class QPushButton;
class SwitchPanel;
class TfmXover418Form;

class EditCommands : public QObject {
    Q_OBJECT
  public:
    EditCommands(TfmXover418Form& form, EditRecorder& recorder);
    ~EditCommands() override;

    EditActions& actions() { return edit; }
    QMenuBar* editorMenuBar() const { return menuBar; }
    SwitchPanel* abSwitch() const { return abPanel; }
    QPushButton* copyButton(int channel) const { return copyButtons[std::size_t(channel)]; }
    QPushButton* linkButton(int channel) const { return linkButtons[std::size_t(channel)]; }
    QLabel* linkedNote(int channel) const { return linkedNotes[std::size_t(channel)]; }

    // The editor's caption: "QZA-419", and once A/B is in use "QZA-419 - A" or "QZA-419 - B".
    QString caption() const;

    // "Copy to…" and "Link…" of a channel page: the dialog, then the copy or the link.
    void CopyChannel(int channel);
    void LinkChannel(int channel);

    // Takes the links kept for the unit on line (at the end of the connect sequence).
    void LoadLinks();
    // Where the links are kept; tests give a file of their own.
    void setLinkStore(LinkStore store) { linkStore = std::move(store); }

    // Runs a dialog; true when the operator confirmed it. Tests tick the boxes instead.
    std::function<bool(ChannelPartsDialog&)> runDialog;
    // Messages to the operator; tests record them.
    std::function<void(const QString&)> showMessage;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildChannelButtons(int channel);
    void refresh();
    void showLinks();
    bool inEditor(QObject* watched) const;

    TfmXover418Form& form;
    EditRecorder& recorder;
    EditActions edit;
    LinkStore linkStore;
    QString linksAddress; // the unit address the links were loaded for
    QMenuBar* menuBar = nullptr;
    SwitchPanel* abPanel = nullptr;
    bool abUsed = false;
    std::array<QPushButton*, 8> copyButtons{};
    std::array<QPushButton*, 8> linkButtons{};
    std::array<QLabel*, 8> linkedNotes{};
};
